// The hole's random walk: its rules, its length, the steering towards neglected cells, the
// avoidance of recent pictures, the extension and the rebase of the serial numbers. The
// planners run in-process on hand-made grids; the moves are applied to the tables as the slide
// would apply them.
#include "engine/planning.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "engine/cycle.h"
#include "engine/grid.h"
#include "engine/picture.h"
#include "engine/reveal.h"
#include "settings/settings.h"
#include "support/platform_fixture.h"

using namespace win;
using namespace testing_support;

namespace {

struct Cell {
  int c, r;
  bool operator==(const Cell&) const = default;
};

Cell Step(Cell from, uint8_t d) {
  switch (d) {
    case kHoleLeft: return {from.c - 1, from.r};
    case kHoleUp: return {from.c, from.r - 1};
    case kHoleRight: return {from.c + 1, from.r};
    default: return {from.c, from.r + 1};
  }
}

bool Reverses(uint8_t d, uint8_t previous) {
  return d != previous && d % 2 == previous % 2;
}

class PlanningTest : public HeadlessTest {
 protected:
  // A grid of columns x rows cells of tileWidth x tileHeight with the hole at (hc, hr).
  void MakeGrid(int columns, int rows, int tileWidth, int tileHeight, int hc, int hr,
                uint16_t fade = 0, uint16_t numFade = 4) {
    grid = TileGrid{};
    grid.tileWidth = tileWidth;
    grid.tileHeight = tileHeight;
    grid.columns = columns;
    grid.rows = rows;
    grid.screenWidth = columns * tileWidth;
    grid.screenHeight = rows * tileHeight;
    uint16_t n = 1;
    for (int c = 0; c < columns; ++c) {
      for (int r = 0; r < rows; ++r) {
        if (c == hc && r == hr) {
          grid.cells[c][r] = grid.plannedCells[c][r] = 0;
          grid.tileColumn[0] = c;
          grid.tileRow[0] = r;
          continue;
        }
        grid.cells[c][r] = grid.plannedCells[c][r] = n;
        grid.tileColumn[n] = c;
        grid.tileRow[n] = r;
        ++n;
      }
    }
    grid.cellCount = n;
    saverSettings = SaverSettings{};
    saverSettings.fade = fade;
    saverSettings.numFade = numFade;
    movePlan = MovePlan{};
    movePlan.moveCapacity = MoveCapacity(columns, rows, fade, numFade);
    moves.assign(movePlan.moveCapacity, 0);
    movePlan.moveList = moves.data();
    for (RECT& r : recentPictures) r = RECT{-2, -2, -1, -1};
    pictureBitmap = HBITMAP();
    pictureWidth = pictureHeight = pictureScreenX = pictureScreenY = 0;
    revealRemaining = 0;
    SeedRandom(1234);
  }

  Cell Hole() const { return {grid.tileColumn[0], grid.tileRow[0]}; }

