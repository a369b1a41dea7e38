// What a new window holds before it draws, and what a screen context reads: the desktop as
// captured, with the windows already shown over it, at the right place pixel for pixel.
#include <gtest/gtest.h>

#include <cstdint>

#include "support/platform_fixture.h"

using namespace win;
using testing_support::HeadlessTest;

namespace {

constexpr int kWidth = 640, kHeight = 480;

// A desktop in which no two pixels are alike, so that a row or column out of place shows.
uint32_t DesktopPixel(int x, int y) {
  return static_cast<uint32_t>(y) << 10 | static_cast<uint32_t>(x);
}

COLORREF AsColor(uint32_t pixel) {
  return RGB(pixel >> 16 & 0xFF, pixel >> 8 & 0xFF, pixel & 0xFF);
}

LRESULT PlainProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  return DefWindowProc(w, m, wp, lp);
}

class ScreenTest : public HeadlessTest {
 protected:
  void SetUp() override {
    win::headless::Config config;
    config.desktop.resize(kWidth * kHeight);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) config.desktop[y * kWidth + x] = DesktopPixel(x, y);
    testing_support::StartHeadless(config);
    WNDCLASS wc;
    wc.lpfnWndProc = PlainProc;
    wc.hInstance = HINSTANCE(1);
    wc.lpszClassName = "ScreenTestClass";
    RegisterClass(&wc);
  }
  // Not shown: nothing is painted over what the window starts with.
  HWND Make(int x, int y, int w, int h) {
    return CreateWindowEx(0, "ScreenTestClass", "", WS_POPUP, x, y, w, h, HWND(), HMENU(),
                          HINSTANCE(1), nullptr);
  }
  // Compares every pixel of the window's context with what `expected` says of the screen point.
  template <class Expected>
  void ExpectContents(HWND window, int left, int top, int w, int h, Expected expected) {
    HDC dc = GetDC(window);
    ASSERT_TRUE(dc);
    int wrong = 0;
    for (int y = 0; y < h && wrong < 5; ++y)
      for (int x = 0; x < w && wrong < 5; ++x)
        if (GetPixel(dc, x, y) != expected(left + x, top + y)) {
          ADD_FAILURE() << "at " << x << "," << y << " of the window (" << left + x << ","
                        << top + y << " on the screen)";
          ++wrong;
        }
    ReleaseDC(window, dc);
  }
};

COLORREF DesktopAt(int x, int y) {
  if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) return RGB(0, 0, 0);
  return AsColor(DesktopPixel(x, y));
}

}  // namespace

TEST_F(ScreenTest, AWindowStartsWithTheDesktopBeneathIt) {
  struct Case {
    int x, y, w, h;
  } cases[] = {
      {0, 0, kWidth, kHeight},  // the whole screen, as the saver's window
      {37, 21, 50, 40},         // inside
      {-10, -5, 60, 30},        // partly off the top left: black there
      {600, 450, 80, 60},       // partly off the bottom right
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " " << c.w << "x" << c.h);
    HWND w = Make(c.x, c.y, c.w, c.h);
    ASSERT_TRUE(w);
    ExpectContents(w, c.x, c.y, c.w, c.h, DesktopAt);
    DestroyWindow(w);
  }
}

TEST_F(ScreenTest, AWindowStartsWithTheShownWindowsOverTheDesktop) {
  HWND below = Make(100, 80, 120, 90);
  ASSERT_TRUE(below);
  HDC dc = GetDC(below);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  RECT all{0, 0, 120, 90};
  FillRect(dc, &all, red);
  ReleaseDC(below, dc);
  DeleteObject(red);
  ShowWindow(below, SW_SHOWNA);
  auto expected = [](int x, int y) {
    return x >= 100 && x < 220 && y >= 80 && y < 170 ? RGB(255, 0, 0) : DesktopAt(x, y);
  };
  // Over the whole screen (the saver's case) and over a part that the red window crosses.
  HWND whole = Make(0, 0, kWidth, kHeight);
  ASSERT_TRUE(whole);
  ExpectContents(whole, 0, 0, kWidth, kHeight, expected);
  HWND part = Make(150, 60, 100, 60);
  ASSERT_TRUE(part);
  ExpectContents(part, 150, 60, 100, 60, expected);
  // A screen context reads the same composition.
  HDC screen = GetDC(HWND());
  EXPECT_EQ(GetPixel(screen, 219, 169), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(screen, 220, 169), DesktopAt(220, 169));
  EXPECT_EQ(GetPixel(screen, 5, 300), DesktopAt(5, 300));
  ReleaseDC(HWND(), screen);
  DestroyWindow(part);
  DestroyWindow(whole);
  DestroyWindow(below);
}
