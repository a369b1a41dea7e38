#include "platform/backend/driver.h"

namespace win::backend {
namespace {

void NoScreenSize(int* w, int* h) {
  *w = 640, *h = 480;
}
void NoDpi(int* x, int* y) {
  *x = 96, *y = 96;
}
bool NoCapture(uint32_t*, int, int) {
  return false;
}
SurfaceId nextSurface = 1;
SurfaceId NoCreate(int, int, int, int, uint32_t, const char*) {
  return nextSurface++;
}
void NoSurface(SurfaceId) {}
void NoMove(SurfaceId, int, int, int, int) {}
void NoShow(SurfaceId, bool) {}
void NoPresent(SurfaceId, const uint32_t*, int, int, int, const PresentRect*, int) {}
bool KeepsPixels(SurfaceId) {
  return false;
}
int NoRefresh() {
  return 0;
}
bool NoSleep(uint32_t) {
  return true;
}
bool NoPoll(Event*) {
  return false;
}
void NoWait(bool, uint32_t) {}
int cursorX = 0, cursorY = 0;
void NoGetCursor(int* x, int* y) {
  *x = cursorX, *y = cursorY;
}
void NoSetCursor(int x, int y) {
  cursorX = x, cursorY = y;
}
void NoFlag(bool) {}
uint32_t noClock = 0;
uint32_t NoTicks() {
  return noClock;
}
bool NoPlay(const int16_t*, uint32_t, const char*) {
  return false;
}
void NoStop() {}

// F is deduced from both arguments, so a default whose signature differs from its slot does not
// compile.
template <class F>
void Fill(F& slot, F fallback) {
  if (!slot) slot = fallback;
}

Driver current = {"none",    NoScreenSize, NoDpi,       NoCapture, NoCreate,  NoSurface,
                  NoMove,    NoShow,       NoSurface,   NoSurface, NoPresent, KeepsPixels,
                  NoRefresh,
                  NoSleep,   NoPoll,       NoWait,      NoGetCursor, NoSetCursor, NoFlag,
                  NoFlag,    NoSurface,    NoTicks,     NoPlay,    NoStop};

}  // namespace

void SetDriver(const Driver& driver) {
  current = driver;
  if (!current.name) current.name = "unnamed";
  Fill(current.screenSize, NoScreenSize);
  Fill(current.screenDpi, NoDpi);
  Fill(current.captureDesktop, NoCapture);
  Fill(current.createSurface, NoCreate);
  Fill(current.destroySurface, NoSurface);
  Fill(current.moveSurface, NoMove);
  Fill(current.showSurface, NoShow);
  Fill(current.raiseSurface, NoSurface);
  Fill(current.lowerSurface, NoSurface);
  Fill(current.presentSurface, NoPresent);
  Fill(current.keepsNoPixels, KeepsPixels);
  Fill(current.refreshRate, NoRefresh);
  Fill(current.sleepUntil, NoSleep);
  Fill(current.pollEvent, NoPoll);
  Fill(current.waitEvent, NoWait);
  Fill(current.getCursorPos, NoGetCursor);
  Fill(current.setCursorPos, NoSetCursor);
  Fill(current.showCursor, NoFlag);
  Fill(current.waitCursor, NoFlag);
  Fill(current.grabInput, NoSurface);
  Fill(current.ticks, NoTicks);
  Fill(current.playPcm, NoPlay);
  Fill(current.stopPcm, NoStop);
}

const Driver& CurrentDriver() {
  return current;
}

}  // namespace win::backend
