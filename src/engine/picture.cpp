// The picture choice. Pictures come with the bitmap loader; until then no pass has one.
#include "engine/picture.h"

using namespace win;

// --- module state ---
std::string picturePath;
HBITMAP pictureBitmap;
HPALETTE picturePalette;
