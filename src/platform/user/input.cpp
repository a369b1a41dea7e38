// Backend events become the window manager's messages.
#include <cstdlib>

#include "platform/backend/driver.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/kernel.h"
#include "platform/user/internal.h"

namespace win::user {
namespace {

bool sessionEnding = false;
constexpr LPARAM HTCLIENT = 1;
HWND capture;
uint8_t modifiers = 0;  // as the last input event left them
bool buttonDown[4] = {};

// A caption being dragged: the window and where the pointer took hold of it.
HWND dragWindow;
POINT dragOffset;

// The last press that may begin a double click.
struct LastPress {
  bool pending = false;
  HWND window;
  uint8_t button = 0;
  DWORD time = 0;
  POINT at{0, 0};
} lastPress;

HWND WindowOfSurface(backend::SurfaceId id) {
  for (HWND h : TopLevelWindows())
    if (Window* w = Find(h); w && w->surface && w->surface->id == id) return h;
  return HWND();
}

HWND ChildAt(HWND window, POINT p) {
  Window* w = Find(window);
  if (!w) return HWND();
  for (HWND c : w->children) {
    Window* cw = Find(c);
    if (!cw || !(cw->style & WS_VISIBLE)) continue;
    RECT r;
    GetWindowRect(c, &r);
    if (PtInRect(&r, p)) return ChildAt(c, p);
  }
  return window;
}

HWND WindowAt(POINT p) {
  for (HWND h : TopLevelWindows()) {
    Window* w = Find(h);
    if (!w || !(w->style & WS_VISIBLE)) continue;
    if (PtInRect(&w->rect, p)) return ChildAt(h, p);
  }
  return HWND();
}

HWND KeyTarget() {
  // An open menu takes the keyboard while it holds the mouse.
  if (Window* c = Find(capture); c && c->className == "#32768") return capture;
  HWND f = GetFocus();
  return f ? f : GetActiveWindow();
}

void Post(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!window) return;
  POINT pt;
  GetCursorPos(&pt);
  PostInput(MSG{window, message, wParam, lParam, GetTickCount(), pt});
}

LPARAM ClientPoint(HWND window, int x, int y) {
  POINT o = ClientOrigin(window);
  return MAKELPARAM(x - o.x, y - o.y);
}

uint32_t DecodeUtf8(const char* s) {
  const unsigned char* u = reinterpret_cast<const unsigned char*>(s);
  if (u[0] < 0x80) return u[0];
  if ((u[0] & 0xE0) == 0xC0) return ((u[0] & 0x1F) << 6) | (u[1] & 0x3F);
  if ((u[0] & 0xF0) == 0xE0) return ((u[0] & 0x0F) << 12) | ((u[1] & 0x3F) << 6) | (u[2] & 0x3F);
  return ((u[0] & 0x07) << 18) | ((u[1] & 0x3F) << 12) | ((u[2] & 0x3F) << 6) | (u[3] & 0x3F);
}

void EndSession() {
  sessionEnding = true;
  std::vector<HWND> tops = TopLevelWindows();
  bool any = false;
  for (HWND h : tops) {
    if (IsWindow(h) && !GetWindowOwner(h)) {
      any = true;
      DestroyWindow(h);
    }
  }
  // Destroying a window takes it out of the list, so the rest is walked from a copy.
  for (HWND h : std::vector<HWND>(TopLevelWindows())) {
    if (!IsWindow(h)) continue;
    any = true;
    DestroyWindow(h);
  }
  (void)any;
  // Modal loops of destroyed dialogs end too.
  PostQuitMessage(0);
}

// The window that gets a mouse message at p: a disabled window passes it to its parent; a click
// on a disabled top-level window goes nowhere.
HWND MouseTarget(POINT p) {
  HWND w = WindowAt(p);
  while (w && !IsWindowEnabled(w) && (GetWindowLong(w, GWL_STYLE) & WS_CHILD)) w = GetParent(w);
  if (w && !IsEnabledChain(w)) return HWND();
  return w;
}

// An enabled, shown window owned by `window`: where a click on a disabled owner goes.
HWND EnabledOwnedPopup(HWND window) {
  for (HWND h : TopLevelWindows()) {
    Window* w = Find(h);
    if (w && w->owner == window && (w->style & WS_VISIBLE)) {
      if (!(w->style & WS_DISABLED)) return h;
      if (HWND deeper = EnabledOwnedPopup(h)) return deeper;
    }
  }
  return HWND();
}

// Non-client clicks: the system-menu box and the caption of a top-level window.
bool NonClientButton(HWND top, POINT p, bool down, int clicks) {
  Window* w = Find(top);
  if (!w || (w->style & WS_CHILD) || (w->style & WS_CAPTION) != WS_CAPTION) return false;
  RECT client = RectInSurface(top, true);
  OffsetRect(&client, w->rect.left, w->rect.top);
  if (PtInRect(&client, p) || !PtInRect(&w->rect, p)) return false;
  if (!down) return true;
  if (!IsWindowEnabled(top)) {
    if (HWND popup = EnabledOwnedPopup(top)) Activate(popup, true);
    return true;
  }
  if (ActiveWindow() != top || !GetActiveWindow()) Activate(top, true);
  RECT box = SystemMenuBox(top);
  OffsetRect(&box, w->rect.left, w->rect.top);
  if (PtInRect(&box, p)) {
    if (clicks >= 2) {
      if (!w->closeGrayed) PostMessage(top, WM_SYSCOMMAND, SC_CLOSE, 0);
    } else {
      ShowSystemMenu(top);
    }
    return true;
  }
  if (p.y < client.top) {
    dragWindow = top;
    dragOffset = POINT{p.x - w->rect.left, p.y - w->rect.top};
  }
  return true;
}

// 2 when this press makes a double click with the one before: the same button on the same
// window, within the double-click time and a small rectangle around the first press. The press
// after a double click begins anew.
int CountClicks(const backend::Event& e, HWND window) {
  DWORD now = GetTickCount();
  const int halfWidth = GetSystemMetrics(SM_CXDOUBLECLK) / 2;
  const int halfHeight = GetSystemMetrics(SM_CYDOUBLECLK) / 2;
  bool twice = lastPress.pending && lastPress.window == window && lastPress.button == e.button &&
               now - lastPress.time <= GetDoubleClickTime() &&
               std::abs(e.x - lastPress.at.x) <= halfWidth &&
               std::abs(e.y - lastPress.at.y) <= halfHeight;
  if (twice) {
    lastPress.pending = false;
    return 2;
  }
  lastPress = LastPress{true, window, e.button, now, POINT{e.x, e.y}};
  return 1;
}

// Alt without Control: Alt with Control is AltGr, whose keys and characters are plain ones.
bool AltAlone(const backend::Event& e) {
  return (e.modifiers & backend::ModAlt) && !(e.modifiers & backend::ModControl);
}

// Keys that go as WM_SYSKEYDOWN / WM_SYSKEYUP: with Alt, F10, and Alt itself.
bool SystemKey(const backend::Event& e) {
  return AltAlone(e) || e.vk == VK_F10 || (e.vk == VK_MENU && !(e.modifiers & backend::ModControl));
}

void Handle(const backend::Event& e) {
  using backend::EventType;
  if (e.type == EventType::KeyDown || e.type == EventType::KeyUp ||
      e.type == EventType::ButtonDown || e.type == EventType::ButtonUp)
    modifiers = e.modifiers;
  switch (e.type) {
    case EventType::KeyDown: {
      bool alt = AltAlone(e);
      UINT msg = SystemKey(e) ? WM_SYSKEYDOWN : WM_KEYDOWN;
      LPARAM lp = 1 | (alt ? (1 << 29) : 0) | (e.repeat ? (1 << 30) : 0);
      Post(KeyTarget(), msg, e.vk, lp);
      break;
    }
    case EventType::KeyUp: {
      bool alt = AltAlone(e);
      UINT msg = SystemKey(e) ? WM_SYSKEYUP : WM_KEYUP;
      Post(KeyTarget(), msg, e.vk,
           static_cast<LPARAM>(1u | (alt ? (1u << 29) : 0) | (1u << 30) | (1u << 31)));
      break;
    }
    case EventType::Text: {
      // Typed with Alt it is a mnemonic (the key's WM_SYSKEYDOWN has gone ahead), not text.
      bool alt = AltAlone(e);
      if (e.text[0])
        Post(KeyTarget(), alt ? WM_SYSCHAR : WM_CHAR, DecodeUtf8(e.text), alt ? 1 | (1 << 29) : 1);
      break;
    }
    case EventType::MouseMove: {
      if (dragWindow) {
        if (Find(dragWindow))
          SetWindowPos(dragWindow, HWND(), e.x - dragOffset.x, e.y - dragOffset.y, 0, 0,
                       SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        break;
      }
      if (capture && IsWindow(capture)) {
        Post(capture, WM_MOUSEMOVE, 0, ClientPoint(capture, e.x, e.y));
        break;
      }
      HWND w = MouseTarget(POINT{e.x, e.y});
      if (!w) break;
      SendMessage(w, WM_SETCURSOR, w.value, HTCLIENT | (static_cast<LPARAM>(WM_MOUSEMOVE) << 16));
      if (IsWindow(w)) Post(w, WM_MOUSEMOVE, 0, ClientPoint(w, e.x, e.y));
      break;
    }
    case EventType::ButtonDown:
    case EventType::ButtonUp: {
      bool down = e.type == EventType::ButtonDown;
      if (e.button < 4) buttonDown[e.button] = down;
      if (!down && dragWindow) {
        dragWindow = HWND();
        break;
      }
      HWND w = capture && IsWindow(capture) ? capture : MouseTarget(POINT{e.x, e.y});
      int clicks =
          down ? CountClicks(e, capture && IsWindow(capture) ? capture : WindowAt(POINT{e.x, e.y}))
               : 1;
      if (!capture || !IsWindow(capture)) {
        HWND top = TopLevelOf(WindowAt(POINT{e.x, e.y}));
        if (top && e.button == backend::ButtonLeft &&
            NonClientButton(top, POINT{e.x, e.y}, down, clicks))
          break;
        if (down && top && !IsWindowEnabled(top)) {
          if (HWND popup = EnabledOwnedPopup(top)) Activate(popup, true);
          break;
        }
      }
      if (!w) break;
      UINT base = e.button == backend::ButtonRight    ? WM_RBUTTONDOWN
                  : e.button == backend::ButtonMiddle ? WM_MBUTTONDOWN
                                                      : WM_LBUTTONDOWN;
      UINT msg = down ? base : base + 1;
      Window* top = Find(TopLevelOf(w));
      if (down && clicks >= 2 && top && (Find(w)->classStyle & CS_DBLCLKS)) msg = base + 2;
      if (down) {
        SendMessage(w, WM_SETCURSOR, w.value, HTCLIENT | (static_cast<LPARAM>(msg) << 16));
        // A window that answers MA_NOACTIVATE (a dropped list) takes the click unactivated.
        if (IsWindow(w) && TopLevelOf(w) != GetActiveWindow() &&
            SendMessage(TopLevelOf(w), WM_MOUSEACTIVATE, TopLevelOf(w).value, HTCLIENT) != 3)
          Activate(TopLevelOf(w), true);
      }
      WPARAM keys = (e.modifiers & backend::ModShift ? 0x4 : 0) |
                    (e.modifiers & backend::ModControl ? 0x8 : 0);
      if (IsWindow(w)) Post(w, msg, keys, ClientPoint(w, e.x, e.y));
      break;
    }
    case EventType::Close:
      if (HWND w = WindowOfSurface(e.surface)) {
        // A window disabled under a dialog cannot be closed from outside either: the dialog
        // it waits for comes forward instead, as for a click.
        if (!IsEnabledChain(w)) {
          if (HWND popup = EnabledOwnedPopup(w)) Activate(popup, true);
          break;
        }
        Post(w, WM_SYSCOMMAND, SC_CLOSE, 0);
      }
      break;
    case EventType::FocusGained:
      if (HWND w = WindowOfSurface(e.surface)) {
        // A window disabled under a dialog passes the focus on to it, as a click on it does;
        // otherwise its keys would go where nothing reads them.
        if (!IsWindowEnabled(w))
          if (HWND popup = EnabledOwnedPopup(w)) w = popup;
        Activate(w, false);
      }
      break;
    case EventType::Moved:
      if (HWND w = WindowOfSurface(e.surface)) FollowSurface(w, e.x, e.y);
      break;
    case EventType::FocusLost: DeactivateApp(); break;
    case EventType::Repaint:
      if (HWND w = WindowOfSurface(e.surface)) ShowSurfaceAgain(w);
      break;
    case EventType::Quit: EndSession(); break;
    case EventType::None: break;
  }
}

}  // namespace

HWND CaptureWindow() {
  return capture;
}

void ResetInput() {
  capture = HWND();
  dragWindow = HWND();
  lastPress = LastPress{};
  modifiers = 0;
  sessionEnding = false;
  for (bool& b : buttonDown) b = false;
}

void PumpBackendEvents() {
  backend::Event e;
  while (backend::CurrentDriver().pollEvent(&e)) Handle(e);
}

bool SessionEnding() {
  return sessionEnding;
}

}  // namespace win::user

namespace win {

HWND SetCapture(HWND window) {
  HWND previous = user::capture;
  user::capture = IsWindow(window) ? window : HWND();
  return previous;
}

void ReleaseCapture() {
  user::capture = HWND();
}

HWND GetCapture() {
  return IsWindow(user::capture) ? user::capture : HWND();
}

int16_t GetKeyState(int vk) {
  bool down = false;
  switch (vk) {
    case VK_SHIFT: down = user::modifiers & backend::ModShift; break;
    case VK_CONTROL: down = user::modifiers & backend::ModControl; break;
    case VK_MENU: down = user::modifiers & backend::ModAlt; break;
    case VK_LBUTTON: down = user::buttonDown[backend::ButtonLeft]; break;
    case VK_RBUTTON: down = user::buttonDown[backend::ButtonRight]; break;
    case VK_MBUTTON: down = user::buttonDown[backend::ButtonMiddle]; break;
    default: break;
  }
  return static_cast<int16_t>(down ? 0x8000 : 0);
}

BOOL MessageBeep(UINT) {
  return TRUE;
}

UINT GetDoubleClickTime() {
  return 500;
}

}  // namespace win
