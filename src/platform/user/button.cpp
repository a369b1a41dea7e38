// The button control: push and default push buttons, check boxes, radio buttons, group boxes
// and owner-drawn buttons; clicked with the mouse (press inside, release inside) or the space bar.
#include <map>

#include "platform/user/dialog_internal.h"
#include "platform/user/draw3d.h"

namespace win::user {

namespace {

// What a button remembers between messages; its type, text and enabled state are asked of the
// window each time.
struct ButtonState {
  // 0 or 1, and also 2 for the three-state types.
  int check = 0;
  bool pushed = false;    // drawn pressed
  bool tracking = false;  // the mouse went down on it and is captured
  // Set from the space bar's press to its release, so that key repeats are ignored and a release
  // without a press does not click.
  bool spaceDown = false;
  bool focused = false;
};
// Keyed by handle number. An entry appears at the first use of State and goes at WM_NCDESTROY.
std::map<uint32_t, ButtonState> states;

// The reference stays valid while other buttons are added or removed, but not once this button's
// own entry is erased.
ButtonState& State(HWND w) {
  return states[w.value];
}
DWORD Style(HWND w) {
  return static_cast<DWORD>(GetWindowLong(w, GWL_STYLE));
}
// The low four bits of the style hold the button type; the remaining bits are ordinary style
// flags.
DWORD Type(HWND w) {
  return Style(w) & 0x0F;
}
bool IsPush(DWORD t) {
  return t == BS_PUSHBUTTON || t == BS_DEFPUSHBUTTON;
}
bool IsCheck(DWORD t) {
  return t == BS_CHECKBOX || t == BS_AUTOCHECKBOX || t == BS_3STATE || t == BS_AUTO3STATE;
}
bool IsRadio(DWORD t) {
  return t == BS_RADIOBUTTON || t == BS_AUTORADIOBUTTON;
}

// Has the parent draw the button. The structure lives on this stack, so it must go by SendMessage,
// which returns only after the parent has handled it.
void DrawItem(HWND w, HDC dc, UINT action) {
  ButtonState& s = State(w);
  DRAWITEMSTRUCT dis;
  dis.CtlType = ODT_BUTTON;
  dis.CtlID = static_cast<UINT>(GetDlgCtrlID(w));
  dis.itemAction = action;
  dis.itemState = (s.pushed ? ODS_SELECTED : 0) | (s.focused ? ODS_FOCUS : 0) |
                  (IsWindowEnabled(w) ? 0 : ODS_DISABLED);
  dis.hwndItem = w;
  dis.hDC = dc;
  GetClientRect(w, &dis.rcItem);
  SendMessage(GetParent(w), WM_DRAWITEM, static_cast<WPARAM>(dis.CtlID),
              reinterpret_cast<LPARAM>(&dis));
}

void DrawText3d(HWND w, HDC dc, RECT r, UINT format) {
  std::string text;
  GetWindowText(w, text, 256);
  HGDIOBJ old = UseControlFont(dc, w);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, IsWindowEnabled(w) ? GetSysColor(COLOR_BTNTEXT) : GetSysColor(COLOR_GRAYTEXT));
  DrawText(dc, text.c_str(), -1, &r, format);
  // Puts the earlier font back, so the control's font is not left selected in the caller's
  // context.
  SelectObject(dc, old);
}

// The rectangle the text takes when drawn with `format` in r.
RECT TextRect(HWND w, HDC dc, const RECT& r, UINT format) {
  std::string text;
  GetWindowText(w, text, 256);
  HGDIOBJ old = UseControlFont(dc, w);
  RECT m = r;
  // Measures without drawing. The alignment flags are taken off so that m gives the plain text
  // size, and the alignment is then worked out below: text 40 wide centred in 0 to 100 spans 30 to
  // 70.
  DrawText(dc, text.c_str(), -1, &m, (format & ~(DT_CENTER | DT_RIGHT | DT_VCENTER)) | DT_CALCRECT);
  SelectObject(dc, old);
  int tw = m.right - m.left, th = m.bottom - m.top;
  RECT out;
  out.left = (format & DT_CENTER) ? r.left + (r.right - r.left - tw) / 2 : r.left;
  out.top = (format & DT_VCENTER) ? r.top + (r.bottom - r.top - th) / 2 : r.top;
  out.right = out.left + tw;
  out.bottom = out.top + th;
  return out;
}

// Paints from the outside in: face, outer frame, a second frame for the default button, then the
// bevel or the pressed edge, and last the text and focus mark. r shrinks with each frame, so the
// later parts stay inside it.
void PaintPush(HWND w, HDC dc, const RECT& all) {
  ButtonState& s = State(w);
  bool isDefault = Type(w) == BS_DEFPUSHBUTTON;
  COLORREF frame = GetSysColor(COLOR_WINDOWFRAME);
  FillSys(dc, all, COLOR_BTNFACE);
  RECT r = all;
  // The outer frame leaves its corners out, as the classic buttons do.
  Fill(dc, RECT{r.left + 1, r.top, r.right - 1, r.top + 1}, frame);
  Fill(dc, RECT{r.left + 1, r.bottom - 1, r.right - 1, r.bottom}, frame);
  Fill(dc, RECT{r.left, r.top + 1, r.left + 1, r.bottom - 1}, frame);
  Fill(dc, RECT{r.right - 1, r.top + 1, r.right, r.bottom - 1}, frame);
  InflateRect(&r, -1, -1);
  if (isDefault) {
    Frame(dc, r, frame);
    InflateRect(&r, -1, -1);
  }
  int shift = 0;
  // A pressed button has shadow only along the top and left edges in place of the bevel, and its
  // text moves one pixel right and down.
  if (s.pushed) {
    Fill(dc, RECT{r.left, r.top, r.right, r.top + 1}, GetSysColor(COLOR_BTNSHADOW));
    Fill(dc, RECT{r.left, r.top, r.left + 1, r.bottom}, GetSysColor(COLOR_BTNSHADOW));
    shift = 1;
  } else {
    Bevel(dc, r, true, 2);
  }
  RECT text = r;
  OffsetRect(&text, shift, shift);
  UINT format = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
  DrawText3d(w, dc, text, format);
  if (s.focused) {
    RECT f = TextRect(w, dc, text, format);
    InflateRect(&f, 2, 1);
    // Cuts the mark to the inside of the button, so a long label does not put it over the frame.
    IntersectRect(&f, &f, &r);
    FocusRect(dc, f);
  }
}

void PaintCheck(HWND w, HDC dc, const RECT& r, bool radio) {
  ButtonState& s = State(w);
  FillSys(dc, r, COLOR_BTNFACE);
  int box = 13;
  // Centres the 13-pixel box on the height: in a control 21 pixels high it starts 4 pixels down.
  int top = r.top + (r.bottom - r.top - box) / 2;
  RECT b{r.left, top, r.left + box, top + box};
  // While pressed, the inside takes the face colour, which shows the press without changing the
  // check.
  COLORREF inside = s.pushed ? GetSysColor(COLOR_BTNFACE) : GetSysColor(COLOR_WINDOW);
  COLORREF ink = IsWindowEnabled(w) ? GetSysColor(COLOR_WINDOWTEXT) : GetSysColor(COLOR_GRAYTEXT);
  if (radio) {
    for (int y = 0; y < box; ++y)
      for (int x = 0; x < box; ++x) {
        // Distances are doubled to stay in whole numbers, with the centre at pixel 6. A squared
        // distance above 100 and up to 144 is the ring, and up to 25 the dot of a checked button.
        // Pixel (0, 6) gives 144 and belongs to the ring; (1, 6) gives 100 and is inside.
        int dx = 2 * x - 12, dy = 2 * y - 12, d = dx * dx + dy * dy;
        if (d <= 144 && d > 100)
          SetPixel(dc, b.left + x, b.top + y, ink);
        else if (d <= 100)
          SetPixel(dc, b.left + x, b.top + y, (s.check && d <= 25) ? ink : inside);
      }
  } else {
    Fill(dc, b, inside);
    Frame(dc, b, ink);
    if (s.check) {
      // The classic cross.
      for (int i = 2; i < box - 2; ++i) {
        // i runs from 2 to 10, so both diagonals keep one pixel clear of the frame. The first row
        // sets columns 2 and 10.
        SetPixel(dc, b.left + i, b.top + i, ink);
        SetPixel(dc, b.right - 1 - i, b.top + i, ink);
      }
    }
  }
  RECT text{r.left + box + 4, r.top, r.right, r.bottom};
  UINT format = DT_LEFT | DT_VCENTER | DT_SINGLELINE;
  DrawText3d(w, dc, text, format);
  if (s.focused) {
    RECT f = TextRect(w, dc, text, format);
    InflateRect(&f, 1, 1);
    IntersectRect(&f, &f, &r);
    FocusRect(dc, f);
  }
}

// Draws an etched line: a shadow frame with light lines one pixel further right and down. The
// frame starts half a text line down, so its top edge runs through the middle of the caption.
void PaintGroup(HWND w, HDC dc, const RECT& r) {
  int half = LineHeight(w) / 2;
  RECT f{r.left, r.top + half, r.right, r.bottom};
  COLORREF shadow = GetSysColor(COLOR_BTNSHADOW), light = GetSysColor(COLOR_BTNHIGHLIGHT);
  Frame(dc, RECT{f.left, f.top, f.right - 1, f.bottom - 1}, shadow);
  Fill(dc, RECT{f.left + 1, f.top + 1, f.right - 2, f.top + 2}, light);
  Fill(dc, RECT{f.left + 1, f.top + 1, f.left + 2, f.bottom - 2}, light);
  Fill(dc, RECT{f.left, f.bottom - 1, f.right, f.bottom}, light);
  Fill(dc, RECT{f.right - 1, f.top, f.right, f.bottom}, light);
  std::string text;
  GetWindowText(w, text, 256);
  // Without a caption the top line stays unbroken.
  if (text.empty()) return;
  RECT t = TextRect(w, dc, RECT{r.left + 8, r.top, r.right - 8, r.top + LineHeight(w)},
                    DT_LEFT | DT_SINGLELINE);
  // Clears the frame behind the caption with two pixels to spare on each side; this must come
  // after the frame and before the text.
  t.left -= 2;
  t.right += 2;
  FillSys(dc, t, COLOR_BTNFACE);
  DrawText3d(w, dc, RECT{r.left + 8, r.top, r.right - 6, r.top + LineHeight(w)},
             DT_LEFT | DT_SINGLELINE);
}

// BeginPaint and EndPaint run for every type, even one no branch draws, because the window would
// otherwise stay marked for repainting.
void Paint(HWND w) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(w, &ps);
  RECT r;
  GetClientRect(w, &r);
  DWORD t = Type(w);
  if (t == BS_OWNERDRAW)
    DrawItem(w, dc, ODA_DRAWENTIRE);
  else if (IsPush(t))
    PaintPush(w, dc, r);
  else if (IsCheck(t))
    PaintCheck(w, dc, r, false);
  else if (IsRadio(t))
    PaintCheck(w, dc, r, true);
  else if (t == BS_GROUPBOX)
    PaintGroup(w, dc, r);
  EndPaint(w, &ps);
}

