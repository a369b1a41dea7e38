// The password lock: whether the saver may close.
#pragma once

#include "platform/win.h"

// Nonzero when the saver may close, 0 when it must keep running.
int AskPassword(win::HWND saverWindow);
