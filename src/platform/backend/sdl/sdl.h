// The real backend: SDL2 on X11, with Xlib for what SDL does not offer (desktop capture,
// lowering a window).
#pragma once

#include <string>

namespace win::sdl {

// Connects to the X display and installs the driver. False, with the reason, when there is no
// X display to run on; nothing is installed then.
bool Install(std::string* reason);
// Closes every window and the connections; the process may exit afterwards.
void Shutdown();

}  // namespace win::sdl
