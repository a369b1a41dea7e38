// Loading a bitmap file as a device bitmap with its logical palette.
#pragma once

#include <string>

#include "platform/win.h"

// The file's picture as a device bitmap, or 0. *palette receives the palette made from the
// file's colour table, or 0 when it has none; it is 0 whenever the result is 0. The caller owns
// and deletes both.
win::HBITMAP LoadPicture(const std::string& path, win::HPALETTE* palette);

// The top-left part of the file's picture, at most width x height pixels, as a device bitmap,
// or 0; the palette as LoadPicture gives it. A file fails here exactly when LoadPicture refuses
// it, but neither the whole file nor the whole picture is ever held: only the part's pixels,
// the header and colour table, and the bits the part is made from, a few rows at a time.
win::HBITMAP LoadPicturePart(const std::string& path, int width, int height,
                             win::HPALETTE* palette);
