// What the reveal steps work on, for their tests: a 640x480 screen of 10x10 tiles of 64x48 in
// order with the hole in the last cell, a black window stand-in (a bitmap), its copy, the
// sliding tile's bitmap, the spare context the steps select the picture into, and a list.
#pragma once

#include <vector>

#include "engine/grid.h"
#include "engine/picture.h"
#include "engine/reveal.h"
#include "engine/slide.h"
#include "support/platform_fixture.h"

// Every tile in its own cell, planned to stay there.
inline void UseOrderedGrid() {
  grid = TileGrid{};
  grid.screenWidth = 640;
  grid.screenHeight = 480;
  grid.tileWidth = 64;
  grid.tileHeight = 48;
  grid.columns = 10;
  grid.rows = 10;
  grid.cellCount = 100;
  uint16_t n = 1;
  for (uint16_t c = 0; c < 10; ++c) {
    for (uint16_t r = 0; r < 10; ++r) {
      const uint16_t t = (c == 9 && r == 9) ? 0 : n++;
      grid.cells[c][r] = grid.plannedCells[c][r] = t;
      grid.tileColumn[t] = c;
      grid.tileRow[t] = r;
    }
  }
}

class RevealSurfaces : public testing_support::HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    UseOrderedGrid();
    win::HDC dc = win::GetDC(win::HWND());
    screenBitmap_ = win::CreateCompatibleBitmap(dc, 640, 480);
    screenCopy = win::CreateCompatibleBitmap(dc, 640, 480);
    slidingTileBitmap = win::CreateCompatibleBitmap(dc, 64, 48);
    screen_ = win::CreateCompatibleDC(dc);
    copy_ = win::CreateCompatibleDC(dc);
    spare_ = win::CreateCompatibleDC(dc);
    win::ReleaseDC(win::HWND(), dc);
    win::SelectObject(screen_, screenBitmap_);
    win::SelectObject(copy_, screenCopy);
    listX_.assign(kRevealListEntries, 0);
    listY_.assign(kRevealListEntries, 0);
    revealListX = listX_.data();
    revealListY = listY_.data();
    slidingTile = 0;
  }

  void TearDown() override {
    ReleasePicture();
    win::DeleteDC(screen_);
    win::DeleteDC(copy_);
    win::DeleteDC(spare_);
    win::DeleteObject(screenBitmap_);
    win::DeleteObject(screenCopy);
    win::DeleteObject(slidingTileBitmap);
    screenCopy = win::HBITMAP();
    slidingTileBitmap = win::HBITMAP();
    revealListX = revealListY = nullptr;
    slidingTile = 0;
    HeadlessTest::TearDown();
  }

  win::HBITMAP screenBitmap_;
  win::HDC screen_, copy_, spare_;
  std::vector<uint16_t> listX_, listY_;
};
