// The tile grid: width search, height fitting, bevels, hole and numbering, and the captured
// desktop on screen at the saver's start.
#include "engine/grid.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>

#include "support/platform_fixture.h"
#include "support/run_headless.h"

using namespace win;
using namespace testing_support;

// The expected odds fit a walk up the divisors 32, 40, 64 in which each later one replaces the
// width held so far with probability 2/3. So 64 wins 2/3 of the time, 40 wins 1/3 * 2/3 = 2/9, and
// 32 survives both draws in 1/3 * 1/3 = 1/9.
TEST(TileWidth, SixHundredFortyTakesItsThreeDivisorsWithTheirOdds) {
  std::map<int, int> seen;
  const int runs = 30000;
  // The seeds come from a generator with a fixed start, so the counts are the same on each run.
  // With 30000 samples the standard deviation is about 0.003 at most, which leaves the 0.01
  // tolerance more than three deviations wide.
  std::mt19937 seeds(2024);
  for (int i = 0; i < runs; ++i) {
    SeedRandom(seeds() & 0xFFFF);
    ++seen[ChooseTileWidth(640)];
  }
  // This must stand before the lookups below, because operator[] inserts a zero entry for a
  // missing width and would change the size.
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_NEAR(seen[64] / double(runs), 2.0 / 3, 0.01);
  EXPECT_NEAR(seen[40] / double(runs), 2.0 / 9, 0.01);
  EXPECT_NEAR(seen[32] / double(runs), 1.0 / 9, 0.01);
}

// The number of draws matters as much as the width, since other random choices share the
// generator: one draw too many shifts everything chosen afterwards from the same seed. Each row
// with several candidates expects one draw fewer than it has candidates, as with 3 widths and 2
// draws for 640.
TEST(TileWidth, DrawsOneNumberForEachLaterDivisor) {
  struct Case {
    uint16_t width;
    int draws;
    std::set<int> possible;
  } cases[] = {
      {1024, 0, {64}},  // a single candidate draws nothing
      {640, 2, {32, 40, 64}},
      {800, 2, {40, 50, 80}},
      {1920, 4, {96, 120, 128, 160, 192}},
      {3840, 4, {192, 240, 256, 320, 384}},
      {2 * 211, 0, {kNoTileWidth}},  // twice a prime: no divisor in range
      {2 * 23, 0, {2}},              // the search's lower end rounds down to 2
  };
  for (const Case& c : cases) {
    SeedRandom(99);
    uint16_t w = ChooseTileWidth(c.width);
    EXPECT_TRUE(c.possible.count(w)) << c.width << " gave " << w;
    // The generator has moved on by exactly the number of draws.
    SeedRandom(99);
    for (int i = 0; i < c.draws; ++i) RandomNumber();
    // This is the number that follows the expected draws from seed 99. The generator is then
    // seeded again and ChooseTileWidth run once more, so an equal next number shows that it used
    // exactly that many.
    int next = RandomNumber();
    SeedRandom(99);
    ChooseTileWidth(c.width);
    EXPECT_EQ(RandomNumber(), next) << c.width;
  }
}

// The first guess is the tile width scaled by dpiY / dpiX, so that cells look square: 64 * 72 / 96
// = 48. If it doesn't divide the height, the search goes down to the next divisor, here 35 for
// 350. For 479 the way down finds only 1, which would give 479 rows, so the result is the full
// height instead.
TEST(TileHeight, FitsTheScreenHeightThroughItsThreeLoops) {
  struct Case {
    uint16_t tileWidth;
    int dpiX, dpiY;
    uint16_t screenHeight, expected;
  } cases[] = {
      {64, 96, 96, 480, 60},   // counted down from 64: 8 rows
      {40, 96, 96, 480, 40},   // 12 rows
      {32, 96, 96, 480, 32},   // 15 rows
      {64, 96, 72, 350, 35},   // 48 first, counted down to 35: 10 rows
      {64, 96, 96, 768, 64},   // 12 rows
      {32, 96, 96, 479, 479},  // a prime height ends as one row of the full height
      {96, 96, 96, 1080, 90},  // 12 rows
      {64, 0, 96, 480, 60},    // no resolution known: square cells
      {1, 96, 300, 7, 1},
  };
  for (const Case& c : cases) {
    uint16_t h = FitTileHeight(c.tileWidth, c.dpiX, c.dpiY, c.screenHeight);
    EXPECT_EQ(h, c.expected) << c.tileWidth << " at " << c.dpiX << "," << c.dpiY << " on "
                             << c.screenHeight;
    // Both rules hold for each case whatever its expected value: the rows cover the screen without
    // a remaining strip, and there are at most 20 of them.
    EXPECT_EQ(c.screenHeight % h, 0);
    EXPECT_LE(c.screenHeight / h, 20);
  }
}

