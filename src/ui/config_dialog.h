// The configuration dialog (template 2003): the three picture lists, the display and password
// options, and what it offers the dialogs it opens.
#pragma once

#include <string>

#include "platform/win.h"

constexpr uintptr_t kConfigurationDialog = 2003;

// Ends with 1 on OK (everything written) and 0 on Cancel (nothing written).
win::BOOL SCREENSAVERCONFIGUREDIALOG(win::HWND dialog, win::UINT message, win::WPARAM wParam,
                                     win::LPARAM lParam);

// Adds one file to the current list, selected, after its checks; tells the user why a file that
// exists is refused.
void AddPictureFile(win::HWND dialog, const std::string& path);

// The list box of the current list: the working copy that the search adds to and selects in and
// that the show-now preview reads.
win::HWND CurrentListBox(win::HWND dialog);
// Info is enabled when exactly one entry of the current list is selected, Remove when the list
// has an entry; to be called after the current list changed.
void RefreshListButtons(win::HWND dialog);
