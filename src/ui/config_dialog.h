// The configuration dialog (template 2003).
#pragma once

#include "platform/win.h"

// Ends the dialog with the button's id on OK or Cancel.
win::BOOL SCREENSAVERCONFIGUREDIALOG(win::HWND dialog, win::UINT message, win::WPARAM wParam,
                                     win::LPARAM lParam);