class BevelTest : public HeadlessTest {};

// The rule works on the sum of the three channels, not on each one. A light edge turns white from
// 576 = 3 * 192 upwards and light grey below; a dark edge turns black up to 384 = 3 * 128 and mid
// grey above. The cases sit on both sides of each limit, and 255 + 255 + 66 = 576 reaches it with
// uneven channels.
TEST_F(BevelTest, LightAndDarkThresholds) {
  HDC screen = GetDC(HWND());
  HDC dc = CreateCompatibleDC(screen);
  // The bitmap is made compatible with the screen, not with the memory context, because a new
  // memory context holds a monochrome bitmap and would pass that format on, losing the colours
  // under test.
  HBITMAP b = CreateCompatibleBitmap(screen, 8, 1);
  ReleaseDC(HWND(), screen);
  HGDIOBJ old = SelectObject(dc, b);
  struct Case {
    COLORREF in;
    int light;
    COLORREF out;
  } cases[] = {
      {RGB(192, 192, 192), 1, RGB(255, 255, 255)}, {RGB(192, 192, 191), 1, RGB(192, 192, 192)},
      {RGB(255, 255, 66), 1, RGB(255, 255, 255)},  {RGB(0, 0, 0), 1, RGB(192, 192, 192)},
      {RGB(128, 128, 128), 0, RGB(0, 0, 0)},       {RGB(128, 128, 129), 0, RGB(128, 128, 128)},
      {RGB(255, 130, 0), 0, RGB(128, 128, 128)},   {RGB(255, 255, 255), 0, RGB(128, 128, 128)},
  };
  for (int i = 0; i < 8; ++i) {
    SetPixel(dc, i, 0, cases[i].in);
    BevelPixel(dc, i, 0, cases[i].light);
    EXPECT_EQ(GetPixel(dc, i, 0), cases[i].out) << i;
  }
  // The first bitmap goes back in before the deletion, since a bitmap can't be deleted while it is
  // selected into a context.
  SelectObject(dc, old);
  DeleteObject(b);
  DeleteDC(dc);
}

class BuildGridTest : public HeadlessTest {
 protected:
  // Starts a screen of the given size and builds the grid on it, returning 1 for a built grid and
  // 0 for a refused one. The grid is emptied first so that nothing from an earlier call can
  // satisfy a check; only the screen size is filled in, as the builder's input. A failure is armed
  // after the start, so that it strikes the builder's calls.
  int Build(int width, int height, const char* failing = nullptr, int nth = 0) {
    headless::Config config;
    config.width = width;
    config.height = height;
    StartHeadless(config);
    if (failing) seam::FailCall(failing, nth);
    grid = TileGrid{};
    grid.screenWidth = static_cast<uint16_t>(width);
    grid.screenHeight = static_cast<uint16_t>(height);
    HDC screen = GetDC(HWND());
    int result = BuildTileGrid(screen);
    ReleaseDC(HWND(), screen);
    return result;
  }
  // Frees what BuildTileGrid left in the globals, whether it finished or stopped halfway. The
  // handles are set to null afterwards, because the failure test also calls this by hand between
  // builds and the framework then calls it once more.
  void TearDown() override {
    if (bevelBitmap) DeleteObject(bevelBitmap);
    bevelBitmap = HBITMAP();
    for (HGLOBAL* b : {&revealListXBlock, &revealListYBlock}) {
      if (*b) {
        GlobalUnlock(*b);
        GlobalFree(*b);
      }
      *b = HGLOBAL();
    }
  }
};

