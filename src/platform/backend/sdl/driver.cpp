// The sdl driver's table.
#include "platform/backend/sdl/internal.h"
#include "platform/backend/sdl/sdl.h"

namespace win::sdl {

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
  backend::SetDriver(d);
  return true;
}

void Shutdown() {
  CloseVideo();
}

}  // namespace win::sdl
