// The scroll bar control (SBS_HORZ, SBS_VERT): arrows, page areas and a thumb to drag, by mouse
// (held arrows and page areas repeat) and keyboard; WM_HSCROLL or WM_VSCROLL to the parent.
#include <algorithm>
#include <map>

#include "platform/kernel/kernel.h"
#include "platform/user/draw3d.h"
#include "platform/user/internal.h"
#include "platform/user/scroll_draw.h"

namespace win::user {
namespace {
// The product is taken in 64 bits, so a wide range times a long track cannot overflow before the
// division. A zero divisor gives 0.
int MulDivFloor(int a, int b, int c) {
  return c ? static_cast<int>(static_cast<long long>(a) * b / c) : 0;
}
}  // namespace

// The thumb is square and slides over the track less its own length. A vertical bar 16 wide and
// 200 tall has 16-pixel arrows, a track of 168 and a travel of 152; at position 50 of 0 to 100 the
// thumb starts at 16 + 76 = 92. An empty rectangle means no thumb: no room to slide, or an empty
// range.
RECT ScrollThumb(const ScrollGeometry& g) {
  const RECT& r = g.all;
  int length = g.vertical ? r.bottom - r.top : r.right - r.left;
  int thick = g.vertical ? r.right - r.left : r.bottom - r.top;
  // On a short bar the arrows share the length: 20 long and 16 thick gives two of 10 and no track.
  // ScrollHit, ScrollPositionAt and DrawScrollBar repeat this sum and must agree with it.
  int arrow = std::min(thick, length / 2);
  int track = length - 2 * arrow;
  int thumb = std::min(thick, track);
  if (track <= thumb || g.maximum <= g.minimum) return RECT{};
  int offset = arrow + MulDivFloor(g.position - g.minimum, track - thumb, g.maximum - g.minimum);
  if (g.vertical) return RECT{r.left, r.top + offset, r.right, r.top + offset + thumb};
  return RECT{r.left + offset, r.top, r.left + offset + thumb, r.bottom};
}

ScrollPart ScrollHit(const ScrollGeometry& g, POINT p) {
  const RECT& r = g.all;
  if (!PtInRect(&r, p)) return kNoPart;
  int length = g.vertical ? r.bottom - r.top : r.right - r.left;
  int thick = g.vertical ? r.right - r.left : r.bottom - r.top;
  int arrow = std::min(thick, length / 2);
  int at = g.vertical ? p.y - r.top : p.x - r.left;
  if (at < arrow) return kLineBack;
  if (at >= length - arrow) return kLineForward;
  RECT t = ScrollThumb(g);
  // Without a thumb the track has no page areas, but the arrows, tested above, still respond.
  if (IsRectEmpty(&t)) return kNoPart;
  int t0 = g.vertical ? t.top - r.top : t.left - r.left;
  int t1 = g.vertical ? t.bottom - r.top : t.right - r.left;
  if (at < t0) return kPageBack;
  if (at >= t1) return kPageForward;
  return kThumb;
}

// The inverse of ScrollThumb, rounded to the nearest position by adding half the travel before
// dividing. With a travel of 152 and a range of 0 to 100, a thumb 77 pixels along gives (7700 +
// 76) / 152 = 51.
int ScrollPositionAt(const ScrollGeometry& g, POINT p, int grab) {
  const RECT& r = g.all;
  int length = g.vertical ? r.bottom - r.top : r.right - r.left;
  int thick = g.vertical ? r.right - r.left : r.bottom - r.top;
  int arrow = std::min(thick, length / 2);
  int track = length - 2 * arrow;
  int thumb = std::min(thick, track);
  // No travel would mean a division by zero below, so the position stays as given.
  if (track <= thumb) return g.position;
  int at = (g.vertical ? p.y - r.top : p.x - r.left) - grab - arrow;
  at = std::clamp(at, 0, track - thumb);
  return g.minimum + (at * (g.maximum - g.minimum) + (track - thumb) / 2) / (track - thumb);
}

void DrawScrollBar(HDC dc, const ScrollGeometry& g, ScrollPart pressed, bool enabled,
                   bool focused) {
  const RECT& r = g.all;
  int length = g.vertical ? r.bottom - r.top : r.right - r.left;
  int thick = g.vertical ? r.right - r.left : r.bottom - r.top;
  int arrow = std::min(thick, length / 2);
  Fill(dc, r, GetSysColor(COLOR_SCROLLBAR));
  COLORREF frame = GetSysColor(COLOR_WINDOWFRAME);
  RECT back = g.vertical ? RECT{r.left, r.top, r.right, r.top + arrow}
                         : RECT{r.left, r.top, r.left + arrow, r.bottom};
  RECT forward = g.vertical ? RECT{r.left, r.bottom - arrow, r.right, r.bottom}
                            : RECT{r.right - arrow, r.top, r.right, r.bottom};
  // The track between the arrows: a light stipple of the classic bar.
  RECT track = g.vertical ? RECT{r.left, back.bottom, r.right, forward.top}
                          : RECT{back.right, r.top, forward.left, r.bottom};
  Fill(dc, track, RGB(224, 224, 224));
  // A held page area is blackened from its arrow up to the thumb, so the thumb's place decides how
  // much is filled.
  if (pressed == kPageBack || pressed == kPageForward) {
    RECT t = ScrollThumb(g);
    RECT part = track;
    if (pressed == kPageBack)
      (g.vertical ? part.bottom : part.right) = g.vertical ? t.top : t.left;
    else
      (g.vertical ? part.top : part.left) = g.vertical ? t.bottom : t.right;
    Fill(dc, part, RGB(0, 0, 0));
  }
  Frame(dc, r, frame);
  COLORREF ink = enabled ? GetSysColor(COLOR_BTNTEXT) : GetSysColor(COLOR_GRAYTEXT);
  for (int i = 0; i < 2; ++i) {
    RECT a = i == 0 ? back : forward;
    bool down = pressed == (i == 0 ? kLineBack : kLineForward);
    Fill(dc, a, GetSysColor(COLOR_BTNFACE));
    Frame(dc, a, frame);
    RECT in = a;
    InflateRect(&in, -1, -1);
    // A held arrow loses its raised bevel, and its glyph moves one pixel right and down to look
    // pushed in.
    if (down)
      Fill(dc, RECT{in.left, in.top, in.right, in.top + 1}, GetSysColor(COLOR_BTNSHADOW));
    else
      Bevel(dc, in, true, 1);
    int dir = g.vertical ? (i == 0 ? 1 : 3) : (i == 0 ? 0 : 2);
    if (down) OffsetRect(&in, 1, 1);
    Arrow(dc, in, dir, ink);
  }
  RECT t = ScrollThumb(g);
  if (!IsRectEmpty(&t) && enabled) {
    Fill(dc, t, GetSysColor(COLOR_BTNFACE));
    Frame(dc, t, frame);
    RECT in = t;
    InflateRect(&in, -1, -1);
    Bevel(dc, in, true, 1);
    if (focused) {
      InflateRect(&in, -2, -2);
      FocusRect(dc, in);
    }
  }
}

namespace {

constexpr UINT kRepeatTimer = 1;

// The mouse and key handlers never write position: they only notify the parent, which has to call
// SetScrollPos for the bar to move. trackPosition holds the dragged value meanwhile, and grab the
// distance from the thumb's start to the pointer when it was pressed.
struct BarState {
  int minimum = 0, maximum = 100, position = 0;
  ScrollPart pressed = kNoPart;
  bool tracking = false;
  int grab = 0;
  int trackPosition = 0;
  bool focused = false;
};
// Keyed by window handle value. State makes an entry with the defaults on first use, and
// WM_NCDESTROY removes it.
std::map<uint32_t, BarState> bars;

BarState& State(HWND w) {
  return bars[w.value];
}
bool Vertical(HWND w) {
  return (static_cast<DWORD>(GetWindowLong(w, GWL_STYLE)) & SBS_VERT) != 0;
}

ScrollGeometry Geometry(HWND w) {
  BarState& s = State(w);
  ScrollGeometry g;
  GetClientRect(w, &g.all);
  g.vertical = Vertical(w);
  g.minimum = s.minimum;
  g.maximum = s.maximum;
  // While the thumb is dragged it is drawn where the pointer has taken it, even if the parent has
  // not stored that position.
  g.position = s.tracking && s.pressed == kThumb ? s.trackPosition : s.position;
  return g;
}

// The parent handles the message before this returns, so it may already have changed the position.
// The position travels in the high word, which holds 16 bits.
void Send(HWND w, WORD code, int position = 0) {
  HWND parent = GetParent(w);
  if (!parent) return;
  SendMessage(parent, Vertical(w) ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, position),
              static_cast<LPARAM>(w.value));
}

WORD CodeOf(ScrollPart p) {
  switch (p) {
    case kLineBack: return SB_LINEUP;
    case kLineForward: return SB_LINEDOWN;
    case kPageBack: return SB_PAGEUP;
    case kPageForward: return SB_PAGEDOWN;
    default: return SB_ENDSCROLL;
  }
}

void Paint(HWND w) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(w, &ps);
  BarState& s = State(w);
  // The thumb has no pressed look, so a drag is passed on as no pressed part.
  DrawScrollBar(dc, Geometry(w), s.tracking && s.pressed != kThumb ? s.pressed : kNoPart,
                IsWindowEnabled(w), s.focused);
  EndPaint(w, &ps);
}

