// The picture choice against a real control.ini and real bitmap files: the window cut to the
// screen and shrunk to the area budget, its bands, the random places, and the entries that are
// dropped from the list or kept when a file is missing, not a bitmap, or cannot be loaded.
#include "engine/picture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <vector>

#include "engine/grid.h"
#include "engine/reveal.h"
#include "settings/settings.h"
#include "support/bitmap_file.h"
#include "support/run_headless.h"
#include "support/settings_fixture.h"

using namespace win;
using namespace testing_support;

namespace {

// The trace sink is a plain function without a context argument, so the lines are gathered in a
// variable of the file.
std::vector<std::string> trace;
void Record(const std::string& line) {
  trace.push_back(line);
}

// The default of -1 writes the whole bitmap. A smaller row count gives a file whose header
// promises more rows than follow.
void WriteBitmap(const std::string& path, int w, int h, int keepRows = -1) {
  WriteTestBitmap(path, w, h, keepRows);
}

class PictureTest : public SettingsFileTest {
 protected:
  // No grid is built here, so the screen size that the picture choice reads is set by hand. The
  // seed makes the random places and entries the same on each run.
  void SetUp() override {
    SettingsFileTest::SetUp();
    grid.screenWidth = 640;
    grid.screenHeight = 480;
    saverSettings.fade = 0;
    saverSettings.numFade = 4;
    SeedRandom(77);
    trace.clear();
    seam::SetTraceSink(Record);
  }
  void TearDown() override {
    // The sink is taken away first, so that nothing reported during the release reaches the trace.
    seam::SetTraceSink(nullptr);
    ReleasePicture();
    SettingsFileTest::TearDown();
  }

  // A list 1 of the given paths (lower case, as the lists keep them).
  void PutList(const std::vector<std::string>& paths) {
    // Entries are numbered from 1 in the file, so path k goes under key k + 1, and the count key
    // must match the number of entries.
    std::string ini =
        "[ScreenSaver.Bildsvep]\nActiveList=1\nNumEntries1=" + std::to_string(paths.size()) + "\n";
    for (size_t k = 0; k < paths.size(); ++k)
      ini += "Entry1_" + std::to_string(k + 1) + "=" + paths[k] + "\n";
    Put(ini);
  }
  std::string PathOf(const std::string& name) const { return dir_ + "/" + name; }

