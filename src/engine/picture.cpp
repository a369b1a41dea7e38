// The picture choice. Pictures come from the active list once the loader is in place; until
// then every choice ends with no picture and the tiles move without revealing anything.
#include "engine/picture.h"

using namespace win;

// --- module state ---
std::string picturePath;
HBITMAP pictureBitmap;
HPALETTE picturePalette;
uint16_t pictureWidth = 0;
uint16_t pictureHeight = 0;
uint16_t pictureScreenX = 0;
uint16_t pictureScreenY = 0;
uint16_t pictureSourceX = 0;
uint16_t pictureSourceY = 0;
uint16_t bandFirstRow[kBandCount + 1];
uint32_t bandBytes[kBandCount];
HGLOBAL bandBlock[kBandCount];
int8_t* bandData[kBandCount];

void ReleasePicture() {
  if (pictureBitmap) DeleteObject(pictureBitmap);
  pictureBitmap = HBITMAP();
  if (picturePalette) DeleteObject(picturePalette);
  picturePalette = HPALETTE();
  for (int b = 0; b < kBandCount; ++b) {
    if (bandBlock[b]) {
      GlobalUnlock(bandBlock[b]);
      GlobalFree(bandBlock[b]);
    }
    bandBlock[b] = HGLOBAL();
    bandData[b] = nullptr;
  }
}

void ChoosePicture() {
  ReleasePicture();
}
