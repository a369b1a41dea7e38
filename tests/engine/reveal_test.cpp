// The reveal and darkening steps on real device contexts: the fade and darkening values of a
// pixel, the switch from random probing to the list, the list's transposed order, the spiral,
// the quarter rule of plain darkening, and where units land (planned tiles, the hole, the
// sliding tile).
#include "engine/reveal.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/grid.h"
#include "engine/picture.h"
#include "engine/planning.h"
#include "engine/reveal_surfaces.h"
#include "engine/slide.h"
#include "settings/settings.h"
#include "support/platform_fixture.h"

using namespace win;
using namespace testing_support;

namespace {

std::vector<std::string> trace;
void Record(const std::string& line) {
  trace.push_back(line);
}

std::vector<int> TracedPhases() {
  std::vector<int> phases;
  for (const std::string& line : trace) {
    size_t at = line.find("\"event\":\"phase\",\"phase\":");
    if (at != std::string::npos) phases.push_back(std::stoi(line.substr(at + 24)));
  }
  return phases;
}

// The reveal's surfaces, and a picture made from a colour function.
class RevealTest : public RevealSurfaces {
 protected:
  void SetUp() override {
    RevealSurfaces::SetUp();
    movePlan = MovePlan{};
    movePlan.plannedSteps = 1000000;
    trace.clear();
    seam::SetTraceSink(Record);
  }

  void TearDown() override {
    seam::SetTraceSink(nullptr);
    RevealSurfaces::TearDown();
  }

  // colour(x, y) gives 0x00RRGGBB of bitmap pixel (x, y).
  void MakePicture(int w, int h, int screenX, int screenY, bool fade, int numFade,
                   const std::function<uint32_t(int, int)>& colour, int bw = 0, int bh = 0,
                   int sourceX = 0, int sourceY = 0) {
    bw = bw ? bw : w;
    bh = bh ? bh : h;
    std::vector<uint32_t> pixels(static_cast<size_t>(bw) * bh);
    for (int y = 0; y < bh; ++y)
      for (int x = 0; x < bw; ++x) pixels[static_cast<size_t>(y) * bw + x] = colour(x, y);
    pictureBitmap = CreateBitmapFromPixels(bw, bh, pixels);
    saverSettings.fade = fade;
    saverSettings.numFade = static_cast<uint16_t>(numFade);
    pictureWidth = static_cast<uint16_t>(w);
    pictureHeight = static_cast<uint16_t>(h);
    pictureScreenX = static_cast<uint16_t>(screenX);
    pictureScreenY = static_cast<uint16_t>(screenY);
    pictureSourceX = static_cast<uint16_t>(sourceX);
    pictureSourceY = static_cast<uint16_t>(sourceY);
    ASSERT_TRUE(AllocateRevealBands());
    revealTotal = revealRemaining;
    revealQuota = 1;
    SetRevealPhase(0);
  }

  // The darkening pass's start as the planning sets it.
  void StartDarkening() {
    ClearPixelStates();
    if (saverSettings.fade) {
      uint16_t n = saverSettings.numFade;
      darkenSteps = n < 13 ? (n + 2) / 3 : n / 4;
    } else {
      spiralDir = 0;
      spiralX = 0xFFFF;
      spiralY = 0;
      spiralLeft = spiralTop = 0;
      spiralRight = pictureWidth - 1;
      spiralBottom = pictureHeight - 1;
    }
    revealRemaining = uint32_t(pictureWidth) * pictureHeight;
    if (saverSettings.fade) revealRemaining *= darkenSteps;
    revealTotal = revealRemaining;
    revealQuota = 1;
    SetRevealPhase(10);
  }

  void Step() {
    if (saverSettings.fade)
      RevealStepFaded(screen_, copy_, spare_);
    else
      RevealStepPlain(screen_, copy_, spare_);
  }

  // Steps until the phase is `phase`; false after `limit` steps.
  bool StepUntilPhase(int phase, long limit) {
    for (long k = 0; k < limit && revealPhase != phase; ++k) Step();
    return revealPhase == phase;
  }

