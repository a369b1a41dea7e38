// The tile grid: the cell size, the bevels, the hole and the numbering of the tiles.
#include "engine/grid.h"

#include "engine/cycle.h"
#include "engine/picture.h"

using namespace win;

// --- module state ---
TileGrid grid;
// The captured screen with bevels and hole drawn in. BuildTileGrid fills it and CopyBevelledGrid
// shows it.
HBITMAP bevelBitmap;
HBITMAP screenCopy;
HBITMAP slidingTileBitmap;
HGLOBAL revealListXBlock;
HGLOBAL revealListYBlock;
// Locked addresses of the two blocks above. They are parallel arrays: entry p of both gives one
// unit's picture column and row. While either is null, BuildRevealList builds nothing and probing
// goes on.
uint16_t* revealListX = nullptr;
uint16_t* revealListY = nullptr;

namespace {

constexpr int kLightBrightness = 576;  // an average of 192
constexpr int kDarkBrightness = 384;   // an average of 128

// Stores the handle before it tries the lock, so the block stays recorded in its global even if
// locking fails. The lock is kept, because the list is used through the raw pointer from then on.
// The size holds 32761 entries, which is 181 * 181, the longest list BuildRevealList makes.
bool AllocateRevealList(HGLOBAL* block, uint16_t** list) {
  *block = GlobalAlloc(GMEM_DISCARDABLE | GMEM_ZEROINIT, kRevealListBytes);
  if (!*block) return false;
  *list = static_cast<uint16_t*>(GlobalLock(*block));
  return *list != nullptr;
}

void DrawBevels(HDC dc) {
  int w = grid.tileWidth, h = grid.tileHeight;
  for (int y0 = 0; y0 < grid.screenHeight; y0 += h) {
    for (int x0 = 0; x0 < grid.screenWidth; x0 += w) {
      // The four edges share no pixel: the right edge owns both right corners, and the left edge
      // leaves out its two ends. BevelPixel decides by the pixel's present colour, so a second
      // visit would change the result: a light grey of 192 sums to 576 and would turn white.
      for (int i = 0; i <= w - 2; ++i) {
        BevelPixel(dc, x0 + i, y0, 1);
        BevelPixel(dc, x0 + i, y0 + h - 1, 0);
      }
      for (int j = 1; j <= h - 2; ++j) BevelPixel(dc, x0, y0 + j, 1);
      for (int j = 0; j <= h - 1; ++j) BevelPixel(dc, x0 + w - 1, y0 + j, 0);
    }
  }
}

void PlaceHoleAndNumber(HDC dc) {
  // Column first, then row: the order of the draws decides which cell a given random sequence
  // yields.
  uint16_t holeColumn = static_cast<uint16_t>(RandomNumber() % grid.columns);
  uint16_t holeRow = static_cast<uint16_t>(RandomNumber() % grid.rows);
  grid.cells[holeColumn][holeRow] = 0;
  grid.plannedCells[holeColumn][holeRow] = 0;
  grid.tileColumn[0] = holeColumn;
  grid.tileRow[0] = holeRow;
  RECT hole{holeColumn * grid.tileWidth, holeRow * grid.tileHeight,
            (holeColumn + 1) * grid.tileWidth, (holeRow + 1) * grid.tileHeight};
  // FillRect leaves out the right and bottom borders, so this blackens exactly one cell. It must
  // follow DrawBevels to cover the hole's bevel as well.
  FillRect(dc, &hole, HBRUSH(GetStockObject(BLACK_BRUSH)));

  // Tiles are numbered from 1 down each column, since 0 marks the hole. cells and
  // tileColumn/tileRow are inverse tables and must change together. With 10 columns and 9 rows the
  // tiles get 1 to 89 and n ends at 90, the number of cells with the hole counted.
  uint16_t n = 1;
  for (uint16_t c = 0; c < grid.columns; ++c) {
    for (uint16_t r = 0; r < grid.rows; ++r) {
      grid.lastVisit[c][r] = 0;
      if (c == holeColumn && r == holeRow) continue;
      grid.cells[c][r] = n;
      grid.plannedCells[c][r] = n;
      grid.tileColumn[n] = c;
      grid.tileRow[n] = r;
      ++n;
    }
  }
  grid.cellCount = n;
}

}  // namespace

// The range gives about 10 to 20 columns. The first divisor is taken outright, and each later one
// replaces it with a chance of two in three, so wide tiles are favoured. For 1920 the candidates
// are 96, 120, 128, 160 and 192; 1366 has none and keeps kNoTileWidth.
uint16_t ChooseTileWidth(uint16_t screenWidth) {
  uint16_t chosen = kNoTileWidth;
  for (uint16_t d = screenWidth / 20; d <= screenWidth / 10; ++d) {
    if (d == 0 || screenWidth % d != 0) continue;
    if (chosen == kNoTileWidth)
      chosen = d;
    else if (RandomNumber() % 3 != 0)
      chosen = d;
  }
  return chosen;
}

