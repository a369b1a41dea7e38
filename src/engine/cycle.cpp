// The saver window's procedure: builds the engine at creation, steps it on each timer tick,
// repaints the window from its copy and frees everything at destruction.
#include "engine/cycle.h"

#include "engine/grid.h"
#include "engine/picture.h"
#include "engine/planning.h"
#include "engine/slide.h"
#include "engine/sound.h"
#include "host/saver_base.h"
#include "settings/settings.h"

using namespace win;

// --- module state ---
uint8_t cycleState = 0;
// Tick count at which the current pause began; read only in state 1.
DWORD pauseStart = 0;
// 0 while no timer runs, which is what StopAnimation and OnDestroy test before killing it.
UINT timerId = 0;
// Newest first; entries that hold no picture yet are kNoPicture.
RECT recentPictures[kRecentPictures];
// Stays locked for as long as it is in use, because movePlan.moveList points into it.
HGLOBAL moveListBlock;

namespace {

// Meets no cell: the place of a finished picture not yet seen.
constexpr RECT kNoPicture{-2, -2, -1, -1};

// The handle is zeroed as well, since a zero screenCopy is how the rest of the module knows that
// the animation is not running.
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

// Forgets the handles without freeing them, so it belongs before BuildTileGrid and StartEngine,
// when the window owns nothing yet.
void ClearEngineState() {
  screenCopy = HBITMAP();
  moveListBlock = HGLOBAL();
  movePlan = MovePlan{};
  pictureBitmap = HBITMAP();
  picturePalette = HPALETTE();
  for (HGLOBAL& block : bandBlock) block = HGLOBAL();
  for (int8_t*& data : bandData) data = nullptr;
  bevelBitmap = HBITMAP();
  slidingTileBitmap = HBITMAP();
  slidingTile = 0;
  cycleState = 0;
  for (RECT& r : recentPictures) r = kNoPicture;
}

// The capacity comes from the grid and the fade settings, so both must be ready. If the lock
// fails, the block keeps its handle and OnDestroy frees it.
bool AllocateMoveList() {
  movePlan.moveCapacity =
      MoveCapacity(grid.columns, grid.rows, saverSettings.fade, saverSettings.numFade);
  moveListBlock = GlobalAlloc(GMEM_DISCARDABLE | GMEM_ZEROINIT, movePlan.moveCapacity);
  if (!moveListBlock) return false;
  movePlan.moveList = static_cast<uint8_t*>(GlobalLock(moveListBlock));
  return movePlan.moveList != nullptr;
}

// Everything after the grid: the move list, the window's copy and the first pass. False when
// the animation cannot start; the window then shows black.
bool StartEngine(HWND window, HDC dc) {
  if (!AllocateMoveList()) return false;
  screenCopy = CreateCompatibleBitmap(dc, grid.screenWidth, grid.screenHeight);
  slidingTileBitmap = CreateCompatibleBitmap(dc, grid.tileWidth, grid.tileHeight);
  // Without the sliding tile's bitmap no move can be shown: as good as no copy at all.
  if (!screenCopy || !slidingTileBitmap) {
    // Only the copy is dropped, to mark the animation as stopped; the tile's bitmap, if it was
    // made, is left to OnDestroy.
    DeleteBitmap(&screenCopy);
    return false;
  }
  HDC memory = CreateCompatibleDC(dc);
  if (!memory) {
    DeleteBitmap(&screenCopy);
    return false;
  }
  HGDIOBJ previous = SelectObject(memory, screenCopy);
  // The copy starts out as the pixels the window's context holds now, before the bevelled grid is
  // applied to it.
  BitBlt(memory, 0, 0, grid.screenWidth, grid.screenHeight, dc, 0, 0, SRCCOPY);
  CopyBevelledGrid(window, memory);
  // A failed copy has already stopped the animation; planning and a timer would only draw
  // tiles over the black window.
  bool copied = static_cast<bool>(screenCopy);
  if (copied) PlanPicturePass(window);
  SelectObject(memory, previous);
  DeleteDC(memory);
  return copied;
}

// The order matters: the settings size the move list, and the seed decides the tile width that the
// grid's search takes. Only the low 16 bits of the clock count, so a tick count of 0x12345 seeds
// with 0x2345.
void OnCreate(HWND window) {
  HCURSOR previousCursor = SetCursor(LoadCursor(HINSTANCE(), IDC_WAIT));
  LoadCommonStrings();
  ReadSaverSettings();
  SeedRandom(GetTickCount() & 0xFFFF);
  HDC dc = GetDC(window);
  if (dc) {
    grid.screenWidth = static_cast<uint16_t>(GetDeviceCaps(dc, HORZRES));
    grid.screenHeight = static_cast<uint16_t>(GetDeviceCaps(dc, VERTRES));
    ClearEngineState();
    if (BuildTileGrid(dc) && StartEngine(window, dc)) {
      timerId = SetTimer(window, kStepTimer, kStepPeriod, nullptr);
      // Without a timer nothing would ever step the cycle, so the window goes black instead of
      // showing a frozen grid.
      if (!timerId) StopAnimation(window);
    }
    ReleaseDC(window, dc);
  }
  SetCursor(previousCursor);
}

// Also runs after a start that failed halfway, so each handle is tested before it is freed. The
// plain pointers are cleared because the blocks they pointed into are gone.
void OnDestroy(HWND window) {
  if (timerId) KillTimer(window, kStepTimer);
  timerId = 0;
  DeleteBitmap(&screenCopy);
  DeleteBitmap(&bevelBitmap);
  DeleteBitmap(&slidingTileBitmap);
  FreeLockedBlock(&moveListBlock);
  movePlan.moveList = nullptr;
  ReleasePicture();
  FreeLockedBlock(&revealListXBlock);
  FreeLockedBlock(&revealListYBlock);
  revealListX = nullptr;
  revealListY = nullptr;
}

// Paints from screenCopy while the animation runs and plain black once it is gone. The picture's
// palette is selected into both contexts for the copy and taken out again before the memory
// context is deleted.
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

// RealizePalette returns how many entries it mapped anew. When that is above 0 the window is
// invalidated with erasing, so OnEraseBackground draws it again from the copy.
void OnQueryNewPalette(HWND window) {
  if (!picturePalette) return;
  HDC dc = GetDC(window);
  if (!dc) return;
  HPALETTE previous = SelectPalette(dc, picturePalette, FALSE);
  UINT changed = RealizePalette(dc);
  SelectPalette(dc, previous, FALSE);
  ReleaseDC(window, dc);
  if (changed > 0) InvalidateRect(window, nullptr, TRUE);
}

// Shifts from the oldest end so that no entry is overwritten before it has moved; the last one
// falls out. A 320 by 240 picture at (100, 50) is stored as 100, 50, 420, 290.
void RememberFinishedPicture() {
  for (int e = kRecentPictures - 1; e > 0; --e)
    CopyRect(&recentPictures[e], &recentPictures[e - 1]);
  SetRect(&recentPictures[0], pictureScreenX, pictureScreenY, pictureScreenX + pictureWidth,
          pictureScreenY + pictureHeight);
}

// Makes one move per tick; a result of 0 from SlideNextTile ends the pass. A pass with a picture
// is followed by the pause, one without goes straight on to planning the next.
void StepMoving(HWND window) {
  if (SlideNextTile(window) != 0) return;
  if (saverSettings.playSounds) PlayPictureSound(picturePath);
  if (pictureBitmap) {
    RememberFinishedPicture();
    pauseStart = GetTickCount();
    cycleState = 1;
    seam::TraceEvent("pause").Emit();
    return;
  }
  PlanPicturePass(window);
  cycleState = 0;
}

// The pause ends only when more than kPauseMilliseconds have passed. A start at 0xFFFFFF00 and a
// clock now at 0x100 give 0x200, or 512 milliseconds.
void StepPause(HWND window) {
  // Unsigned: the pause survives the tick count's wrap.
  if (static_cast<DWORD>(GetTickCount() - pauseStart) <= kPauseMilliseconds) return;
  if (saverSettings.darken) {
    PlanDarkeningPass();
    cycleState = 2;
  } else {
    PlanPicturePass(window);
    cycleState = 0;
  }
}

// The planned cells are matched to the real ones before the next pass is planned, so planning
// starts from the grid as the darkening moves left it.
void StepDarkening(HWND window) {
  if (SlideNextTile(window) != 0) return;
  SyncPlannedCells();
  PlanPicturePass(window);
  cycleState = 0;
}

}  // namespace

