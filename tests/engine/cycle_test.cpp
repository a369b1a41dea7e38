// The step cycle in-process, on a real saver window: the pause after a finished picture and
// its survival of the tick count's wrap, the darkening pass after it, repaints from the copy,
// and timer messages that come when the animation has stopped.
#include "engine/cycle.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/grid.h"
#include "engine/picture.h"
#include "engine/planning.h"
#include "engine/reveal.h"
#include "engine/slide.h"
#include "host/startup.h"
#include "support/bitmap_file.h"
#include "support/platform_fixture.h"
#include "support/run_headless.h"

using namespace win;
using namespace testing_support;

namespace {

std::vector<std::string> trace;
void Record(const std::string& line) {
  trace.push_back(line);
}
// Keeps virtual time flowing when the saver's own timer has stopped.
void KeepAlive(HWND, UINT, UINT, DWORD) {}

std::string EventName(const std::string& line) {
  size_t at = line.find("\"event\":\"") + 9;
  return line.substr(at, line.find('"', at) - at);
}

long long TimeOf(const std::string& line) {
  return std::stoll(line.substr(5));
}

class CycleTest : public ::testing::Test {
 protected:
  void Start(uint32_t clockStart, const std::string& ini) {
    headless::Config config;
    config.clockStart = clockStart;
    config.runFor = 3600000;
    StartHeadless(config);
    dir = std::filesystem::temp_directory_path() /
          ("bildsvep-cycle-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "control.ini") << ini;
    SetProfileDirectory(dir.string());
    programInstance = HINSTANCE(1);  // the module's instance, as the entry point keeps it
    LoadString(programInstance, 1007, sectionName, 40);
    trace.clear();
    seam::SetTraceSink(Record);
    seam::SetRunStart(clockStart);
    WNDCLASS wc;
    wc.lpfnWndProc = SCREENSAVERPROC;
    wc.lpszClassName = "CycleTestSaver";
    wc.hbrBackground = HBRUSH(GetStockObject(BLACK_BRUSH));
    RegisterClass(&wc);  // already there from an earlier test: the same class
    window = CreateWindowEx(WS_EX_TOPMOST, "CycleTestSaver", "", WS_POPUP | WS_VISIBLE, 0, 0, 640,
                            480, HWND(), HMENU(), HINSTANCE(), nullptr);
    ASSERT_TRUE(window);
    ASSERT_NE(timerId, 0u);
    keepAlive = SetTimer(HWND(), 0, 100, KeepAlive);
  }

  void TearDown() override {
    if (keepAlive) KillTimer(HWND(), keepAlive);
    if (window && IsWindow(window)) DestroyWindow(window);
    MSG msg;
    while (PeekMessage(&msg, HWND(), 0, 0, PM_REMOVE)) {
    }
    seam::SetTraceSink(nullptr);
    seam::ClearFailures();
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }

  uint32_t Elapsed() const { return headless::Elapsed(); }

  // Runs the message loop until `done` holds or `limitMs` of virtual time have passed.
  bool RunUntil(const std::function<bool()>& done, uint32_t limitMs) {
    uint32_t end = Elapsed() + limitMs;
    MSG msg;
    while (!done()) {
      if (Elapsed() > end || !GetMessage(&msg, HWND(), 0, 0)) return false;
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
    return true;
  }

  std::vector<std::string> Events(const std::string& name) const {
    std::vector<std::string> out;
    for (const std::string& l : trace)
      if (EventName(l) == name) out.push_back(l);
    return out;
  }

  // Makes the current pass end with a picture shown at the given place.
  void PretendPicture(int x, int y, int w, int h) {
    HDC dc = GetDC(window);
    pictureBitmap = CreateCompatibleBitmap(dc, w, h);
    ReleaseDC(window, dc);
    pictureScreenX = x;
    pictureScreenY = y;
    pictureWidth = w;
    pictureHeight = h;
  }

  std::filesystem::path dir;
  HWND window;
  UINT keepAlive = 0;
};

TEST_F(CycleTest, APauseBegunJustBeforeTheTickCountWrapsLastsItsTwoSeconds) {
  Start(0xFFFFFFFFu - 999, "[ScreenSaver.Bildsvep]\nDarken=0\n");
  PretendPicture(0, 0, 64, 60);
  cycleState = 1;
  pauseStart = GetTickCount();
  ASSERT_TRUE(RunUntil([] { return cycleState != 1; }, 10000)) << "the pause never ended";
  // Ticks come every 50 ms: the first one more than 2000 ms after the start ends it.
  EXPECT_EQ(Elapsed(), 2050u);
  EXPECT_LT(GetTickCount(), 2000u);  // the tick count has wrapped
  auto passes = Events("pass");
  ASSERT_EQ(passes.size(), 2u);  // the first at creation, the next after the pause
  EXPECT_NE(passes[1].find("\"kind\":\"picture\""), std::string::npos);
  // And the cycle goes on moving tiles.
  size_t before = Events("move").size();
  ASSERT_TRUE(RunUntil([&] { return Events("move").size() >= before + 20; }, 5000));
}

TEST_F(CycleTest, AFinishedPicturePausesThenDarkensThenTheNextPassComes) {
  Start(5000, "[ScreenSaver.Bildsvep]\nDarken=1\nFade=1\nNumFade=4\n");
  PretendPicture(64, 60, 320, 240);
  ASSERT_TRUE(RunUntil([] { return cycleState == 1; }, 20000));
  auto pauses = Events("pause");
  ASSERT_EQ(pauses.size(), 1u);
  // The pause begins on the tick that finds the pass exhausted.
  auto ends = Events("pass-end");
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_EQ(TimeOf(ends[0]), TimeOf(pauses[0]));
  EXPECT_EQ(recentPictures[0], (RECT{64, 60, 384, 300}));
  for (int e = 1; e < kRecentPictures; ++e) EXPECT_EQ(recentPictures[e], (RECT{-2, -2, -1, -1}));
  // Nothing moves during the pause.
  size_t moves = Events("move").size();
  uint16_t planned[kMaxColumns][kMaxRows];
  std::copy(&grid.cells[0][0], &grid.cells[0][0] + kMaxTiles, &planned[0][0]);

  ASSERT_TRUE(RunUntil([] { return cycleState == 2; }, 5000));
  EXPECT_EQ(Events("move").size(), moves);
  EXPECT_EQ(TimeOf(trace.back()) - TimeOf(pauses[0]), 2050);
  auto passes = Events("pass");
  ASSERT_EQ(passes.size(), 2u);
  EXPECT_NE(passes[1].find("\"kind\":\"darkening\""), std::string::npos) << passes[1];
  // A quarter of the screen: 9 x 729 / 36 moves, halved with fading.
  int capacity = movePlan.moveCapacity;
  EXPECT_EQ(movePlan.moveCount, 9 * capacity / 36 / 2);
  EXPECT_EQ(revealTotal, 320u * 240 * 2);

  // The darkening leaves the finished picture's arrangement planned while the tiles move.
  ASSERT_TRUE(RunUntil([] { return movePlan.nextMove > 3; }, 5000));
  EXPECT_TRUE(std::equal(&planned[0][0], &planned[0][0] + kMaxTiles, &grid.plannedCells[0][0]));
  ASSERT_TRUE(RunUntil([] { return cycleState == 0; }, 600000));
  passes = Events("pass");
  ASSERT_EQ(passes.size(), 3u);
  EXPECT_NE(passes[2].find("\"kind\":\"picture\""), std::string::npos);
  EXPECT_EQ(Events("pause").size(), 1u);
  EXPECT_FALSE(pictureBitmap);  // the next choice released the picture
}

TEST_F(CycleTest, WithoutDarkeningThePauseLeadsStraightToThePicturePass) {
  Start(5000, "[ScreenSaver.Bildsvep]\nDarken=0\n");
  PretendPicture(0, 0, 100, 100);
  ASSERT_TRUE(RunUntil([] { return cycleState == 1; }, 20000));
  long long pausedAt = TimeOf(Events("pause").at(0));
  ASSERT_TRUE(RunUntil([] { return cycleState != 1; }, 5000));
  EXPECT_EQ(cycleState, 0);
  auto passes = Events("pass");
  ASSERT_EQ(passes.size(), 2u);
  EXPECT_NE(passes[1].find("\"kind\":\"picture\""), std::string::npos);
  EXPECT_EQ(TimeOf(passes[1]) - pausedAt, 2050);
}

TEST_F(CycleTest, APassWithoutAPictureIsFollowedOnTheSameTick) {
  Start(5000, "");
  ASSERT_TRUE(RunUntil([&] { return Events("pass").size() >= 4; }, 60000));
  auto ends = Events("pass-end"), passes = Events("pass");
  ASSERT_GE(ends.size(), 3u);
  for (size_t k = 0; k < 3; ++k) EXPECT_EQ(TimeOf(ends[k]), TimeOf(passes[k + 1]));
  EXPECT_TRUE(Events("pause").empty());
}

// The units a move paints lie scattered over many tiles, away from the sliding one: each must
// still reach the screen when the move's drawing is presented.
TEST_F(CycleTest, EverythingAPictureMoveDrawsIsPresented) {
  const std::string bitmap = (std::filesystem::temp_directory_path() /
                              ("bildsvep-cycle-bild-" + std::to_string(::getpid()) + ".bmp"))
                                 .string();
  WriteTestBitmap(bitmap, 400, 300);
  RemoveAtExit(bitmap);
  Start(5000, "[ScreenSaver.Bildsvep]\nFade=1\nNumFade=4\nActiveList=1\nNumEntries1=1\nEntry1_1=" +
                  bitmap + "\n");
  ASSERT_TRUE(
      RunUntil([&] { return Events("picture").size() == 1 && Events("move").size() >= 3; }, 60000));
  ASSERT_EQ(revealPhase, 0);  // the reveal is under way
  MSG msg;
  PeekMessage(&msg, HWND(), 0, 0, PM_NOREMOVE);  // presents what the move drew
  int w, h;
  const std::vector<uint32_t> shot = headless::Screenshot(&w, &h);
  ASSERT_EQ(w * h, 640 * 480);
  HDC dc = GetDC(window);
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      const COLORREF c = GetPixel(dc, x, y);
      const uint32_t drawn = (uint32_t(GetRValue(c)) << 16) | (GetGValue(c) << 8) | GetBValue(c);
      ASSERT_EQ(shot[size_t(y) * 640 + x] & 0xFFFFFF, drawn) << x << "," << y;
    }
  }
  ReleaseDC(window, dc);
}

TEST_F(CycleTest, ARepaintInTheMiddleOfAPassRestoresWhatWasShown) {
  Start(5000, "");
  ASSERT_TRUE(RunUntil([&] { return Events("move").size() >= 5; }, 5000));
  int w, h;
  // Let the drawing reach the screen, then wipe the window and have it repainted.
  MSG msg;
  PeekMessage(&msg, HWND(), 0, 0, PM_NOREMOVE);
  std::vector<uint32_t> shown = headless::Screenshot(&w, &h);
  HDC dc = GetDC(window);
  RECT all{0, 0, 640, 480};
  FillRect(dc, &all, HBRUSH(GetStockObject(WHITE_BRUSH)));
  ReleaseDC(window, dc);
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  ASSERT_TRUE(RunUntil([&] { return headless::Screenshot(&w, &h) == shown; }, 40))
      << "the repaint did not restore the window";
}

TEST_F(CycleTest, ATimerMessageAfterTheAnimationStoppedMovesNothing) {
  Start(5000, "");
  ASSERT_TRUE(RunUntil([&] { return Events("move").size() >= 2; }, 5000));
  StopAnimation(window);
  EXPECT_EQ(timerId, 0u);
  EXPECT_FALSE(screenCopy);
  size_t moves = Events("move").size();
  uint16_t next = movePlan.nextMove;
  for (int k = 0; k < 50; ++k) SendMessage(window, WM_TIMER, kStepTimer, 0);
  EXPECT_EQ(Events("move").size(), moves);
  EXPECT_EQ(movePlan.nextMove, next);
  int w, h;
  ASSERT_TRUE(RunUntil(
      [&] {
        std::vector<uint32_t> shot = headless::Screenshot(&w, &h);
        return std::all_of(shot.begin(), shot.end(), [](uint32_t p) { return !(p & 0xFFFFFF); });
      },
      1000))
      << "the window did not turn black";
}

TEST_F(CycleTest, APaletteChangeOfItsOwnIsIgnored) {
  Start(5000, "");
  LOGPALETTE lp;
  lp.palNumEntries = 1;
  lp.palPalEntry.push_back(PALETTEENTRY{10, 20, 30, 0});
  picturePalette = CreatePalette(&lp);
  // Realising the palette takes the window's context: an armed failure shows whether it did.
  seam::FailCall("GetDC", 1);
  EXPECT_EQ(SendMessage(window, WM_PALETTECHANGED, ToParam(window), 0), 0);
  EXPECT_TRUE(seam::ShouldFail("GetDC")) << "its own change realised the palette";
  seam::FailCall("GetDC", 1);
  SendMessage(window, WM_PALETTECHANGED, 12345, 0);
  EXPECT_FALSE(seam::ShouldFail("GetDC")) << "another window's change did not realise it";
  seam::FailCall("GetDC", 1);
  SendMessage(window, WM_QUERYNEWPALETTE, 0, 0);
  EXPECT_FALSE(seam::ShouldFail("GetDC"));
  // The moves go on with the palette selected into their contexts.
  ASSERT_TRUE(RunUntil([&] { return Events("move").size() >= 3; }, 5000));
}

}  // namespace
