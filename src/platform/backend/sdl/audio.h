// The sdl backend's audio device, apart from the driver table's slots (internal.h).
#pragma once

namespace win::sdl {

// Closes the audio device if it is open and forgets a failed opening, so the next sound opens
// the device afresh.
void CloseAudio();

}  // namespace win::sdl
