// The help viewer: which topics open, how it is closed, scrolling, and that it frees all it made.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/backend/headless/headless.h"
#include "support/platform_fixture.h"

using namespace win;

namespace {

// Opens the help viewer on the headless platform and checks its topics, its closing, its scrolling
// and what it leaves behind. A test calls Start first, with any input script, which brings the
// platform up and notes the live object counts in before_. It then opens the viewer with WinHelp
// and pumps messages, and the scripted input arrives through that pump. ViewerPixels cuts the
// viewer out of a screenshot, and ExpectEverythingFreed compares the counts with before_. TearDown
// closes a viewer left open and clears forced failures.
class HelpTest : public ::testing::Test {
 protected:
  void Start(const std::vector<std::string>& script = {}) {
    headless::Config config;
    for (const std::string& line : script) {
      std::string why;
      ASSERT_TRUE(headless::ParseScriptLine(line, &config.input, &why)) << why;
    }
    testing_support::StartHeadless(config);
    // Taken after the start, so what the platform itself holds is part of the baseline.
    before_ = seam::Live();
  }
  void TearDown() override {
    WinHelp(HWND(), "control.hlp", HELP_QUIT, 0);
    seam::ClearFailures();
  }
  // Runs the message loop while the viewer is open and input is left.
  void PumpWhileOpen() {
    MSG msg;
    // The window is tested before each GetMessage, so no further message is waited for once the
    // viewer has gone.
    while (help::ViewerWindow() && GetMessage(&msg, HWND(), 0, 0)) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
  }
  void PumpPending() {
    MSG msg;
    // Takes only what is already queued and then returns, where GetMessage would wait for more.
    while (PeekMessage(&msg, HWND(), 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
  }
  // The pixels of the viewer's window on the screen.
  std::vector<uint32_t> ViewerPixels() {
    // Waiting paint messages have to run first, or the screenshot would show the window as it was
    // before them.
    PumpPending();
    RECT r;
    GetWindowRect(help::ViewerWindow(), &r);
    int w, h;
    std::vector<uint32_t> screen = headless::Screenshot(&w, &h);
    std::vector<uint32_t> out;
    // The screenshot is stored row by row, w pixels to a row: on a 640 wide screen the pixel at
    // 204,16 has index 16 * 640 + 204 = 10444.
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) out.push_back(screen[static_cast<size_t>(y) * w + x]);
    return out;
  }
  void ExpectEverythingFreed() {
    seam::LiveCounts now = seam::Live();
    EXPECT_EQ(now.windows, before_.windows);
    EXPECT_EQ(now.gdiObjects, before_.gdiObjects);
    EXPECT_EQ(now.deviceContexts, before_.deviceContexts);
  }

  seam::LiveCounts before_;
};

TEST_F(HelpTest, OpensOnlyOurTopics) {
  Start();
  // Only the last part of the path counts, in either letter case, and the context number has to
  // match as well.
  const struct {
    const char* file;
    DWORD context;
    bool opens;
  } cases[] = {
      {"control.hlp", 9000, true},  {"CONTROL.HLP", 9000, true}, {"/x/y/control.hlp", 9000, true},
      {"control.hlp", 9001, false}, {"control.hl", 9000, false}, {"", 9000, false},
      {nullptr, 9000, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WinHelp(HWND(), c.file, HELP_CONTEXT, c.context), c.opens ? TRUE : FALSE)
        << (c.file ? c.file : "null") << " " << c.context;
    EXPECT_EQ(help::ViewerWindow() != HWND(), c.opens);
    // Sent for the refused cases too, where quitting with no viewer open must change nothing.
    WinHelp(HWND(), c.file, HELP_QUIT, 0);
    EXPECT_FALSE(help::ViewerWindow());
    ExpectEverythingFreed();
  }
  EXPECT_FALSE(WinHelp(HWND(), "control.hlp", 0x0003, 0));  // a command we do not offer
}

TEST_F(HelpTest, ShowsTheTopicInACaptionedWindowInFront) {
  Start();
  ASSERT_TRUE(WinHelp(HWND(), "control.hlp", HELP_CONTEXT, 9000));
  HWND viewer = help::ViewerWindow();
  EXPECT_TRUE(IsWindowVisible(viewer));
  EXPECT_EQ(GetActiveWindow(), viewer);
  EXPECT_EQ(GetFocus(), viewer);
  std::string caption;
  GetWindowText(viewer, caption, 256);
  EXPECT_EQ(caption, "Hjälp – Ändra lösenordet för skärmsläckaren");
  const help::Topic* topic = help::FindTopic("control.hlp", 9000);
  // Ends the test on null, as the next line reads through the pointer.
  ASSERT_NE(topic, nullptr);
  EXPECT_NE(std::string(topic->text).find("Gammalt lösenord"), std::string::npos);

  // Dark text on the white pane.
  std::vector<uint32_t> pixels = ViewerPixels();
  int dark = 0;
  // The mask drops the top byte, so only the three colour bytes decide whether a pixel is black.
  for (uint32_t p : pixels)
    if ((p & 0xFFFFFF) == 0) ++dark;
  EXPECT_GT(dark, 200);

  // Asking again keeps the one window.
  ASSERT_TRUE(WinHelp(HWND(), "control.hlp", HELP_CONTEXT, 9000));
  EXPECT_EQ(help::ViewerWindow(), viewer);
}

TEST_F(HelpTest, EscapeClosesIt) {
  Start({"100 key Escape"});
  ASSERT_TRUE(WinHelp(HWND(), "control.hlp", HELP_CONTEXT, 9000));
  PumpWhileOpen();
  EXPECT_FALSE(help::ViewerWindow());
  // The script's leading number is the time of the input; the clock still stands there because the
  // pump stopped as soon as the window was gone.
  EXPECT_EQ(headless::Elapsed(), 100u);
  ExpectEverythingFreed();
}

TEST_F(HelpTest, TheCloseButtonClosesIt) {
  // On the 640x480 screen the viewer spans 204,16 to 624,356; the button sits in the
  // bottom-right corner of its client area.
  Start({"100 click 584 336"});
  ASSERT_TRUE(WinHelp(HWND(), "control.hlp", HELP_CONTEXT, 9000));
  RECT r;
  GetWindowRect(help::ViewerWindow(), &r);
  // The extra parentheses keep the macro from splitting its arguments at the commas inside the
  // braces.
  EXPECT_EQ(r, (RECT{204, 16, 624, 356}));
  PumpWhileOpen();
  EXPECT_FALSE(help::ViewerWindow());
  EXPECT_EQ(headless::Elapsed(), 100u);
  ExpectEverythingFreed();
}

TEST_F(HelpTest, PageKeysScrollTheTextAndStopAtItsEnds) {
  Start({"100 key Next", "200 key End", "300 key Down", "400 key Home", "500 key Up"});
  ASSERT_TRUE(WinHelp(HWND(), "control.hlp", HELP_CONTEXT, 9000));
  std::vector<std::vector<uint32_t>> seen;
  // The picture before any key is entry 0, so entry k shows the view after the k-th key, and five
  // keys make six entries.
  seen.push_back(ViewerPixels());
  MSG msg;
  while (seen.size() < 6 && GetMessage(&msg, HWND(), 0, 0)) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
    // Other messages add no picture, since an extra one would shift the numbering used below.
    if (msg.message == WM_KEYDOWN) seen.push_back(ViewerPixels());
  }
  ASSERT_EQ(seen.size(), 6u);
  EXPECT_NE(seen[1], seen[0]);  // a page down
  EXPECT_NE(seen[2], seen[1]);  // to the end
  EXPECT_EQ(seen[3], seen[2]);  // nothing below the end
  EXPECT_EQ(seen[4], seen[0]);  // back at the top
  EXPECT_EQ(seen[5], seen[0]);  // nothing above it
}

TEST_F(HelpTest, GoesWithItsOwner) {
  Start();
  WNDCLASS wc;
  wc.lpfnWndProc = DefWindowProc;
  wc.hInstance = HINSTANCE(1);
  wc.lpszClassName = "HelpOwner";
  RegisterClass(&wc);
  HWND owner = CreateWindowEx(0, "HelpOwner", "", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, HWND(),
                              HMENU(), HINSTANCE(1), nullptr);
  ASSERT_TRUE(owner);
  // Start took its counts before the owner existed, so they are taken again with the owner
  // included.
  before_ = seam::Live();
  ASSERT_TRUE(WinHelp(owner, "control.hlp", HELP_CONTEXT, 9000));
  EXPECT_EQ(GetWindowOwner(help::ViewerWindow()), owner);
  DestroyWindow(owner);
  EXPECT_FALSE(help::ViewerWindow());
  // The owner is gone along with the viewer, which leaves one window fewer than the baseline.
  EXPECT_EQ(seam::Live().windows, before_.windows - 1);
  EXPECT_EQ(seam::Live().gdiObjects, before_.gdiObjects);
}

TEST_F(HelpTest, AViewerThatCannotBeMadeLeavesNothing) {
  Start();
  // The first window is made and the second fails, so WinHelp has to take down a viewer that is
  // half built.
  seam::FailCall("CreateWindowEx", 2);  // the pane
  EXPECT_FALSE(WinHelp(HWND(), "control.hlp", HELP_CONTEXT, 9000));
  EXPECT_FALSE(help::ViewerWindow());
  ExpectEverythingFreed();
}

}  // namespace
