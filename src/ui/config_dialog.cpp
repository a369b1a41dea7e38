// The configuration dialog. Its settings, lists and buttons come with the dialog manager; until
// then OK and Cancel close it.
#include "ui/config_dialog.h"

using namespace win;

BOOL SCREENSAVERCONFIGUREDIALOG(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  (void)lParam;
  switch (message) {
    case WM_INITDIALOG: return TRUE;
    case WM_COMMAND:
      if (wParam == IDOK || wParam == IDCANCEL) {
        EndDialog(dialog, static_cast<int>(wParam));
        return TRUE;
      }
      return FALSE;
    default: return FALSE;
  }
}
