// The show-now preview windows (class "ShowNowWindow").
#pragma once

#include "platform/win.h"

win::LRESULT SHOWNOWWNDPROC(win::HWND window, win::UINT message, win::WPARAM wParam,
                            win::LPARAM lParam);
