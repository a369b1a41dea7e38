// The base behaviour of the saver window: no cursor, always shown active, the system's close
// and screen-save commands refused, and the input that ends the saver.
#include "host/saver_base.h"

#include <cstdlib>

#include "host/password.h"
#include "host/startup.h"

using namespace win;

// --- module state ---
namespace {
int16_t mouseStartX = 0;
int16_t mouseStartY = 0;
int mouseStartValid = 0;
int closing = 0;

constexpr int kMouseLimit = 3;
}  // namespace

namespace {

POINT CursorNow() {
  POINT p;
  GetCursorPos(&p);
  return p;
}

LRESULT CloseRequest(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (closing) return 0;
  closing = 1;
  if (AskPassword(saverWindow)) {
    PostMessage(window, WM_CLOSE, 0, 0);
    return DefWindowProc(window, message, wParam, lParam);
  }
  closing = 0;
  SetFocus(window);
  if (message == WM_MOUSEMOVE) mouseStartValid = 0;
  return DefWindowProc(window, message, wParam, lParam);
}

LRESULT MouseTest(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  POINT now = CursorNow();
  if (!mouseStartValid) {
    mouseStartX = static_cast<int16_t>(now.x);
    mouseStartY = static_cast<int16_t>(now.y);
    mouseStartValid = 1;
    return DefWindowProc(window, message, wParam, lParam);
  }
  int16_t dx = static_cast<int16_t>(static_cast<int16_t>(now.x) - mouseStartX);
  int16_t dy = static_cast<int16_t>(static_cast<int16_t>(now.y) - mouseStartY);
  int16_t distance = static_cast<int16_t>(std::abs(dx) + std::abs(dy));
  if (distance <= kMouseLimit) return DefWindowProc(window, message, wParam, lParam);
  return CloseRequest(window, message, wParam, lParam);
}

// Moves the pointer off the pressed spot so that the desktop does not see the press land.
void NudgeCursor() {
  POINT p = CursorNow();
  SetCursorPos(p.x + 1, p.y + 1);
  POINT q = CursorNow();
  int newX = (q.x != p.x + 1 && q.y != p.y + 1) ? p.x - 1 : p.x + 1;
  SetCursorPos(newX, p.y - 1);
}

}  // namespace

LRESULT SaverBaseProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_DESTROY: PostQuitMessage(0); break;
    case WM_SETCURSOR: SetCursor(HCURSOR()); break;
    case WM_ACTIVATE:
    case WM_ACTIVATEAPP:
      if (LOWORD(wParam) == 0) return MouseTest(window, message, wParam, lParam);
      break;
    case WM_MOUSEMOVE: return MouseTest(window, message, wParam, lParam);
    case WM_NCACTIVATE:
      if (wParam == 0 && !closing) return 0;
      break;
    case WM_SYSCOMMAND:
      if (wParam == SC_SCREENSAVE || wParam == SC_CLOSE) return 0;
      break;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: return CloseRequest(window, message, wParam, lParam);
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN: NudgeCursor(); return CloseRequest(window, message, wParam, lParam);
    default: break;
  }
  return DefWindowProc(window, message, wParam, lParam);
}
