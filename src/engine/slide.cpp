// The slide animation. A move's pixel steps are spread over the configured slide time, one frame
// per refresh of the display (the platform's frame pace). Between frames no one can see the
// tile, so it is drawn only when a frame is due, and only on the window: the black lines of the
// steps since it was last drawn, then the tile at its place. That is exactly what drawing every
// step gives, since each step's tile covers the last one's but for the column (or row) that the
// step's line wipes. screenCopy keeps the tile's image in the cell it leaves until the move ends
// and then gets the tile in the hole and that cell black; the reveal paints its units for the
// sliding tile there, and no other unit lands in either cell. Messages wait for the move's end,
// so a frame, the end of a move and a repaint at any message show what step-by-step drawing
// would. The reveal's units are picked at every step but painted, in the order picked, only
// when a frame is due, just before the tile: nothing reads the tiles' pixels in between, and the
// painting's setup is then paid once a frame, not once a step.
#include "engine/slide.h"

#include <algorithm>

#include "engine/cycle.h"
#include "engine/grid.h"
#include "engine/picture.h"
#include "engine/planning.h"
#include "engine/reveal.h"
#include "settings/settings.h"

using namespace win;

// --- module state ---
uint16_t slidingTile = 0;
// Holds a kHole value, which names where the hole goes; the tile itself travels the opposite way.
uint16_t slideDirection = 0;
// Top-left pixel of the moving tile, changed by one pixel per step until it equals holeX and
// holeY.
uint16_t slideX = 0;
uint16_t slideY = 0;
// Pixel origin of the empty cell the tile is heading for; it stays fixed for the whole move.
uint16_t holeX = 0;
uint16_t holeY = 0;

namespace {

// The black lines of the steps from (`fromX`, `fromY`) to the tile's place now: the strip it
// has uncovered since then, between its old and its new place.
void WipeSince(HDC dc, int fromX, int fromY) {
  const int w = grid.tileWidth, h = grid.tileHeight;
  switch (slideDirection) {
    case kHoleLeft: PatBlt(dc, fromX, slideY, slideX - fromX, h, BLACKNESS); break;  // moves right
    case kHoleRight: PatBlt(dc, slideX + w, slideY, fromX - slideX, h, BLACKNESS); break;
    case kHoleUp: PatBlt(dc, slideX, fromY, w, slideY - fromY, BLACKNESS); break;  // moves down
    case kHoleDown: PatBlt(dc, slideX, slideY + h, w, fromY - slideY, BLACKNESS); break;
  }
}

// The steps since the tile was drawn at (`fromX`, `fromY`): their lines, then the tile at its
// place now, on the window. The tile's image is the copy's, at the cell it leaves.
void DrawTileSince(HDC dc, HDC copy, int fromX, int fromY, int homeX, int homeY) {
  WipeSince(dc, fromX, fromY);
  BitBlt(dc, slideX, slideY, grid.tileWidth, grid.tileHeight, copy, homeX, homeY, SRCCOPY);
}

// The copy at the move's end: the tile in the hole, its old cell black.
void MoveTileInCopy(HDC copy, int homeX, int homeY) {
  const int w = grid.tileWidth, h = grid.tileHeight;
  BitBlt(copy, holeX, holeY, w, h, copy, homeX, homeY, SRCCOPY);
  PatBlt(copy, homeX, homeY, w, h, BLACKNESS);
}

// The copy check at a frame: the copy catches up in the move's two cells only when the move
// ends, so there the window is compared with it then, and at a frame everywhere else.
void CheckCopyAround(HWND window, const RECT& moveArea) {
  const int width = grid.screenWidth, height = grid.screenHeight;
  const RECT around[] = {{0, 0, width, moveArea.top},
                         {0, moveArea.bottom, width, height},
                         {0, moveArea.top, moveArea.left, moveArea.bottom},
                         {moveArea.right, moveArea.top, width, moveArea.bottom}};
  for (const RECT& r : around)
    if (r.left < r.right && r.top < r.bottom) seam::CheckCopy(window, screenCopy, &r);
}

void Advance() {
  switch (slideDirection) {
    case kHoleLeft: ++slideX; break;
    case kHoleRight: --slideX; break;
    case kHoleUp: ++slideY; break;
    case kHoleDown: --slideY; break;
  }
}

}  // namespace

