// The password lock of the running saver and the dialog that changes the password.
#pragma once

#include "platform/win.h"

// Dialog templates of the password dialogs.
constexpr uintptr_t kChangePasswordDialog = 2000;
constexpr uintptr_t kAskPasswordDialog = 2001;
constexpr uintptr_t kWrongPasswordDialog = 2002;

// Nonzero when the saver may close, 0 when it must keep running: asks for the password when
// protection is on.
int AskPassword(win::HWND saverWindow);

// The ask-password dialog: ends with 1 after the right password, 0 otherwise.
win::BOOL DLGGETPASSWORD(win::HWND dialog, win::UINT message, win::WPARAM wParam,
                         win::LPARAM lParam);
// The wrong-password notice: ends with 1.
win::BOOL DLGINVALIDPASSWORD(win::HWND dialog, win::UINT message, win::WPARAM wParam,
                             win::LPARAM lParam);
// The change-password dialog: ends with 1 when a new password has been stored, 0 on Cancel.
win::BOOL DLGCHANGEPASSWORD(win::HWND dialog, win::UINT message, win::WPARAM wParam,
                            win::LPARAM lParam);
