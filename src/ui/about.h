// The About box (template 2006).
#pragma once

#include "platform/win.h"

constexpr uintptr_t kAboutDialog = 2006;

// Ends with 1 on OK, Enter, Esc or Close.
win::BOOL ABOUTDLGPROC(win::HWND dialog, win::UINT message, win::WPARAM wParam, win::LPARAM lParam);
// Shows the box modally over `owner`.
void ShowAboutBox(win::HWND owner);