// The hole is tile 0, and the other tiles are numbered from 1 down each column in turn. The test
// checks the maps in both directions: cells gives the tile at a place, tileColumn and tileRow give
// the place of a tile.
TEST_F(BuildGridTest, NumbersTilesColumnByColumnAroundTheHole) {
  SeedRandom(7);
  ASSERT_EQ(Build(640, 480), 1);
  EXPECT_EQ(grid.cellCount, grid.columns * grid.rows);
  std::set<int> seen;
  int holes = 0;
  for (int c = 0; c < grid.columns; ++c) {
    for (int r = 0; r < grid.rows; ++r) {
      int t = grid.cells[c][r];
      EXPECT_EQ(grid.plannedCells[c][r], t);
      EXPECT_EQ(grid.lastVisit[c][r], 0);
      if (t == 0) {
        ++holes;
        EXPECT_EQ(grid.tileColumn[0], c);
        EXPECT_EQ(grid.tileRow[0], r);
        continue;
      }
      // A failed insert means the same number stands in two cells. Together with the count after
      // the loops this shows that every cell but the hole carries its own number.
      EXPECT_TRUE(seen.insert(t).second);
      EXPECT_EQ(grid.tileColumn[t], c);
      EXPECT_EQ(grid.tileRow[t], r);
    }
  }
  EXPECT_EQ(holes, 1);
  EXPECT_EQ(static_cast<int>(seen.size()), grid.cellCount - 1);
  // Numbering skips the hole without using up a number, so if the hole is the top left cell, tile
  // 1 moves down to row 1.
  bool holeAtOrigin = grid.tileColumn[0] == 0 && grid.tileRow[0] == 0;
  EXPECT_EQ(grid.tileColumn[1], 0);
  EXPECT_EQ(grid.tileRow[1], holeAtOrigin ? 1 : 0);
  EXPECT_EQ(grid.moveSerial, 0);
}

// A width that ChooseTileWidth accepts can still be refused here: 46 gives tiles of 2 pixels, but
// 46 / 2 = 23 columns is over the limit of 20. With 40 the 4 pixel tiles give 10 columns and the
// grid stands.
TEST_F(BuildGridTest, RefusesWidthsThatLeaveMoreThanTwentyColumns) {
  EXPECT_EQ(Build(2 * 211, 480), 0) << "no divisor";
  EXPECT_EQ(Build(2 * 23, 480), 0) << "23 columns of 2 pixels";
  EXPECT_EQ(Build(41, 480), 0) << "no divisor and an odd width";
  EXPECT_EQ(Build(40, 480), 1) << "2 and then 4 taken without a draw: 10 columns";
  EXPECT_EQ(grid.tileWidth, 4);
}

TEST_F(BuildGridTest, FailuresOfItsResourcesRefuseTheGrid) {
  for (const char* op :
       {"GlobalAlloc", "GlobalLock", "CreateCompatibleBitmap", "CreateCompatibleDC"}) {
    for (int nth : {1, 2}) {
      // The two memory calls are made to fail a second time as well, since the X and Y reveal
      // lists each have a block of their own. For the bitmap and the context only the first call
      // is tried.
      if (nth == 2 && std::string(op) != "GlobalAlloc" && std::string(op) != "GlobalLock") continue;
      EXPECT_EQ(Build(640, 480, op, nth), 0) << op << " " << nth;
      // Called by hand so that blocks obtained before the failure are freed before the next build.
      TearDown();
    }
  }
}

namespace {

// Checks a frame of the saver at its start against the desktop: every cell bevelled as the
// bevel rule decides from the desktop's pixel, the hole black edge to edge, the rest unchanged.
void ExpectBevelledDesktop(const std::vector<uint32_t>& frame, const std::vector<uint32_t>& desktop,
                           int width, int height, int tw, int th, int holeColumn, int holeRow) {
  int wrong = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint32_t d = desktop[y * width + x];
      int brightness = ((d >> 16) & 0xFF) + ((d >> 8) & 0xFF) + (d & 0xFF);
      int cx = x % tw, cy = y % th;
      uint32_t expected = d;
      // The light edge is the top row without its last pixel and the left column between the
      // corners. The dark edge takes the whole right column and the rest of the bottom row, so the
      // top right and bottom left corners are dark. With 64 pixel tiles, x = 63 in row 0 is dark
      // and x = 64 starts the next tile's light edge.
      bool light = (cy == 0 && cx <= tw - 2) || (cx == 0 && cy >= 1 && cy <= th - 2);
      bool dark = (cy == th - 1 && cx <= tw - 2) || cx == tw - 1;
      if (light) expected = brightness >= 576 ? 0xFFFFFF : 0xC0C0C0;
      if (dark) expected = brightness <= 384 ? 0x000000 : 0x808080;
      // Tested last, because the hole has no bevel and its black must override both edges.
      if (x / tw == holeColumn && y / th == holeRow) expected = 0;
      if (frame[y * width + x] != expected && ++wrong <= 5)
        ADD_FAILURE() << "pixel " << x << "," << y << " is " << std::hex << frame[y * width + x]
                      << " not " << expected;
    }
  }
  EXPECT_EQ(wrong, 0);
}

}  // namespace

