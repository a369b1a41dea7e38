// The slide draws the tile only when a frame is due; the slide as first written drew it at every
// pixel step. Whole saver runs, once with each, must see the same: after every move the same
// window, copy, step count, reveal state and random generator, and at every frame presented the
// same screen, step and tile position. With and without pictures, fading (2 and 32 steps) and
// darkening, at three screen sizes, paced and as fast as the drawing goes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "engine/cycle.h"
#include "engine/grid.h"
#include "engine/picture.h"
#include "engine/planning.h"
#include "engine/reveal.h"
#include "engine/slide.h"
#include "host/startup.h"
#include "literal_slide.h"
#include "platform/gdi/internal.h"
#include "support/bitmap_file.h"
#include "support/platform_fixture.h"

using namespace win;
using namespace testing_support;

namespace {

// Fast enough for screenfuls at every frame: four lanes of multiply and xor.
uint64_t Digest(const uint32_t* pixels, size_t count) {
  uint64_t lane[4] = {0x9E3779B97F4A7C15ull, 0xC2B2AE3D27D4EB4Full, 0x165667B19E3779F9ull,
                      0x27D4EB2F165667C5ull};
  size_t i = 0;
  for (; i + 8 <= count; i += 8)
    for (int k = 0; k < 4; ++k) {
      uint64_t word;
      std::memcpy(&word, pixels + i + 2 * k, 8);
      lane[k] = (lane[k] ^ word) * 0xFF51AFD7ED558CCDull;
      lane[k] ^= lane[k] >> 29;
    }
  uint64_t h = lane[0] ^ (lane[1] << 1) ^ (lane[2] << 2) ^ (lane[3] << 3);
  for (; i < count; ++i) h = (h ^ pixels[i]) * 0x100000001B3ull;
  return h;
}

struct MoveRecord {
  uint32_t stepsDone;
  uint16_t slideX, slideY;
  uint32_t revealRemaining;
  uint16_t revealPhase;
  uint32_t random;
  uint64_t window, copy;
  bool operator==(const MoveRecord&) const = default;
};

struct FrameRecord {
  size_t move;  // moves made before it
  uint32_t stepsDone;
  uint16_t slideX, slideY;
  uint64_t shown;
  bool operator==(const FrameRecord&) const = default;
};

struct Record {
  std::vector<MoveRecord> moves;
  std::vector<FrameRecord> frames;
  size_t framesInMoves = 0;  // the others come when the message loop has nothing to do
  size_t pictures = 0, darkenings = 0;
  uint32_t mostUnits = 0;  // the most reveal units of one move
};

Record* recording = nullptr;
SlideRoutine routine = RealSlideNextTile;
HWND saver;

uint64_t WindowDigest() {
  gdi::Target t;
  if (!user::WindowTarget(saver, true, &t) || t.stride != t.width) return 0;
  return Digest(t.pixels, size_t(t.width) * t.height);
}

uint64_t CopyDigest() {
  gdi::Bitmap* copy = gdi::FindBitmap(screenCopy);
  return copy ? Digest(copy->pixels.data(), copy->pixels.size()) : 0;
}

int RecordedSlide(HWND window) {
  const bool darkening = cycleState == 2;
  const uint32_t remaining = revealRemaining;
  const int r = routine(window);
  if (r != 1 || !recording) return r;
  if (movePlan.nextMove > 1 && remaining > revealRemaining)
    recording->mostUnits = std::max(recording->mostUnits, remaining - revealRemaining);
  if (movePlan.nextMove == 1) {
    if (darkening)
      ++recording->darkenings;
    else if (pictureBitmap)
      ++recording->pictures;
  }
  recording->moves.push_back(MoveRecord{movePlan.stepsDone, slideX, slideY, revealRemaining,
                                        revealPhase, internal::randomState, WindowDigest(),
                                        CopyDigest()});
  return r;
}

void Presented(backend::SurfaceId, const uint32_t* shown, int width, int height) {
  if (!recording) return;
  const bool moving = slidingTile != 0;
  recording->framesInMoves += moving;
  recording->frames.push_back(FrameRecord{recording->moves.size(), movePlan.stepsDone,
                                          moving ? slideX : uint16_t(0),
                                          moving ? slideY : uint16_t(0),
                                          Digest(shown, size_t(width) * height)});
}

struct Case {
  const char* name;
  int width, height, tileWidth;
  bool pictures;
  int fade, numFade, darken;
  bool paced;
  size_t moves;
  bool largePicture = false;  // one picture alone, as large as the saver shows whole
};

// A clock start whose low 16 bits seed the generator so that the width search takes `tileWidth`.
uint32_t ClockFor(uint16_t screenWidth, uint16_t tileWidth) {
  for (uint32_t seed = 0; seed < 0x10000; ++seed) {
    SeedRandom(seed);
    if (ChooseTileWidth(screenWidth) == tileWidth) return seed;
  }
  return 0;
}

Record RunSaver(const Case& c, SlideRoutine slide) {
  headless::Config config;
  config.width = c.width;
  config.height = c.height;
  config.clockStart = ClockFor(c.width, c.tileWidth);  // the same seed and grid for both runs
  config.runFor = 0xFFFFFFFF;
  config.refreshRate = c.paced ? 60 : 0;
  config.presented = Presented;
  StartHeadless(config);
  const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                    ("bildsvep-identity-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::string ini = "[ScreenSaver.Bildsvep]\nPlaySounds=0\nFade=" + std::to_string(c.fade) +
                    "\nNumFade=" + std::to_string(c.numFade) +
                    "\nDarken=" + std::to_string(c.darken) + "\n";
  if (c.pictures) {
    // Small pictures: short passes, so a run sees pictures whole, paused and darkened.
    WriteTestBitmap((dir / "a.bmp").string(), c.largePicture ? 480 : 150,
                    c.largePicture ? 320 : 110);
    WriteTestBitmap((dir / "b.bmp").string(), 97, 61);
    ini += "ActiveList=1\nNumEntries1=" + std::string(c.largePicture ? "1" : "2") +
           "\nEntry1_1=" + (dir / "a.bmp").string() + "\nEntry1_2=" + (dir / "b.bmp").string() +
           "\n";
  }
  std::ofstream(dir / "control.ini") << ini;
  SetProfileDirectory(dir.string());
  programInstance = HINSTANCE(1);
  LoadString(programInstance, 1007, sectionName, 40);

  Record record;
  recording = &record;
  routine = slide;
  slideUnderTest = RecordedSlide;
  WNDCLASS wc;
  wc.lpfnWndProc = SCREENSAVERPROC;
  wc.lpszClassName = "IdentitySaver";
  RegisterClass(&wc);
  saver = CreateWindowEx(WS_EX_TOPMOST, "IdentitySaver", "", WS_POPUP | WS_VISIBLE, 0, 0,
                         c.width, c.height, HWND(), HMENU(), HINSTANCE(), nullptr);
  MSG msg;
  while (saver && record.moves.size() < c.moves && GetMessage(&msg, HWND(), 0, 0))
    DispatchMessage(&msg);
  if (saver) DestroyWindow(saver);
  while (PeekMessage(&msg, HWND(), 0, 0, PM_REMOVE)) {
  }
  slideUnderTest = RealSlideNextTile;
  recording = nullptr;
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
  return record;
}

// Named in test lists by its name, not its bytes.
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

class SlideIdentity : public ::testing::TestWithParam<Case> {};

TEST_P(SlideIdentity, EveryMoveAndEveryFrameIsWhatStepByStepDrawingShows) {
  const Case& c = GetParam();
  const Record fast = RunSaver(c, RealSlideNextTile);
  const Record literal = RunSaver(c, LiteralSlideNextTile);
  ASSERT_EQ(grid.tileWidth, c.tileWidth);
  ASSERT_EQ(fast.moves.size(), c.moves);
  ASSERT_EQ(literal.moves.size(), c.moves);
  for (size_t m = 0; m < c.moves; ++m) {
    ASSERT_EQ(fast.moves[m], literal.moves[m]) << "after move " << m;
    ASSERT_EQ(fast.moves[m].window, fast.moves[m].copy) << "the copy after move " << m;
  }
  ASSERT_EQ(fast.frames.size(), literal.frames.size());
  for (size_t f = 0; f < fast.frames.size(); ++f)
    ASSERT_EQ(fast.frames[f], literal.frames[f]) << "frame " << f << " in move "
                                                 << fast.frames[f].move;
  // What the runs went through: paced runs show every move part of the way.
  if (c.paced)
    EXPECT_GE(fast.framesInMoves, 3 * c.moves);
  else
    EXPECT_EQ(fast.framesInMoves, 0u);
  // A move with more units than wait for its frame: some are painted while it still picks.
  if (c.largePicture) {
    EXPECT_GT(fast.mostUnits, 16384u);
  }
  if (c.pictures) {
    EXPECT_GE(fast.pictures, c.largePicture ? 1u : 2u);
    if (c.darken) {
      EXPECT_GE(fast.darkenings, 1u);
    }
  }
}

const Case kCases[] = {
    {"Small_NoPictures", 640, 480, 64, false, 1, 4, 1, false, 40},
    {"Small_Fade32_Darken_Paced", 640, 480, 64, true, 1, 32, 1, true, 300},
    {"Small_Plain_Darken", 640, 480, 64, true, 0, 4, 1, false, 120},
    {"Full_Fade2_Darken_Paced", 1920, 1080, 128, true, 1, 2, 1, true, 130},
    {"Full_Plain_Darken", 1920, 1080, 192, true, 0, 4, 1, false, 60},
    {"Full_NoPictures_Paced", 1920, 1080, 96, false, 1, 4, 1, true, 30},
    {"Large_Fade2_Darken_Paced", 3840, 2160, 384, true, 1, 2, 1, true, 40},
    {"Large_Plain_Darken", 3840, 2160, 384, true, 0, 4, 1, false, 45},
    {"Small_Fade2_Darken", 640, 480, 32, true, 1, 2, 1, false, 900},
    {"Small_Plain_Darken_Paced", 640, 480, 64, true, 0, 4, 1, true, 120},
    {"Full_Fade32_Darken", 1920, 1080, 192, true, 1, 32, 1, false, 400},
    {"Large_Fade4_LargePicture", 3840, 2160, 384, true, 1, 4, 1, false, 30, true},
};

INSTANTIATE_TEST_SUITE_P(Runs, SlideIdentity, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
