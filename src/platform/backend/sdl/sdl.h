// The real backend: SDL2 on X11, with Xlib for what SDL does not offer (desktop capture,
// lowering a window).
#pragma once

#include <string>

namespace win::sdl {

// Connects to the X display and installs the driver. False, with the reason, when there is no
// X display to run on; nothing is installed then.
bool Install(std::string* reason);
// Set before Install: the saver plays inside `window` of another program (a screen-saver
// daemon's), or with 0 inside the root window or the virtual root a daemon set.
void UseHostWindow(unsigned long window);
// Closes every window and the connections; the process may exit afterwards.
void Shutdown();

}  // namespace win::sdl
