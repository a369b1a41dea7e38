// The system menu: a small popup under the system-menu box with Move (greyed: windows move by
// their caption here) and Close (greyed when the program greyed it).
#include <map>

#include "platform/user/draw3d.h"
#include "platform/user/internal.h"

namespace win::user {
namespace {

// An entry lives from ShowSystemMenu to CloseMenu. A hot of -1 means no row is highlighted yet.
struct MenuState {
  HWND window;  // whose menu it is
  int hot = -1;
};
// Keyed by the popup's own handle, not the window it serves; MenuPopupProc hands messages for a
// handle without an entry to DefWindowProc.
std::map<uint32_t, MenuState> menus;
HWND openMenu;

struct MenuItem {
  const char* text;
  const char* key;
  WPARAM command;
};
// Array order is row order, and kCount must match its length. WM_CHAR reads the mnemonic at
// text[1], so the "&" has to come first.
constexpr MenuItem kItems[] = {{"&Flytta", "", SC_MOVE}, {"&Stäng", "Alt+F4", SC_CLOSE}};
constexpr int kCount = 2;

// Asked afresh at each paint and each choice, so a change to closeGrayed counts even while the
// menu is open. A window that is gone counts as greyed.
bool Grayed(HWND window, int i) {
  if (kItems[i].command == SC_MOVE) return true;
  Window* w = Find(window);
  return !w || w->closeGrayed;
}

int RowHeight() {
  return gdi::FontBaseUnits(gdi::DefaultFont()).cy + 4;
}

// openMenu is cleared before the calls that may send messages, so a nested CloseMenu returns at
// once. The erase ends the life of the MenuState: a caller holding a reference into menus must not
// use it afterwards.
void CloseMenu() {
  if (!openMenu) return;
  HWND m = openMenu;
  openMenu = HWND();
  ReleaseCapture();
  menus.erase(m.value);
  DestroyWindow(m);
}

// The window and the greyed state are read before CloseMenu erases the entry. The command is
// posted, not sent, so it runs from the message loop after the popup is gone. A greyed row just
// closes the menu; Return with no hot row passes -1 and leaves it open.
void Choose(HWND menu, int i) {
  auto it = menus.find(menu.value);
  if (it == menus.end() || i < 0 || i >= kCount) return;
  HWND window = it->second.window;
  bool grayed = Grayed(window, i);
  CloseMenu();
  if (!grayed) PostMessage(window, WM_SYSCOMMAND, kItems[i].command, 0);
}

}  // namespace

void ShowSystemMenu(HWND window) {
  CloseMenu();
  Window* w = Find(window);
  if (!w) return;
  // The box is relative to the window's corner, so adding rect gives screen coordinates, with the
  // popup directly below the box.
  RECT box = SystemMenuBox(window);
  int x = w->rect.left + box.left, y = w->rect.top + box.bottom;
  HWND menu = CreateWindowEx(0, "#32768", "", WS_POPUP | WS_BORDER, x, y, 130,
                             kCount * RowHeight() + 6, window, HMENU(), HINSTANCE(), nullptr);
  if (!menu) return;
  menus[menu.value] = MenuState{window, -1};
  openMenu = menu;
  ShowWindow(menu, SW_SHOWNOACTIVATE);
  // With the capture, presses outside the popup arrive here too, which is how WM_LBUTTONDOWN can
  // close it.
  SetCapture(menu);
}

LRESULT MenuPopupProc(HWND menu, UINT message, WPARAM wParam, LPARAM lParam) {
  auto it = menus.find(menu.value);
  if (it == menus.end()) return DefWindowProc(menu, message, wParam, lParam);
  MenuState& s = it->second;
  RECT r;
  GetClientRect(menu, &r);
  // Captured mouse positions can be negative; the signed casts keep -5 from turning into 65531.
  POINT p{static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam))};
  // With rows 17 high, y = 25 gives 22 / 17 = row 1. Division truncates toward zero, so the three
  // pixels above the first row count as row 0.
  int row = (p.y - 3) / RowHeight();
  bool inside = PtInRect(&r, p) && row >= 0 && row < kCount;
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(menu, &ps);
      Fill(dc, r, GetSysColor(COLOR_MENU));
      SelectObject(dc, gdi::DefaultFont());
      SetBkMode(dc, TRANSPARENT);
      for (int i = 0; i < kCount; ++i) {
        RECT item{0, 3 + i * RowHeight(), r.right, 3 + (i + 1) * RowHeight()};
        bool hot = i == s.hot;
        if (hot) Fill(dc, item, GetSysColor(COLOR_HIGHLIGHT));
        SetTextColor(dc, Grayed(s.window, i) ? GetSysColor(COLOR_GRAYTEXT)
                         : hot               ? GetSysColor(COLOR_HIGHLIGHTTEXT)
                                             : GetSysColor(COLOR_MENUTEXT));
        RECT t{item.left + 12, item.top, item.right - 8, item.bottom};
        DrawText(dc, kItems[i].text, -1, &t, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
        DrawText(dc, kItems[i].key, -1, &t, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
      }
      EndPaint(menu, &ps);
      return 0;
    }
    // Claims the erase as done, since WM_PAINT fills the whole client area itself.
    case WM_ERASEBKGND: return 1;
    case WM_MOUSEACTIVATE: return 3;  // MA_NOACTIVATE
    case WM_MOUSEMOVE:
      if (inside && row != s.hot) {
        s.hot = row;
        InvalidateRect(menu, nullptr, FALSE);
      }
      return 0;
    case WM_LBUTTONDOWN:
      if (!inside) CloseMenu();
      return 0;
    case WM_LBUTTONUP:
      if (inside) Choose(menu, row);
      return 0;
    case WM_KEYDOWN:
      if (wParam == VK_ESCAPE)
        CloseMenu();
      else if (wParam == VK_RETURN)
        Choose(menu, s.hot);
      else if (wParam == VK_DOWN || wParam == VK_UP) {
        // Adding kCount - 1 steps back without going below zero: from row 0, Up gives 1. From -1
        // both keys land on row 0.
        s.hot = (s.hot + (wParam == VK_DOWN ? 1 : kCount - 1)) % kCount;
        InvalidateRect(menu, nullptr, FALSE);
      }
      return 0;
    case WM_CHAR:
      // The items' mnemonics: the letter after the "&".
      for (int i = 0; i < kCount; ++i)
        if ((kItems[i].text[1] | 0x20) == static_cast<char>(wParam | 0x20)) Choose(menu, i);
      return 0;
    default: return DefWindowProc(menu, message, wParam, lParam);
  }
}

}  // namespace win::user
