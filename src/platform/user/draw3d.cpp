// Drawing shared by the controls.
#include "platform/user/draw3d.h"

#include <map>

#include "platform/gdi/internal.h"
#include "platform/user/internal.h"

namespace win::user {
namespace {
// Keyed by the handle's number. The fonts are not owned here, and a missing entry and a stored
// null handle both lead to the default font.
std::map<uint32_t, HFONT> fonts;  // control -> font given with WM_SETFONT
}

// An empty or inverted rectangle draws nothing, so the helpers below can pass strips of tiny
// rectangles without checking them. The brush lives for this one call.
void Fill(HDC dc, const RECT& r, COLORREF color) {
  if (r.right <= r.left || r.bottom <= r.top) return;
  HBRUSH b = CreateSolidBrush(color);
  FillRect(dc, &r, b);
  DeleteObject(b);
}

void FillSys(HDC dc, const RECT& r, int sysColor) {
  Fill(dc, r, GetSysColor(sysColor));
}

// Four strips one pixel thick, overlapping at the corners, which is harmless in a single colour.
void Frame(HDC dc, const RECT& r, COLORREF c) {
  Fill(dc, RECT{r.left, r.top, r.right, r.top + 1}, c);
  Fill(dc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, c);
  Fill(dc, RECT{r.left, r.top, r.left + 1, r.bottom}, c);
  Fill(dc, RECT{r.right - 1, r.top, r.right, r.bottom}, c);
}

void Bevel(HDC dc, const RECT& r, bool raised, int depth) {
  COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT), dark = GetSysColor(COLOR_BTNSHADOW);
  // A sunken bevel is the raised one with its two colours exchanged.
  if (!raised) std::swap(light, dark);
  for (int i = 0; i < depth; ++i) {
    // The light strips stop one pixel short, leaving the top-right and bottom-left corners to the
    // dark ones. For a 10 by 10 rectangle at 0, ring 0 is light over x 0 to 8 and dark at x 9;
    // ring 1 lies one pixel further in.
    Fill(dc, RECT{r.left + i, r.top + i, r.right - i - 1, r.top + i + 1}, light);
    Fill(dc, RECT{r.left + i, r.top + i, r.left + i + 1, r.bottom - i - 1}, light);
    Fill(dc, RECT{r.left + i, r.bottom - i - 1, r.right - i, r.bottom - i}, dark);
    Fill(dc, RECT{r.right - i - 1, r.top + i, r.right - i, r.bottom - i}, dark);
  }
}

// Uses two pixels on every side, so content has to be inset by 2. The inner ring is black all
// round.
void SunkenField(HDC dc, const RECT& r) {
  COLORREF shadow = GetSysColor(COLOR_BTNSHADOW), light = GetSysColor(COLOR_BTNHIGHLIGHT);
  Fill(dc, RECT{r.left, r.top, r.right - 1, r.top + 1}, shadow);
  Fill(dc, RECT{r.left, r.top, r.left + 1, r.bottom - 1}, shadow);
  Fill(dc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, light);
  Fill(dc, RECT{r.right - 1, r.top, r.right, r.bottom}, light);
  Frame(dc, RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, RGB(0, 0, 0));
}

// Dots are counted from the rectangle's own corner: a width of 5 marks offsets 0, 2 and 4. They
// are set outright, not inverted, so drawing again does not erase them.
void FocusRect(HDC dc, const RECT& r) {
  // Every other pixel, in the text colour of the classic look.
  for (int x = r.left; x < r.right; ++x) {
    if ((x - r.left) % 2 == 0) {
      SetPixel(dc, x, r.top, RGB(0, 0, 0));
      SetPixel(dc, x, r.bottom - 1, RGB(0, 0, 0));
    }
  }
  for (int y = r.top; y < r.bottom; ++y) {
    if ((y - r.top) % 2 == 0) {
      SetPixel(dc, r.left, y, RGB(0, 0, 0));
      SetPixel(dc, r.right - 1, y, RGB(0, 0, 0));
    }
  }
}

void StoreControlFont(HWND control, WPARAM font) {
  fonts[control.value] = HandleFromParam<HFONT>(font);
}

// Uses find because operator[] would add an entry for a control that was never given a font.
HFONT ControlFont(HWND control) {
  auto it = fonts.find(control.value);
  return it == fonts.end() ? HFONT() : it->second;
}

// The caller should select the returned object back before it is done with the DC.
HGDIOBJ UseControlFont(HDC dc, HWND control) {
  HFONT f = ControlFont(control);
  return SelectObject(dc, f ? f : gdi::DefaultFont());
}

// Falls back on the same font as UseControlFont, so the measured height matches the text drawn.
int LineHeight(HWND control) {
  HFONT f = ControlFont(control);
  return gdi::FontBaseUnits(f ? f : gdi::DefaultFont()).cy;
}

void Arrow(HDC dc, const RECT& r, int dir, COLORREF color) {
  int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
  // A quarter of the shorter side, at least 2. In a 16 by 16 box the size is 4, and a left arrow
  // fills columns 6 to 9 with heights 1, 3, 5 and 7.
  int size = std::max(2, std::min(r.right - r.left, r.bottom - r.top) / 4);
  for (int i = 0; i < size; ++i) {
    int half = i;
    // Step i draws a bar of 2i + 1 pixels, starting at the tip and moving away from it. A dir
    // other than 0, 1 or 2 points down.
    switch (dir) {
      case 0:
        Fill(dc, RECT{cx - size / 2 + i, cy - half, cx - size / 2 + i + 1, cy + half + 1}, color);
        break;
      case 2:
        Fill(dc, RECT{cx + size / 2 - i, cy - half, cx + size / 2 - i + 1, cy + half + 1}, color);
        break;
      case 1:
        Fill(dc, RECT{cx - half, cy - size / 2 + i, cx + half + 1, cy - size / 2 + i + 1}, color);
        break;
      default:
        Fill(dc, RECT{cx - half, cy + size / 2 - i, cx + half + 1, cy + size / 2 - i + 1}, color);
        break;
    }
  }
}

void PaintBorder(HWND control) {
  if (!(static_cast<DWORD>(GetWindowLong(control, GWL_STYLE)) & WS_BORDER)) return;
  HDC dc = gdi::CreateWindowDC(control, false);
  RECT r;
  GetWindowRect(control, &r);
  // GetWindowRect gives screen coordinates, while the window DC starts at the window's own corner,
  // so the rectangle is moved to 0, 0.
  OffsetRect(&r, -r.left, -r.top);
  Frame(dc, r, GetSysColor(COLOR_WINDOWFRAME));
  ReleaseDC(control, dc);
}

// The parent handles the message before this returns and may change or destroy the control, so
// callers should not rely on earlier state afterwards. Without a parent nothing is sent.
void NotifyParent(HWND control, WORD code) {
  HWND parent = GetParent(control);
  if (!parent) return;
  SendMessage(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(control), code),
              static_cast<LPARAM>(control.value));
}

}  // namespace win::user