// A state change: owner-drawn buttons are asked to draw the change at once, others repaint.
void Changed(HWND w, UINT action) {
  if (!IsWindowVisible(w)) return;
  if (Type(w) == BS_OWNERDRAW) {
    HDC dc = GetDC(w);
    DrawItem(w, dc, action);
    ReleaseDC(w, dc);
  } else {
    InvalidateRect(w, nullptr, FALSE);
  }
}

void SetPushed(HWND w, bool pushed) {
  ButtonState& s = State(w);
  // Without this test each mouse move during a press would redraw the button.
  if (s.pushed == pushed) return;
  s.pushed = pushed;
  Changed(w, ODA_SELECT);
}

// Carries out a completed click. The automatic types change their own check here; the others only
// notify the parent, which may then set the check with BM_SETCHECK.
void Click(HWND w) {
  DWORD t = Type(w);
  ButtonState& s = State(w);
  if (t == BS_AUTOCHECKBOX) {
    s.check = !s.check;
    Changed(w, ODA_DRAWENTIRE);
  } else if (t == BS_AUTO3STATE) {
    // Cycles 0, 1, 2 and back to 0.
    s.check = (s.check + 1) % 3;
    Changed(w, ODA_DRAWENTIRE);
  } else if (t == BS_AUTORADIOBUTTON) {
    HWND parent = GetParent(w);
    // Goes round the group from this button until it comes back to it or finds none, clearing the
    // other automatic radio buttons. Other kinds of control in the group are left alone.
    for (HWND c = GetNextDlgGroupItem(parent, w, FALSE); c && c != w;
         c = GetNextDlgGroupItem(parent, c, FALSE))
      if ((static_cast<DWORD>(GetWindowLong(c, GWL_STYLE)) & 0x0F) == BS_AUTORADIOBUTTON)
        SendMessage(c, BM_SETCHECK, 0, 0);
    s.check = 1;
    Changed(w, ODA_DRAWENTIRE);
  }
  // Comes last, after the check has changed: the parent's handler can read the new state, and it
  // may destroy the button, so s must not be used afterwards.
  NotifyParent(w, BN_CLICKED);
}

