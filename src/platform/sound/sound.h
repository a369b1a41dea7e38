// Wave playback: a WAV file plays asynchronously through the backend's audio, and a new sound
// cuts off the one playing.
#pragma once

#include "platform/types.h"

namespace win {

constexpr UINT SND_SYNC = 0x0000;  // not built: a call without SND_ASYNC plays nothing
constexpr UINT SND_ASYNC = 0x0001;
constexpr UINT SND_NODEFAULT = 0x0002;  // there is no default sound, so this is always the case
constexpr UINT SND_MEMORY = 0x0004;     // not built: such a call plays nothing
constexpr UINT SND_LOOP = 0x0008;       // not built: such a call plays nothing
constexpr UINT SND_NOSTOP = 0x0010;     // a sound still playing is kept and the call gives FALSE

// Plays the WAV file at path (PCM 8 or 16 bits, MS ADPCM or IMA ADPCM; mono or stereo; 1000 to
// 384000 Hz; the first ten minutes of a longer sound; files over 128 MiB are not played). TRUE
// when playing started. FALSE, and nothing plays, when the file cannot be played, the memory
// left cannot hold it or there is no audio device. A null path stops the sound playing and gives
// TRUE.
BOOL sndPlaySound(const char* path, UINT flags);

}  // namespace win
