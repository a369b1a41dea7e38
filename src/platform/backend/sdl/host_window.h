// The sdl backend inside a window another program owns (a screen-saver daemon's): the driver
// slots that stand in for the ordinary ones while it plays there.
#pragma once

#include <cstdint>
#include <string>

#pragma push_macro("None")
#undef None
#include "platform/backend/driver.h"
#pragma pop_macro("None")

namespace win::sdl {

// Set before Install: play inside `window`, or with 0 inside the root window (or the virtual
// root a daemon set on it).
void UseHostWindow(unsigned long window);
bool Hosted();
// After the display opened: finds the window and takes its size. False, with the reason, when
// there is no such window or it cannot be drawn into.
bool OpenHostWindow(std::string* reason);
void CloseHostWindow();

void HostScreenSize(int* width, int* height);
bool HostCaptureDesktop(uint32_t* pixels, int width, int height);
backend::SurfaceId HostCreateSurface(int x, int y, int width, int height, uint32_t flags,
                                     const char* title);
void HostDestroySurface(backend::SurfaceId id);
void HostPresentSurface(backend::SurfaceId id, const uint32_t* pixels, int stride, int width,
                        int height, const backend::PresentRect* rects, int count);
// A Quit once SIGTERM or SIGINT came or the window was destroyed; no input is ever read.
bool HostPollEvent(backend::Event* event);
void HostWaitEvent(bool hasDeadline, uint32_t deadline);

}  // namespace win::sdl
