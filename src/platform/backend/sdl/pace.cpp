// Presenting at the display's pace: its refresh rate, asked of XRandR on our own connection,
// and a sleep that lets input wait.
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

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

// For measurements only: BILDSVEP_FRAME_COUNTS=FILE keeps in that file, shared with whoever
// maps it, how many paced drawings (moves) have begun and how many frames have been shown.
struct FrameCounts {
  uint64_t drawings;
  uint64_t frames;
};

FrameCounts* Counts() {
  static FrameCounts* counts = []() -> FrameCounts* {
    const char* path = std::getenv("BILDSVEP_FRAME_COUNTS");
    if (!path || !*path) return nullptr;
    const int fd = open(path, O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return nullptr;
    void* p = MAP_FAILED;
    if (ftruncate(fd, sizeof(FrameCounts)) == 0)
      p = mmap(nullptr, sizeof(FrameCounts), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    close(fd);
    return p == MAP_FAILED ? nullptr : static_cast<FrameCounts*>(p);
  }();
  return counts;
}

}  // namespace

int RefreshRate() {
  // Asked once for each paced drawing.
  if (FrameCounts* c = Counts()) ++c->drawings;
  // A mode change while the saver runs is rare enough not to ask at every move.
  static const int rate = MeasureRate();
  return rate;
}

void CountFrame() {
  if (FrameCounts* c = Counts()) ++c->frames;
}

bool SleepUntil(uint32_t deadline) {
  // The wait for input to a deadline, translating what comes and keeping it pending.
  if (!InputPending()) WaitEvent(true, deadline);
  return !InputPending();
}

}  // namespace win::sdl
