// Presenting at the display's pace: its refresh rate, asked of XRandR on our own connection,
// and a sleep that lets input wait.
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <cmath>

#include "platform/backend/sdl/internal.h"

namespace win::sdl {
namespace {

constexpr int kUnknownRate = 60;
// Outside these a figure is no display's rate.
constexpr int kSlowestRate = 20, kFastestRate = 500;

double ModeRate(const XRRModeInfo& mode) {
  double lines = mode.vTotal;
  if (mode.modeFlags & RR_DoubleScan) lines *= 2;
  if (mode.modeFlags & RR_Interlace) lines /= 2;
  if (!mode.hTotal || lines <= 0) return 0;
  return static_cast<double>(mode.dotClock) / (static_cast<double>(mode.hTotal) * lines);
}

// The fastest of the displays that show something: each of them then gets a frame at least at
// every refresh of its own.
int MeasureRate() {
  Display* x = state.x;
  int eventBase, errorBase, major = 0, minor = 0;
  // Without the extension (or before 1.3) asking would be an X error, which ends the program.
  if (!x || !XRRQueryExtension(x, &eventBase, &errorBase) || !XRRQueryVersion(x, &major, &minor) ||
      major < 1 || (major == 1 && minor < 3))
    return kUnknownRate;
  XRRScreenResources* resources = XRRGetScreenResourcesCurrent(x, DefaultRootWindow(x));
  if (!resources) return kUnknownRate;
  double fastest = 0;
  for (int c = 0; c < resources->ncrtc; ++c) {
    XRRCrtcInfo* crtc = XRRGetCrtcInfo(x, resources, resources->crtcs[c]);
    if (!crtc) continue;
    for (int m = 0; m < resources->nmode; ++m)
      if (crtc->mode != 0 && resources->modes[m].id == crtc->mode)
        fastest = std::max(fastest, ModeRate(resources->modes[m]));
    XRRFreeCrtcInfo(crtc);
  }
  XRRFreeScreenResources(resources);
  const long rate = std::lround(fastest);
  return rate < kSlowestRate || rate > kFastestRate ? kUnknownRate : static_cast<int>(rate);
}

}  // namespace

int RefreshRate() {
  // A mode change while the saver runs is rare enough not to ask at every move.
  static const int rate = MeasureRate();
  return rate;
}

void SleepUntil(uint32_t deadline) {
  const int32_t left = static_cast<int32_t>(deadline - Ticks());
  // One sleep, not a loop on the tick count: a clock held at its start would never get there.
  if (left > 0) SDL_Delay(static_cast<Uint32>(left));
}

}  // namespace win::sdl
