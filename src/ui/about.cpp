// The About box: the saver's icon, who made it and when, and the disclaimer.
#include "ui/about.h"

#include "host/startup.h"

using namespace win;

BOOL ABOUTDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  (void)lParam;
  switch (message) {
    case WM_INITDIALOG: return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, 1);
        return TRUE;
      }
      return FALSE;
    default: return FALSE;
  }
}

void ShowAboutBox(HWND owner) {
  DLGPROC proc = MakeProcInstance(ABOUTDLGPROC, programInstance);
  if (!proc) return;
  DialogBox(programInstance, kAboutDialog, owner, proc);
  FreeProcInstance(proc);
}
