// The add-pictures dialog: the open-file dialog on template 102 with an "&Info..." button of the
// program's, kept by FILEOPENHOOKPROC.
#pragma once

#include <string>
#include <vector>

#include "platform/win.h"

// Keeps "&Info..." (100) enabled exactly while the file-name edit names an existing file, and
// opens the picture information dialog for it; always FALSE, so the dialog's own handling goes on.
win::BOOL FILEOPENHOOKPROC(win::HWND dialog, win::UINT message, win::WPARAM wParam,
                           win::LPARAM lParam);

// Opens the dialog over `owner`; true with the chosen files as full paths, in the order chosen,
// when the user confirmed.
bool ChoosePictureFiles(win::HWND owner, std::vector<std::string>* paths);

// The full paths of an open-file result: one path, or a directory and names separated by NUL.
std::vector<std::string> SplitChosenFiles(const std::string& result);