// The halves are signed: under capture the pointer can be left of or above the bar, and 0xFFFB
// must read as -5.
POINT PointOf(LPARAM lParam) {
  return POINT{static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam))};
}

LRESULT OnButtonDown(HWND w, LPARAM lParam) {
  BarState& s = State(w);
  if (static_cast<DWORD>(GetWindowLong(w, GWL_STYLE)) & WS_TABSTOP) SetFocus(w);
  ScrollGeometry g = Geometry(w);
  POINT p = PointOf(lParam);
  s.pressed = ScrollHit(g, p);
  if (s.pressed == kNoPart) return 0;
  s.tracking = true;
  SetCapture(w);
  if (s.pressed == kThumb) {
    RECT t = ScrollThumb(g);
    s.grab = g.vertical ? p.y - t.top : p.x - t.left;
    s.trackPosition = s.position;
  } else {
    // The first step goes out at once; repeats wait 400 ms, then OnTimer shortens the interval to
    // 50.
    Send(w, CodeOf(s.pressed));
    SetTimer(w, kRepeatTimer, 400, nullptr);
  }
  InvalidateRect(w, nullptr, FALSE);
  return 0;
}

LRESULT OnMouseMove(HWND w, LPARAM lParam) {
  BarState& s = State(w);
  if (!s.tracking || s.pressed != kThumb) return 0;
  ScrollGeometry g = Geometry(w);
  // Geometry put the dragged position here. The stored one replaces it, as it is what
  // ScrollPositionAt returns when the thumb cannot move.
  g.position = s.position;
  int at = ScrollPositionAt(g, PointOf(lParam), s.grab);
  if (at != s.trackPosition) {
    s.trackPosition = at;
    InvalidateRect(w, nullptr, FALSE);
    Send(w, SB_THUMBTRACK, at);
  }
  return 0;
}

