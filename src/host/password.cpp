// The password lock: the check before the running saver closes, the ask-password dialog and
// its wrong-password notice, and the change-password dialog of the configuration.
//
// Passwords are handled as ANSI bytes: what is typed becomes Windows-1252 (the password fields
// take no character it lacks), is scrambled, and only the scrambled form is compared or stored.
// This code wipes its own copies of what was typed once they are scrambled.
#include "host/password.h"

#include <cstring>
#include <string>

#include "host/scramble.h"
#include "host/startup.h"
#include "settings/settings.h"

using namespace win;

namespace {

// The same 20 bounds the input at several points: LimitField caps typing, FieldText and
// StoredPassword read through a 21-place buffer, and Scrambled cuts the converted bytes. Changing
// it alters which part of a longer password counts, so stored and typed forms must keep being cut
// alike.
constexpr int kPasswordLimit = 20;                   // characters in a field, bytes stored
constexpr int kPasswordBuffer = kPasswordLimit + 1;  // with the terminating zero
constexpr DWORD kHelpContext = 9000;
constexpr UINT kTitleString = 1040;      // "Bildsvep"
constexpr UINT kNotStoredString = 1054;  // the new password could not be written
constexpr int kTitleBuffer = 40;
constexpr int kMessageBuffer = 255;

// Controls of the ask-password dialog and the notice.
constexpr int kIconControl = 108;
constexpr int kEntryEdit = 107;
// Controls of the change-password dialog.
constexpr int kOldLabel = 100;
constexpr int kNewLabel = 101;
constexpr int kConfirmLabel = 102;
constexpr int kOldEdit = 104;
constexpr int kNewEdit = 105;
constexpr int kConfirmEdit = 106;
constexpr int kHelpButton = 109;

// --- module state ---
int noticeUp = 0;     // the wrong-password notice is open
int helpStarted = 0;  // the last help request of the change-password dialog started help
// Set just before the notice ends, so that DLGINVALIDPASSWORD stops claiming deactivation messages
// while it closes.
int noticeDismissed = 0;
// Filled by OnChangeInit and read by the other handlers of the change-password dialog. There is
// one shared set, so only one such dialog can be open at a time.
struct ChangeDialogState {
  std::string storedPassword;  // scrambled, as read when the dialog opened
  HWND oldEdit, newEdit, confirmEdit;
  HWND oldLabel, newLabel, confirmLabel;
  HWND okButton;
} change;

// --- texts ---

void Wipe(std::string& text) {
  // The bytes are overwritten before clear(), which would set the size to 0 and leave them in
  // memory. explicit_bzero is used because a plain memset of a buffer about to be dropped may be
  // optimised away.
  if (!text.empty()) explicit_bzero(text.data(), text.size());
  text.clear();
}

std::string Title() {
  std::string title;
  LoadString(programInstance, kTitleString, title, kTitleBuffer);
  return title;
}

// A missing key gives an empty string, which the change-password dialog takes to mean that no
// password is set.
std::string StoredPassword() {
  std::string value;
  GetPrivateProfileString(screenSaverSection, passwordKey, "", value, kPasswordBuffer,
                          settingsFile);
  // The stored form is bytes: a value edited by hand counts its first 20.
  if (value.size() > static_cast<size_t>(kPasswordLimit)) value.resize(kPasswordLimit);
  return value;
}

std::string FieldText(HWND dialog, int id) {
  std::string text;
  GetDlgItemText(dialog, id, text, kPasswordBuffer);
  return text;
}

// A field's text as its ANSI bytes, scrambled; the field's text is wiped.
std::string Scrambled(std::string& typed) {
  std::string ansi = AnsiFromUtf8(typed);
  Wipe(typed);
  // The cut follows the conversion because the limit is on ANSI bytes: an accented letter may take
  // two bytes in UTF-8 but one in Windows-1252.
  if (ansi.size() > static_cast<size_t>(kPasswordLimit)) ansi.resize(kPasswordLimit);
  ScramblePassword(ansi);
  return ansi;
}

// Case is ignored in whatever bytes are passed in. The stored password is compared in scrambled
// form, while OnChangeOk compares the new password and its confirmation before scrambling.
bool SamePassword(const std::string& a, const std::string& b) {
  return AnsiCompareNoCase(a, b) == 0;
}

void SetIcon(HWND dialog, uintptr_t icon) {
  SendDlgItemMessage(dialog, kIconControl, STM_SETICON, ToParam(LoadIcon(HINSTANCE(), icon)), 0);
}

// The limit is posted, not sent, so it takes effect when the queue is next processed, after the
// init handler that asked for it has returned.
void LimitField(HWND edit) {
  PostMessage(edit, EM_LIMITTEXT, kPasswordLimit, 0);
}

// Runs a dialog through a procedure instance of its own; -1 when it cannot be shown.
int RunDialog(uintptr_t templateId, HWND owner, DLGPROC procedure) {
  DLGPROC instance = MakeProcInstance(procedure, programInstance);
  if (!instance) return -1;
  int result = DialogBoxParam(programInstance, templateId, owner, instance, 0);
  FreeProcInstance(instance);
  return result;
}

// --- the ask-password dialog ---

void CentreOnScreen(HWND dialog) {
  RECT r;
  GetWindowRect(dialog, &r);
  // Half the screen less half the dialog, as left minus right is the negative width. On a screen
  // 640 wide, a dialog from 100 to 300 gives 320 - 100 = 220 and so spans 220 to 420.
  int left = GetSystemMetrics(SM_CXSCREEN) / 2 + (r.left - r.right) / 2;
  int top = GetSystemMetrics(SM_CYSCREEN) / 2 + (r.top - r.bottom) / 2;
  MoveWindow(dialog, left, top, r.right - r.left, r.bottom - r.top, FALSE);
}

BOOL OnAskInit(HWND dialog) {
  SetIcon(dialog, IDI_EXCLAMATION);
  SetWindowText(dialog, Title().c_str());
  CentreOnScreen(dialog);
  LimitField(GetDlgItem(dialog, kEntryEdit));
  ShowWindow(dialog, SW_SHOWNORMAL);
  // Greys the system menu's Close item; OnAskSysCommand also swallows the command itself.
  // Cancelling through IDCANCEL still works.
  EnableMenuItem(GetSystemMenu(dialog, FALSE), static_cast<UINT>(SC_CLOSE),
                 MF_BYCOMMAND | MF_DISABLED | MF_GRAYED);
  return TRUE;
}

// One wrong entry ends the dialog with 0 after the notice; there is no second try within the same
// dialog.
void OnAskOk(HWND dialog) {
  std::string typed = FieldText(dialog, kEntryEdit);
  std::string stored = StoredPassword();
  std::string entry = Scrambled(typed);
  bool right = SamePassword(entry, stored);
  Wipe(entry);
  Wipe(stored);
  if (right) {
    EndDialog(dialog, 1);
    return;
  }
  // The notice deactivates this dialog when it opens. The flag must be up around the whole nested
  // dialog, or DLGGETPASSWORD would claim those deactivation messages and OnAskSysCommand would
  // block window switching.
  noticeUp = 1;
  RunDialog(kWrongPasswordDialog, dialog, DLGINVALIDPASSWORD);
  noticeUp = 0;
  EndDialog(dialog, 0);
}

BOOL OnAskSysCommand(WPARAM command) {
  // The system uses the low four bits of the command itself, so they are masked off: 0xF061
  // becomes 0xF060, which is SC_CLOSE.
  switch (command & 0xFFF0) {
    case SC_CLOSE:
    case SC_TASKLIST:
    case SC_HOTKEY: return TRUE;
    case SC_NEXTWINDOW:
    case SC_PREVWINDOW: return noticeUp ? FALSE : TRUE;
    default: return FALSE;
  }
}

// --- the change-password dialog ---

void EnableNewFields(BOOL enable) {
  EnableWindow(change.newEdit, enable);
  EnableWindow(change.confirmEdit, enable);
  EnableWindow(change.newLabel, enable);
  EnableWindow(change.confirmLabel, enable);
}

void SetDefaultButton(HWND dialog, int id) {
  SendMessage(dialog, DM_SETDEFID, static_cast<WPARAM>(id), 0);
}

BOOL OnChangeInit(HWND dialog) {
  change.oldEdit = GetDlgItem(dialog, kOldEdit);
  change.newEdit = GetDlgItem(dialog, kNewEdit);
  change.confirmEdit = GetDlgItem(dialog, kConfirmEdit);
  change.oldLabel = GetDlgItem(dialog, kOldLabel);
  change.newLabel = GetDlgItem(dialog, kNewLabel);
  change.confirmLabel = GetDlgItem(dialog, kConfirmLabel);
  change.okButton = GetDlgItem(dialog, IDOK);
  LimitField(change.oldEdit);
  LimitField(change.newEdit);
  LimitField(change.confirmEdit);
  change.storedPassword = StoredPassword();
  if (!change.storedPassword.empty()) {
    // With a password stored, the new fields stay disabled until OnOldFieldChanged sees text in
    // the old one.
    EnableNewFields(FALSE);
    SetFocus(change.oldEdit);
  } else {
    EnableWindow(change.oldEdit, FALSE);
    EnableWindow(change.oldLabel, FALSE);
    // With no password stored there is nothing to confirm and nothing typed yet, so Enter cancels
    // until OnNewFieldChanged finds text in the new field.
    SetDefaultButton(dialog, IDCANCEL);
    EnableWindow(change.okButton, FALSE);
    SetFocus(change.newEdit);
  }
  // FALSE tells the dialog manager that the focus has been set here; TRUE would let it choose the
  // control itself.
  return FALSE;
}

void OnOldFieldChanged() {
  // Only the presence of text counts here. Whether the old password is right is decided in
  // OnChangeOk.
  EnableNewFields(GetWindowTextLength(change.oldEdit) > 0 ? TRUE : FALSE);
}

void OnNewFieldChanged(HWND dialog) {
  if (!change.storedPassword.empty()) {
    EnableWindow(change.okButton, TRUE);
  } else if (GetWindowTextLength(change.newEdit) > 0) {
    SetDefaultButton(dialog, IDOK);
    EnableWindow(change.okButton, TRUE);
  } else {
    SetDefaultButton(dialog, IDCANCEL);
    EnableWindow(change.okButton, FALSE);
  }
}

void QuitHelp(HWND dialog) {
  if (helpStarted) WinHelp(dialog, helpFile.c_str(), HELP_QUIT, 0);
}

void ShowStop(HWND dialog, const std::string& message) {
  MessageBox(dialog, message.c_str(), passwordCaption.c_str(), MB_OK | MB_ICONHAND);
}

void OnChangeOk(HWND dialog) {
  std::string typedOld = FieldText(dialog, kOldEdit);
  std::string oldPassword = Scrambled(typedOld);
  std::string typedNew = FieldText(dialog, kNewEdit);
  std::string typedConfirm = FieldText(dialog, kConfirmEdit);
  std::string newAnsi = AnsiFromUtf8(typedNew);
  std::string confirmAnsi = AnsiFromUtf8(typedConfirm);
  // Without a stored password the old field is ignored. The check is made before oldPassword is
  // wiped below.
  bool oldWrong =
      !change.storedPassword.empty() && !SamePassword(oldPassword, change.storedPassword);
  // Two empty fields agree, so with the right old password an empty new password passes this
  // check.
  bool agree = SamePassword(newAnsi, confirmAnsi);
  Wipe(oldPassword);
  Wipe(newAnsi);
  Wipe(confirmAnsi);
  Wipe(typedConfirm);

  if (oldWrong) {
    Wipe(typedNew);
    ShowStop(dialog, wrongPasswordMessage);
    SetDlgItemText(dialog, kNewEdit, "");
    SetDlgItemText(dialog, kConfirmEdit, "");
    // The old field is emptied last: its change notification runs OnOldFieldChanged, which
    // disables the new fields again until something is typed.
    SetDlgItemText(dialog, kOldEdit, "");
    SetFocus(change.oldEdit);
    return;
  }
  if (!agree) {
    Wipe(typedNew);
    ShowStop(dialog, passwordMismatchMessage);
    SetDlgItemText(dialog, kNewEdit, "");
    SetDlgItemText(dialog, kConfirmEdit, "");
    SetFocus(change.newEdit);
    return;
  }
  // The dialog ends only once the password is stored: a failed write says so and stays.
  std::string newPassword = Scrambled(typedNew);
  // The second call, with null section, key and value, flushes cached profile data, and runs only
  // if the first write succeeded.
  BOOL stored =
      WritePrivateProfileString(screenSaverSection, passwordKey, newPassword.c_str(), settingsFile) &&
      WritePrivateProfileString(nullptr, nullptr, nullptr, settingsFile);
  Wipe(newPassword);
  if (!stored) {
    std::string message;
    LoadString(programInstance, kNotStoredString, message, kMessageBuffer);
    ShowStop(dialog, message);
    return;
  }
  EndDialog(dialog, 1);
  // EndDialog only marks the dialog to end, so its handle is still valid here for closing the help
  // opened under it.
  QuitHelp(dialog);
}

void OnChangeCancel(HWND dialog) {
  EndDialog(dialog, 0);
  QuitHelp(dialog);
}

void OnChangeHelp(HWND dialog) {
  helpStarted = WinHelp(dialog, helpFile.c_str(), HELP_CONTEXT, kHelpContext) ? 1 : 0;
  if (!helpStarted) MessageBox(dialog, helpMemoryMessage.c_str(), Title().c_str(), MB_OK);
}

BOOL OnChangeCommand(HWND dialog, WPARAM wParam) {
  // Only the control's id is examined, so the field handlers run for every notification, focus
  // changes included. They can be repeated freely, as they work from the current text and stored
  // password.
  switch (LOWORD(wParam)) {
    case kOldEdit: OnOldFieldChanged(); return TRUE;
    case kNewEdit: OnNewFieldChanged(dialog); return TRUE;
    case IDOK: OnChangeOk(dialog); return TRUE;
    case IDCANCEL: OnChangeCancel(dialog); return TRUE;
    case kHelpButton: OnChangeHelp(dialog); return TRUE;
    default: return FALSE;
  }
}

}  // namespace

