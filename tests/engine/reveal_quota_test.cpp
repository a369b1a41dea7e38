// A step with a quota of many units paints what the same units one step at a time would: on a
// picture of twelve pixels a step picks the same pixel several times, and each of its fade steps
// must blend with the colour the one before it left, on the window, the copy and the sliding
// tile alike, through probing, the list and the darkening.
#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <utility>
#include <vector>

#include "engine/grid.h"
#include "engine/picture.h"
#include "engine/planning.h"
#include "engine/reveal.h"
#include "engine/reveal_surfaces.h"
#include "engine/slide.h"
#include "settings/settings.h"
#include "support/platform_fixture.h"

using namespace win;
using namespace testing_support;

namespace {

// Four by three pixels across the corner of four cells; the cell (1, 1) holds the sliding tile.
constexpr int kPictureWidth = 4, kPictureHeight = 3, kScreenX = 62, kScreenY = 46;
constexpr RECT kArea{kScreenX - 2, kScreenY - 2, kScreenX + kPictureWidth + 2,
                     kScreenY + kPictureHeight + 2};

struct Snapshot {
  std::vector<COLORREF> screen, copy, tile;
  bool operator==(const Snapshot&) const = default;
};

struct QuotaCase {
  bool fade;
  int numFade;
  uint16_t quota;
};
void PrintTo(const QuotaCase& c, std::ostream* os) {
  *os << (c.fade ? "fading in " : "plain, ") << c.numFade << ", quota " << c.quota;
}

class RevealQuota : public RevealSurfaces, public ::testing::WithParamInterface<QuotaCase> {
 protected:
  void SetUp() override {
    RevealSurfaces::SetUp();
    tile_ = CreateCompatibleDC(screen_);
  }

  void TearDown() override {
    DeleteDC(tile_);
    RevealSurfaces::TearDown();
  }

  // The same grid, surfaces and picture every time: a lit background, so that every blend
  // depends on the colour it reads.
  void Start(const QuotaCase& c) {
    UseOrderedGrid();
    slidingTile = grid.cells[1][1];
    for (int y = kArea.top; y < kArea.bottom; ++y) {
      for (int x = kArea.left; x < kArea.right; ++x) {
        const COLORREF background = RGB(40 + 13 * x % 200, 250 - 7 * y % 200, 90 + x * y % 100);
        SetPixel(screen_, x, y, background);
        SetPixel(copy_, x, y, background);
      }
    }
    SelectObject(tile_, slidingTileBitmap);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) SetPixel(tile_, x, y, RGB(200 - 30 * x, 60 + 40 * y, 120));

    ReleasePicture();
    std::vector<uint32_t> pixels;
    for (int y = 0; y < kPictureHeight; ++y)
      for (int x = 0; x < kPictureWidth; ++x)
        pixels.push_back(uint32_t(20 + 60 * x) << 16 | uint32_t(230 - 70 * y) << 8 | 201);
    pictureBitmap = CreateBitmapFromPixels(kPictureWidth, kPictureHeight, pixels);
    saverSettings.fade = c.fade;
    saverSettings.numFade = static_cast<uint16_t>(c.numFade);
    pictureWidth = kPictureWidth;
    pictureHeight = kPictureHeight;
    pictureScreenX = kScreenX;
    pictureScreenY = kScreenY;
    pictureSourceX = pictureSourceY = 0;
    ASSERT_TRUE(AllocateRevealBands());
    revealTotal = revealRemaining;
    movePlan = MovePlan{};
    movePlan.plannedSteps = 1000000;
    SetRevealPhase(0);
    SeedRandom(4711);
  }

  // The darkening pass's start as the planning sets it.
  void StartDarkening() {
    ClearPixelStates();
    const uint16_t n = saverSettings.numFade;
    darkenSteps = static_cast<uint16_t>(n < 13 ? (n + 2) / 3 : n / 4);
    spiralDir = 0;
    spiralX = 0xFFFF;
    spiralY = 0;
    spiralLeft = spiralTop = 0;
    spiralRight = pictureWidth - 1;
    spiralBottom = pictureHeight - 1;
    revealRemaining = uint32_t(pictureWidth) * pictureHeight;
    if (saverSettings.fade) revealRemaining *= darkenSteps;
    revealTotal = revealRemaining;
    SetRevealPhase(10);
  }

  Snapshot Take() {
    Snapshot s;
    for (int y = kArea.top; y < kArea.bottom; ++y) {
      for (int x = kArea.left; x < kArea.right; ++x) {
        s.screen.push_back(GetPixel(screen_, x, y));
        s.copy.push_back(GetPixel(copy_, x, y));
      }
    }
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) s.tile.push_back(GetPixel(tile_, x, y));
    return s;
  }

  // Both passes with `quota` units a step; what the surfaces show after each step, by pass and
  // units left.
  using Shots = std::map<std::pair<int, uint32_t>, Snapshot>;
  Shots Run(const QuotaCase& c, uint16_t quota) {
    Shots shots;
    Start(c);
    for (int pass = 0; pass < 2; ++pass) {
      if (pass == 1) StartDarkening();
      for (int k = 0; k < 1000 && revealPhase % 10 != 2; ++k) {
        revealQuota = quota;
        if (c.fade)
          RevealStepFaded(screen_, copy_, spare_);
        else
          RevealStepPlain(screen_, copy_, spare_);
        shots[{pass, revealRemaining}] = Take();
      }
      EXPECT_EQ(revealPhase % 10, 2) << "pass " << pass;
    }
    return shots;
  }

  HDC tile_;
};

TEST_P(RevealQuota, AStepPaintsWhatItsUnitsOneAtATimeWould) {
  const QuotaCase& c = GetParam();
  const Shots single = Run(c, 1);
  const Shots many = Run(c, c.quota);
  ASSERT_FALSE(many.empty());
  for (const auto& [key, shot] : many) {
    auto same = single.find(key);
    ASSERT_NE(same, single.end()) << "pass " << key.first << ", " << key.second << " left";
    EXPECT_EQ(shot.screen, same->second.screen) << "pass " << key.first << ", " << key.second;
    EXPECT_EQ(shot.copy, same->second.copy) << "pass " << key.first << ", " << key.second;
    EXPECT_EQ(shot.tile, same->second.tile) << "pass " << key.first << ", " << key.second;
  }
  // The picture stands halved at the end, on the sliding tile too: its corner is picture pixel
  // (2, 2), colour (140, 90, 201).
  const Snapshot& last = many.at({1, 0});
  EXPECT_EQ(last.tile[0], RGB(70, 45, 100));
}

// With 32 fade steps the last 100 units come from the list (K = 10), so a quota above 10 takes
// one pixel's steps in a single step there too; a quota above a batch spans several batches.
INSTANTIATE_TEST_SUITE_P(Quotas, RevealQuota,
                         ::testing::Values(QuotaCase{true, 32, 7}, QuotaCase{true, 32, 24},
                                           QuotaCase{true, 32, 300}, QuotaCase{true, 5, 24},
                                           QuotaCase{false, 1, 24}));

}  // namespace
