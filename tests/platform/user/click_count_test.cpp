// Double clicks by the platform's rule, whatever the display reports: the same button on the same
// window, within the double-click time and a small rectangle around the first press; the press
// after a double click is a single one again. And a window manager's Close on a window disabled
// under a dialog does nothing to it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/backend/headless/headless.h"
#include "support/platform_fixture.h"

using namespace win;

namespace {

struct Pressed {
  int window;  // 1 or 2
  UINT message;
};
std::vector<Pressed> pressed;
std::vector<std::pair<int, WPARAM>> commands;

template <int N>
LRESULT ButtonsProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_LBUTTONDOWN || m == WM_LBUTTONDBLCLK || m == WM_RBUTTONDOWN || m == WM_RBUTTONDBLCLK)
    pressed.push_back({N, m});
  if (m == WM_SYSCOMMAND) commands.push_back({N, wp});
  return DefWindowProc(w, m, wp, lp);
}

HWND Make(WNDPROC proc, const char* name, UINT classStyle, int x, HWND owner = HWND()) {
  WNDCLASS wc;
  wc.style = classStyle;
  wc.lpfnWndProc = proc;
  wc.hInstance = HINSTANCE(1);
  wc.lpszClassName = name;
  RegisterClass(&wc);
  return CreateWindowEx(0, name, "", WS_POPUP | WS_VISIBLE, x, 0, 100, 100, owner, HMENU(),
                        HINSTANCE(1), nullptr);
}

void RunScript(const std::vector<std::string>& script, bool dblClicks = true,
               std::vector<HWND>* windows = nullptr) {
  headless::Config config;
  for (const std::string& line : script) {
    std::string why;
    ASSERT_TRUE(headless::ParseScriptLine(line, &config.input, &why)) << why;
  }
  testing_support::StartHeadless(config);
  pressed.clear();
  commands.clear();
  HWND one =
      Make(ButtonsProc<1>, dblClicks ? "ClicksOne" : "ClicksPlain", dblClicks ? CS_DBLCLKS : 0, 0);
  HWND two = Make(ButtonsProc<2>, "ClicksTwo", CS_DBLCLKS, 100);
  if (windows) *windows = {one, two};
  MSG msg;
  while (GetMessage(&msg, HWND(), 0, 0)) DispatchMessage(&msg);
}

constexpr UINT kDown = WM_LBUTTONDOWN, kDouble = WM_LBUTTONDBLCLK;

TEST(ClickCount, TheLayerCountsDoubleClicksByItsOwnRule) {
  struct Case {
    const char* name;
    std::vector<std::string> script;
    std::vector<Pressed> expected;
  } cases[] = {
      {"two at once", {"100 click 50 50", "100 click 50 50"}, {{1, kDown}, {1, kDouble}}},
      {"a third is single",
       {"100 click 50 50", "100 click 50 50", "100 click 50 50"},
       {{1, kDown}, {1, kDouble}, {1, kDown}}},
      {"four are two doubles",
       {"100 click 50 50", "150 click 50 50", "200 click 50 50", "250 click 50 50"},
       {{1, kDown}, {1, kDouble}, {1, kDown}, {1, kDouble}}},
      {"at the double-click time",
       {"100 click 50 50", "600 click 50 50"},
       {{1, kDown}, {1, kDouble}}},
      {"past it", {"100 click 50 50", "601 click 50 50"}, {{1, kDown}, {1, kDown}}},
      {"within the rectangle", {"100 click 50 50", "100 click 52 48"}, {{1, kDown}, {1, kDouble}}},
      {"outside it across", {"100 click 50 50", "100 click 53 50"}, {{1, kDown}, {1, kDown}}},
      {"outside it down", {"100 click 50 50", "100 click 50 47"}, {{1, kDown}, {1, kDown}}},
      {"another window", {"100 click 99 50", "100 click 101 50"}, {{1, kDown}, {2, kDown}}},
      {"another button",
       {"100 click 50 50 right", "100 click 50 50"},
       {{1, WM_RBUTTONDOWN}, {1, kDown}}},
      {"the right button",
       {"100 click 50 50 right", "100 click 50 50 right"},
       {{1, WM_RBUTTONDOWN}, {1, WM_RBUTTONDBLCLK}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunScript(c.script);
    ASSERT_EQ(pressed.size(), c.expected.size());
    for (size_t i = 0; i < pressed.size(); ++i) {
      EXPECT_EQ(pressed[i].window, c.expected[i].window) << i;
      EXPECT_EQ(pressed[i].message, c.expected[i].message) << i;
    }
  }
}

TEST(ClickCount, AWindowWithoutDoubleClicksGetsTwoPresses) {
  RunScript({"100 click 50 50", "100 click 50 50"}, false);
  ASSERT_EQ(pressed.size(), 2u);
  EXPECT_EQ(pressed[0].message, kDown);
  EXPECT_EQ(pressed[1].message, kDown);
}

// Window 1 disabled under window 2, which it owns: a window manager's Close of window 1 is not
// carried out; Close of window 2 is, and then window 1's is too.
TEST(WindowManagerClose, ADisabledWindowIsNotClosed) {
  headless::Config config;
  for (const char* line : {"100 close 50 50", "200 close 250 50", "300 close 50 50"}) {
    std::string why;
    ASSERT_TRUE(headless::ParseScriptLine(line, &config.input, &why)) << why;
  }
  testing_support::StartHeadless(config);
  commands.clear();
  HWND one = Make(ButtonsProc<1>, "CloseOne", 0, 0);
  HWND two = Make(ButtonsProc<2>, "CloseTwo", 0, 200, one);
  EnableWindow(one, FALSE);
  MSG msg;
  while (GetMessage(&msg, HWND(), 0, 0)) {
    DispatchMessage(&msg);
    if (msg.message == WM_SYSCOMMAND && msg.hwnd == two) EnableWindow(one, TRUE);
  }
  // Closing window 2 destroyed it (the default procedure's Close); window 1 then closed too.
  EXPECT_EQ(commands, (std::vector<std::pair<int, WPARAM>>{{2, SC_CLOSE}, {1, SC_CLOSE}}));
}

}  // namespace
