// Loading a bitmap file as a device bitmap with its logical palette.
#pragma once

#include <string>

#include "platform/win.h"

// The file's picture as a device bitmap, or 0. *palette receives the palette made from the
// file's colour table, or 0 when it has none; it is 0 whenever the result is 0. The caller owns
// and deletes both.
win::HBITMAP LoadPicture(const std::string& path, win::HPALETTE* palette);