  // Checks the pass just planned against the walk's rules and then makes its moves on the
  // tables; returns the cells the hole entered.
  // With `turnsAtEnds` the hole may go back where nothing else is left (the ends of a single row).
  std::vector<Cell> CheckAndApplyPass(bool picturePass, bool turnsAtEnds = false) {
    std::vector<Cell> entered;
    Cell hole = Hole();
    uint8_t previous = 0;
    uint32_t steps = 0;
    for (int k = 0; k < movePlan.moveCount; ++k) {
      uint8_t d = moves[k];
      EXPECT_GE(d, 1);
      EXPECT_LE(d, 4);
      const bool atAnEnd = grid.rows == 1 && (hole.c == 0 || hole.c == grid.columns - 1);
      if (previous && !(turnsAtEnds && atAnEnd)) {
        EXPECT_FALSE(Reverses(d, previous)) << "move " << k;
      }
      Cell next = Step(hole, d);
      EXPECT_TRUE(next.c >= 0 && next.r >= 0 && next.c < grid.columns && next.r < grid.rows)
          << "move " << k << " leaves the grid";
      if (HasFatalFailure() || next.c < 0 || next.r < 0 || next.c >= grid.columns ||
          next.r >= grid.rows)
        return entered;
      uint16_t tile = grid.cells[next.c][next.r];
      grid.cells[hole.c][hole.r] = tile;
      grid.cells[next.c][next.r] = 0;
      grid.tileColumn[tile] = hole.c;
      grid.tileRow[tile] = hole.r;
      grid.tileColumn[0] = next.c;
      grid.tileRow[0] = next.r;
      steps += (d == kHoleLeft || d == kHoleRight) ? grid.tileWidth : grid.tileHeight;
      hole = next;
      previous = d;
      entered.push_back(next);
    }
    EXPECT_EQ(movePlan.plannedSteps, steps);
    EXPECT_EQ(movePlan.nextMove, 0);
    EXPECT_EQ(movePlan.stepsDone, 0u);
    if (picturePass) {
      // The planned arrangement is the one the moves lead to.
      for (int c = 0; c < grid.columns; ++c)
        for (int r = 0; r < grid.rows; ++r)
          EXPECT_EQ(grid.plannedCells[c][r], grid.cells[c][r]) << c << "," << r;
    }
    return entered;
  }

