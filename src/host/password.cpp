// The password lock. Protection is off until its settings and dialogs exist: the saver may
// always close.
#include "host/password.h"

int AskPassword(win::HWND saverWindow) {
  (void)saverWindow;
  return 1;
}