LRESULT OnButtonDown(HWND w) {
  if (Type(w) == BS_GROUPBOX) return 0;
  if (GetFocus() != w) SetFocus(w);
  // Moving the focus runs other windows' handlers, which may destroy this button. Going on would
  // capture the mouse for a dead window and make a new state entry for it.
  if (!IsWindow(w)) return 0;
  SetCapture(w);
  State(w).tracking = true;
  SetPushed(w, true);
  return 0;
}

LRESULT OnMouseMove(HWND w, LPARAM lParam) {
  ButtonState& s = State(w);
  if (!s.tracking) return 0;
  RECT r;
  GetClientRect(w, &r);
  // With the mouse captured, positions left of or above the button arrive as negative numbers. The
  // cast restores the sign: 0xFFFB becomes -5.
  POINT p{static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam))};
  // The button pops up when the mouse leaves it and goes down again when it returns, so pushed
  // also tells whether a release would click.
  SetPushed(w, PtInRect(&r, p) != 0);
  return 0;
}

LRESULT OnButtonUp(HWND w) {
  ButtonState& s = State(w);
  if (!s.tracking) return 0;
  // Cleared before the capture is released, so messages that the release causes no longer find a
  // press in progress.
  s.tracking = false;
  ReleaseCapture();
  // Must be read before SetPushed clears it; a release outside the button ends the press without a
  // click.
  bool inside = s.pushed;
  SetPushed(w, false);
  if (inside) Click(w);
  return 0;
}

