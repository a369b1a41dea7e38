// Backend events become the window manager's messages.
#include "platform/backend/driver.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/kernel.h"
#include "platform/user/internal.h"

namespace win::user {
namespace {

bool sessionEnding = false;
constexpr LPARAM HTCLIENT = 1;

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
  for (HWND h : TopLevelWindows()) {
    any = true;
    DestroyWindow(h);
  }
  if (!any) PostQuitMessage(0);
}

void Handle(const backend::Event& e) {
  using backend::EventType;
  switch (e.type) {
    case EventType::KeyDown: {
      bool alt = e.modifiers & backend::ModAlt;
      UINT msg = (alt || e.vk == VK_F10 || e.vk == VK_MENU) ? WM_SYSKEYDOWN : WM_KEYDOWN;
      LPARAM lp = 1 | (alt ? (1 << 29) : 0) | (e.repeat ? (1 << 30) : 0);
      Post(KeyTarget(), msg, e.vk, lp);
      break;
    }
    case EventType::KeyUp: {
      bool alt = e.modifiers & backend::ModAlt;
      UINT msg = (alt || e.vk == VK_F10 || e.vk == VK_MENU) ? WM_SYSKEYUP : WM_KEYUP;
      Post(KeyTarget(), msg, e.vk,
           static_cast<LPARAM>(1u | (alt ? (1u << 29) : 0) | (1u << 30) | (1u << 31)));
      break;
    }
    case EventType::Text:
      if (e.text[0]) Post(KeyTarget(), WM_CHAR, DecodeUtf8(e.text), 1);
      break;
    case EventType::MouseMove: {
      HWND w = WindowAt(POINT{e.x, e.y});
      if (!w) break;
      SendMessage(w, WM_SETCURSOR, w.value, HTCLIENT | (static_cast<LPARAM>(WM_MOUSEMOVE) << 16));
      if (IsWindow(w)) Post(w, WM_MOUSEMOVE, 0, ClientPoint(w, e.x, e.y));
      break;
    }
    case EventType::ButtonDown:
    case EventType::ButtonUp: {
      HWND w = WindowAt(POINT{e.x, e.y});
      if (!w) break;
      bool down = e.type == EventType::ButtonDown;
      UINT base = e.button == backend::ButtonRight    ? WM_RBUTTONDOWN
                  : e.button == backend::ButtonMiddle ? WM_MBUTTONDOWN
                                                      : WM_LBUTTONDOWN;
      UINT msg = down ? base : base + 1;
      Window* top = Find(TopLevelOf(w));
      if (down && e.clicks >= 2 && top && (Find(w)->classStyle & CS_DBLCLKS)) msg = base + 2;
      if (down) {
        SendMessage(w, WM_SETCURSOR, w.value, HTCLIENT | (static_cast<LPARAM>(msg) << 16));
        if (IsWindow(w) && TopLevelOf(w) != GetActiveWindow()) Activate(TopLevelOf(w), true);
      }
      WPARAM keys = (e.modifiers & backend::ModShift ? 0x4 : 0) |
                    (e.modifiers & backend::ModControl ? 0x8 : 0);
      if (IsWindow(w)) Post(w, msg, keys, ClientPoint(w, e.x, e.y));
      break;
    }
    case EventType::Close:
      if (HWND w = WindowOfSurface(e.surface)) Post(w, WM_SYSCOMMAND, SC_CLOSE, 0);
      break;
    case EventType::FocusGained:
      if (HWND w = WindowOfSurface(e.surface)) Activate(w, false);
      break;
    case EventType::FocusLost:
      DeactivateApp();
      break;
    case EventType::Quit:
      EndSession();
      break;
    case EventType::None: break;
  }
}

}  // namespace

void PumpBackendEvents() {
  backend::Event e;
  while (backend::CurrentDriver().pollEvent(&e)) Handle(e);
}

bool SessionEnding() { return sessionEnding; }

}  // namespace win::user
