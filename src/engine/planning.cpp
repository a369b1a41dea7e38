// Move planning: a pass of the hole's random walk is planned whole before it is shown, so the
// reveal knows the arrangement in which the picture will stand whole.
#include "engine/planning.h"

#include <utility>

#include "engine/cycle.h"
#include "engine/grid.h"
#include "engine/picture.h"
#include "engine/reveal.h"
#include "engine/slide.h"
#include "settings/settings.h"

using namespace win;

// --- module state ---
MovePlan movePlan;

namespace {

constexpr uint16_t kMaxTries = 20;  // after these, a move into a recent picture is taken anyway
constexpr uint16_t kNeglectFactor = 25;
constexpr uint16_t kRebaseFactor = 64;

// Only moves of the same pass count: previous is 0 before the pass's first move.
bool IsReversal(uint8_t d, uint8_t previous) {
  return previous != 0 && d % 2 == previous % 2 && d != previous;
}

// The cell on side d of (i, j); it may lie just outside the grid.
void Neighbour(int i, int j, uint8_t d, int* u, int* v) {
  *u = i;
  *v = j;
  switch (d) {
    case kHoleLeft: --*u; break;
    case kHoleUp: --*v; break;
    case kHoleRight: ++*u; break;
    case kHoleDown: ++*v; break;
  }
}

bool InsideGrid(int u, int v) {
  return u >= 0 && v >= 0 && u < grid.columns && v < grid.rows;
}

// The cell's last pixel column and row do not count.
RECT CellRect(int u, int v) {
  return RECT{u * grid.tileWidth, v * grid.tileHeight, (u + 1) * grid.tileWidth - 1,
              (v + 1) * grid.tileHeight - 1};
}

bool Meets(const RECT& a, const RECT& b) {
  RECT common;
  return IntersectRect(&common, &a, &b) != FALSE;
}

// At an end of a single row the hole can only go back, which the walk forbids; without this
// test the search for a direction would never end.
bool HasLegalMove(int i, int j, uint8_t previous) {
  for (uint8_t d = kHoleLeft; d <= kHoleDown; ++d) {
    int u, v;
    Neighbour(i, j, d, &u, &v);
    if (!IsReversal(d, previous) && InsideGrid(u, v)) return true;
  }
  return false;
}

uint16_t SharePerThirtySixth() {
  uint32_t share = uint32_t(pictureWidth) * 36 * pictureHeight /
                   (uint32_t(grid.screenWidth) * grid.screenHeight);
  return static_cast<uint16_t>(share == 0 ? 1 : share);
}

// Plans up to `target` moves from the hole's cell. A picture pass moves the tiles of
// plannedCells along and is lengthened while it would end with the hole inside the picture.
void PlanWalk(uint16_t target, bool picturePass) {
  uint16_t m = target < movePlan.moveCapacity ? target : movePlan.moveCapacity;
  int i = grid.tileColumn[0], j = grid.tileRow[0];
  uint8_t previous = 0;
  movePlan.moveCount = 0;
  while (movePlan.moveCount < m) {
    // At an end of a single row the walk turns back: a pass cut short would leave its reveal
    // more units per pixel step than the quota can hold, and the picture would never be whole.
    if (!HasLegalMove(i, j, previous)) {
      if (!HasLegalMove(i, j, 0)) break;  // a grid of one cell
      previous = 0;
    }
    uint16_t tries = 0;
    uint8_t d;
    int u, v;
    for (;;) {
      d = PreferredDirection(static_cast<uint16_t>(i), static_cast<uint16_t>(j));
      if (d == 0 || IsReversal(d, previous)) d = static_cast<uint8_t>(RandomNumber() % 4 + 1);
      if (IsReversal(d, previous)) continue;
      Neighbour(i, j, d, &u, &v);
      if (NearRecentPicture(u, v, tries) && tries < kMaxTries) {
        ++tries;
        continue;
      }
      if (!InsideGrid(u, v)) continue;
      break;
    }
    if (picturePass) std::swap(grid.plannedCells[i][j], grid.plannedCells[u][v]);
    i = u;
    j = v;
    movePlan.plannedSteps += (d == kHoleLeft || d == kHoleRight) ? grid.tileWidth : grid.tileHeight;
    movePlan.moveList[movePlan.moveCount] = d;
    grid.lastVisit[i][j] = grid.moveSerial;
    ++grid.moveSerial;
    ++movePlan.moveCount;
    previous = d;
    // The rectangle tested is the one the last picture left, even in a pass without one.
    if (picturePass && movePlan.moveCount == m && HoleInPicture(i, j) &&
        movePlan.moveCount + 2 < movePlan.moveCapacity)
      ++m;
  }
}

uint16_t QuotaFor(uint32_t units) {
  uint32_t steps = movePlan.plannedSteps ? movePlan.plannedSteps : 1;
  return static_cast<uint16_t>(units / steps + 1);
}

void StartPass() {
  slidingTile = 0;
  movePlan.nextMove = 0;
  movePlan.plannedSteps = 0;
  movePlan.stepsDone = 0;
}

void TracePass(const char* kind) {
  seam::TraceEvent("pass")
      .Str("kind", kind)
      .Int("moves", movePlan.moveCount)
      .Int("plannedSteps", movePlan.plannedSteps)
      .Int("revealTotal", revealTotal)
      .Int("revealQuota", revealQuota)
      .Emit();
}

}  // namespace

