// What ends the saver, run as the whole program with scripted input.
#include "host/saver_base.h"

#include <gtest/gtest.h>

#include "support/platform_fixture.h"
#include "support/run_headless.h"

using namespace testing_support;

namespace {

// What RunSaver reads out of a run's events. When the program did not end by itself t stays 0, and
// without a cursor event the position stays 0,0, so check ended before using t.
struct Outcome {
  bool ended;   // the program ended by itself (exit event) before the run's time was up
  long long t;  // when
  long long cursorX, cursorY;
};

// Runs the whole program for at most 5000 ms of virtual time. What stands before "--" is for the
// headless runner and what follows is for the program, so extra has to go in ahead of the
// separator.
Outcome RunSaver(const std::string& script, const std::vector<std::string>& extra = {}) {
  std::vector<std::string> options = {"--for", "5000"};
  options.insert(options.end(), extra.begin(), extra.end());
  options.push_back("--");
  options.push_back("/s");
  HeadlessRun run = RunHeadlessProgram(options, "", script);
  Outcome o{};
  auto exits = Events(run, "exit");
  o.ended = !exits.empty();
  if (o.ended) {
    o.t = JsonInt(exits[0], "t");
    EXPECT_EQ(JsonInt(exits[0], "code"), 0);
    EXPECT_EQ(run.status, 0);
  }
  auto cursor = Events(run, "cursor");
  if (!cursor.empty()) {
    o.cursorX = JsonInt(cursor[0], "x");
    o.cursorY = JsonInt(cursor[0], "y");
  }
  auto live = Events(run, "live");
  // The live event is expected exactly once whether or not the saver ended by itself, and it must
  // report no window left.
  EXPECT_EQ(live.size(), 1u);
  if (!live.empty()) {
    EXPECT_NE(live[0].find("\"windows\":0,"), std::string::npos) << live[0];
  }
  return o;
}

}  // namespace

// The distance is |dx| + |dy| from the first recorded position, which does not follow the mouse.
// From 400,300 the point 402,302 is 2 + 2 = 4 away and ends the saver. The points 403,300 and
// 400,297 are each 3 away and do not, although they lie 6 apart.
TEST(SaverInput, MouseMovementsEndTheSaverOnlyBeyondThreePixels) {
  struct Case {
    const char* script;
    bool ends;
    long long at;
  } cases[] = {
      // The first movement only records where the mouse is.
      {"100 move 400 300\n", false, 0},
      {"100 move 400 300\n200 move 401 302\n", false, 0},
      {"100 move 400 300\n200 move 403 300\n300 move 400 297\n", false, 0},
      {"100 move 400 300\n200 move 402 302\n", true, 200},
      {"100 move 400 300\n200 move 396 300\n", true, 200},
      {"100 move 10 10\n200 move 12 11\n300 move 14 10\n", true, 300},
  };
  for (const Case& c : cases) {
    Outcome o = RunSaver(c.script);
    EXPECT_EQ(o.ended, c.ends) << c.script;
    if (c.ends) {
      EXPECT_EQ(o.t, c.at) << c.script;
    }
  }
}

// Expecting exactly 250 means the saver ends in the same virtual millisecond as the input. A
// modifier key on its own is enough.
TEST(SaverInput, KeysAndButtonsEndTheSaver) {
  for (const char* script :
       {"250 key Escape\n", "250 key a\n", "250 key alt+F4\n", "250 key shift\n",
        "250 click 100 100 right\n", "250 click 100 100 middle\n"}) {
    Outcome o = RunSaver(script);
    EXPECT_TRUE(o.ended) << script;
    EXPECT_EQ(o.t, 250) << script;
  }
}