// Tracking is cleared first, so a nested call made while capture is released or the parent is
// notified returns at once. It also makes Geometry use the stored position again: unless the
// parent sets it on SB_THUMBPOSITION, the thumb goes back to where the drag began.
LRESULT OnButtonUp(HWND w) {
  BarState& s = State(w);
  if (!s.tracking) return 0;
  s.tracking = false;
  ReleaseCapture();
  KillTimer(w, kRepeatTimer);
  if (s.pressed == kThumb) Send(w, SB_THUMBPOSITION, s.trackPosition);
  s.pressed = kNoPart;
  Send(w, SB_ENDSCROLL);
  InvalidateRect(w, nullptr, FALSE);
  return 0;
}

LRESULT OnTimer(HWND w) {
  BarState& s = State(w);
  if (!s.tracking || s.pressed == kThumb || s.pressed == kNoPart) {
    KillTimer(w, kRepeatTimer);
    return 0;
  }
  POINT p;
  GetCursorPos(&p);
  ScreenToClient(w, &p);
  // Steps are sent only while the pointer is over the part first pressed. Paging therefore pauses
  // once the thumb arrives under the pointer, and the timer keeps running so that moving back
  // resumes it.
  if (ScrollHit(Geometry(w), p) == s.pressed) Send(w, CodeOf(s.pressed));
  SetTimer(w, kRepeatTimer, 50, nullptr);
  return 0;
}

