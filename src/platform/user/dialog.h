// Dialog boxes from the module's templates.
#pragma once

#include "platform/types.h"

namespace win {

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// Runs template `templateId` modally; the dialog's EndDialog result, or -1 when the dialog
// cannot be made.
int DialogBox(HINSTANCE instance, uintptr_t templateId, HWND owner, DLGPROC proc);
int DialogBoxParam(HINSTANCE instance, uintptr_t templateId, HWND owner, DLGPROC proc,
                   LPARAM param);
BOOL EndDialog(HWND dialog, int result);

}  // namespace win