// The pointer is left one pixel right of and one above the press. At x 639 a step right would
// leave the 640-pixel screen, so x goes down to 638 instead.
TEST(SaverInput, AButtonPressLeavesThePointerOffThePressedSpot) {
  Outcome middle = RunSaver("100 click 300 200\n");
  ASSERT_TRUE(middle.ended);
  EXPECT_EQ(middle.cursorX, 301);
  EXPECT_EQ(middle.cursorY, 199);
  Outcome corner = RunSaver("100 click 639 479\n");
  ASSERT_TRUE(corner.ended);
  EXPECT_EQ(corner.cursorX, 638);
  EXPECT_EQ(corner.cursorY, 478);
}

TEST(SaverInput, LosingActivationCountsAsAMouseTest) {
  // Before any position is recorded it only records; later, within 3 pixels, it keeps running.
  Outcome recorded = RunSaver("100 focus-lost\n200 move 322 242\n");
  EXPECT_TRUE(recorded.ended) << "the loss recorded 320,240, so the move is the fourth pixel";
  EXPECT_EQ(recorded.t, 200);
  EXPECT_FALSE(RunSaver("100 move 322 242\n").ended) << "a first movement only records";
  EXPECT_FALSE(RunSaver("100 move 10 10\n200 move 11 10\n300 focus-lost\n").ended);
}

TEST(SaverInput, WithoutInputTheSaverRunsOn) {
  Outcome o = RunSaver("");
  EXPECT_FALSE(o.ended);
}

namespace {

// Adds no handling of its own, so the fixture's tests see the answers of SaverBaseProc itself.
win::LRESULT BaseOnly(win::HWND w, win::UINT m, win::WPARAM wp, win::LPARAM lp) {
  return SaverBaseProc(w, m, wp, lp);
}

class SaverBaseTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    win::WNDCLASS wc;
    wc.lpfnWndProc = BaseOnly;
    wc.hInstance = win::HINSTANCE(1);
    wc.lpszClassName = "BaseOnlyClass";
    win::RegisterClass(&wc);
    window = win::CreateWindowEx(win::WS_EX_TOPMOST, "BaseOnlyClass", "", win::WS_POPUP, 0, 0, 640,
                                 480, win::HWND(), win::HMENU(), win::HINSTANCE(1), nullptr);
  }
  void TearDown() override {
    // DestructionEndsTheMessageLoop has already destroyed the window by now. The window goes
    // before its class, since Win32 does not unregister a class that still has windows.
    if (win::IsWindow(window)) win::DestroyWindow(window);
    win::UnregisterClass("BaseOnlyClass", win::HINSTANCE(1));
  }
  win::HWND window;
};

}  // namespace

TEST_F(SaverBaseTest, SystemCloseAndScreenSaveAreRefused) {
  using namespace win;
  EXPECT_EQ(SendMessage(window, WM_SYSCOMMAND, SC_CLOSE, 0), 0);
  EXPECT_EQ(SendMessage(window, WM_SYSCOMMAND, SC_SCREENSAVE, 0), 0);
  EXPECT_TRUE(IsWindow(window));
  EXPECT_EQ(SendMessage(window, WM_NCACTIVATE, FALSE, 0), 0) << "never shown inactive";
  EXPECT_NE(SendMessage(window, WM_NCACTIVATE, TRUE, 0), 0);
}

TEST_F(SaverBaseTest, NoCursorIsShownOverTheWindow) {
  using namespace win;
  // A visible arrow first, or the check after WM_SETCURSOR would pass without the message having
  // done anything.
  SetCursor(LoadCursor(HINSTANCE(), IDC_ARROW));
  EXPECT_TRUE(win::headless::CursorVisible());
  SendMessage(window, WM_SETCURSOR, window.value, 1);
  EXPECT_FALSE(win::headless::CursorVisible());
}

TEST_F(SaverBaseTest, DestructionEndsTheMessageLoop) {
  using namespace win;
  DestroyWindow(window);
  MSG msg;
  // GetMessage returns 0 for WM_QUIT but still fills in msg, so the exit code can be read from
  // wParam.
  EXPECT_FALSE(GetMessage(&msg, HWND(), 0, 0));
  EXPECT_EQ(msg.message, WM_QUIT);
  EXPECT_EQ(msg.wParam, 0u);
}
