// The saver window's procedure: builds the engine at creation, steps it on each timer tick,
// repaints the window from its copy and frees everything at destruction.
#include "engine/cycle.h"

#include "engine/grid.h"
#include "engine/picture.h"
#include "host/saver_base.h"

using namespace win;

// --- module state ---
uint8_t cycleState = 0;
UINT timerId = 0;

namespace {

void DeleteBitmap(HBITMAP* bitmap) {
  if (*bitmap) DeleteObject(*bitmap);
  *bitmap = HBITMAP();
}

void FreeLockedBlock(HGLOBAL* block) {
  if (!*block) return;
  GlobalUnlock(*block);
  GlobalFree(*block);
  *block = HGLOBAL();
}

void OnCreate(HWND window) {
  HCURSOR previousCursor = SetCursor(LoadCursor(HINSTANCE(), IDC_WAIT));
  SeedRandom(GetTickCount() & 0xFFFF);
  HDC dc = GetDC(window);
  if (dc) {
    grid.screenWidth = static_cast<uint16_t>(GetDeviceCaps(dc, HORZRES));
    grid.screenHeight = static_cast<uint16_t>(GetDeviceCaps(dc, VERTRES));
    screenCopy = HBITMAP();
    pictureBitmap = HBITMAP();
    picturePalette = HPALETTE();
    bevelBitmap = HBITMAP();
    cycleState = 0;
    if (BuildTileGrid(dc)) {
      screenCopy = CreateCompatibleBitmap(dc, grid.screenWidth, grid.screenHeight);
      slidingTileBitmap = CreateCompatibleBitmap(dc, grid.tileWidth, grid.tileHeight);
      if (screenCopy) {
        HDC memory = CreateCompatibleDC(dc);
        if (!memory) {
          DeleteBitmap(&screenCopy);
        } else {
          HGDIOBJ previous = SelectObject(memory, screenCopy);
          BitBlt(memory, 0, 0, grid.screenWidth, grid.screenHeight, dc, 0, 0, SRCCOPY);
          CopyBevelledGrid(window, memory);
          SelectObject(memory, previous);
          DeleteDC(memory);
          timerId = SetTimer(window, kStepTimer, kStepPeriod, nullptr);
          if (!timerId) StopAnimation(window);
        }
      }
    }
    ReleaseDC(window, dc);
  }
  SetCursor(previousCursor);
}

void OnDestroy(HWND window) {
  if (timerId) KillTimer(window, kStepTimer);
  timerId = 0;
  DeleteBitmap(&screenCopy);
  DeleteBitmap(&bevelBitmap);
  DeleteBitmap(&slidingTileBitmap);
  DeleteBitmap(&pictureBitmap);
  if (picturePalette) DeleteObject(picturePalette);
  picturePalette = HPALETTE();
  FreeLockedBlock(&revealListXBlock);
  FreeLockedBlock(&revealListYBlock);
  revealListX = nullptr;
  revealListY = nullptr;
}

void OnEraseBackground(HWND window, HDC dc) {
  if (screenCopy) {
    HDC memory = CreateCompatibleDC(dc);
    if (!memory) return;
    HGDIOBJ previousBitmap = SelectObject(memory, screenCopy);
    HPALETTE previousMemoryPalette, previousPalette;
    if (picturePalette) {
      previousMemoryPalette = SelectPalette(memory, picturePalette, FALSE);
      previousPalette = SelectPalette(dc, picturePalette, FALSE);
    }
    BitBlt(dc, 0, 0, grid.screenWidth, grid.screenHeight, memory, 0, 0, SRCCOPY);
    if (picturePalette) {
      SelectPalette(memory, previousMemoryPalette, FALSE);
      SelectPalette(dc, previousPalette, FALSE);
    }
    SelectObject(memory, previousBitmap);
    DeleteDC(memory);
    return;
  }
  RECT client;
  GetClientRect(window, &client);
  FillRect(dc, &client, HBRUSH(GetStockObject(BLACK_BRUSH)));
}

}  // namespace

void SyncPlannedCells() {
  for (int c = 0; c < grid.columns; ++c)
    for (int r = 0; r < grid.rows; ++r) grid.plannedCells[c][r] = grid.cells[c][r];
}

void StopAnimation(HWND window) {
  if (timerId) KillTimer(window, kStepTimer);
  timerId = 0;
  DeleteBitmap(&screenCopy);
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE);
}

void StepCycle(HWND window) { (void)window; }

LRESULT SCREENSAVERPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      OnCreate(window);
      break;
    case WM_DESTROY:
      OnDestroy(window);
      break;
    case WM_ERASEBKGND:
      OnEraseBackground(window, HandleFromParam<HDC>(wParam));
      return 0;
    case WM_TIMER:
      StepCycle(window);
      break;
    default:
      break;
  }
  return SaverBaseProc(window, message, wParam, lParam);
}
