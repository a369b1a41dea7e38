// The static control: text (left, centred, right), an icon, frames and rectangles.
#include <map>

#include "platform/user/draw3d.h"
#include "platform/user/internal.h"

namespace win::user {
namespace {

// Icon handles by window handle value. The control only remembers them: replacing or erasing an
// entry does not destroy the icon.
std::map<uint32_t, HICON> icons;

// The low five bits of the style select one kind by value, so they are compared as a number and
// not tested as separate flags.
DWORD Kind(HWND w) {
  return static_cast<DWORD>(GetWindowLong(w, GWL_STYLE)) & 0x1F;
}

void Paint(HWND w) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(w, &ps);
  RECT r;
  GetClientRect(w, &r);
  DWORD style = static_cast<DWORD>(GetWindowLong(w, GWL_STYLE));
  DWORD kind = style & 0x1F;
  switch (kind) {
    case SS_ICON: {
      FillSys(dc, r, COLOR_BTNFACE);
      auto it = icons.find(w.value);
      if (it != icons.end() && it->second) DrawIcon(dc, 0, 0, it->second);
      break;
    }
    case SS_BLACKRECT: Fill(dc, r, GetSysColor(COLOR_WINDOWFRAME)); break;
    case SS_GRAYRECT: Fill(dc, r, GetSysColor(COLOR_BTNSHADOW)); break;
    case SS_WHITERECT: Fill(dc, r, GetSysColor(COLOR_BTNHIGHLIGHT)); break;
    case SS_BLACKFRAME: Frame(dc, r, GetSysColor(COLOR_WINDOWFRAME)); break;
    case SS_GRAYFRAME: Frame(dc, r, GetSysColor(COLOR_BTNSHADOW)); break;
    case SS_WHITEFRAME: Frame(dc, r, GetSysColor(COLOR_BTNHIGHLIGHT)); break;
    // Any kind not listed above is drawn as text, left-aligned and wrapped unless chosen
    // otherwise. The two unwrapped kinds replace the format instead of adding to it, which drops
    // DT_WORDBREAK.
    default: {
      FillSys(dc, r, COLOR_BTNFACE);
      std::string text;
      GetWindowText(w, text, 1024);
      UINT format = DT_WORDBREAK;
      if (kind == SS_CENTER)
        format |= DT_CENTER;
      else if (kind == SS_RIGHT)
        format |= DT_RIGHT;
      else if (kind == SS_LEFTNOWORDWRAP || kind == SS_SIMPLE)
        format = DT_SINGLELINE;
      if (style & SS_NOPREFIX) format |= DT_NOPREFIX;
      HGDIOBJ old = UseControlFont(dc, w);
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(
          dc, IsWindowEnabled(w) ? GetSysColor(COLOR_WINDOWTEXT) : GetSysColor(COLOR_GRAYTEXT));
      DrawText(dc, text.c_str(), -1, &r, format);
      // The earlier font goes back before EndPaint gives up the context.
      SelectObject(dc, old);
      break;
    }
  }
  EndPaint(w, &ps);
}

// Returns the icon held before, an empty handle the first time. The control becomes 32 by 32
// whatever the icon, keeping its position and its place in the window order.
LRESULT SetIcon(HWND w, WPARAM wParam) {
  HICON previous = icons[w.value];
  icons[w.value] = HandleFromParam<HICON>(wParam);
  // An icon control takes the icon's size.
  SetWindowPos(w, HWND(), 0, 0, 32, 32, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  InvalidateRect(w, nullptr, TRUE);
  return static_cast<LRESULT>(previous.value);
}

}  // namespace

LRESULT StaticProc(HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: Paint(w); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_SETTEXT: {
      // DefWindowProc stores the text first, so the repaint that follows reads the new one.
      LRESULT r = DefWindowProc(w, message, wParam, lParam);
      InvalidateRect(w, nullptr, TRUE);
      return r;
    }
    case WM_SETFONT:
      StoreControlFont(w, wParam);
      // The sender asks for a redraw through lParam; without it the new font shows at the next
      // paint.
      if (lParam) InvalidateRect(w, nullptr, TRUE);
      return 0;
    case WM_GETFONT: return static_cast<LRESULT>(ControlFont(w).value);
    case WM_ENABLE: InvalidateRect(w, nullptr, TRUE); return 0;
    case WM_GETDLGCODE: return DLGC_STATIC;
    // Other kinds ignore the icon and answer 0.
    case STM_SETICON: return Kind(w) == SS_ICON ? SetIcon(w, wParam) : 0;
    case STM_GETICON: return static_cast<LRESULT>(icons[w.value].value);
    case WM_NCDESTROY: icons.erase(w.value); return 0;
    default: return DefWindowProc(w, message, wParam, lParam);
  }
}

}  // namespace win::user
