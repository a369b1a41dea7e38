// The current picture: the file shown in this pass, its device bitmap and its palette.
#pragma once

#include <string>

#include "platform/win.h"

// --- module state of the picture choice ---
extern std::string picturePath;
extern win::HBITMAP pictureBitmap;   // 0: no picture this pass
extern win::HPALETTE picturePalette;
