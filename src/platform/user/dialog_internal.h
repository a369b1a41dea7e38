// What the dialog manager keeps per dialog, shared by dialog.cpp, defdlg.cpp and msgbox.cpp.
#pragma once

#include "platform/user/dialog.h"
#include "platform/user/internal.h"

namespace win::user {

constexpr const char* kDialogClass = "#32770";
constexpr UINT kButtonClick = 0x00F5;  // a button clicks itself

struct DialogState {
  DLGPROC proc = nullptr;
  HFONT font;        // made for the dialog from its template, deleted with it
  SIZE base{6, 13};  // base units of that font
  bool modal = false;
  bool enablesOwner = false;  // the modal loop disabled the owner and enables it at the end
  bool ended = false;
  int result = 0;
  int defId = IDOK;
  HWND savedFocus;  // the control that had the focus when the dialog was deactivated
};

DialogState* FindDialog(HWND window);
void ForgetDialog(HWND window);
// The dialog window procedure (defdlg.cpp): the dialog's own procedure first, then DefDlgProc.
LRESULT DialogWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Moves the focus to a control as the keyboard interface does: an edit gets all its text
// selected, and the default push button's look follows the focus.
void DialogSetFocus(HWND dialog, HWND control);
// The push-button look: the focused push button, else the default id's button, is drawn as
// the default one.
void UpdateDefaultButton(HWND dialog, HWND focus);
// The dialog a control belongs to (its parent when that is a dialog).
HWND DialogOf(HWND window);
// Called by SetFocus after every focus change.
void FocusChanged(HWND previous, HWND now);

}  // namespace win::user
