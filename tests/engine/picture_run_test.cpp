// A list of one picture, shown by the whole program on the headless backend: when the picture
// pass ends the picture stands on the screen pixel for pixel as the bitmap's window at the traced
// offset (the hole's cell excepted), with and without fading; after the darkening pass every
// pixel stands at half its colour on the tile that carries it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <utility>
#include <vector>

#include "support/bitmap_file.h"
#include "support/run_headless.h"

using namespace testing_support;

namespace {

// Returns the text between the quotes after the event key, whose pattern is 9 characters long. A
// line without an event gives an empty string, which matches none of the branches that read the
// trace.
std::string EventName(const std::string& line) {
  size_t at = line.find("\"event\":\"");
  if (at == std::string::npos) return "";
  at += 9;
  return line.substr(at, line.find('"', at) - at);
}

// The values go into the ini file as they stand. With fade at 0, numFade has no influence on the
// number of reveal units.
struct RunCase {
  int fade, numFade, darken;
};

class PictureRun : public ::testing::TestWithParam<RunCase> {
 protected:
  void SetUp() override {
    // The process number keeps test processes that run at the same time out of each other's
    // directories.
    dir_ = std::filesystem::temp_directory_path() /
           ("bildsvep-picture-run-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    bitmap_ = (dir_ / "bild.bmp").string();
    WriteTestBitmap(bitmap_, kBitmapWidth, kBitmapHeight);
  }
  void TearDown() override {
    // The overloads with an error code don't throw, so a directory that can't be removed doesn't
    // fail the test.
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
    for (const std::string& d : runs_) std::filesystem::remove_all(d, ignored);
  }

  // Every run of a case uses the same ini and clock and differs only in its length and the copy
  // check. The test depends on this: times and moves read from a first long run must hold for the
  // shorter ones that follow.
  HeadlessRun Run(long long forMs, bool checkCopy = false) {
    const RunCase& c = GetParam();
    std::string ini = "[ScreenSaver.Bildsvep]\nActiveList=1\nNumEntries1=1\nEntry1_1=" + bitmap_ +
                      "\nFade=" + std::to_string(c.fade) +
                      "\nNumFade=" + std::to_string(c.numFade) +
                      "\nDarken=" + std::to_string(c.darken) + "\n";
    std::vector<std::string> options = {"--screen", "320x240", "--clock",
                                        "31337",    "--for",   std::to_string(forMs)};
    // Added ahead of the double dash, which separates the run's own options from the saver's
    // argument.
    if (checkCopy) options.push_back("--check-copy");
    options.insert(options.end(), {"--", "/s"});
    HeadlessRun run = RunHeadlessProgram(options, ini);
    runs_.push_back(run.dir);
    return run;
  }

  // Larger than the 320 x 240 screen in both directions, so the picture has to be cut before it is
  // shrunk.
  static constexpr int kBitmapWidth = 400, kBitmapHeight = 300;
  std::filesystem::path dir_;
  std::string bitmap_;
  std::vector<std::string> runs_;
};

// The screen pair is the picture's top left corner on the screen, and the source pair is the
// matching point in the bitmap. Picture pixel (x, y) thus stands at screen + (x, y) and takes its
// colour from source + (x, y).
struct Layout {
  int tileWidth, tileHeight, columns, rows;
  long long screenX, screenY, sourceX, sourceY;
  int width, height;
};

// Cell (c, r) of the screen -> the cell its tile stood in when the picture pass ended.
using Origins = std::vector<std::vector<std::pair<int, int>>>;

// A long run supplies the trace, from which the test takes the layout, the end times of the passes
// and the path of the hole. Two shorter runs are then cut off at those times, and their last
// frames are compared with colours calculated from the bitmap's formula.
TEST_P(PictureRun, ThePictureStandsWholeWhenThePassEndsAndHalvedAfterTheDarkening) {
  const RunCase& c = GetParam();
  // A first run finds the times at which the passes end.
  HeadlessRun scout = Run(c.fade ? 1500000 : 400000, true);
  ASSERT_EQ(scout.status, 0) << scout.stderrText;
  // The copy matched the window at every frame and after every move, painted pixels and all.
  auto checks = Events(scout, "copy-check");
  ASSERT_EQ(checks.size(), 1u);
  EXPECT_EQ(JsonInt(checks[0], "mismatches"), 0)
      << (Events(scout, "copy-mismatch").empty() ? "" : Events(scout, "copy-mismatch")[0]);
  Layout l{};
  auto grids = Events(scout, "grid");
  ASSERT_EQ(grids.size(), 1u);
  l.tileWidth = JsonInt(grids[0], "tileWidth");
  l.tileHeight = JsonInt(grids[0], "tileHeight");
  l.columns = JsonInt(grids[0], "columns");
  l.rows = JsonInt(grids[0], "rows");
  auto pictures = Events(scout, "picture");
  ASSERT_GE(pictures.size(), 2u);
  const std::string& picture = pictures[0];
  ASSERT_TRUE(JsonPair(picture, "screen", &l.screenX, &l.screenY)) << picture;
  ASSERT_TRUE(JsonPair(picture, "source", &l.sourceX, &l.sourceY));
  l.width = JsonInt(picture, "width");
  l.height = JsonInt(picture, "height");
  // Half the screen is 320 * 240 / 2 = 38400 pixels. At the ratio 4:3, 226 x 169 = 38194 fits,
  // while 227 x 170 = 38590 would not.
  EXPECT_EQ(l.width, 226);  // 320 x 240 cut, shrunk to half the screen
  EXPECT_EQ(l.height, 169);
  // One unit for each pixel, or numFade of them when fading: 38194 without, and 38194 * 4 = 152776
  // with four steps.
  EXPECT_EQ(JsonInt(picture, "revealRemaining"), 226LL * 169 * (c.fade ? c.numFade : 1));

  // The moves, and the hole where each pass ended.
  long long passEnd = -1, darkeningEnd = -1;
  int holeColumn = -1, holeRow = -1, ends = 0;
  // One list of phases for each pass. A new list is opened at each pass end, so index 0 is the
  // picture pass and index 1 the pass after it.
  std::vector<std::vector<int>> phases(1);
  Origins origins(l.columns, std::vector<std::pair<int, int>>(l.rows));
  for (const std::string& line : scout.traceLines) {
    std::string e = EventName(line);
    if (e == "move") {
      long long fc, fr, tc, tr;
      ASSERT_TRUE(JsonPair(line, "from", &fc, &fr) && JsonPair(line, "to", &tc, &tr));
      if (ends == 0) {
        // A tile moves into the hole, so the cell it leaves is the hole's new place. The last move
        // before the first pass end therefore gives the hole's position in the finished picture.
        holeColumn = fc;
        holeRow = fr;
      } else if (ends == 1) {
        // Only moves of the second pass are followed. If the tile from (2, 1) moves to the hole at
        // (3, 1), cell (3, 1) now has origin (2, 1), and (2, 1) has the hole's origin (3, 1). The
        // hole carries its origin along in this way through the whole pass.
        std::swap(origins[tc][tr], origins[fc][fr]);  // the hole takes the tile's place
      }
    } else if (e == "phase") {
      phases.back().push_back(JsonInt(line, "phase"));
    } else if (e == "pass-end") {
      ++ends;
      phases.emplace_back();
      if (ends == 1) {
        passEnd = JsonInt(line, "t");
        // At the end of the picture pass each cell is its own origin. Starting any earlier would
        // be wrong, since the picture is whole only with the tiles where they stand at this
        // moment.
        for (int u = 0; u < l.columns; ++u)
          for (int v = 0; v < l.rows; ++v) origins[u][v] = {u, v};
      }
      if (ends == 2) darkeningEnd = JsonInt(line, "t");
    }
  }
  ASSERT_GE(passEnd, 0) << "the picture pass did not end";
  // The reveal switched to the list and finished before its pass ended.
  ASSERT_GE(phases[0].size(), 2u);
  EXPECT_EQ(phases[0][phases[0].size() - 2], 1);
  EXPECT_EQ(phases[0].back(), 2);

  // The same clock gives the same run: one ends in the pause, one where the darkening ends.
  HeadlessRun paused = Run(passEnd + 1000);
  ASSERT_EQ(paused.status, 0) << paused.stderrText;
  std::vector<std::string> frames = FrameFiles(paused);
  ASSERT_FALSE(frames.empty());
  std::vector<uint32_t> pixels;
  int w, h;
  ASSERT_TRUE(ReadFrame(frames.back(), &pixels, &w, &h));
  ASSERT_EQ(w, 320);
  long long checked = 0;
  for (int y = 0; y < l.height; ++y) {
    for (int x = 0; x < l.width; ++x) {
      int sx = l.screenX + x, sy = l.screenY + y;
      int u = sx / l.tileWidth, v = sy / l.tileHeight;
      if (u >= l.columns || v >= l.rows) continue;
      uint32_t shown = pixels[size_t(sy) * w + sx] & 0xFFFFFF;
      // The picture has a gap here, because the hole shows black in place of the pixels that
      // belong to its cell.
      if (u == holeColumn && v == holeRow) {
        ASSERT_EQ(shown, 0u) << "the hole at " << sx << "," << sy;
        continue;
      }
      ASSERT_EQ(shown, TestPictureColour(l.sourceX + x, l.sourceY + y))
          << "picture pixel " << x << "," << y;
      ++checked;
    }
  }
  // Keeps the loop from passing without comparing anything: more than half of the picture's 38194
  // pixels must have been checked.
  EXPECT_GT(checked, 226 * 169 / 2);
  if (!c.darken) {
    // With darkening off, the second pass to start must be of another kind. There is no halved
    // picture to look at, so the case ends here.
    EXPECT_EQ(Events(scout, "pass")[1].find("\"kind\":\"darkening\""), std::string::npos);
    return;
  }

  ASSERT_GE(darkeningEnd, 0) << "the darkening pass did not end";
  ASSERT_GE(phases[1].size(), 3u);
  EXPECT_EQ(phases[1][0], 10);
  EXPECT_EQ(phases[1][1], 11);
  EXPECT_EQ(phases[1][2], 12);
  // Stops exactly at the end of the darkening, before a later pass can change the picture.
  HeadlessRun darkened = Run(darkeningEnd);
  ASSERT_EQ(darkened.status, 0) << darkened.stderrText;
  frames = FrameFiles(darkened);
  ASSERT_TRUE(ReadFrame(frames.back(), &pixels, &w, &h));
  checked = 0;
  for (int u = 0; u < l.columns; ++u) {
    for (int v = 0; v < l.rows; ++v) {
      auto [ou, ov] = origins[u][v];
      if (ou == holeColumn && ov == holeRow) continue;  // the hole, or the tile that was there
      for (int oy = 0; oy < l.tileHeight; ++oy) {
        for (int ox = 0; ox < l.tileWidth; ++ox) {
          // Picture coordinates come from the tile's origin, while the screen pixel below is read
          // at its present cell. With 32 pixel tiles, a tile from column 2 now in column 3 shows
          // at screen x = 101 the pixel that stood at x = 69.
          int x = ou * l.tileWidth + ox - l.screenX, y = ov * l.tileHeight + oy - l.screenY;
          if (x < 0 || y < 0 || x >= l.width || y >= l.height) continue;
          uint32_t shown = pixels[size_t(v * l.tileHeight + oy) * w + u * l.tileWidth + ox];
          // Halves the three channels in one shift; the mask removes the bit that each channel
          // drops into its neighbour. 0x010203 becomes 0x008101 by the shift and 0x000101 by the
          // mask, so 1, 2, 3 turn into 0, 1, 1.
          ASSERT_EQ(shown & 0xFFFFFF,
                    (TestPictureColour(l.sourceX + x, l.sourceY + y) >> 1) & 0x7F7F7F)
              << "picture pixel " << x << "," << y << " on the tile now at " << u << "," << v;
          ++checked;
        }
      }
    }
  }
  EXPECT_GT(checked, 226 * 169 / 2);
}

// The first two cases differ only in darkening. The others fade in 2, 4 and 32 steps, with one of
// them leaving the darkening out.
INSTANTIATE_TEST_SUITE_P(Settings, PictureRun,
                         ::testing::Values(RunCase{0, 4, 1}, RunCase{0, 4, 0}, RunCase{1, 2, 0},
                                           RunCase{1, 4, 1}, RunCase{1, 32, 1}));

}  // namespace

namespace {

// Many short passes in one process bring out any object that is lost with each picture, as it
// would still be counted after the window is gone.
TEST(PictureRunOnce, AHundredPicturesLeaveNothingBehindAfterTheWindowIsDestroyed) {
  std::filesystem::path dir = std::filesystem::temp_directory_path() /
                              ("bildsvep-picture-leak-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::string ini = "[ScreenSaver.Bildsvep]\nActiveList=2\nDarken=1\nFade=1\nNumFade=2\n";
  // Tiny pictures have few pixels to reveal, which lets a hundred of them pass within the running
  // time even with fading and darkening.
  const int sizes[][2] = {{4, 3}, {9, 7}, {30, 2}};
  ini += "NumEntries2=4\n";
  for (int k = 0; k < 3; ++k) {
    std::string path = (dir / ("bild" + std::to_string(k) + ".bmp")).string();
    WriteTestBitmap(path, sizes[k][0], sizes[k][1]);
    ini += "Entry2_" + std::to_string(k + 1) + "=" + path + "\n";
  }
  // This file is not written. The first time its entry is drawn it leaves the list, so exactly one
  // removal is expected however long the run goes on.
  ini += "Entry2_4=" + (dir / "borta.bmp").string() + "\n";
  HeadlessRun run =
      RunHeadlessProgram({"--screen", "160x120", "--for", "1500000", "--", "/s"}, ini);
  ASSERT_EQ(run.status, 0) << run.stderrText;
  int shown = 0, removed = 0;
  for (const std::string& line : Events(run, "picture")) {
    // The comparison adds 1 for a line that contains the key and 0 for the others.
    shown += line.find("\"path\"") != std::string::npos;
    removed += line.find("\"removed\"") != std::string::npos;
  }
  EXPECT_GE(shown, 100);
  EXPECT_EQ(removed, 1);
  EXPECT_GE(Events(run, "pause").size() + 1, size_t(shown));  // the last may be under way
  auto live = Events(run, "live");
  ASSERT_EQ(live.size(), 1u);
  EXPECT_NE(live[0].find("{\"gdiObjects\":0,\"deviceContexts\":0,\"memoryBlocks\":0,"
                         "\"windows\":0,\"timers\":0"),
            std::string::npos)
      << live[0];
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
  std::filesystem::remove_all(run.dir, ignored);
}

}  // namespace