void SyncPlannedCells() {
  for (int c = 0; c < grid.columns; ++c)
    for (int r = 0; r < grid.rows; ++r) grid.plannedCells[c][r] = grid.cells[c][r];
}

// The copy must go before the redraw: the erase this triggers finds no screenCopy and fills the
// window with black. The other bitmaps and blocks stay until OnDestroy.
void StopAnimation(HWND window) {
  if (timerId) KillTimer(window, kStepTimer);
  timerId = 0;
  DeleteBitmap(&screenCopy);
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE);
}

void StepCycle(HWND window) {
  // A timer message that arrives after the animation stopped (or never started) moves nothing.
  if (!screenCopy) return;
  // State 0 slides tiles for a picture pass, 1 waits with the finished picture, and 2 slides the
  // darkening pass. State 2 is entered only from 1, when the darken setting is on, and both lead
  // back to 0.
  switch (cycleState) {
    case 0: StepMoving(window); break;
    case 1: StepPause(window); break;
    case 2: StepDarkening(window); break;
    default: break;
  }
}

LRESULT SCREENSAVERPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: OnCreate(window); break;
    case WM_DESTROY: OnDestroy(window); break;
    case WM_ERASEBKGND: OnEraseBackground(window, HandleFromParam<HDC>(wParam)); return 0;
    case WM_PALETTECHANGED:
      // The window's own palette change is ignored, since realizing the palette again in answer to
      // it could set off the same message once more.
      if (HandleFromParam<HWND>(wParam) == window) return 0;
      OnQueryNewPalette(window);
      break;
    case WM_QUERYNEWPALETTE: OnQueryNewPalette(window); break;
    case WM_TIMER: StepCycle(window); break;
    default: break;
  }
  return SaverBaseProc(window, message, wParam, lParam);
}
