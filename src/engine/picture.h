// The current picture: the file shown in this pass, its device bitmap and palette, where its
// block lies on the screen and in the bitmap, and the bands that hold its per-pixel states.
#pragma once

#include <cstdint>
#include <string>

#include "platform/win.h"

constexpr int kBandCount = 10;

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
