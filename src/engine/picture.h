// The current picture: the file shown in this pass, its device bitmap and palette, where its
// block lies on the screen and in the bitmap, and the bands that hold its per-pixel states.
#pragma once

#include <cstdint>
#include <string>

#include "platform/win.h"

constexpr int kBandCount = 10;
constexpr uint32_t kBandLimit = 32752;  // a band's bytes stay addressable by a signed 16-bit offset
constexpr uint32_t kAreaBudgetLimit = 153600;  // pixels of a picture block at most

// --- module state of the picture choice ---
extern std::string picturePath;
extern win::HBITMAP pictureBitmap;  // 0: no picture this pass
extern win::HPALETTE picturePalette;
extern uint16_t pictureWidth;
extern uint16_t pictureHeight;
extern uint16_t pictureScreenX;
extern uint16_t pictureScreenY;
extern uint16_t pictureSourceX;
extern uint16_t pictureSourceY;
extern uint16_t bandFirstRow[kBandCount + 1];
extern uint32_t bandBytes[kBandCount];
extern win::HGLOBAL bandBlock[kBandCount];
extern int8_t* bandData[kBandCount];

// Releases the previous picture and sets up the next one; afterwards pictureBitmap tells
// whether there is one.
void ChoosePicture();
// Deletes the picture's bitmap and palette and frees its bands.
void ReleasePicture();
// Sets revealRemaining and allocates cleared bands for pictureWidth x pictureHeight. On false
// the bands made so far stay recorded for ReleasePicture.
bool AllocateRevealBands();
// A random offset at which a span of `size` fits into one of `limit`; 0 when it does not.
uint16_t RandomOffset(uint16_t limit, uint16_t size);
