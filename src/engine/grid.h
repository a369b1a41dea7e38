// The tile grid over the desktop capture, the engine's shared bitmaps and the reveal work lists.
#pragma once

#include <cstdint>

#include "platform/win.h"

constexpr int kMaxColumns = 20;
constexpr int kMaxRows = 20;
constexpr int kMaxTiles = kMaxColumns * kMaxRows;

// Cells are indexed [column][row]; tile tables by tile number, entry 0 being the hole.
struct TileGrid {
  uint16_t screenWidth;
  uint16_t screenHeight;
  uint16_t tileWidth;
  uint16_t tileHeight;
  uint16_t columns;
  uint16_t rows;
  uint16_t cellCount;
  uint16_t cells[kMaxColumns][kMaxRows];
  uint16_t plannedCells[kMaxColumns][kMaxRows];
  uint16_t tileColumn[kMaxTiles];
  uint16_t tileRow[kMaxTiles];
  uint16_t lastVisit[kMaxColumns][kMaxRows];
  uint16_t moveSerial;
  uint16_t scanColumn;
  uint16_t scanRow;
};

constexpr win::DWORD kRevealListBytes = 0xFFF2;
constexpr int kRevealListEntries = kRevealListBytes / 2;  // 32761

// --- module state shared by the engine ---
extern TileGrid grid;
extern win::HBITMAP bevelBitmap;
extern win::HBITMAP screenCopy;
extern win::HBITMAP slidingTileBitmap;
extern win::HGLOBAL revealListXBlock;
extern win::HGLOBAL revealListYBlock;
extern uint16_t* revealListX;
extern uint16_t* revealListY;

// The tile width the search takes for a screen width: the start value kNoTileWidth when no width
// between a twentieth and a tenth of the screen divides it. Draws a random number for every
// divisor after the first.
constexpr uint16_t kNoTileWidth = 2;
uint16_t ChooseTileWidth(uint16_t screenWidth);
// The tile height for a tile width: square in logical inches, then fitted to the screen height.
uint16_t FitTileHeight(uint16_t tileWidth, int dpiX, int dpiY, uint16_t screenHeight);

int BuildTileGrid(win::HDC screenDc);
void CopyBevelledGrid(win::HWND window, win::HDC dc);
void BevelPixel(win::HDC dc, int x, int y, int light);