  std::vector<uint8_t> moves;
};

TEST(MoveCapacity, IsTheCubeOfTheMeanSideTimesTheFadeFactor) {
  struct Case {
    uint16_t columns, rows, fade, numFade, capacity;
  } cases[] = {
      {10, 8, 0, 4, 729},      // 9^3
      {16, 12, 0, 4, 2744},    // 14^3
      {16, 12, 1, 4, 2744},    // 4 / 6 + 1 = 1
      {16, 12, 1, 6, 5488},    // x2
      {16, 12, 1, 32, 16464},  // x6
      {10, 6, 1, 12, 1536},    // 8^3 x 3
      {20, 20, 1, 32, 48000},  // 20^3 x 6
      {20, 20, 1, 60, 65535},  // x11 would pass the 16-bit limit
      {16, 1, 0, 4, 512},      // a single row: (17 / 2)^3
  };
  for (const Case& c : cases)
    EXPECT_EQ(MoveCapacity(c.columns, c.rows, c.fade, c.numFade), c.capacity)
        << c.columns << "x" << c.rows << " fade " << c.fade << " numFade " << c.numFade;
}

TEST_F(PlanningTest, PassesWithoutAPictureFollowTheWalkAndHaveAHundredthOfTheList) {
  struct Case {
    int columns, rows, tileWidth, tileHeight;
    uint16_t fade, numFade;
  } cases[] = {
      {10, 8, 64, 60, 0, 4},   // 729 / 100 + 1 = 8
      {16, 12, 40, 40, 1, 4},  // 2744 -> 28
      {20, 15, 32, 32, 1, 32},
      {10, 6, 192, 180, 1, 12},
  };
  for (const Case& c : cases) {
    for (int start = 0; start < 4; ++start) {
      // Every corner as the first hole.
      int hc = (start & 1) ? c.columns - 1 : 0, hr = (start & 2) ? c.rows - 1 : 0;
      MakeGrid(c.columns, c.rows, c.tileWidth, c.tileHeight, hc, hr, c.fade, c.numFade);
      SeedRandom(start * 77 + c.columns);
      uint16_t serial = 0;
      for (int pass = 0; pass < 60; ++pass) {
        PlanPicturePass(HWND());
        ASSERT_EQ(movePlan.moveCount, movePlan.moveCapacity / 100 + 1);
        EXPECT_EQ(revealPhase, 0);
        serial += movePlan.moveCount;
        EXPECT_EQ(grid.moveSerial, serial);
        uint16_t first = serial - movePlan.moveCount;
        std::vector<Cell> entered = CheckAndApplyPass(true);
        ASSERT_FALSE(HasFailure()) << c.columns << "x" << c.rows << " pass " << pass;
        // Each entered cell remembers the serial of the move that entered it last.
        for (size_t k = 0; k < entered.size(); ++k) {
          bool laterVisit =
              std::find(entered.begin() + k + 1, entered.end(), entered[k]) != entered.end();
          if (!laterVisit) {
            EXPECT_EQ(grid.lastVisit[entered[k].c][entered[k].r], uint16_t(first + k));
          }
        }
      }
    }
  }
}

TEST_F(PlanningTest, TheReversalRuleLooksOnlyWithinAPass) {
  MakeGrid(10, 8, 64, 60, 4, 4);
  int reversedAcrossPasses = 0;
  uint8_t last = 0;
  for (int pass = 0; pass < 300; ++pass) {
    PlanPicturePass(HWND());
    if (last && Reverses(moves[0], last)) ++reversedAcrossPasses;
    last = moves[movePlan.moveCount - 1];
    CheckAndApplyPass(true);
    ASSERT_FALSE(HasFailure());
  }
  // A free first move goes back the way the last one came about once in four.
  EXPECT_GT(reversedAcrossPasses, 20);
}

TEST_F(PlanningTest, ASingleRowTurnsBackAtItsEndsSoEveryPassGetsItsMoves) {
  // 16 x 1 with fading at 32 steps: 512 x 6 moves in the list, 31 wanted per pass without a
  // picture. Along the row the hole can make 15 moves at most before it must go back.
  MakeGrid(16, 1, 40, 479, 7, 0, 1, 32);
  for (int pass = 0; pass < 20; ++pass) {
    PlanPicturePass(HWND());
    ASSERT_EQ(movePlan.moveCount, movePlan.moveCapacity / 100 + 1);
    CheckAndApplyPass(true, true);
    ASSERT_FALSE(HasFailure());
  }
  // A darkening with units enough that a short pass would overflow its quota: 400 x 380 pixels
  // of 8 steps each over the 1, 2 or 15 moves the row would allow without turning back.
  pictureWidth = 400;
  pictureHeight = 380;
  for (int pass = 0; pass < 20; ++pass) {
    PlanDarkeningPass();
    const uint16_t share = uint32_t(400) * 36 * 380 / (640 * 479);
    ASSERT_EQ(movePlan.moveCount, share * movePlan.moveCapacity / 36 / 2);
    EXPECT_GT(uint64_t(revealQuota) * movePlan.plannedSteps, revealRemaining);
    CheckAndApplyPass(false, true);
    ASSERT_FALSE(HasFailure());
  }
}

TEST_F(PlanningTest, PreferredDirectionSteersToTheFirstNeglectedCellInReadingOrder) {
  MakeGrid(10, 8, 64, 60, 5, 5);  // cellCount 80: neglected after 2000 moves
  grid.moveSerial = 3000;
  for (int c = 0; c < 10; ++c)
    for (int r = 0; r < 8; ++r) grid.lastVisit[c][r] = 2990;
  struct Case {
    Cell neglected;
    std::set<int> directions;
  } cases[] = {
      {{2, 1}, {kHoleLeft, kHoleUp}},  // up and to the left
      {{8, 7}, {kHoleRight, kHoleDown}},
      {{5, 0}, {kHoleUp}},    // straight above
      {{0, 5}, {kHoleLeft}},  // straight to the left
  };
  for (const Case& c : cases) {
    grid.lastVisit[c.neglected.c][c.neglected.r] = 999;  // 999 + 2000 < 3000
    grid.scanColumn = 0;
    grid.scanRow = 0;
    std::set<int> seen;
    for (int k = 0; k < 64; ++k) seen.insert(PreferredDirection(5, 5));
    EXPECT_EQ(seen, c.directions) << c.neglected.c << "," << c.neglected.r;
    EXPECT_EQ(grid.scanColumn, c.neglected.c);
    EXPECT_EQ(grid.scanRow, c.neglected.r);
    grid.lastVisit[c.neglected.c][c.neglected.r] = 2990;
  }
  // 1000 + 2000 is not below 3000: not neglected yet.
  grid.lastVisit[3][3] = 1000;
  EXPECT_EQ(PreferredDirection(5, 5), 0);
  // The scan resumes where it last stopped: of two neglected cells the one after it wins.
  grid.lastVisit[1][0] = 0;
  grid.lastVisit[1][7] = 0;
  grid.scanColumn = 4;
  grid.scanRow = 6;
  // (1, 7) comes before (1, 0) from (4, 6): left or down, never up.
  for (int k = 0; k < 16; ++k) {
    uint8_t d = PreferredDirection(5, 5);
    EXPECT_TRUE(d == kHoleLeft || d == kHoleDown) << int(d);
  }
  EXPECT_EQ(grid.scanColumn, 1);
  EXPECT_EQ(grid.scanRow, 7);
}

TEST_F(PlanningTest, TheHolesOwnCellGivesNoDirectionAndTheScanGoesOn) {
  MakeGrid(10, 8, 64, 60, 5, 5);
  grid.moveSerial = 3000;
  for (int c = 0; c < 10; ++c)
    for (int r = 0; r < 8; ++r) grid.lastVisit[c][r] = 2990;
  grid.lastVisit[5][5] = 0;
  EXPECT_EQ(PreferredDirection(5, 5), 0);
  EXPECT_EQ(grid.moveSerial, 3000);  // 3000 is not above 64 x 80: no rebase
  grid.lastVisit[7][5] = 0;
  EXPECT_EQ(PreferredDirection(5, 5), kHoleRight);
}

TEST_F(PlanningTest, RebasesOnlyPastSixtyFourTimesTheCellsWhenNothingIsNeglected) {
  MakeGrid(10, 8, 64, 60, 5, 5);
  struct Case {
    uint16_t serial, visit;
    bool rebased;
  } cases[] = {
      {5120, 5000, false},  // not above 64 x 80
      {5121, 5000, true},
      {40000, 39000, true},
  };
  for (const Case& c : cases) {
    grid.moveSerial = c.serial;
    for (int col = 0; col < 10; ++col)
      for (int r = 0; r < 8; ++r) grid.lastVisit[col][r] = c.visit + col;
    EXPECT_EQ(PreferredDirection(5, 5), 0);
    uint16_t shift = c.rebased ? 5120 : 0;
    EXPECT_EQ(grid.moveSerial, uint16_t(c.serial - shift)) << c.serial;
    for (int col = 0; col < 10; ++col)
      for (int r = 0; r < 8; ++r)
        EXPECT_EQ(grid.lastVisit[col][r], uint16_t(c.visit + col - shift)) << c.serial;
  }
}

TEST_F(PlanningTest, TheFirstRebaseComesAtTheFirstEmptyScanAfterSixtyFourTimesTheCells) {
  MakeGrid(10, 8, 64, 60, 0, 0);
  auto anyNeglected = [] {
    for (int c = 0; c < 10; ++c)
      for (int r = 0; r < 8; ++r)
        if ((c != grid.tileColumn[0] || r != grid.tileRow[0]) &&
            uint16_t(grid.lastVisit[c][r] + 2000) < grid.moveSerial)
          return true;
    return false;
  };
  for (int pass = 0; pass < 2000; ++pass) {
    // The pass's first scan sees the state the last pass left.
    bool mustRebase = grid.moveSerial > 5120 && !anyNeglected();
    int before = grid.moveSerial;
    PlanPicturePass(HWND());
    CheckAndApplyPass(true);
    ASSERT_FALSE(HasFailure());
    int after = grid.moveSerial;
    if (after == before + movePlan.moveCount) {
      ASSERT_FALSE(mustRebase) << "pass " << pass << " from serial " << before;
      continue;
    }
    // Moved back by exactly 64 x 80, in the pass that passed 5120 or later.
    EXPECT_EQ(after, before + movePlan.moveCount - 5120);
    EXPECT_GT(before + movePlan.moveCount, 5120);
    for (int c = 0; c < 10; ++c)
      for (int r = 0; r < 8; ++r)
        EXPECT_LT(static_cast<int16_t>(grid.lastVisit[c][r] - after), 0) << c << "," << r;
    return;
  }
  FAIL() << "no rebase in 2000 passes";
}

TEST_F(PlanningTest, NearRecentPictureCountsFewerPicturesAsTriesGrow) {
  MakeGrid(10, 8, 64, 60, 5, 5);
  // Cell (2, 2) covers x 128..190, y 120..178 (its last column and row do not count).
  recentPictures[0] = RECT{0, 0, 10, 10};        // elsewhere
  recentPictures[1] = RECT{150, 150, 160, 160};  // inside the cell
  recentPictures[2] = RECT{190, 178, 300, 300};  // only the cell's last pixel: misses
  recentPictures[3] = RECT{130, 130, 131, 131};
  struct Case {
    uint16_t tries;
    int expected;
  } cases[] = {{0, 1}, {4, 1}, {5, 1}, {9, 1}, {10, 0}, {14, 0}, {15, 0}, {19, 0}};
  for (const Case& c : cases) EXPECT_EQ(NearRecentPicture(2, 2, c.tries), c.expected) << c.tries;
  recentPictures[0] = RECT{150, 150, 160, 160};
  EXPECT_EQ(NearRecentPicture(2, 2, 14), 1);
  EXPECT_EQ(NearRecentPicture(2, 2, 15), 0);
  // Entries not yet filled and cells outside the grid meet nothing.
  for (RECT& r : recentPictures) r = RECT{-2, -2, -1, -1};
  EXPECT_EQ(NearRecentPicture(0, 0, 0), 0);
  recentPictures[0] = RECT{-100, -100, 1000, 1000};
  EXPECT_EQ(NearRecentPicture(-1, 0, 0), 0);
  EXPECT_EQ(NearRecentPicture(0, 8, 0), 0);
  EXPECT_EQ(NearRecentPicture(10, 3, 0), 0);
  EXPECT_EQ(NearRecentPicture(9, 7, 0), 1);
}

TEST_F(PlanningTest, HoleInPictureLeavesOutTheCellsLastColumnAndRow) {
  MakeGrid(10, 8, 64, 60, 5, 5);
  struct Case {
    uint16_t x, y, w, h;
    int u, v, expected;
  } cases[] = {
      {0, 0, 0, 0, 0, 0, 0},                                   // no picture yet: an empty rectangle
      {100, 100, 50, 50, 1, 1, 1}, {127, 0, 10, 10, 1, 0, 0},  // x 127 is the last column of cell 1
      {126, 0, 10, 10, 1, 0, 1},   {0, 119, 10, 10, 0, 1, 0},  // y 119 is the last row of cell 0
      {0, 119, 10, 10, 0, 2, 1},
  };
  for (const Case& c : cases) {
    pictureScreenX = c.x;
    pictureScreenY = c.y;
    pictureWidth = c.w;
    pictureHeight = c.h;
    EXPECT_EQ(HoleInPicture(c.u, c.v), c.expected) << c.x << "," << c.y << " cell " << c.u;
  }
}

TEST_F(PlanningTest, APassEndingInsideThePicturesRectangleIsLengthenedUpToTheListsEnd) {
  MakeGrid(10, 8, 64, 60, 5, 5);
  // The rectangle the last picture left covers the whole screen: the hole never leaves it.
  pictureWidth = 640;
  pictureHeight = 480;
  PlanPicturePass(HWND());
  EXPECT_EQ(movePlan.moveCount, movePlan.moveCapacity - 2);
  CheckAndApplyPass(true);
  // Only the left half: the pass ends as soon as the hole is out of it.
  MakeGrid(10, 8, 64, 60, 5, 5);
  pictureWidth = 320;
  pictureHeight = 480;
  for (int pass = 0; pass < 40; ++pass) {
    PlanPicturePass(HWND());
    EXPECT_GE(movePlan.moveCount, 8);
    Cell hole = Hole();
    for (int k = 0; k < movePlan.moveCount; ++k) hole = Step(hole, moves[k]);
    EXPECT_GE(hole.c, 5) << "pass " << pass << " ends in the picture";
    if (movePlan.moveCount > 8) {
      Cell before = Hole();
      for (int k = 0; k < 7; ++k) before = Step(before, moves[k]);
      for (int k = 7; k < movePlan.moveCount - 1; ++k) {
        before = Step(before, moves[k]);
        EXPECT_LT(before.c, 5) << "lengthened past the picture's edge";
      }
    }
    CheckAndApplyPass(true);
    ASSERT_FALSE(HasFailure());
  }
}

TEST_F(PlanningTest, TheWalkKeepsOutOfARecentPictureAsFarAsTheTriesAllow) {
  auto entriesIntoLeftHalf = [&](bool recent) {
    MakeGrid(16, 12, 40, 40, 12, 6);
    if (recent) recentPictures[0] = RECT{0, 0, 320, 480};
    int entries = 0;
    for (int pass = 0; pass < 200; ++pass) {
      PlanPicturePass(HWND());
      for (const Cell& c : CheckAndApplyPass(true)) entries += c.c < 8;
    }
    return entries;
  };
  int free = entriesIntoLeftHalf(false);
  int kept = entriesIntoLeftHalf(true);
  EXPECT_GT(free, 1000);
  EXPECT_LT(kept * 4, free) << kept << " against " << free;
}

TEST_F(PlanningTest, DarkeningPassLengthFollowsThePicturesShareAndLeavesThePlanAlone) {
  struct Case {
    uint16_t fade, numFade, w, h;
    uint16_t darkenSteps;
    uint32_t remaining;
  } cases[] = {
      // A quarter of a 640 x 480 screen: 9 x 729 / 36 = 182 moves, halved with fading.
      {0, 4, 320, 240, 0, 76800},   {1, 4, 320, 240, 2, 153600},  {1, 12, 320, 240, 4, 307200},
      {1, 13, 320, 240, 3, 230400}, {1, 32, 320, 240, 8, 614400}, {1, 2, 320, 240, 1, 76800},
      {0, 4, 10, 10, 0, 100},  // 36 x 100 / 307200 is 0: at least one share
  };
  for (const Case& c : cases) {
    MakeGrid(10, 8, 64, 60, 3, 3, c.fade, c.numFade);
    pictureWidth = c.w;
    pictureHeight = c.h;
    pictureScreenX = 64;
    pictureScreenY = 60;
    recentPictures[0] = RECT{64, 60, 64 + c.w, 60 + c.h};
    uint16_t planned[kMaxColumns][kMaxRows];
    std::copy(&grid.plannedCells[0][0], &grid.plannedCells[0][0] + kMaxTiles, &planned[0][0]);
    darkenSteps = 0;
    PlanDarkeningPass();
    uint16_t share = uint32_t(c.w) * 36 * c.h / (640 * 480);
    uint16_t m = (share ? share : 1) * movePlan.moveCapacity / 36;
    if (c.fade) m /= 2;
    EXPECT_EQ(movePlan.moveCount, std::max<uint16_t>(m, 1)) << c.w << "x" << c.h;
    EXPECT_TRUE(std::equal(&planned[0][0], &planned[0][0] + kMaxTiles, &grid.plannedCells[0][0]));
    if (c.fade) {
      EXPECT_EQ(darkenSteps, c.darkenSteps) << c.numFade;
    } else {
      EXPECT_EQ(spiralX, 0xFFFF);
      EXPECT_EQ(spiralRight, c.w - 1);
      EXPECT_EQ(spiralBottom, c.h - 1);
    }
    EXPECT_EQ(revealRemaining, c.remaining);
    EXPECT_EQ(revealTotal, c.remaining);
    EXPECT_EQ(revealQuota, c.remaining / movePlan.plannedSteps + 1);
    EXPECT_GT(uint64_t(revealQuota) * movePlan.plannedSteps, revealRemaining);
    EXPECT_EQ(revealPhase, 10);
    CheckAndApplyPass(false);
  }
}

}  // namespace
