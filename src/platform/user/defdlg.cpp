// The dialog window's procedure and the default dialog procedure: what a dialog does with the
// messages its own procedure leaves (focus kept across activation, Close as Cancel, the default
// button, WM_NEXTDLGCTL, the grey background).
#include "platform/gdi/gdi.h"
#include "platform/user/dialog_internal.h"
#include "platform/user/user.h"

namespace win::user {
namespace {

// Handles a dialog's messages in two layers: DialogWindowProc offers each one to the dialog's own
// procedure, and DefDlgProc deals with those it leaves. Both work on the DialogState found by
// window handle, which holds the procedure, the default id, the font and the control that last had
// the focus. That control is stored when the dialog is deactivated or hidden and gets the focus
// back through RestoreFocus. The state lasts until WM_NCDESTROY, so code that runs after a
// callback has to allow for its being gone.
HWND FirstTabStop(HWND dialog) {
  HWND first = GetNextDlgTabItem(dialog, HWND(), FALSE);
  return first;
}

void RestoreFocus(HWND dialog) {
  DialogState* d = FindDialog(dialog);
  if (!d) return;
  HWND focus = GetFocus();
  if (focus && IsChild(dialog, focus)) return;
  HWND target = d->savedFocus;
  // The stored control may have been destroyed, disabled or hidden since, so it is checked again
  // before use.
  if (!target || !IsChild(dialog, target) || !IsWindowEnabled(target) || !IsWindowVisible(target))
    target = FirstTabStop(dialog);
  if (target) DialogSetFocus(dialog, target);
}

LRESULT OnNextDlgCtl(HWND dialog, WPARAM wParam, LPARAM lParam) {
  HWND target;
  // A nonzero low word means wParam is the control's handle; otherwise wParam is a direction,
  // nonzero for the previous tab stop.
  if (LOWORD(lParam)) {
    target = HandleFromParam<HWND>(wParam);
  } else {
    target = GetNextDlgTabItem(dialog, GetFocus(), wParam != 0);
  }
  if (target && IsChild(dialog, target)) DialogSetFocus(dialog, target);
  return 0;
}

LRESULT OnSetDefId(HWND dialog, WPARAM wParam) {
  DialogState* d = FindDialog(dialog);
  if (!d) return FALSE;
  d->defId = static_cast<int>(wParam & 0xFFFF);
  HWND focus = GetFocus();
  UpdateDefaultButton(dialog, focus && IsChild(dialog, focus) ? focus : HWND());
  return TRUE;
}

}  // namespace

LRESULT DialogWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  DialogState* d = FindDialog(window);
  if (d && d->proc) {
    // Copied out because the procedure may destroy the dialog, and d with it; d is not touched
    // after the call.
    DLGPROC proc = d->proc;
    // Cleared first so that a value left by an earlier message is not taken for this one's result.
    SetWindowLong(window, DWL_MSGRESULT, 0);
    BOOL handled = proc(window, message, wParam, lParam);
    if (!IsWindow(window)) return handled;
    if (handled) {
      // For these messages the procedure's return value is itself the answer; for the others the
      // answer is taken from DWL_MSGRESULT when that is nonzero.
      switch (message) {
        case WM_INITDIALOG:
        case WM_NCACTIVATE:
        case WM_QUERYDRAGICON:
        case WM_COMPAREITEM:
        case WM_VKEYTOITEM:
        case WM_CHARTOITEM:
        case WM_CTLCOLOR: return handled;
        default: {
          LONG result = GetWindowLong(window, DWL_MSGRESULT);
          return result ? result : handled;
        }
      }
    }
    if (message == WM_INITDIALOG) return FALSE;
  }
  return DefDlgProc(window, message, wParam, lParam);
}

}  // namespace win::user

namespace win {

LRESULT DefDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  using namespace user;
  switch (message) {
    case WM_INITDIALOG: return TRUE;  // a dialog without a procedure: focus to the first tab stop
    case WM_ERASEBKGND: {
      RECT r;
      GetClientRect(dialog, &r);
      HBRUSH face = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
      FillRect(HandleFromParam<HDC>(wParam), &r, face);
      DeleteObject(face);
      return 1;
    }
    case WM_CLOSE: {
      // Close from the system menu is Cancel, as the keyboard's Esc is.
      HWND cancel = GetDlgItem(dialog, IDCANCEL);
      if (cancel && !IsWindowEnabled(cancel)) return 0;
      // Posted, not sent, so the command runs after WM_CLOSE has returned.
      PostMessage(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                  static_cast<LPARAM>(cancel.value));
      return 0;
    }
    case WM_ACTIVATE:
      if (LOWORD(wParam) != WA_INACTIVE) {
        RestoreFocus(dialog);
      } else if (DialogState* d = FindDialog(dialog)) {
        HWND focus = GetFocus();
        if (focus && IsChild(dialog, focus)) d->savedFocus = focus;
      }
      return 0;
    case WM_SETFOCUS: RestoreFocus(dialog); return 0;
    case WM_SHOWWINDOW:
      if (!wParam)
        if (DialogState* d = FindDialog(dialog)) {
          HWND focus = GetFocus();
          if (focus && IsChild(dialog, focus)) d->savedFocus = focus;
        }
      return 0;
    case DM_SETDEFID: return OnSetDefId(dialog, wParam);
    case DM_GETDEFID: {
      DialogState* d = FindDialog(dialog);
      if (!d || !d->defId) return 0;
      // For a default id of 1 this gives 0x534B0001.
      return static_cast<LRESULT>(static_cast<uint32_t>(d->defId & 0xFFFF) |
                                  (static_cast<uint32_t>(DC_HASDEFID) << 16));
    }
    case WM_NEXTDLGCTL: return OnNextDlgCtl(dialog, wParam, lParam);
    case WM_GETFONT: {
      DialogState* d = FindDialog(dialog);
      return d ? static_cast<LRESULT>(d->font.value) : 0;
    }
    // Drops the state and deletes the dialog's font, which its controls were using until now.
    case WM_NCDESTROY: ForgetDialog(dialog); return DefWindowProc(dialog, message, wParam, lParam);
    default: return DefWindowProc(dialog, message, wParam, lParam);
  }
}

}  // namespace win
