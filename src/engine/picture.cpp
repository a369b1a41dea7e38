// The picture choice: an entry drawn at random from the active list, loaded whole and shown
// through a window of at most the area budget, at random places on the screen and in the bitmap.
#include "engine/picture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "bitmap/header_reader.h"
#include "bitmap/loader.h"
#include "engine/grid.h"
#include "engine/reveal.h"
#include "settings/settings.h"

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
// One entry more than there are bands: band b holds the rows from bandFirstRow[b] up to, but not
// including, bandFirstRow[b + 1].
uint16_t bandFirstRow[kBandCount + 1];
uint32_t bandBytes[kBandCount];
HGLOBAL bandBlock[kBandCount];
int8_t* bandData[kBandCount];

namespace {

// Returns nothing, so ChoosePicture can trace and leave in one statement. A path is passed only
// when its entry was dropped from the list.
void TraceNoPicture(const std::string* removed) {
  seam::TraceEvent event("picture");
  event.Null("picture");
  if (removed) event.Str("removed", *removed);
  event.Emit();
}

}  // namespace

// Resets each handle after freeing it, so it can be called again, or after a setup that stopped
// halfway.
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

uint16_t RandomOffset(uint16_t limit, uint16_t size) {
  // There are limit - size + 1 places: a span of 480 in 1920 can start at 0 to 1440. An exact fit
  // has one place and uses up no random number.
  if (size < limit) return static_cast<uint16_t>(RandomNumber() % (limit - size + 1));
  return 0;
}

bool AllocateRevealBands() {
  const uint16_t w = pictureWidth, h = pictureHeight;
  bandFirstRow[0] = 0;
  // A unit is one state change of one pixel. With fading each pixel takes numFade of them, so 480
  // x 320 at 16 levels makes 2457600 units.
  revealRemaining = uint32_t(w) * h;
  if (saverSettings.fade) revealRemaining *= saverSettings.numFade;
  if (w == 0 || h == 0) return false;
  for (int b = 0; b < kBandCount; ++b) {
    uint32_t bytes = uint32_t(h - bandFirstRow[b]) * w;
    // Cut to whole rows so that no row is split between bands. At a width of 480 a band holds 68
    // rows, or 32640 bytes, and 320 rows take four such bands and a fifth of 48 rows.
    if (bytes > kBandLimit) bytes = kBandLimit / w * w;
    bandBytes[b] = bytes;
    bandFirstRow[b + 1] = static_cast<uint16_t>(bandFirstRow[b] + bytes / w);
    bandBlock[b] = GlobalAlloc(GMEM_DISCARDABLE | GMEM_ZEROINIT, bytes);
    if (!bandBlock[b]) return false;
    bandData[b] = static_cast<int8_t*>(GlobalLock(bandBlock[b]));
    if (!bandData[b]) return false;
    std::memset(bandData[b], 0, bytes);
    if (bandFirstRow[b + 1] >= h) return true;
  }
  // All ten bands are used up and rows are still left over.
  return false;
}

void ChoosePicture() {
  bool good = false;
  ReleasePicture();
  const uint16_t k = ReadActiveList();
  const uint16_t n = ReadEntryCount(k);
  // The release above has cleared bandData, so the reveal steps paint nothing in a pass without a
  // picture.
  if (n == 0) return TraceNoPicture(nullptr);
  // Entries count from 1. The unsigned cast keeps a negative draw from giving a negative index.
  const uint16_t i = static_cast<uint16_t>(unsigned(RandomNumber()) % n + 1);
  ReadPictureEntry(k, i, picturePath);

  PictureInfo info;
  if (PictureFileExists(picturePath) && ReadPictureHeader(picturePath, &info)) {
    good = true;
    pictureBitmap = LoadPicture(picturePath, &picturePalette);
    // The header was readable, so the entry stays in the list. Only a missing file or an
    // unreadable header gets it removed below.
    if (!pictureBitmap) {
      ReleasePicture();
      return TraceNoPicture(nullptr);
    }
  }
  if (!good) {
    const std::string removed = picturePath;
    RemovePictureEntry(k, i, n, picturePath);
    ReleasePicture();
    return TraceNoPicture(&removed);
  }

  BITMAP bm;
  if (!GetObject(pictureBitmap, sizeof(bm), &bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0) {
    ReleasePicture();
    return TraceNoPicture(nullptr);
  }
  // Places are 16 bits wide: a wider bitmap is shown from its first 65535 columns (or rows),
  // not from its width cut to 16 bits.
  const uint16_t bw = static_cast<uint16_t>(std::min(bm.bmWidth, 0xFFFF));
  const uint16_t bh = static_cast<uint16_t>(std::min(bm.bmHeight, 0xFFFF));
  uint16_t w = bw > grid.screenWidth ? grid.screenWidth : bw;
  uint16_t h = bh > grid.screenHeight ? grid.screenHeight : bh;

  // Half the screen, but never more than the fixed limit: 1920 x 1080 would allow 1036800 pixels
  // and is held to 153600.
  uint32_t budget = uint32_t(grid.screenWidth) * grid.screenHeight / 2;
  if (budget > kAreaBudgetLimit) budget = kAreaBudgetLimit;
  if (uint32_t(w) * h > budget) {
    const double r = double(uint32_t(w) * h) / budget;
    // The area is too large by r, so each side shrinks by its root. For 1920 x 1080 r is 13.5 and
    // the width becomes 522.
    const double s = std::sqrt(r);
    w = static_cast<uint16_t>(w / s);
    // Only a screen of a pixel or two could shrink the width to nothing.
    if (w == 0) w = 1;
    // Derived from the width already rounded down, so the product can't exceed the budget: 153600
    // / 522 gives 294 rows.
    const uint32_t fitted = budget / w;
    if (fitted <= h) h = static_cast<uint16_t>(fitted);
  }
  pictureWidth = w;
  pictureHeight = h;
  // Reads pictureWidth and pictureHeight, so both must be set first.
  if (!AllocateRevealBands()) {
    ReleasePicture();
    return TraceNoPicture(nullptr);
  }
  pictureScreenX = RandomOffset(grid.screenWidth, w);
  pictureScreenY = RandomOffset(grid.screenHeight, h);
  // The block is cut from the bitmap, not scaled, so a bitmap larger than the block shows a random
  // part of itself.
  pictureSourceX = RandomOffset(bw, w);
  pictureSourceY = RandomOffset(bh, h);

  seam::TraceEvent("picture")
      .Str("path", picturePath)
      .Pair("bitmap", bm.bmWidth, bm.bmHeight)
      .Int("width", pictureWidth)
      .Int("height", pictureHeight)
      .Pair("screen", pictureScreenX, pictureScreenY)
      .Pair("source", pictureSourceX, pictureSourceY)
      .Int("revealRemaining", revealRemaining)
      .Emit();
}