uint16_t MoveCapacity(uint16_t columns, uint16_t rows, uint16_t fade, uint16_t numFade) {
  uint16_t n = (columns + rows) / 2;
  uint32_t k = static_cast<uint16_t>(n * n * n);
  if (fade) k *= numFade / 6 + 1;
  return static_cast<uint16_t>(k > 0xFFFF ? 0xFFFF : k);
}

void PlanPicturePass(HWND window) {
  StartPass();
  ChoosePicture();
  SendMessage(window, WM_QUERYNEWPALETTE, 0, 0);
  revealTotal = revealRemaining;
  uint16_t m;
  if (pictureBitmap) {
    m = static_cast<uint16_t>(uint32_t(SharePerThirtySixth()) * movePlan.moveCapacity / 20);
    if (m == 0) m = 1;
  } else {
    m = movePlan.moveCapacity / 100 + 1;
  }
  PlanWalk(m, true);
  revealQuota = QuotaFor(revealRemaining);
  SetRevealPhase(0);
  TracePass("picture");
}

void PlanDarkeningPass() {
  StartPass();
  if (saverSettings.fade) {
    uint16_t numFade = saverSettings.numFade;
    darkenSteps = numFade < 13 ? (numFade + 2) / 3 : numFade / 4;
  } else {
    spiralDir = 0;
    spiralX = 0xFFFF;
    spiralY = 0;
    spiralLeft = 0;
    spiralTop = 0;
    spiralRight = pictureWidth - 1;
    spiralBottom = pictureHeight - 1;
  }
  ClearPixelStates();
  revealRemaining = uint32_t(pictureWidth) * pictureHeight;
  if (saverSettings.fade) revealRemaining *= darkenSteps;
  revealTotal = revealRemaining;
  uint16_t m = static_cast<uint16_t>(uint32_t(SharePerThirtySixth()) * movePlan.moveCapacity / 36);
  if (saverSettings.fade) m /= 2;
  if (m == 0) m = 1;
  PlanWalk(m, false);
  revealQuota = QuotaFor(revealRemaining);
  SetRevealPhase(10);
  TracePass("darkening");
}

uint8_t PreferredDirection(uint16_t i, uint16_t j) {
  const uint16_t limit = kNeglectFactor * grid.cellCount;
  const uint16_t startColumn = grid.scanColumn, startRow = grid.scanRow;
  uint16_t c = startColumn, r = startRow;
  do {
    if (static_cast<uint16_t>(grid.lastVisit[c][r] + limit) < grid.moveSerial) {
      grid.scanColumn = c;
      grid.scanRow = r;
      if (RandomNumber() & 1) {
        if (c < i) return kHoleLeft;
        if (c > i) return kHoleRight;
      }
      if (r < j) return kHoleUp;
      if (r > j) return kHoleDown;
      if (c < i) return kHoleLeft;
      if (c > i) return kHoleRight;
      // The hole's own cell: look further.
    }
    if (++c >= grid.columns) {
      c = 0;
      if (++r >= grid.rows) r = 0;
    }
  } while (c != startColumn || r != startRow);

  // Nothing neglected: move the serial numbers back before they can wrap.
  const uint16_t rebase = kRebaseFactor * grid.cellCount;
  if (grid.moveSerial > rebase) {
    grid.moveSerial -= rebase;
    for (int u = 0; u < grid.columns; ++u)
      for (int v = 0; v < grid.rows; ++v) grid.lastVisit[u][v] -= rebase;
  }
  return 0;
}

int HoleInPicture(int u, int v) {
  RECT picture{pictureScreenX, pictureScreenY, pictureScreenX + pictureWidth,
               pictureScreenY + pictureHeight};
  return Meets(CellRect(u, v), picture) ? 1 : 0;
}

int NearRecentPicture(int u, int v, uint16_t tries) {
  // A cell outside the grid lies off the screen, where no picture is.
  if (!InsideGrid(u, v)) return 0;
  RECT cell = CellRect(u, v);
  for (int e = 0; e < 3 - tries / 5; ++e)
    if (Meets(cell, recentPictures[e])) return 1;
  return 0;
}
