/*
 * Makes one planned move by sliding a tile into the hole a pixel at a time, drawing each step both
 * on the window and on screenCopy. LiteralSlideNextTile takes the next direction from movePlan,
 * finds the tile beside the hole and has CopyTileAside save its pixels. Each step then runs
 * WipeStrip, Advance, the reveal if there is a picture, and the redraw of the tile. The helpers
 * share slideX, slideY and slideDirection, so these must be set before either is called.
 */
#include "literal_slide.h"

#include <algorithm>

#include "engine/cycle.h"
#include "engine/grid.h"
#include "engine/picture.h"
#include "engine/planning.h"
#include "engine/reveal.h"
#include "engine/slide.h"
#include "settings/settings.h"

using namespace win;

namespace {

// Copies the tile's pixels from screenCopy, not from the window, into slidingTileBitmap. Both
// bitmaps are deselected before returning, since GDI lets a bitmap be selected into only one
// memory DC at a time and the caller selects them again.
bool CopyTileAside(HWND window) {
  HDC dc = GetDC(window);
  if (!dc) return false;
  HDC copy = CreateCompatibleDC(dc);
  HDC tile = copy ? CreateCompatibleDC(dc) : HDC();
  ReleaseDC(window, dc);
  if (!tile) {
    if (copy) DeleteDC(copy);
    return false;
  }
  HPALETTE copyPalette, tilePalette;
  if (picturePalette) {
    copyPalette = SelectPalette(copy, picturePalette, FALSE);
    tilePalette = SelectPalette(tile, picturePalette, FALSE);
  }
  HGDIOBJ copyBitmap = SelectObject(copy, screenCopy);
  HGDIOBJ tileBitmap = SelectObject(tile, slidingTileBitmap);
  BitBlt(tile, 0, 0, grid.tileWidth, grid.tileHeight, copy, slideX, slideY, SRCCOPY);
  SelectObject(copy, copyBitmap);
  SelectObject(tile, tileBitmap);
  if (picturePalette) {
    SelectPalette(copy, copyPalette, FALSE);
    SelectPalette(tile, tilePalette, FALSE);
  }
  DeleteDC(copy);
  DeleteDC(tile);
  return true;
}

// Blackens the tile's trailing edge, the one line that the next Advance uncovers, so it must run
// before Advance. LineTo leaves out its end point, so a line to slideY + h covers exactly h
// pixels.
void WipeStrip(HDC dc) {
  const int w = grid.tileWidth, h = grid.tileHeight;
  switch (slideDirection) {
    case kHoleLeft:
      MoveTo(dc, slideX, slideY);
      LineTo(dc, slideX, slideY + h);
      break;
    case kHoleRight:
      MoveTo(dc, slideX + w - 1, slideY);
      LineTo(dc, slideX + w - 1, slideY + h);
      break;
    case kHoleUp:
      MoveTo(dc, slideX, slideY);
      LineTo(dc, slideX + w, slideY);
      break;
    case kHoleDown:
      MoveTo(dc, slideX, slideY + h - 1);
      LineTo(dc, slideX + w, slideY + h - 1);
      break;
  }
}

// The tile moves opposite to the hole: when the hole goes left, the tile goes right.
void Advance() {
  switch (slideDirection) {
    case kHoleLeft: ++slideX; break;
    case kHoleRight: --slideX; break;
    case kHoleUp: ++slideY; break;
    case kHoleDown: --slideY; break;
  }
}

}  // namespace

// Returns 1 after a move, 0 when the pass has no moves left, and -1 when a device context could
// not be had; in that last case the animation is stopped and the grid tables stay as they were.
int LiteralSlideNextTile(HWND window) {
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
  if (!CopyTileAside(window)) {
    slidingTile = 0;
    StopAnimation(window);
    return -1;
  }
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
  HGDIOBJ blackPen = GetStockObject(BLACK_PEN);
  HGDIOBJ copyPen = SelectObject(copy, blackPen);
  HGDIOBJ sparePen = SelectObject(spare, blackPen);
  HGDIOBJ copyBitmap = SelectObject(copy, screenCopy);

  FramePace pace;
  BeginFramePace(&pace, d == kHoleLeft || d == kHoleRight ? w : h, saverSettings.slideTime);
  // Only one coordinate differs from the hole's. With 64-pixel tiles and the hole going left from
  // column 5, slideX runs from 256 to 320 in 64 steps.
  for (UINT step = 1; slideX != holeX || slideY != holeY; ++step) {
    WipeStrip(dc);
    WipeStrip(copy);
    Advance();
    ++movePlan.stepsDone;
    if (pictureBitmap) {
      if (saverSettings.fade)
        RevealStepFaded(dc, copy, spare);
      else
        RevealStepPlain(dc, copy, spare);
    }
    HGDIOBJ spareBitmap = SelectObject(spare, slidingTileBitmap);
    // Drawn after the reveal, so the whole tile covers anything painted beneath it.
    BitBlt(dc, slideX, slideY, w, h, spare, 0, 0, SRCCOPY);
    BitBlt(copy, slideX, slideY, w, h, spare, 0, 0, SRCCOPY);
    SelectObject(spare, spareBitmap);
    if (FrameDue(&pace, step)) ShowFrame(&pace, step);
  }

  // The old cell is read before the swaps below overwrite it; the trace needs it too. Index 0
  // stands for the hole in these tables.
  const uint16_t fromColumn = grid.tileColumn[slidingTile], fromRow = grid.tileRow[slidingTile];
  grid.cells[holeColumn][holeRow] = slidingTile;
  grid.cells[fromColumn][fromRow] = 0;
  std::swap(grid.tileColumn[0], grid.tileColumn[slidingTile]);
  std::swap(grid.tileRow[0], grid.tileRow[slidingTile]);
  const uint16_t tile = slidingTile;
  slidingTile = 0;
  SelectObject(copy, copyBitmap);
  SelectObject(copy, copyPen);
  SelectObject(spare, sparePen);
  if (picturePalette) {
    SelectPalette(dc, windowPalette, FALSE);
    SelectPalette(copy, copyPalette, FALSE);
    SelectPalette(spare, sparePalette, FALSE);
  }
  ReleaseDC(window, dc);
  DeleteDC(copy);
  DeleteDC(spare);
  seam::TraceEvent("move")
      .Int("direction", d)
      .Int("tile", tile)
      .Pair("from", fromColumn, fromRow)
      .Pair("to", holeColumn, holeRow)
      .Emit();
  return 1;
}