  COLORREF Shown(int x, int y) {
    COLORREF c = GetPixel(screen_, x, y);
    EXPECT_EQ(c, GetPixel(copy_, x, y)) << "copy differs at " << x << "," << y;
    return c;
  }
};

uint32_t Rgb(int r, int g, int b) {
  return (uint32_t(r) << 16) | (uint32_t(g) << 8) | uint32_t(b);
}

struct FadeCase {
  int numFade;
  std::vector<int> reveal;  // red after each reveal step, from black
  std::vector<int> darken;  // red after each darkening step
};

class FadeValues : public RevealTest, public ::testing::WithParamInterface<FadeCase> {};

TEST_P(FadeValues, APixelReachesItsColourAndThenHalfOfItInEqualSteps) {
  const FadeCase& c = GetParam();
  MakePicture(1, 1, 100, 100, true, c.numFade, [](int, int) { return Rgb(200, 100, 40); });
  for (size_t k = 0; k < c.reveal.size(); ++k) {
    ASSERT_EQ(revealPhase, 0);
    Step();
    EXPECT_EQ(GetRValue(Shown(100, 100)), c.reveal[k]) << "reveal step " << k + 1;
  }
  EXPECT_EQ(revealPhase, 2);
  EXPECT_EQ(Shown(100, 100), RGB(200, 100, 40));
  StartDarkening();
  for (size_t k = 0; k < c.darken.size(); ++k) {
    ASSERT_EQ(revealPhase, 10);
    Step();
    EXPECT_EQ(GetRValue(Shown(100, 100)), c.darken[k]) << "darkening step " << k + 1;
  }
  EXPECT_EQ(revealPhase, 12);
  EXPECT_EQ(Shown(100, 100), RGB(100, 50, 20));
  Step();  // a finished pass does nothing
  EXPECT_EQ(Shown(100, 100), RGB(100, 50, 20));
}

INSTANTIATE_TEST_SUITE_P(
    Steps, FadeValues,
    ::testing::Values(FadeCase{4, {50, 100, 150, 200}, {150, 100}}, FadeCase{2, {100, 200}, {100}},
                      // Each step reads back the truncated colour: up to 2 below k * 200 / 12.
                      FadeCase{12,
                               {16, 32, 48, 64, 81, 98, 115, 132, 149, 166, 183, 200},
                               {175, 150, 125, 100}}));

// Every fade count the settings allow, and the edges of the blend's table: each step leaves
// each channel at (d * shown + picture) / (d + 1), truncated, with d the steps still to come.
TEST_F(RevealTest, EveryFadeStepMixesEachChannelWithTruncation) {
  const int picture[3] = {255, 131, 7}, start[3] = {3, 250, 128};
  std::vector<int> counts;
  for (int n = 2; n <= 32; ++n) counts.push_back(n);
  for (int n : {63, 64, 65, 100}) counts.push_back(n);
  for (int numFade : counts) {
    SCOPED_TRACE("NumFade " + std::to_string(numFade));
    SetPixel(screen_, 100, 100, RGB(start[0], start[1], start[2]));
    SetPixel(copy_, 100, 100, RGB(start[0], start[1], start[2]));
    MakePicture(1, 1, 100, 100, true, numFade,
                [&](int, int) { return Rgb(picture[0], picture[1], picture[2]); });
    int shown[3] = {start[0], start[1], start[2]};
    for (int level = 1; level <= numFade; ++level) {
      Step();
      const int d = numFade - level;
      for (int k = 0; k < 3; ++k) shown[k] = (d * shown[k] + picture[k]) / (d + 1);
      ASSERT_EQ(Shown(100, 100), RGB(shown[0], shown[1], shown[2])) << "step " << level;
    }
    EXPECT_EQ(revealPhase, 2);
    ReleasePicture();
  }
}

TEST_F(RevealTest, PlainDarkeningHalvesEachChannelRoundingDown) {
  MakePicture(1, 1, 5, 5, false, 4, [](int, int) { return Rgb(255, 1, 128); });
  Step();
  EXPECT_EQ(Shown(5, 5), RGB(255, 1, 128));
  EXPECT_EQ(revealPhase, 2);
  StartDarkening();
  Step();
  EXPECT_EQ(Shown(5, 5), RGB(127, 0, 64));
  EXPECT_EQ(revealPhase, 12);
}

struct SwitchCase {
  int width, height;
  bool fade;
  int numFade;
  long switchAt;  // revealRemaining when the list takes over; -1: never
};

class SwitchPoints : public RevealTest, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(SwitchPoints, TheListTakesOverAtTheTablesValueAndThePictureEndsWhole) {
  const SwitchCase& c = GetParam();
  auto colour = [](int x, int y) { return Rgb(x & 255, y & 255, (x * 7 + y * 3) & 255); };
  MakePicture(c.width, c.height, 0, 0, c.fade, c.numFade, colour);
  long before = -1;
  while (revealPhase == 0) {
    before = revealRemaining;
    Step();
  }
  if (c.switchAt < 0) {
    EXPECT_EQ(revealPhase, 2);
  } else {
    EXPECT_EQ(revealPhase, 1);
    EXPECT_EQ(before - 1, c.switchAt);
    EXPECT_EQ(revealRemaining, uint32_t(c.switchAt));
    // Steps to spare: one unit a step still finishes in time.
    EXPECT_EQ(revealQuota, c.switchAt / 1000000 + 1);
    ASSERT_TRUE(StepUntilPhase(2, c.switchAt + 1));
  }
  EXPECT_EQ(revealRemaining, 0u);
  const int limit = c.fade ? c.numFade : 1;
  for (int y = 0; y < c.height; ++y) {
    for (int x = 0; x < c.width; ++x) {
      // The plain list paints without touching the states.
      if (c.fade || c.switchAt < 0) {
        ASSERT_EQ(PixelState(x, y), limit) << x << "," << y;
      }
      uint32_t p = colour(x, y);
      ASSERT_EQ(Shown(x, y), RGB(p >> 16, (p >> 8) & 255, p & 255)) << x << "," << y;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Table, SwitchPoints,
                         ::testing::Values(SwitchCase{100, 100, true, 4, 19881},  // not at 32761
                                           SwitchCase{250, 250, false, 1, 32761},
                                           SwitchCase{20, 10, false, 1, -1},  // 200: none
                                           SwitchCase{201, 1, false, 1, 100},
                                           SwitchCase{3, 3, true, 32, 100}));

TEST_F(RevealTest, TheListIsStoredTransposedAndTakenFromTheTop) {
  MakePicture(10, 10, 0, 0, false, 1, [](int x, int) { return Rgb(x + 1, 0, 0); });
  BuildRevealList(1, 10);
  EXPECT_EQ(revealPhase, 1);
  for (int n = 0; n < 100; ++n) {
    int p = (n % 10) * 10 + n / 10;
    ASSERT_EQ(listX_[p], n % 10) << n;
    ASSERT_EQ(listY_[p], n / 10) << n;
  }
  EXPECT_EQ(listX_[1], 0);  // the unit found 11th
  EXPECT_EQ(listY_[1], 1);
  Step();
  EXPECT_EQ(Shown(9, 9), RGB(10, 0, 0));  // found last, taken first
  EXPECT_EQ(Shown(8, 9), RGB(0, 0, 0));
  EXPECT_EQ(Shown(9, 8), RGB(0, 0, 0));
  Step();
  EXPECT_EQ(Shown(9, 8), RGB(10, 0, 0));  // then every tenth unit backwards
}

TEST_F(RevealTest, APixelIsListedOnceForEachStepItHasLeft) {
  MakePicture(6, 5, 0, 0, true, 4, [](int, int) { return Rgb(0, 0, 0); });
  // 20 of the 120 units done: four pixels finished, (4,0) at 3 steps, (5,0) at 1.
  const int done[6] = {4, 4, 4, 4, 3, 1};
  for (int x = 0; x < 6; ++x)
    for (int k = 0; k < done[x]; ++k) IncrementPixelState(x, 0);
  revealRemaining = 100;
  BuildRevealList(4, 10);
  ASSERT_EQ(revealPhase, 1);
  std::vector<std::pair<int, int>> scan = {{4, 0}, {5, 0}, {5, 0}, {5, 0}};
  for (int y = 1; y < 5; ++y)
    for (int x = 0; x < 6; ++x)
      for (int k = 0; k < 4; ++k) scan.push_back({x, y});
  ASSERT_EQ(scan.size(), 100u);
  for (int n = 0; n < 100; ++n) {
    int p = (n % 10) * 10 + n / 10;
    ASSERT_EQ(std::make_pair(int(listX_[p]), int(listY_[p])), scan[n]) << n;
  }
}

TEST_F(RevealTest, ASwitchWithNoStepLeftTakesEveryUnitAtOnce) {
  MakePicture(10, 10, 0, 0, false, 1, [](int, int) { return Rgb(9, 9, 9); });
  movePlan.plannedSteps = movePlan.stepsDone = 500;
  BuildRevealList(1, 10);
  EXPECT_EQ(revealQuota, 100);
  Step();
  EXPECT_EQ(revealPhase, 2);
  movePlan.stepsDone = 460;  // 40 steps left: 100 / 40 + 1
  MakePicture(10, 10, 0, 0, false, 1, [](int, int) { return Rgb(9, 9, 9); });
  BuildRevealList(1, 10);
  EXPECT_EQ(revealQuota, 3);
}

TEST_F(RevealTest, TheSpiralWalksInwardsClockwiseFromTheTopLeft) {
  MakePicture(3, 2, 0, 0, false, 1, [](int, int) { return Rgb(200, 200, 200); });
  StepUntilPhase(2, 10);
  StartDarkening();
  SetRevealPhase(11);  // straight to the spiral
  std::vector<std::pair<int, int>> visited;
  while (revealPhase == 11 && visited.size() < 10) {
    Step();
    visited.push_back({spiralX, spiralY});
    EXPECT_EQ(Shown(spiralX, spiralY), RGB(100, 100, 100));
  }
  EXPECT_EQ(visited,
            (std::vector<std::pair<int, int>>{{0, 0}, {1, 0}, {2, 0}, {2, 1}, {1, 1}, {0, 1}}));
  EXPECT_EQ(revealPhase, 12);
}

TEST_F(RevealTest, TheSpiralPassesOverPixelsDarkenedAtRandom) {
  MakePicture(4, 4, 0, 0, false, 1, [](int, int) { return Rgb(200, 200, 200); });
  StepUntilPhase(2, 20);
  StartDarkening();
  revealQuota = 20;
  Step();  // 12 at random, then the spiral darkens the 4 left in the same call
  EXPECT_EQ(revealPhase, 12);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(Shown(x, y), RGB(100, 100, 100)) << x << "," << y;
}

// A probe that meets a finished pixel takes the first unfinished one after it in scan order:
// along the row, on into the next row and the next band, and from the picture's end round to
// its start.
struct ProbeCase {
  const char* name;
  // Where the probe must fall: the seed searched for is the first whose probe passes.
  std::function<bool(int x, int y, int bandEnd)> where;
  int finished;  // the probe and the pixels after it in scan order that are finished
};

class ProbeScan : public RevealTest, public ::testing::WithParamInterface<ProbeCase> {};

TEST_P(ProbeScan, AFinishedProbeTakesTheFirstUnfinishedPixelAfterIt) {
  const ProbeCase& c = GetParam();
  const int w = 200, h = 200, numFade = 4;  // two bands
  MakePicture(w, h, 0, 0, true, numFade, [](int, int) { return Rgb(80, 80, 80); });
  ASSERT_GT(bandFirstRow[1], 0);
  ASSERT_LT(bandFirstRow[1], h);
  const int bandEnd = bandFirstRow[1];  // the first row of the second band
  unsigned seed = 0;
  int px = 0, py = 0;
  for (; seed < 1000000; ++seed) {
    SeedRandom(seed);
    px = RandomNumber() % w;
    py = RandomNumber() % h;
    if (c.where(px, py, bandEnd)) break;
  }
  ASSERT_LT(seed, 1000000u) << "no seed puts the probe there";
  const int at = py * w + px, n = w * h;
  // The probing goes one way or another after a step whose probes met mostly unfinished or
  // mostly finished pixels: both must pick the same.
  for (bool lateInThePhase : {false, true}) {
    SCOPED_TRACE(lateInThePhase ? "after mostly finished probes" : "after unfinished probes");
    ClearPixelStates();
    if (lateInThePhase)  // all but the last row finished
      for (int p = 0; p < n - w; ++p)
        for (int s = 0; s < numFade; ++s) IncrementPixelState(uint16_t(p % w), uint16_t(p / w));
    revealQuota = 20;
    Step();
    ASSERT_EQ(revealPhase, 0);
    ClearPixelStates();
    revealRemaining = revealTotal;
    RECT all{0, 0, 640, 480};
    FillRect(screen_, &all, HBRUSH(GetStockObject(BLACK_BRUSH)));
    FillRect(copy_, &all, HBRUSH(GetStockObject(BLACK_BRUSH)));
    for (int k = 0; k < c.finished; ++k) {
      const int p = (at + k) % n;
      for (int s = 0; s < numFade; ++s) IncrementPixelState(uint16_t(p % w), uint16_t(p / w));
    }
    revealQuota = 1;
    SeedRandom(seed);
    Step();
    const int expected = (at + c.finished) % n;
    for (int p = 0; p < n; ++p) {
      const int state = PixelState(uint16_t(p % w), uint16_t(p / w));
      const bool finished = (p - at + n) % n < c.finished;
      ASSERT_EQ(state, p == expected ? 1 : finished ? numFade : 0) << p % w << "," << p / w;
      // The first of four steps from black to 80 is painted there, and only there.
      ASSERT_EQ(Shown(p % w, p / w), p == expected ? RGB(20, 20, 20) : RGB(0, 0, 0))
          << p % w << "," << p / w;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ProbeScan,
    ::testing::Values(
        ProbeCase{"ProbeUnfinished", [](int x, int, int) { return x < 100; }, 0},
        ProbeCase{"FewFinished", [](int x, int, int) { return x < 100; }, 3},
        ProbeCase{"SevenFinished", [](int x, int, int) { return x < 100; }, 7},
        ProbeCase{"ManyFinished", [](int x, int, int) { return x < 100; }, 30},
        ProbeCase{"IntoTheNextRow", [](int x, int y, int b) { return x >= 197 && y + 1 < b; }, 5},
        ProbeCase{"IntoTheNextBand", [](int x, int y, int b) { return x >= 197 && y + 1 == b; }, 5},
        ProbeCase{"RoundToTheStart", [](int x, int y, int) { return x >= 197 && y == 199; }, 6}),
    [](const ::testing::TestParamInfo<ProbeCase>& info) { return std::string(info.param.name); });

class QuarterRule : public RevealTest, public ::testing::WithParamInterface<int> {};

TEST_P(QuarterRule, TheSpiralComesOnlyWhenAQuarterOfTheTotalIsAPixelOrMore) {
  const int n = GetParam();
  MakePicture(n, 1, 0, 0, false, 1, [](int, int) { return Rgb(50, 50, 50); });
  ASSERT_TRUE(StepUntilPhase(2, 10));
  StartDarkening();
  trace.clear();
  ASSERT_TRUE(StepUntilPhase(12, 10));
  std::vector<int> expected = n == 4 ? std::vector<int>{11, 12} : std::vector<int>{12};
  EXPECT_EQ(TracedPhases(), expected);
  for (int x = 0; x < n; ++x) EXPECT_EQ(Shown(x, 0), RGB(25, 25, 25)) << x;
}

INSTANTIATE_TEST_SUITE_P(Pixels, QuarterRule, ::testing::Values(1, 2, 3, 4));

TEST_F(RevealTest, UnitsLandOnThePlannedTilesWhereverTheyAreNow) {
  // One row across cells (0,0), (1,0) and (2,0) of the screen. The plan puts tile 55 (now at
  // cell (5,5)) into (0,0), the hole into (1,0) and the sliding tile 21 into (2,0).
  auto colour = [](int x, int) { return Rgb(x, 255 - x, 77); };
  MakePicture(130, 1, 0, 10, false, 1, colour, 150, 20, 7, 3);
  const uint16_t moved = grid.cells[5][5], sliding = grid.cells[2][0];
  grid.plannedCells[0][0] = moved;
  grid.plannedCells[1][0] = 0;
  grid.plannedCells[2][0] = sliding;
  slidingTile = sliding;
  revealQuota = 130;
  Step();
  EXPECT_EQ(revealRemaining, 0u);  // the hole's units count
  EXPECT_EQ(revealPhase, 2);
  for (int x = 0; x < 64; ++x)
    EXPECT_EQ(Shown(5 * 64 + x, 5 * 48 + 10), RGB(x + 7, 255 - x - 7, 77)) << x;
  for (int x = 0; x < 640; ++x) EXPECT_EQ(Shown(x, 10), RGB(0, 0, 0)) << "drawn in place " << x;
  HDC tile = CreateCompatibleDC(screen_);
  SelectObject(tile, slidingTileBitmap);
  EXPECT_EQ(GetPixel(tile, 0, 10), RGB(128 + 7, 255 - 128 - 7, 77));
  EXPECT_EQ(GetPixel(tile, 1, 10), RGB(129 + 7, 255 - 129 - 7, 77));
  EXPECT_EQ(GetPixel(tile, 2, 10), RGB(0, 0, 0));
  DeleteDC(tile);
  // The context keeps the copy selected and the spare its own bitmap.
  EXPECT_EQ(GetPixel(copy_, 5 * 64, 5 * 48 + 10), RGB(7, 248, 77));
}

// Surfaces that do not hold the whole grid or are laid out unlike each other, or a bitmap
// without the whole picture window: each pixel is drawn where its surface has it, and a picture
// pixel that is not there reads as CLR_INVALID would, as white.
TEST_F(RevealTest, SurfacesUnlikeTheGridAreDrawnAsFarAsTheyReach) {
  struct Case {
    const char* what;
    int screenWidth, copyWidth, bitmapWidth, bitmapHeight;
  };
  const Case cases[] = {
      {"a narrow screen", 100, 640, 130, 2},
      {"a narrow copy", 640, 90, 130, 2},
      {"a narrow picture bitmap", 640, 640, 110, 2},
      {"a short picture bitmap", 640, 640, 130, 1},
      {"a screen wider than the copy", 700, 640, 130, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HDC dc = GetDC(HWND());
    HBITMAP screen = CreateCompatibleBitmap(dc, c.screenWidth, 480);
    HBITMAP copy = CreateCompatibleBitmap(dc, c.copyWidth, 480);
    ReleaseDC(HWND(), dc);
    HGDIOBJ oldScreen = SelectObject(screen_, screen), oldCopy = SelectObject(copy_, copy);
    auto colour = [](int x, int) { return Rgb(x, 255 - x, 77); };
    MakePicture(130, 2, 0, 10, true, 2, colour, c.bitmapWidth, c.bitmapHeight);
    revealQuota = 1000;
    ASSERT_TRUE(StepUntilPhase(2, 1000));
    for (int y = 0; y < 2; ++y) {
      for (int x = 0; x < 130; ++x) {
        const bool pictured = x < c.bitmapWidth && y < c.bitmapHeight;
        const COLORREF want = pictured ? RGB(x, 255 - x, 77) : RGB(255, 255, 255);
        EXPECT_EQ(GetPixel(screen_, x, 10 + y), x < c.screenWidth ? want : CLR_INVALID) << x;
        EXPECT_EQ(GetPixel(copy_, x, 10 + y), x < c.copyWidth ? want : CLR_INVALID) << x;
      }
    }
    ReleasePicture();
    SelectObject(screen_, oldScreen);
    SelectObject(copy_, oldCopy);
    DeleteObject(screen);
    DeleteObject(copy);
  }
}

// The next picture's bands may lie where the last one's did: its states are still found by its
// own width.
TEST_F(RevealTest, StatesFollowTheWidthWhenTheBandsStayWhereTheyWere) {
  auto colour = [](int x, int y) { return Rgb(x, y, 9); };
  MakePicture(20, 10, 0, 0, false, 1, colour);
  Step();
  // The same block now holds a 10 x 10 picture, in the same rows.
  pictureWidth = 10;
  bandBytes[0] = 100;
  ClearPixelStates();
  revealRemaining = revealTotal = 100;
  revealQuota = 100;
  SetRevealPhase(0);
  Step();
  EXPECT_EQ(revealPhase, 2);
  for (uint16_t y = 0; y < 10; ++y)
    for (uint16_t x = 0; x < 10; ++x) EXPECT_EQ(PixelState(x, y), 1) << x << "," << y;
}

TEST_F(RevealTest, APictureWithoutBandsOrUnitsPaintsNothing) {
  MakePicture(4, 4, 0, 0, false, 1, [](int, int) { return Rgb(1, 2, 3); });
  for (int b = 0; b < kBandCount; ++b) {
    if (bandBlock[b]) {
      GlobalUnlock(bandBlock[b]);
      GlobalFree(bandBlock[b]);
    }
    bandBlock[b] = HGLOBAL();
    bandData[b] = nullptr;
  }
  Step();
  EXPECT_EQ(revealRemaining, 16u);
  EXPECT_EQ(Shown(0, 0), RGB(0, 0, 0));
}

}  // namespace

// A finished probe in a picture narrower than its window of states skips over more than one row:
// the unit must still be the pixel whose state it counts, or that pixel is never painted. The
// darkening probes the same way.
TEST_F(RevealTest, NarrowPicturesEndWhole) {
  for (bool fade : {true, false}) {
    for (int w = 1; w <= 17; ++w) {
      SCOPED_TRACE(std::string(fade ? "fading" : "plain") + ", width " + std::to_string(w));
      const int h = 40;
      MakePicture(w, h, 0, 0, fade, 4, [](int x, int y) { return Rgb(200, 10 * x, 5 * y); });
      revealQuota = 7;
      ASSERT_TRUE(StepUntilPhase(2, 100000));
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
          ASSERT_EQ(Shown(x, y), RGB(200, 10 * x, 5 * y)) << x << "," << y;
      StartDarkening();
      ASSERT_TRUE(StepUntilPhase(12, 100000));
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
          ASSERT_EQ(Shown(x, y), RGB(100, 5 * x, 5 * y / 2)) << "darkened " << x << "," << y;
      ReleasePicture();
    }
  }
}
