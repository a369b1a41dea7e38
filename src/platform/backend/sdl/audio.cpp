// Audio slots: the device opens on the first sound, once; when it cannot be opened, sound stays
// off for the run and every sound reports that there is no device.
#include "platform/backend/sdl/audio.h"

#include <dlfcn.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/backend/sdl/internal.h"

namespace win::sdl {
namespace {

constexpr int kRate = 44100;

SDL_AudioDeviceID device = 0;
SDL_AudioSpec deviceSpec{};
bool openTried = false;

// The sound library that SDL opens on most machines prints its own errors to the terminal when
// there is no card; a missing device is an ordinary state here and is reported by the result.
void SilentAlsaError(const char*, int, const char*, int, const char*, ...) {}

void QuietAudioLibraries() {
  static bool done = false;
  if (done) return;
  done = true;
  // RTLD_NOLOAD first: a library SDL has not needed is not loaded on its account.
  void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_NOLOAD);
  if (!alsa) alsa = dlopen("libasound.so.2", RTLD_NOW);
  if (!alsa) return;
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  using SetHandler = int (*)(Handler);
  auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"));
  if (set) set(SilentAlsaError);
  // Kept loaded: the handler must stay in place for as long as SDL may call the library.
}

bool OpenAudio() {
  // Shutting SDL down closes the device behind our back; the next run may open it again.
  if (device && !SDL_WasInit(SDL_INIT_AUDIO)) {
    device = 0;
    openTried = false;
  }
  // A device that went away (its sound server restarted) still takes sound and plays none; it
  // is opened anew, once.
  if (device && SDL_GetAudioDeviceStatus(device) == SDL_AUDIO_STOPPED) {
    SDL_CloseAudioDevice(device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    device = 0;
    openTried = false;
  }
  if (device) return true;
  if (openTried) return false;
  openTried = true;
  QuietAudioLibraries();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  SDL_AudioSpec wanted{};
  wanted.freq = kRate;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 2;
  wanted.samples = 2048;
  // Whatever the device takes instead is converted to per sound, below.
  device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &deviceSpec,
                               SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_FORMAT_CHANGE |
                                   SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
  if (!device) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  SDL_PauseAudioDevice(device, 0);
  return true;
}

}  // namespace

bool PlayPcm(const int16_t* samples, uint32_t frames, const char*) {
  if (!OpenAudio()) return false;
  const size_t bytes = size_t{frames} * 2 * sizeof(int16_t);
  // SDL_AudioStream would hold back the tail of the sound; a one-shot conversion keeps it all.
  SDL_AudioCVT cvt;
  int needed = SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, 2, kRate, deviceSpec.format,
                                 deviceSpec.channels, deviceSpec.freq);
  if (needed < 0 || bytes > static_cast<size_t>(INT32_MAX) / (needed ? cvt.len_mult : 1))
    return false;
  std::vector<uint8_t> buffer(bytes * (needed ? cvt.len_mult : 1));
  if (bytes) memcpy(buffer.data(), samples, bytes);
  uint32_t length = static_cast<uint32_t>(bytes);
  if (needed) {
    cvt.buf = buffer.data();
    cvt.len = static_cast<int>(bytes);
    if (SDL_ConvertAudio(&cvt) != 0) return false;
    length = static_cast<uint32_t>(cvt.len_cvt);
  }
  // The new sound cuts off whatever is still queued.
  SDL_ClearQueuedAudio(device);
  return SDL_QueueAudio(device, buffer.data(), length) == 0;
}

void StopPcm() {
  if (device && SDL_WasInit(SDL_INIT_AUDIO)) SDL_ClearQueuedAudio(device);
}

void CloseAudio() {
  if (device && SDL_WasInit(SDL_INIT_AUDIO)) {
    SDL_CloseAudioDevice(device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  device = 0;
  openTried = false;
}

}  // namespace win::sdl