  // Searches from the end, because a test may choose several pictures and only the latest is
  // wanted. Without any picture event the result is empty.
  std::string LastPictureEvent() const {
    for (auto it = trace.rbegin(); it != trace.rend(); ++it)
      if (it->find("\"event\":\"picture\"") != std::string::npos) return *it;
    return "";
  }
};

// A screen and a bitmap, followed by the expected window and the rows of each of its bands in
// order.
struct Geometry {
  int screenWidth, screenHeight, bitmapWidth, bitmapHeight;
  int width, height;
  std::vector<int> bandRows;
};

class PictureGeometry : public PictureTest, public ::testing::WithParamInterface<Geometry> {};

// From 640 x 480 the window shrinks to 452 x 339 = 153228 pixels, just within half the screen's
// 307200. Larger screens get no more: 522 x 294 = 153468. Bands hold whole rows in at most 32752
// bytes, so 32752 / 452 gives 72 rows, and four such bands leave 339 - 288 = 51 for the fifth.
TEST_P(PictureGeometry, TheWindowIsCutShrunkToTheBudgetBandedAndPlacedWithinBounds) {
  const Geometry& g = GetParam();
  grid.screenWidth = g.screenWidth;
  grid.screenHeight = g.screenHeight;
  WriteBitmap(PathOf("bild.bmp"), g.bitmapWidth, g.bitmapHeight);
  PutList({PathOf("bild.bmp")});
  int maxima[4] = {0, 0, 0, 0};
  for (int round = 0; round < 40; ++round) {
    saverSettings.fade = round % 2;
    ChoosePicture();
    ASSERT_TRUE(pictureBitmap);
    ASSERT_EQ(pictureWidth, g.width);
    ASSERT_EQ(pictureHeight, g.height);
    // Alternate rounds fade, and then each pixel counts four times, following the numFade set in
    // SetUp.
    uint32_t units = uint32_t(g.width) * g.height * (saverSettings.fade ? 4 : 1);
    EXPECT_EQ(revealRemaining, units);
    int b = 0;
    // The first null block ends the bands in use, unless all kBandCount are taken.
    for (; b < kBandCount && bandBlock[b]; ++b) {
      ASSERT_LT(b, static_cast<int>(g.bandRows.size()));
      EXPECT_EQ(bandFirstRow[b + 1] - bandFirstRow[b], g.bandRows[b]) << "band " << b;
      // One byte for each pixel of the band. All start at zero, since no pixel has been revealed
      // yet.
      EXPECT_EQ(bandBytes[b], uint32_t(g.bandRows[b]) * g.width);
      EXPECT_LE(bandBytes[b], 32752u);
      for (uint32_t k = 0; k < bandBytes[b]; ++k) ASSERT_EQ(bandData[b][k], 0);
    }
    EXPECT_EQ(b, static_cast<int>(g.bandRows.size()));
    const int places[4] = {pictureScreenX, pictureScreenY, pictureSourceX, pictureSourceY};
    // The room left on the screen and in the bitmap. A place may equal its limit, which puts the
    // window against the right or bottom edge.
    const int limits[4] = {g.screenWidth - g.width, g.screenHeight - g.height,
                           g.bitmapWidth - g.width, g.bitmapHeight - g.height};
    for (int k = 0; k < 4; ++k) {
      EXPECT_LE(places[k], limits[k]) << k;
      maxima[k] = std::max(maxima[k], places[k]);
    }
    std::string event = LastPictureEvent();
    long long a, c;
    ASSERT_TRUE(JsonPair(event, "screen", &a, &c)) << event;
    EXPECT_EQ(a, pictureScreenX);
    EXPECT_EQ(c, pictureScreenY);
    ASSERT_TRUE(JsonPair(event, "source", &a, &c));
    EXPECT_EQ(a, pictureSourceX);
    EXPECT_EQ(c, pictureSourceY);
    ASSERT_TRUE(JsonPair(event, "bitmap", &a, &c));
    EXPECT_EQ(a, g.bitmapWidth);
    EXPECT_EQ(c, g.bitmapHeight);
    EXPECT_EQ(JsonInt(event, "revealRemaining"), units);
  }
  // The places are random over their whole range, not stuck at 0.
  const int limits[4] = {g.screenWidth - g.width, g.screenHeight - g.height,
                         g.bitmapWidth - g.width, g.bitmapHeight - g.height};
  // Small ranges are left out. For the others, 40 even draws that all stay in the lower half would
  // have a chance of about 1 in 2 to the 40th.
  for (int k = 0; k < 4; ++k)
    if (limits[k] > 40) {
      EXPECT_GT(maxima[k], limits[k] / 2) << k;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, PictureGeometry,
    ::testing::Values(Geometry{640, 480, 1024, 768, 452, 339, {72, 72, 72, 72, 51}},
                      Geometry{640, 480, 640, 480, 452, 339, {72, 72, 72, 72, 51}},
                      Geometry{640, 480, 100, 80, 100, 80, {80}},
                      Geometry{640, 480, 2000, 50, 640, 50, {50}},
                      Geometry{320, 200, 320, 200, 226, 141, {141}},  // budget 32000
                      Geometry{800, 600, 800, 600, 452, 339, {72, 72, 72, 72, 51}},
                      Geometry{1920, 1080, 1920, 1080, 522, 294, {62, 62, 62, 62, 46}},
                      Geometry{640, 480, 1, 700, 1, 480, {480}},
                      // Wider than 16 bits: not cut to 64 or to 0 columns.
                      Geometry{640, 480, 65600, 2, 640, 2, {2}},
                      Geometry{640, 480, 65536, 2, 640, 2, {2}}));

TEST_F(PictureTest, TheChosenWindowShowsTheBitmapAtTheSourceOffset) {
  WriteBitmap(PathOf("bild.bmp"), 700, 500);
  PutList({PathOf("bild.bmp")});
  ChoosePicture();
  ASSERT_TRUE(pictureBitmap);
  HDC dc = CreateCompatibleDC(HDC());
  HGDIOBJ previous = SelectObject(dc, pictureBitmap);
  // The window is 452 x 339, so 451 and 338 are its last column and row. Reading them shows that
  // the far corner still lies inside the bitmap at the chosen offset.
  for (int y : {0, 17, 338})
    for (int x : {0, 200, 451})
      EXPECT_EQ(GetPixel(dc, pictureSourceX + x, pictureSourceY + y),
                RGB((pictureSourceX + x) & 255, (pictureSourceY + y) & 255,
                    (pictureSourceX + x + pictureSourceY + y) & 255));
  // The picture must be out of the context before TearDown releases it, since a selected bitmap
  // can't be deleted.
  SelectObject(dc, previous);
  DeleteDC(dc);
}

// The active list 2 has no keys at all, while list 1 has an entry. No picture may be taken from
// the inactive list, and its entry must stay in the file.
TEST_F(PictureTest, AnEmptyListGivesNoPicture) {
  Put("[ScreenSaver.Bildsvep]\nActiveList=2\nNumEntries1=1\nEntry1_1=x.bmp\n");
  ChoosePicture();
  EXPECT_FALSE(pictureBitmap);
  EXPECT_NE(LastPictureEvent().find("\"picture\":null"), std::string::npos);
  EXPECT_EQ(LastPictureEvent().find("removed"), std::string::npos);
  EXPECT_NE(File().find("Entry1_1=x.bmp"), std::string::npos);
}

// When the last entry goes, the count key is deleted with it and not written as 0. The path of the
// dropped file stays in picturePath after the call.
TEST_F(PictureTest, TheOnlyEntryOfAMissingFileGoesWithItsCountKey) {
  PutList({PathOf("borta.bmp")});
  ChoosePicture();
  EXPECT_FALSE(pictureBitmap);
  EXPECT_NE(LastPictureEvent().find("\"removed\":\"" + PathOf("borta.bmp") + "\""),
            std::string::npos)
      << LastPictureEvent();
  EXPECT_EQ(File().find("Entry1_1"), std::string::npos) << File();
  EXPECT_EQ(File().find("NumEntries1"), std::string::npos) << File();
  EXPECT_EQ(picturePath, PathOf("borta.bmp"));
  trace.clear();
  ChoosePicture();  // the list is empty now
  EXPECT_FALSE(pictureBitmap);
  EXPECT_EQ(LastPictureEvent().find("removed"), std::string::npos) << LastPictureEvent();
}

// The list stays without gaps: if entry 2 of 4 is dropped, the path of entry 4 moves to key 2, key
// 4 disappears and the count becomes 3.
TEST_F(PictureTest, ADroppedEntryOfSeveralTakesTheLastOnesPlace) {
  std::ofstream(PathOf("inte.bmp")) << "not a bitmap at all, just text";
  // Every entry is bad: whichever is drawn goes, and the last one moves into its place.
  for (unsigned seed = 1; seed <= 12; ++seed) {
    PutList({PathOf("inte.bmp"), PathOf("a.bmp"), PathOf("b.bmp"), PathOf("c.bmp")});
    SeedRandom(seed);
    trace.clear();
    ChoosePicture();
    EXPECT_FALSE(pictureBitmap);
    std::string event = LastPictureEvent();
    size_t at = event.find("\"removed\":\"");
    ASSERT_NE(at, std::string::npos) << event;
    std::string removed = event.substr(at + 11, event.find('"', at + 11) - at - 11);
    const std::string file = File();
    EXPECT_NE(file.find("NumEntries1=3"), std::string::npos) << file;
    EXPECT_EQ(file.find("Entry1_4"), std::string::npos) << file;
    // The equals sign and the line end make this match a whole value, not a part of another path.
    EXPECT_EQ(file.find("=" + removed + "\n"), std::string::npos) << file;
    if (removed != PathOf("c.bmp")) {
      // Moving the last entry reads it into picturePath, which therefore ends up holding the moved
      // path. If the last entry itself was dropped, nothing moves and its own path remains.
      EXPECT_EQ(picturePath, PathOf("c.bmp"));
    } else {
      EXPECT_EQ(picturePath, removed);
    }
  }
}

// Only files that are missing or are no bitmaps lose their entry. This one has a valid header and
// fails later, while loading, so the settings file must stay the same byte for byte.
TEST_F(PictureTest, AFileThatCannotBeLoadedStaysInTheList) {
  WriteBitmap(PathOf("kort.bmp"), 50, 40, 10);  // a good header, too few rows
  PutList({PathOf("kort.bmp")});
  const std::string before = File();
  ChoosePicture();
  EXPECT_FALSE(pictureBitmap);
  EXPECT_EQ(File(), before);
  EXPECT_EQ(LastPictureEvent().find("removed"), std::string::npos);
}

// Lets the first allocation fail, then the second, and so on until a choice succeeds. After each
// failure the bitmap, the palette and the bands must be gone and the live counts back at their
// start.
TEST_F(PictureTest, AFailedAllocationLeavesNothingBehindAndTheListAsItWas) {
  WriteBitmap(PathOf("bild.bmp"), 1024, 768);
  PutList({PathOf("bild.bmp")});
  const std::string before = File();
  const seam::LiveCounts base = seam::Live();
  // The loader's blocks first, then the five bands.
  int failures = 0;
  for (int nth = 1; nth <= 12; ++nth) {
    seam::FailCall("GlobalAlloc", nth);
    ChoosePicture();
    // A true answer means that the failure is still waiting, so the choice needed fewer than nth
    // allocations and has succeeded. The loop then has no further step to try.
    bool failed = !seam::ShouldFail("GlobalAlloc");  // the armed failure was used
    seam::ClearFailures();
    if (!failed) break;
    ++failures;
    EXPECT_FALSE(pictureBitmap) << nth;
    EXPECT_FALSE(picturePalette) << nth;
    for (int b = 0; b < kBandCount; ++b) EXPECT_FALSE(bandBlock[b]) << nth;
    EXPECT_EQ(seam::Live().Total(), base.Total()) << nth;
    EXPECT_EQ(File(), before);
  }
  EXPECT_GE(failures, 5);
  // A picture from the loop's last round may still be loaded. The single release afterwards must
  // bring the counts back to the start, so a new choice has to free the picture before it.
  ChoosePicture();
  EXPECT_TRUE(pictureBitmap);
  ReleasePicture();
  EXPECT_EQ(seam::Live().Total(), base.Total());
}

// Ten bands of 32752 / 5000 = 6 rows hold 60 rows, so a height of 61 is one too many. The failed
// call keeps the ten blocks it got, and ReleasePicture has to free them.
TEST_F(PictureTest, BandsRunOutAfterTenAndAreFreedByTheRelease) {
  const seam::LiveCounts base = seam::Live();
  pictureWidth = 5000;  // 6 rows a band
  pictureHeight = 61;
  EXPECT_FALSE(AllocateRevealBands());
  for (int b = 0; b < kBandCount; ++b) EXPECT_TRUE(bandBlock[b]) << b;
  ReleasePicture();
  EXPECT_EQ(seam::Live().Total(), base.Total());
  pictureHeight = 60;
  EXPECT_TRUE(AllocateRevealBands());
  // The entry after the last band holds the total height, so the rows of band b are the difference
  // of entries b + 1 and b, for the tenth band too.
  EXPECT_EQ(bandFirstRow[10], 60);
}

// The offset runs from 0 to span minus size inclusive, here 10 - 7 = 3. If the size equals the
// span or exceeds it there is no room to move, and the result is 0 instead of a negative offset.
TEST_F(PictureTest, RandomOffsetFitsTheSpanOrGivesZero) {
  for (int k = 0; k < 200; ++k) EXPECT_LE(RandomOffset(10, 7), 3);
  EXPECT_EQ(RandomOffset(10, 10), 0);
  EXPECT_EQ(RandomOffset(10, 20), 0);
}

}  // namespace