int SlideNextTile(HWND window) {
  if (movePlan.nextMove == movePlan.moveCount) {
    seam::TraceEvent("pass-end").Emit();
    return 0;
  }
  const uint8_t d = movePlan.moveList[movePlan.nextMove++];
  slideDirection = d;

  const int holeColumn = grid.tileColumn[0], holeRow = grid.tileRow[0];
  int column = holeColumn, row = holeRow;
  switch (d) {
    case kHoleLeft: --column; break;
    case kHoleUp: --row; break;
    case kHoleRight: ++column; break;
    case kHoleDown: ++row; break;
  }
  slidingTile = grid.cells[column][row];
  const int w = grid.tileWidth, h = grid.tileHeight;
  holeX = static_cast<uint16_t>(holeColumn * w);
  holeY = static_cast<uint16_t>(holeRow * h);
  slideX = static_cast<uint16_t>(grid.tileColumn[slidingTile] * w);
  slideY = static_cast<uint16_t>(grid.tileRow[slidingTile] * h);

  HDC dc = GetDC(window);
  HDC copy = dc ? CreateCompatibleDC(dc) : HDC();
  HDC spare = copy ? CreateCompatibleDC(dc) : HDC();
  if (!spare) {
    if (copy) DeleteDC(copy);
    if (dc) ReleaseDC(window, dc);
    slidingTile = 0;
    StopAnimation(window);
    return -1;
  }
  HPALETTE windowPalette, copyPalette, sparePalette;
  if (picturePalette) {
    windowPalette = SelectPalette(dc, picturePalette, FALSE);
    copyPalette = SelectPalette(copy, picturePalette, FALSE);
    sparePalette = SelectPalette(spare, picturePalette, FALSE);
  }
  HGDIOBJ copyBitmap = SelectObject(copy, screenCopy);

  const bool checking = seam::CopyCheckEnabled();
  const RECT moveArea{std::min<int>(holeX, slideX), std::min<int>(holeY, slideY),
                      std::max<int>(holeX, slideX) + w, std::max<int>(holeY, slideY) + h};
  const UINT steps = d == kHoleLeft || d == kHoleRight ? w : h;
  FramePace pace;
  BeginFramePace(&pace, steps, saverSettings.slideTime);
  const int homeX = slideX, homeY = slideY;  // where the copy keeps the tile's image
  int drawnX = slideX, drawnY = slideY;      // where the tile was last drawn on the window
  for (UINT step = 1; slideX != holeX || slideY != holeY; ++step) {
    Advance();
    ++movePlan.stepsDone;
    if (pictureBitmap) {
      if (saverSettings.fade)
        PickRevealStepFaded(dc, copy, spare);
      else
        PickRevealStepPlain(dc, copy, spare);
    }
    if (FrameDue(&pace, step)) {
      PaintPickedUnits(dc, copy, spare);
      DrawTileSince(dc, copy, drawnX, drawnY, homeX, homeY);
      drawnX = slideX, drawnY = slideY;
      ShowFrame(&pace, step);
      if (checking) CheckCopyAround(window, moveArea);
    }
  }
  MoveTileInCopy(copy, homeX, homeY);

  const uint16_t fromColumn = grid.tileColumn[slidingTile], fromRow = grid.tileRow[slidingTile];
  grid.cells[holeColumn][holeRow] = slidingTile;
  grid.cells[fromColumn][fromRow] = 0;
  std::swap(grid.tileColumn[0], grid.tileColumn[slidingTile]);
  std::swap(grid.tileRow[0], grid.tileRow[slidingTile]);
  const uint16_t tile = slidingTile;
  slidingTile = 0;

  SelectObject(copy, copyBitmap);
  if (picturePalette) {
    SelectPalette(dc, windowPalette, FALSE);
    SelectPalette(copy, copyPalette, FALSE);
    SelectPalette(spare, sparePalette, FALSE);
  }
  ReleaseDC(window, dc);
  DeleteDC(copy);
  DeleteDC(spare);
  if (checking) seam::CheckCopy(window, screenCopy, nullptr);

  seam::TraceEvent("move")
      .Int("direction", d)
      .Int("tile", tile)
      .Pair("from", fromColumn, fromRow)
      .Pair("to", holeColumn, holeRow)
      .Emit();
  return 1;
}
