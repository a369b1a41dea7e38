// Paced drawing: step s of n belongs at s / n of the drawing's time; a frame comes at every
// refresh from the drawing's start and shows the last step that belongs before it, and the last
// frame comes when the time is up, never later (sooner when input comes).
#include "platform/user/pace.h"

#include "platform/backend/driver.h"
#include "platform/kernel/kernel.h"
#include "platform/user/internal.h"

namespace win {
namespace {

// Times are microseconds since the drawing's start, in 64 bits.
uint64_t StepTime(const FramePace& pace, UINT step) {
  return uint64_t(step) * pace.milliseconds * 1000 / pace.steps;
}

uint64_t FrameTime(const FramePace& pace, UINT frame) {
  return uint64_t(frame) * 1000000 / pace.rate;
}

uint64_t Now(const FramePace& pace) {
  return uint64_t(static_cast<DWORD>(GetTickCount() - pace.start)) * 1000;
}

bool Paced(const FramePace& pace) {
  return pace.rate && pace.milliseconds && pace.steps;
}

// The frame that shows a step: the first, from the one to come, whose time is not before the
// step's.
UINT FrameFor(const FramePace& pace, UINT step) {
  const uint64_t first = (StepTime(pace, step) * pace.rate + 999999) / 1000000;
  return first > pace.nextFrame ? static_cast<UINT>(first) : pace.nextFrame;
}

}  // namespace

void BeginFramePace(FramePace* pace, UINT steps, UINT milliseconds) {
  *pace = FramePace{};
  pace->steps = steps;
  pace->milliseconds = milliseconds;
  const int rate = backend::CurrentDriver().refreshRate();
  pace->rate = rate > 0 ? static_cast<UINT>(rate) : 0;
  pace->start = GetTickCount();
}

BOOL FrameDue(const FramePace* pace, UINT step) {
  if (step >= pace->steps) return TRUE;
  if (!Paced(*pace)) return FALSE;
  const uint64_t frame = FrameTime(*pace, FrameFor(*pace, step));
  return StepTime(*pace, step + 1) > frame || Now(*pace) >= frame;
}

void ShowFrame(FramePace* pace, UINT step) {
  if (!Paced(*pace)) return;
  const uint64_t end = uint64_t(pace->milliseconds) * 1000;
  uint64_t at = step >= pace->steps ? end : FrameTime(*pace, FrameFor(*pace, step));
  if (at > end) at = end;
  // Whole milliseconds, rounded up: a frame never shows before its time.
  const bool slept =
      backend::CurrentDriver().sleepUntil(pace->start + static_cast<DWORD>((at + 999) / 1000));
  user::PresentDirtySurfaces();
  ++pace->frames;
  // Input came: the rest of the drawing goes as fast as it can, so that the input is handled
  // without waiting for the drawing's time to run out.
  if (!slept) {
    pace->rate = 0;
    return;
  }
  // The next frame is the first whose time is still to come.
  const uint64_t now = Now(*pace);
  while (FrameTime(*pace, pace->nextFrame) <= now) ++pace->nextFrame;
}

}  // namespace win