// Tells the dialog code how to treat the button. Owner-drawn buttons answer like ordinary push
// buttons, although SetStyle does not let them become one.
LRESULT DlgCode(HWND w) {
  DWORD t = Type(w);
  if (t == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
  if (t == BS_PUSHBUTTON || t == BS_OWNERDRAW) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
  if (IsRadio(t)) return DLGC_BUTTON | DLGC_RADIOBUTTON;
  if (t == BS_GROUPBOX) return DLGC_STATIC;
  return DLGC_BUTTON;
}

LRESULT SetStyle(HWND w, WPARAM style, LPARAM redraw) {
  DWORD old = Style(w);
  // The dialog manager's default look changes push buttons only; owner-drawn ones keep theirs.
  if (!IsPush(old & 0x0F) && IsPush(style & 0x0F)) return 0;
  // Replaces only the four type bits: 0x50010001 with a new type of 0 becomes 0x50010000.
  SetWindowLong(w, GWL_STYLE, static_cast<LONG>((old & ~0x0Fu) | (style & 0x0F)));
  if (redraw) InvalidateRect(w, nullptr, FALSE);
  return 0;
}

}  // namespace

LRESULT ButtonProc(HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: Paint(w); return 0;
    // Reports the background as done without drawing, which avoids a flash before the paint.
    // PaintPush and PaintCheck fill the whole client area themselves.
    case WM_ERASEBKGND: return 1;
    case WM_GETDLGCODE: return DlgCode(w);
    case WM_SETFONT:
      StoreControlFont(w, wParam);
      if (lParam) InvalidateRect(w, nullptr, TRUE);
      return 0;
    case WM_GETFONT: return static_cast<LRESULT>(ControlFont(w).value);
    case WM_SETTEXT: {
      // The default handling stores the new text first, so the repaint shows it.
      LRESULT r = DefWindowProc(w, message, wParam, lParam);
      InvalidateRect(w, nullptr, TRUE);
      return r;
    }
    case WM_LBUTTONDOWN:
    // The second press of a double click counts as a press of its own, so quick clicks are not
    // lost.
    case WM_LBUTTONDBLCLK: return OnButtonDown(w);
    case WM_MOUSEMOVE: return OnMouseMove(w, lParam);
    case WM_LBUTTONUP: return OnButtonUp(w);
    case WM_KEYDOWN:
      if (wParam == VK_SPACE && Type(w) != BS_GROUPBOX && !State(w).spaceDown) {
        State(w).spaceDown = true;
        SetPushed(w, true);
      }
      return 0;
    case WM_KEYUP:
      if (wParam == VK_SPACE && State(w).spaceDown) {
        // Cleared before Click, since the parent's handler may destroy the button.
        State(w).spaceDown = false;
        SetPushed(w, false);
        Click(w);
      }
      return 0;
    // Clicks without showing a press. Group boxes and disabled buttons ignore it.
    case kButtonClick:
      if (Type(w) != BS_GROUPBOX && IsWindowEnabled(w)) Click(w);
      return 0;
    case WM_SETFOCUS:
      State(w).focused = true;
      Changed(w, ODA_FOCUS);
      return 0;
    // Losing the focus abandons a press by mouse or space bar without a click. With both flags
    // cleared, the release that follows is ignored.
    case WM_KILLFOCUS: {
      ButtonState& s = State(w);
      s.focused = false;
      s.spaceDown = false;
      if (s.tracking) {
        s.tracking = false;
        ReleaseCapture();
      }
      SetPushed(w, false);
      Changed(w, ODA_FOCUS);
      return 0;
    }
    case WM_ENABLE: Changed(w, ODA_DRAWENTIRE); return 0;
    case BM_GETCHECK: return State(w).check;
    case BM_SETCHECK:
      // Setting the value already held causes no redraw. Unlike Click, this message does not
      // notify the parent.
      if (State(w).check != static_cast<int>(wParam)) {
        State(w).check = static_cast<int>(wParam);
        Changed(w, ODA_DRAWENTIRE);
      }
      return 0;
    case BM_GETSTATE: {
      ButtonState& s = State(w);
      // Packs the state into one number: the check in the low two bits, 4 for pressed and 8 for
      // focused. A checked button with the focus gives 9.
      return s.check | (s.pushed ? 0x4 : 0) | (s.focused ? 0x8 : 0);
    }
    // Changes only the pressed look; no click follows.
    case BM_SETSTATE: SetPushed(w, wParam != 0); return 0;
    case BM_SETSTYLE: return SetStyle(w, wParam, lParam);
    // Drops the state with the window, so a later window with the same number would not inherit
    // it.
    case WM_NCDESTROY: states.erase(w.value); return 0;
    default: return DefWindowProc(w, message, wParam, lParam);
  }
}

}  // namespace win::user
