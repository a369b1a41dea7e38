// The saver window's behaviour as a screen saver: what ends it, and what it refuses.
#pragma once

#include "platform/win.h"

win::LRESULT SaverBaseProc(win::HWND window, win::UINT message, win::WPARAM wParam,
                           win::LPARAM lParam);