// Keys of both axes work on either kind of bar. Each handled key sends its step and then
// SB_ENDSCROLL, as a mouse press and release would.
LRESULT OnKeyDown(HWND w, WPARAM vk) {
  WORD code;
  switch (vk) {
    case VK_LEFT:
    case VK_UP: code = SB_LINEUP; break;
    case VK_RIGHT:
    case VK_DOWN: code = SB_LINEDOWN; break;
    case VK_PRIOR: code = SB_PAGEUP; break;
    case VK_NEXT: code = SB_PAGEDOWN; break;
    case VK_HOME: code = SB_TOP; break;
    case VK_END: code = SB_BOTTOM; break;
    default: return 0;
  }
  Send(w, code);
  Send(w, SB_ENDSCROLL);
  return 0;
}

}  // namespace

LRESULT ScrollBarProc(HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: Paint(w); return 0;
    // DrawScrollBar fills the whole client area, so erasing first would only flicker.
    case WM_ERASEBKGND: return 1;
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: return OnButtonDown(w, lParam);
    case WM_MOUSEMOVE: return OnMouseMove(w, lParam);
    case WM_LBUTTONUP: return OnButtonUp(w);
    case WM_TIMER: return OnTimer(w);
    case WM_KEYDOWN: return OnKeyDown(w, wParam);
    case WM_SETFOCUS:
      State(w).focused = true;
      InvalidateRect(w, nullptr, FALSE);
      return 0;
    case WM_KILLFOCUS:
      State(w).focused = false;
      // Losing focus in mid-press ends it as a button release would, so capture and the repeat
      // timer are not left behind.
      if (State(w).tracking) OnButtonUp(w);
      InvalidateRect(w, nullptr, FALSE);
      return 0;
    case WM_ENABLE: InvalidateRect(w, nullptr, FALSE); return 0;
    case WM_NCDESTROY: bars.erase(w.value); return 0;
    default: return DefWindowProc(w, message, wParam, lParam);
  }
}

// Scroll bar controls keep their own range and position; other windows' bars are not kept.
bool ScrollBarState(HWND w, int** minimum, int** maximum, int** position) {
  Window* win = Find(w);
  // The class is checked before State is called, as State would create an entry for a window that
  // is no scroll bar.
  if (!win || lstrcmpi(win->className, "SCROLLBAR") != 0) return false;
  BarState& s = State(w);
  *minimum = &s.minimum;
  *maximum = &s.maximum;
  *position = &s.position;
  return true;
}

}  // namespace win::user

namespace win {

// Returns the previous position, or 0 if the window is no scroll bar control. The new one is held
// within the range: 130 in 0 to 100 is stored as 100. The bounds are sorted because std::clamp
// needs them in order and a range may be set reversed. The parent is not notified.
int SetScrollPos(HWND window, int bar, int position, BOOL redraw) {
  int *mn, *mx, *pos;
  if (bar != SB_CTL || !user::ScrollBarState(window, &mn, &mx, &pos)) return 0;
  int previous = *pos;
  *pos = std::clamp(position, std::min(*mn, *mx), std::max(*mn, *mx));
  if (redraw) InvalidateRect(window, nullptr, FALSE);
  return previous;
}

// During a thumb drag this is still the stored position, not the dragged one.
int GetScrollPos(HWND window, int bar) {
  int *mn, *mx, *pos;
  if (bar != SB_CTL || !user::ScrollBarState(window, &mn, &mx, &pos)) return 0;
  return *pos;
}

// The position is pulled into the new range: 80 becomes 50 when the range shrinks to 0 to 50.
void SetScrollRange(HWND window, int bar, int minimum, int maximum, BOOL redraw) {
  int *mn, *mx, *pos;
  if (bar != SB_CTL || !user::ScrollBarState(window, &mn, &mx, &pos)) return;
  *mn = minimum;
  *mx = maximum;
  *pos = std::clamp(*pos, std::min(minimum, maximum), std::max(minimum, maximum));
  if (redraw) InvalidateRect(window, nullptr, FALSE);
}

// Either pointer may be null. For a window without a kept range both integers stay untouched.
void GetScrollRange(HWND window, int bar, int* minimum, int* maximum) {
  int *mn, *mx, *pos;
  if (bar != SB_CTL || !user::ScrollBarState(window, &mn, &mx, &pos)) return;
  if (minimum) *minimum = *mn;
  if (maximum) *maximum = *mx;
}

}  // namespace win