// The grid's size and hole are random, so the test reads them from the run's trace and works out
// the expected picture from them. A run of 0 milliseconds leaves a single frame, taken before any
// tile has moved.
TEST(SaverStart, ShowsTheDesktopCutIntoBevelledTilesAtEachSize) {
  struct Size {
    int w, h;
  } sizes[] = {{640, 480}, {1024, 768}, {800, 600}};
  for (Size s : sizes) {
    std::string screen = std::to_string(s.w) + "x" + std::to_string(s.h);
    HeadlessRun run = RunHeadlessProgram({"--screen", screen, "--for", "0", "--clock", "4242"});
    auto grids = Events(run, "grid");
    ASSERT_EQ(grids.size(), 1u) << screen << run.stderrText;
    const std::string& g = grids[0];
    int tw = static_cast<int>(JsonInt(g, "tileWidth")),
        th = static_cast<int>(JsonInt(g, "tileHeight"));
    // Tiles times columns must give the screen width exactly, and likewise for the rows; a
    // remainder would leave an uncut strip.
    EXPECT_EQ(JsonInt(g, "columns") * tw, s.w);
    EXPECT_EQ(JsonInt(g, "rows") * th, s.h);
    long long hc, hr;
    ASSERT_TRUE(JsonPair(g, "hole", &hc, &hr));
    auto frames = FrameFiles(run);
    ASSERT_EQ(frames.size(), 1u);
    std::vector<uint32_t> frame;
    int fw, fh;
    ASSERT_TRUE(ReadFrame(frames[0], &frame, &fw, &fh));
    ASSERT_EQ(fw, s.w);
    ASSERT_EQ(fh, s.h);
    ExpectBevelledDesktop(frame, headless::BuiltInDesktop(s.w, s.h), s.w, s.h, tw, th,
                          static_cast<int>(hc), static_cast<int>(hr));
  }
}

// Each entry names a call and which occurrence of it fails. The run would last until 1000, so an
// exit at 500 can only come from the key: the window still handles input without a grid or a
// timer. Exit status 0 and the zero counts show that a half-finished start also gives back what it
// had obtained.
TEST(SaverStart, FailuresLeaveABlackWindowThatStillClosesOnInput) {
  const char* failures[] = {"GetDC:1",
                            "GlobalAlloc:1",
                            "GlobalLock:2",
                            "CreateCompatibleBitmap:1",
                            "CreateCompatibleBitmap:2",
                            "CreateCompatibleDC:1",
                            "CreateCompatibleDC:3",
                            "SetTimer:1"};
  for (const char* failure : failures) {
    HeadlessRun run =
        RunHeadlessProgram({"--for", "1000", "--fail", failure}, "", "500 key space\n");
    auto exits = Events(run, "exit");
    ASSERT_EQ(exits.size(), 1u) << failure << " " << run.stderrText;
    EXPECT_EQ(JsonInt(exits[0], "t"), 500) << failure;
    EXPECT_EQ(run.status, 0) << failure;
    auto live = Events(run, "live");
    ASSERT_EQ(live.size(), 1u);
    EXPECT_NE(live[0].find("\"gdiObjects\":0,\"deviceContexts\":0,\"memoryBlocks\":0,"
                           "\"windows\":0,\"timers\":0,\"procInstances\":0,\"hooks\":0"),
              std::string::npos)
        << failure << " " << live[0];
    // The frame at the end of the run shows the window: all black.
    auto frames = FrameFiles(run);
    ASSERT_FALSE(frames.empty());
    std::vector<uint32_t> frame;
    int w, h;
    ASSERT_TRUE(ReadFrame(frames.back(), &frame, &w, &h));
    size_t lit = 0;
    for (uint32_t p : frame) lit += p != 0;
    EXPECT_EQ(lit, 0u) << failure;
  }
}

// The key comes long before the limit of 10000, so the exit time of 1200 shows that the key ended
// the run and not the clock.
TEST(SaverStart, ScriptedInputEndsTheRunWithExitCodeZero) {
  HeadlessRun run = RunHeadlessProgram({"--for", "10000"}, "", "1200 key Return\n");
  auto exits = Events(run, "exit");
  ASSERT_EQ(exits.size(), 1u);
  EXPECT_EQ(JsonInt(exits[0], "t"), 1200);
  EXPECT_EQ(run.status, 0);
}
