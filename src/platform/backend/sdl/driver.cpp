// The sdl driver's table.
#include "platform/backend/sdl/host_window.h"
#include "platform/backend/sdl/internal.h"
#include "platform/backend/sdl/sdl.h"

namespace win::sdl {

// Opens the video side, fills a table of function pointers and hands it to the layer; in a host
// window some entries are first replaced or nulled, while the clock, sound and refresh rate stay
// common to both modes.
bool Install(std::string* reason) {
  if (!OpenVideo(reason)) return false;
  backend::Driver d{};
  d.name = "sdl";
  d.screenSize = ScreenSize;
  d.screenDpi = ScreenDpi;
  d.captureDesktop = CaptureDesktop;
  d.createSurface = CreateSurface;
  d.destroySurface = DestroySurface;
  d.moveSurface = MoveSurface;
  d.showSurface = ShowSurface;
  d.raiseSurface = RaiseSurface;
  d.lowerSurface = LowerSurface;
  d.presentSurface = PresentSurface;
  d.keepsNoPixels = PresentsItself;
  d.refreshRate = RefreshRate;
  d.sleepUntil = SleepUntil;
  d.pollEvent = PollEvent;
  d.waitEvent = WaitEvent;
  d.getCursorPos = GetCursorPos;
  d.setCursorPos = SetCursorPos;
  d.showCursor = ShowCursor;
  d.waitCursor = WaitCursor;
  d.grabInput = GrabInput;
  d.ticks = Ticks;
  d.playPcm = PlayPcm;
  d.stopPcm = StopPcm;
  if (Hosted()) {
    if (!OpenHostWindow(reason)) {
      // The video side is already open, so a failed host window must not leave it so.
      CloseVideo();
      return false;
    }
    // Nothing of the window is ours but its pixels: no placing, raising, grabbing or input.
    d.screenSize = HostScreenSize;
    d.captureDesktop = HostCaptureDesktop;
    // Yields 0 without SurfaceGrab, or while the one surface exists.
    d.createSurface = HostCreateSurface;
    d.destroySurface = HostDestroySurface;
    d.moveSurface = nullptr;
    d.showSurface = nullptr;
    d.raiseSurface = nullptr;
    d.lowerSurface = nullptr;
    d.presentSurface = HostPresentSurface;
    d.keepsNoPixels = nullptr;
    // Reports only Quit, and only once.
    d.pollEvent = HostPollEvent;
    d.waitEvent = HostWaitEvent;
    d.setCursorPos = nullptr;
    d.showCursor = nullptr;
    d.waitCursor = nullptr;
    d.grabInput = nullptr;
  }
  // Set last, so a failed start installs no table.
  backend::SetDriver(d);
  return true;
}

void Shutdown() {
  // Frees its graphics context over state.x, hence before CloseVideo.
  if (Hosted()) CloseHostWindow();
  CloseVideo();
}

}  // namespace win::sdl
