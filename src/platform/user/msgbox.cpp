// Message boxes: a dialog made at run time from the text, the icon and the buttons asked for,
// sized to the wrapped text and centred on the screen.
#include <algorithm>
#include <map>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/gdi/text.h"
#include "platform/seams.h"
#include "platform/user/dialog_internal.h"
#include "platform/user/user.h"

namespace win::user {
namespace {

// Builds a modal dialog in memory, runs it and returns the id of the button that ended it.
// MessageBox takes the button set and icon from the type bits, measures the text in pixels, lays
// everything out in dialog units and passes a BoxState on its own stack to BoxProc. BoxProc files
// that state under the dialog's handle at WM_INITDIALOG, looks it up for each command and drops it
// at WM_DESTROY.
constexpr int kIconId = 20;

struct BoxButton {
  int id;
  const char* text;
};

struct BoxState {
  UINT type;
  int defaultId;
  // True when one of the buttons is IDCANCEL; only then does a cancel command end the box with
  // IDCANCEL.
  bool hasCancel;
  bool okAlone;
};

// The low four bits pick the set, and any value without a case gets OK alone, so the list is never
// empty. Order matters: it is the order on screen, and the default button is chosen by index.
std::vector<BoxButton> ButtonsFor(UINT type) {
  switch (type & 0x0F) {
    case MB_OKCANCEL: return {{IDOK, "OK"}, {IDCANCEL, "Avbryt"}};
    case MB_ABORTRETRYIGNORE:
      return {{IDABORT, "&Avbryt"}, {IDRETRY, "&Försök igen"}, {IDIGNORE, "&Ignorera"}};
    case MB_YESNOCANCEL: return {{IDYES, "&Ja"}, {IDNO, "&Nej"}, {IDCANCEL, "Avbryt"}};
    case MB_YESNO: return {{IDYES, "&Ja"}, {IDNO, "&Nej"}};
    case MB_RETRYCANCEL: return {{IDRETRY, "&Försök igen"}, {IDCANCEL, "Avbryt"}};
    default: return {{IDOK, "OK"}};
  }
}

// Zero means no icon. Layout and WM_INITDIALOG both ask here, so the icon control exists whenever
// an image is set on it.
uintptr_t IconFor(UINT type) {
  switch (type & 0xF0) {
    case MB_ICONHAND: return IDI_HAND;
    case MB_ICONQUESTION: return IDI_QUESTION;
    case MB_ICONEXCLAMATION: return IDI_EXCLAMATION;
    case MB_ICONASTERISK: return IDI_ASTERISK;
    default: return 0;
  }
}

// The pointers are borrowed from MessageBox's stack, which outlives the modal dialog.
std::map<uint32_t, BoxState*> boxes;  // message boxes nest: each finds its own state

BOOL BoxProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      BoxState* box = reinterpret_cast<BoxState*>(lParam);
      boxes[dialog.value] = box;
      // With Yes/No or Abort/Retry/Ignore there is no answer that Close could stand for, so it is
      // greyed.
      if (!box->hasCancel && !box->okAlone)
        EnableMenuItem(GetSystemMenu(dialog, FALSE), SC_CLOSE, MF_GRAYED);
      if (uintptr_t icon = IconFor(box->type))
        SendDlgItemMessage(dialog, kIconId, STM_SETICON, ToParam(LoadIcon(HINSTANCE(), icon)), 0);
      DialogSetFocus(dialog, GetDlgItem(dialog, box->defaultId));
      // FALSE because the focus was just set here; TRUE would let the dialog code choose it.
      return FALSE;
    }
    case WM_COMMAND: {
      auto it = boxes.find(dialog.value);
      if (it == boxes.end()) return FALSE;
      BoxState* b = it->second;
      int id = LOWORD(wParam);
      if (id == IDCANCEL && !b->hasCancel) {
        // Esc and Close answer OK when OK stands alone; beside Yes and No they do nothing.
        if (b->okAlone) EndDialog(dialog, IDOK);
        return TRUE;
      }
      // Ids that belong to no control in the box are ignored rather than returned as answers.
      if (GetDlgItem(dialog, id)) EndDialog(dialog, id);
      return TRUE;
    }
    case WM_DESTROY: boxes.erase(dialog.value); return FALSE;
    default: return FALSE;
  }
}

}  // namespace
}  // namespace win::user

namespace win {

int MessageBox(HWND owner, const char* text, const char* caption, UINT type) {
  using namespace user;
  std::vector<BoxButton> buttons = ButtonsFor(type);
  uintptr_t icon = IconFor(type);
  HFONT font = CreatePointFont("MS Sans Serif", 8, FW_NORMAL);
  if (!font) return 0;
  SIZE base = gdi::FontBaseUnits(font);
  int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);