int AskPassword(HWND window) {
  // A missing or zero setting lets the saver close without asking.
  if (GetPrivateProfileInt(sectionName, pwProtectedKey, 0, settingsFile) == 0) return 1;
  // Only a result of 1 counts as a right password; cancelling (0) and a dialog that could not be
  // shown (-1) both give 0.
  return RunDialog(kAskPasswordDialog, window, DLGGETPASSWORD) == 1 ? 1 : 0;
}

BOOL DLGGETPASSWORD(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG: return OnAskInit(dialog);
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        OnAskOk(dialog);
        return TRUE;
      }
      if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, 0);
        return TRUE;
      }
      return FALSE;
    case WM_ACTIVATE:
    case WM_ACTIVATEAPP:
    // A zero wParam means deactivation. Returning TRUE claims the message, so default handling is
    // skipped, except while the notice is up.
    case WM_NCACTIVATE: return wParam == 0 && !noticeUp ? TRUE : FALSE;
    case WM_SYSCOMMAND: return OnAskSysCommand(wParam);
    default: return FALSE;
  }
}

BOOL DLGINVALIDPASSWORD(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      noticeDismissed = 0;
      SetIcon(dialog, IDI_HAND);
      ShowWindow(dialog, SW_SHOWNORMAL);
      SetWindowText(dialog, Title().c_str());
      return TRUE;
    case WM_COMMAND:
      // Must precede EndDialog, since closing the notice deactivates it.
      noticeDismissed = 1;
      EndDialog(dialog, 1);
      return TRUE;
    case WM_NCACTIVATE: return wParam == 0 && !noticeDismissed ? TRUE : FALSE;
    case WM_SYSCOMMAND:
      switch (wParam & 0xFFF0) {
        case SC_NEXTWINDOW:
        case SC_PREVWINDOW:
        case SC_TASKLIST:
        case SC_HOTKEY: return TRUE;
        default: return FALSE;
      }
    default: return FALSE;
  }
}

BOOL DLGCHANGEPASSWORD(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  // The help message's number is known only at run time, so it cannot be a case label. The first
  // test keeps an unset value of 0 from matching WM_NULL.
  if (helpMessage && message == helpMessage) {
    OnChangeHelp(dialog);
    return TRUE;
  }
  switch (message) {
    case WM_INITDIALOG: return OnChangeInit(dialog);
    case WM_COMMAND: return OnChangeCommand(dialog, wParam);
    default: return FALSE;
  }
}