uint16_t FitTileHeight(uint16_t tileWidth, int dpiX, int dpiY, uint16_t screenHeight) {
  int height = tileWidth;
  if (dpiX != 0 && dpiY != 0) height = MulDiv(tileWidth, dpiY, dpiX);
  // A guess below one pixel (odd resolutions) would divide by zero below.
  if (height < 1) height = 1;
  // Shrinks to a divisor while there are at most 20 rows, then grows until the rows fit the
  // tables, then grows to the next divisor, at the latest the screen height itself. Growing can't
  // add rows, so the last loop keeps the limit. A guess of 96 on 1080 lines shrinks to 90, giving
  // 12 rows.
  const int H = screenHeight;
  while (H % height != 0 && height > 1 && H / height <= 20) --height;
  while (H / height >= 21) ++height;
  while (H % height != 0) ++height;
  return static_cast<uint16_t>(height);
}

void BevelPixel(HDC dc, int x, int y, int light) {
  COLORREF c = GetPixel(dc, x, y);
  // The sum runs from 0 to 765. A colour of (100, 150, 200) sums to 450 and gives grey 192 on a
  // light edge and grey 128 on a dark one.
  int brightness = GetRValue(c) + GetGValue(c) + GetBValue(c);
  COLORREF out;
  if (light)
    out = brightness >= kLightBrightness ? RGB(255, 255, 255) : RGB(192, 192, 192);
  else
    out = brightness <= kDarkBrightness ? RGB(0, 0, 0) : RGB(128, 128, 128);
  SetPixel(dc, x, y, out);
}

// Needs the screen size in grid beforehand. Returns 1 only for a grid on which the hole can move.
int BuildTileGrid(HDC screenDc) {
  if (!AllocateRevealList(&revealListXBlock, &revealListX)) return 0;
  if (!AllocateRevealList(&revealListYBlock, &revealListY)) return 0;

  bevelBitmap = CreateCompatibleBitmap(screenDc, grid.screenWidth, grid.screenHeight);
  if (!bevelBitmap) return 0;
  HDC memory = CreateCompatibleDC(screenDc);
  if (!memory) return 0;
  HGDIOBJ previousBitmap = SelectObject(memory, bevelBitmap);
  HPALETTE previousPalette;
  // previousPalette is set only under this condition, and the restore below tests the same one, so
  // picturePalette must not change in between.
  if (picturePalette) previousPalette = SelectPalette(memory, picturePalette, FALSE);
  BitBlt(memory, 0, 0, grid.screenWidth, grid.screenHeight, screenDc, 0, 0, SRCCOPY);

  int result = 0;
  grid.tileWidth = ChooseTileWidth(grid.screenWidth);
  // A width that leaves more than 20 columns (none found, or the search's lower end rounded
  // down) or does not divide the screen would overrun the tables: refuse the grid.
  bool widthFits =
      grid.screenWidth % grid.tileWidth == 0 && grid.screenWidth / grid.tileWidth <= kMaxColumns;
  if (widthFits) {
    grid.tileHeight = FitTileHeight(grid.tileWidth, GetDeviceCaps(screenDc, LOGPIXELSX),
                                    GetDeviceCaps(screenDc, LOGPIXELSY), grid.screenHeight);
    DrawBevels(memory);
    grid.columns = grid.screenWidth / grid.tileWidth;
    grid.rows = grid.screenHeight / grid.tileHeight;
    PlaceHoleAndNumber(memory);
    grid.moveSerial = 0;
    grid.scanColumn = 0;
    grid.scanRow = 0;
    // A sum of 2 means a single cell, the hole itself, with no tile to slide.
    result = grid.columns + grid.rows > 2 ? 1 : 0;
    seam::TraceEvent("grid")
        .Int("screenWidth", grid.screenWidth)
        .Int("screenHeight", grid.screenHeight)
        .Int("tileWidth", grid.tileWidth)
        .Int("tileHeight", grid.tileHeight)
        .Int("columns", grid.columns)
        .Int("rows", grid.rows)
        .Pair("hole", grid.tileColumn[0], grid.tileRow[0])
        .Emit();
  }

  // A bitmap can be selected into only one device context at a time, so it is put back here for
  // CopyBevelledGrid to select later.
  SelectObject(memory, previousBitmap);
  if (picturePalette) SelectPalette(memory, previousPalette, FALSE);
  DeleteDC(memory);
  return result;
}

void CopyBevelledGrid(HWND window, HDC dc) {
  HDC memory = CreateCompatibleDC(dc);
  if (!memory) {
    StopAnimation(window);
    return;
  }
  HGDIOBJ previous = SelectObject(memory, bevelBitmap);
  // The tile sizes are the loop steps, so a grid must have been built first: a size of 0 would
  // never advance.
  for (int x = 0; x < grid.screenWidth; x += grid.tileWidth)
    for (int y = 0; y < grid.screenHeight; y += grid.tileHeight)
      BitBlt(dc, x, y, grid.tileWidth, grid.tileHeight, memory, x, y, SRCCOPY);
  SelectObject(memory, previous);
  DeleteDC(memory);
}