  // The text wrapped at five eighths of the screen, measured in pixels, then in dialog units.
  HDC dc = GetDC(HWND());
  HGDIOBJ old = SelectObject(dc, font);
  // The width is a limit for wrapping; DT_CALCRECT draws nothing and writes the measured size back
  // here.
  RECT measure{0, 0, sw * 5 / 8, 0};
  DrawText(dc, text ? text : "", -1, &measure, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
  // The font must leave the DC before it is deleted.
  SelectObject(dc, old);
  ReleaseDC(HWND(), dc);
  DeleteObject(font);
  // Dialog units are a quarter of the base width and an eighth of the base height. Both
  // conversions round up so that text isn't clipped: with a base width of 6, 100 pixels give 405 /
  // 6 = 67 units.
  auto toX = [&](int px) { return (px * 4 + base.cx - 1) / base.cx; };
  auto toY = [&](int px) { return (px * 8 + base.cy - 1) / base.cy; };
  // At least 8 units, one base height, even for empty text.
  int textW = toX(measure.right) + 2, textH = std::max(toY(measure.bottom), 8);
  int iconW = icon ? toX(32) : 0, iconH = icon ? toY(32) : 0;
  const int margin = 8, gap = 6, buttonW = 45, buttonH = 14;
  int textX = margin + (icon ? iconW + margin : 0);
  int bodyH = std::max(textH, iconH);
  int buttonsW =
      static_cast<int>(buttons.size()) * buttonW + (static_cast<int>(buttons.size()) - 1) * gap;
  // The wider of text and button row wins: three buttons need 3 * 45 + 2 * 6 = 147 units, 163 with
  // margins.
  int width = std::max(textX + textW + margin, buttonsW + 2 * margin);
  int height = margin + bodyH + margin + buttonH + margin;

  int defIndex = (type & MB_DEFBUTTON3) ? 2 : (type & MB_DEFBUTTON2) ? 1 : 0;
  // A default beyond the last button, such as MB_DEFBUTTON2 with OK alone, falls back to the
  // first.
  if (defIndex >= static_cast<int>(buttons.size())) defIndex = 0;
  std::vector<DialogItem> items;
  if (icon)
    items.push_back(DialogItem{kIconId, "STATIC", "", margin, margin + (bodyH - iconH) / 2, iconW,
                               iconH, SS_ICON | WS_VISIBLE});
  items.push_back(DialogItem{-1, "STATIC", text ? text : "", textX, margin + (bodyH - textH) / 2,
                             textW, textH, SS_LEFT | SS_NOPREFIX | WS_GROUP | WS_VISIBLE});
  int x = (width - buttonsW) / 2;
  for (size_t i = 0; i < buttons.size(); ++i) {
    DWORD style = (static_cast<int>(i) == defIndex ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) |
                  WS_TABSTOP | WS_VISIBLE | (i == 0 ? WS_GROUP : 0);
    items.push_back(DialogItem{buttons[i].id, "BUTTON", buttons[i].text, x, margin + bodyH + margin,
                               buttonW, buttonH, style});
    x += buttonW + gap;
  }
  // Centred on the screen, whatever its owner (DS_ABSALIGN: the coordinates are on the screen).
  int captionBar = GetSystemMetrics(SM_CYCAPTION) + 8;
  // Centred in pixels, then turned back into units: screen 640, base 6 and width 163 give 244
  // pixels, 198 to the left, so 132 units. A box larger than the screen starts at 0.
  int cx = std::max(0, (sw - width * base.cx / 4) / 2) * 4 / base.cx;
  int cy = std::max(0, (sh - height * base.cy / 8 - captionBar) / 2) * 8 / base.cy;
  DialogTemplate t{0,
                   DS_ABSALIGN | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU,
                   cx,
                   cy,
                   width,
                   height,
                   caption ? caption : "Fel",
                   "MS Sans Serif",
                   8,
                   items.data(),
                   items.size()};
  BoxState state{type, buttons[defIndex].id, false, buttons.size() == 1 && buttons[0].id == IDOK};
  for (const BoxButton& b : buttons) state.hasCancel = state.hasCancel || b.id == IDCANCEL;
  // Tests read what was asked and what the answer was from the trace.
  seam::TraceEvent("message-box")
      .Str("caption", caption ? caption : "")
      .Str("text", text ? text : "")
      .Int("type", type)
      .Emit();
  int result =
      DialogBoxIndirectParam(HINSTANCE(), &t, owner, BoxProc, reinterpret_cast<LPARAM>(&state));
  seam::TraceEvent("message-box-ended").Int("result", result < 0 ? 0 : result).Emit();
  // A negative result means the dialog failed; callers get 0, as when the font can't be made.
  return result < 0 ? 0 : result;
}

}  // namespace win
