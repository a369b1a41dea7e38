// The order of top-level windows: a click aims at the window shown on top, also after a click
// brought a lower window up, and windows a window owns stay above it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/backend/headless/headless.h"
#include "platform/user/dialog_harness.h"

using namespace win;

namespace {

HWND lower, upper;
std::vector<std::string> clicks;  // "lower@t" / "upper@t"

LRESULT ClickRecordingProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_LBUTTONDOWN)
    clicks.push_back((w == lower ? "lower@" : "upper@") + std::to_string(headless::Elapsed()));
  return DefWindowProc(w, m, wp, lp);
}

HWND MakeWindow(const char* name, int x, HWND owner) {
  WNDCLASS wc;
  wc.lpfnWndProc = ClickRecordingProc;
  wc.lpszClassName = name;
  wc.hbrBackground = HBRUSH(GetStockObject(WHITE_BRUSH));
  RegisterClass(&wc);
  return CreateWindowEx(0, name, name, WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, x, 50,
                        300, 200, owner, HMENU(), HINSTANCE(1), nullptr);
}

void RunUntil(uint32_t end) {
  MSG msg;
  while (headless::Elapsed() < end && GetMessage(&msg, HWND(), 0, 0)) DispatchMessage(&msg);
}

TEST(Stacking, AClickGoesToTheWindowThatAClickBroughtUp) {
  // The two overlap from x 200 to 300; the upper one is made last.
  dialogtest::Start({"100 click 50 150", "200 click 250 150", "300 click 450 150"}, 400);
  clicks.clear();
  lower = MakeWindow("Lower", 0, HWND());
  upper = MakeWindow("Upper", 200, HWND());
  RunUntil(350);
  EXPECT_EQ(clicks, (std::vector<std::string>{"lower@100", "lower@200", "upper@300"}));
  DestroyWindow(upper);
  DestroyWindow(lower);
}

TEST(Stacking, OwnedWindowsStayAboveTheirOwnerWhenItIsActivated) {
  // The owned window lies over its owner from x 200 to 300; a click on the owner's free part
  // activates the owner, and the overlap still belongs to the owned window.
  dialogtest::Start({"100 click 50 150", "200 click 250 150"}, 400);
  clicks.clear();
  lower = MakeWindow("Owner", 0, HWND());
  upper = MakeWindow("Owned", 200, lower);
  RunUntil(350);
  EXPECT_EQ(clicks, (std::vector<std::string>{"lower@100", "upper@200"}));
  DestroyWindow(upper);
  DestroyWindow(lower);
}

}  // namespace
