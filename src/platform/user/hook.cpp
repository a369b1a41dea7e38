// Message-filter hooks: a chain, newest first; each hook passes calls on through DefHookProc.
#include <map>
#include <vector>

#include "platform/internal/live.h"
#include "platform/user/internal.h"

namespace win::user {
namespace {
// Installing a hook puts it at the front of the chain and hands back the old front's handle, which
// the hook gives to DefHookProc to reach the next one. CallMsgFilter calls the front hook only, so
// older hooks run only if newer ones pass the call on.
struct Hook {
  uint32_t id;
  HOOKPROC proc;
};
std::vector<Hook> chain;  // newest first
uint32_t nextHookId = 1;
}  // namespace
}  // namespace win::user

namespace win {

HHOOK SetWindowsHook(int hookId, HOOKPROC proc) {
  if (hookId != WH_MSGFILTER || !proc) return HHOOK();
  HHOOK previous = user::chain.empty() ? HHOOK() : HHOOK(user::chain.front().id);
  user::chain.insert(user::chain.begin(), user::Hook{user::nextHookId++, proc});
  ++internal::live.hooks;
  return previous;
}

BOOL UnhookWindowsHook(int hookId, HOOKPROC proc) {
  if (hookId != WH_MSGFILTER) return FALSE;
  for (auto it = user::chain.begin(); it != user::chain.end(); ++it) {
    if (it->proc == proc) {
      // The erase ends the loop's use of the iterator. A procedure installed twice loses its
      // newest entry first.
      user::chain.erase(it);
      --internal::live.hooks;
      return TRUE;
    }
  }
  return FALSE;
}

LRESULT DefHookProc(int code, WPARAM wParam, LPARAM lParam, HHOOK* next) {
  if (!next || !*next) return 0;
  // Looking up by id means a handle to a removed hook finds nothing and yields 0.
  for (const user::Hook& h : user::chain)
    if (h.id == next->value) return h.proc(code, wParam, lParam);
  return 0;
}

BOOL CallMsgFilter(MSG* msg, int code) {
  if (user::chain.empty() || !msg) return FALSE;
  return user::chain.front().proc(code, 0, reinterpret_cast<LPARAM>(msg)) != 0;
}

}  // namespace win
