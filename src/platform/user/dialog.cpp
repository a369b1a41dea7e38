// Modal dialogs. The module's templates are looked up by number; a missing one fails.
#include "platform/user/dialog.h"

#include "platform/resources.h"
#include "platform/seams.h"

namespace win {

int DialogBoxParam(HINSTANCE instance, uintptr_t templateId, HWND owner, DLGPROC proc,
                   LPARAM param) {
  (void)instance;
  (void)owner;
  (void)proc;
  (void)param;
  (void)templateId;
  if (seam::ShouldFail("CreateDialog")) return -1;
  // No template exists yet: the dialog cannot be made.
  return -1;
}

int DialogBox(HINSTANCE instance, uintptr_t templateId, HWND owner, DLGPROC proc) {
  return DialogBoxParam(instance, templateId, owner, proc, 0);
}

BOOL EndDialog(HWND dialog, int result) {
  (void)dialog;
  (void)result;
  return FALSE;
}

}  // namespace win
