// The message queue and the loops' primitives. Order of retrieval, as on the platform: posted
// messages and input, then paints, then timers; WM_QUIT when nothing else is waiting.
#include <deque>

#include "platform/backend/driver.h"
#include "platform/internal/settings_files.h"
#include "platform/kernel/kernel.h"
#include "platform/seams.h"
#include "platform/user/internal.h"

namespace win::user {
namespace {

std::deque<MSG> queue;
bool quitPending = false;
int quitCode = 0;
std::map<std::string, UINT> registeredMessages;  // by upper-cased name

bool Matches(const MSG& m, HWND filter, UINT first, UINT last) {
  if (filter && m.hwnd != filter && TopLevelOf(m.hwnd) != filter) return false;
  if (first == 0 && last == 0) return true;
  return m.message >= first && m.message <= last;
}

// Takes the next message without waiting; false when there is none.
bool Take(MSG* msg, HWND filter, UINT first, UINT last, bool remove, bool paint) {
  // The message before is done: its settings writes reach the disk together, so a kill loses
  // at most those of the message being handled.
  internal::WriteBackSettingsFiles();
  PumpBackendEvents();
  for (auto it = queue.begin(); it != queue.end(); ++it) {
    if (Matches(*it, filter, first, last)) {
      *msg = *it;
      if (remove) queue.erase(it);
      return true;
    }
  }
  bool wantsPaint = (first == 0 && last == 0) || (WM_PAINT >= first && WM_PAINT <= last);
  HWND paintWindow;
  if (paint && wantsPaint && FindWindowToPaint(filter, &paintWindow)) {
    *msg = MSG{paintWindow, WM_PAINT, 0, 0, GetTickCount(), {}};
    return true;
  }
  bool wantsTimer = (first == 0 && last == 0) || (WM_TIMER >= first && WM_TIMER <= last);
  if (wantsTimer && TakeDueTimer(filter, msg)) return true;
  if (quitPending) {
    *msg = MSG{HWND(), WM_QUIT, static_cast<WPARAM>(quitCode), 0, GetTickCount(), {}};
    if (remove) quitPending = false;
    return true;
  }
  return false;
}

}  // namespace

void PostInput(const MSG& msg) {
  queue.push_back(msg);
}

void ResetMessages() {
  queue.clear();
  quitPending = false;
  quitCode = 0;
}

void RemoveMessagesFor(HWND window) {
  std::erase_if(queue, [&](const MSG& m) { return m.hwnd == window; });
}

}  // namespace win::user

namespace win {

LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  user::Window* w = user::Find(window);
  if (!w || !w->proc) return 0;
  return w->proc(window, message, wParam, lParam);
}

BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (window && !IsWindow(window)) return FALSE;
  POINT pt;
  GetCursorPos(&pt);
  user::queue.push_back(MSG{window, message, wParam, lParam, GetTickCount(), pt});
  return TRUE;
}

void PostQuitMessage(int exitCode) {
  user::quitPending = true;
  user::quitCode = exitCode;
}

BOOL PeekMessage(MSG* msg, HWND window, UINT first, UINT last, UINT remove) {
  if (!msg) return FALSE;
  // A loop that looks at the queue between pieces of work paints and presents at most once per
  // refresh of the screen: more would only cost time.
  const bool due = user::RefreshDue();
  if (user::Take(msg, window, first, last, (remove & PM_REMOVE) != 0, due)) return TRUE;
  if (due) user::PresentDirtySurfaces();
  return FALSE;
}

BOOL GetMessage(MSG* msg, HWND window, UINT first, UINT last) {
  if (!msg) return FALSE;
  for (;;) {
    if (user::Take(msg, window, first, last, true, true)) return msg->message != WM_QUIT;
    // Idle: everything drawn so far reaches the screen together, then wait.
    user::PresentDirtySurfaces();
    uint32_t deadline = 0;
    bool hasDeadline = user::NextTimerDeadline(&deadline);
    backend::CurrentDriver().waitEvent(hasDeadline, deadline);
  }
}

BOOL TranslateMessage(const MSG* msg) {
  // Characters arrive from the backend's text input as WM_CHAR of their own.
  return msg && (msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN);
}

LRESULT DispatchMessage(const MSG* msg) {
  if (!msg) return 0;
  // A timer without a window reaches its procedure all the same.
  if (msg->message == WM_TIMER && msg->lParam && !msg->hwnd) {
    reinterpret_cast<TIMERPROC>(msg->lParam)(msg->hwnd, WM_TIMER, static_cast<UINT>(msg->wParam),
                                             msg->time);
    return 0;
  }
  if (!msg->hwnd) return 0;
  // Input is aimed when it is read from the backend; a window disabled since then (by a dialog
  // that the same burst of input opened) must not get the rest, or one button acts twice.
  const bool keyboard = msg->message >= WM_KEYDOWN && msg->message <= WM_SYSCHAR;
  const bool button = msg->message >= WM_LBUTTONDOWN && msg->message <= WM_MBUTTONDBLCLK;
  if ((keyboard || button) && !user::IsEnabledChain(msg->hwnd)) return 0;
  if (msg->message == WM_TIMER && msg->lParam) {
    reinterpret_cast<TIMERPROC>(msg->lParam)(msg->hwnd, WM_TIMER, static_cast<UINT>(msg->wParam),
                                             msg->time);
    return 0;
  }
  return SendMessage(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

UINT RegisterWindowMessage(const char* name) {
  if (seam::ShouldFail("RegisterWindowMessage") || !name || !*name) return 0;
  std::string key = name;
  for (char& c : key)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  auto it = user::registeredMessages.find(key);
  if (it != user::registeredMessages.end()) return it->second;
  UINT id = 0xC000 + static_cast<UINT>(user::registeredMessages.size());
  if (id > 0xFFFF) return 0;
  user::registeredMessages[key] = id;
  return id;
}

}  // namespace win
