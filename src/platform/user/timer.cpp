// Timers: a WM_TIMER is produced when the queue holds nothing else and the period has passed.
#include <algorithm>
#include <vector>

#include "platform/internal/live.h"
#include "platform/kernel/kernel.h"
#include "platform/seams.h"
#include "platform/user/internal.h"

namespace win::user {
namespace {

// Keeps the list of running timers, hands out the most overdue one as a ready WM_TIMER message,
// and tells when the next falls due. SetTimer adds or restarts entries, KillTimer and
// KillWindowTimers remove them, and internal::live.timers follows the length of the list. Times
// are 32-bit ticks compared by signed difference, so their order survives the wrap of the counter.
struct Timer {
  HWND window;
  UINT id;
  UINT period;
  uint32_t due;
  TIMERPROC proc;
};
std::vector<Timer> timers;
UINT nextWindowlessId = 1;

// With due 0xFFFFFFF0 and now 0x10 the difference is 32, so the timer is due although now is the
// smaller number.
bool IsDue(uint32_t due, uint32_t now) {
  return static_cast<int32_t>(now - due) >= 0;
}

// A period of 0 would be due again at once, for ever, and one of 2^31 ms or more would read as
// overdue on the 32-bit clock: either kept the loop from ever waiting. So a period lies between
// 10 ms and 2^31 - 1 ms, the half of the clock that reads as the future.
constexpr UINT kShortestPeriod = 10;
constexpr UINT kLongestPeriod = 0x7FFFFFFF;

}  // namespace

bool TakeDueTimer(HWND filter, MSG* msg) {
  uint32_t now = GetTickCount();
  Timer* best = nullptr;
  for (Timer& t : timers) {
    if (filter && t.window != filter && TopLevelOf(t.window) != filter) continue;
    if (!IsDue(t.due, now)) continue;
    if (!best || static_cast<int32_t>(t.due - best->due) < 0) best = &t;
  }
  if (!best) return false;
  // The next period counts from now, not from the missed deadline: period 100, due 1000, taken at
  // 1350 gives 1450, so a late timer yields one message instead of a burst.
  best->due = now + best->period;
  POINT pt;
  GetCursorPos(&pt);
  *msg = MSG{best->window, WM_TIMER, best->id, reinterpret_cast<LPARAM>(best->proc), now, pt};
  return true;
}

bool NextTimerDeadline(uint32_t* deadline) {
  if (timers.empty()) return false;
  uint32_t now = GetTickCount();
  uint32_t best = timers[0].due;
  for (const Timer& t : timers)
    if (static_cast<int32_t>(t.due - now) < static_cast<int32_t>(best - now)) best = t.due;
  *deadline = best;
  return true;
}

void KillWindowTimers(HWND window) {
  std::erase_if(timers, [&](const Timer& t) {
    if (t.window != window) return false;
    --internal::live.timers;
    return true;
  });
}

}  // namespace win::user

namespace win {

UINT SetTimer(HWND window, UINT id, UINT milliseconds, TIMERPROC proc) {
  if (seam::ShouldFail("SetTimer")) return 0;
  if (window && !IsWindow(window)) return 0;
  if (!window) id = user::nextWindowlessId++;
  // A period of 0 still gives its first message at once.
  uint32_t due = GetTickCount() + std::min(milliseconds, user::kLongestPeriod);
  milliseconds = std::clamp(milliseconds, user::kShortestPeriod, user::kLongestPeriod);
  for (user::Timer& t : user::timers) {
    if (t.window == window && t.id == id) {
      t.period = milliseconds;
      t.due = due;
      t.proc = proc;
      return id ? id : 1;
    }
  }
  user::timers.push_back(user::Timer{window, id, milliseconds, due, proc});
  ++internal::live.timers;
  return id ? id : 1;
}

BOOL KillTimer(HWND window, UINT id) {
  for (auto it = user::timers.begin(); it != user::timers.end(); ++it) {
    if (it->window == window && it->id == id) {
      user::timers.erase(it);
      --internal::live.timers;
      return TRUE;
    }
  }
  return FALSE;
}

}  // namespace win
