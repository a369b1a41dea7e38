// A context remembers where it drew last; each case changes what lies behind it between two
// drawings and checks that the second lands where the context points now (or fails), never in
// the pixels it used before (the sanitizer build catches a write into freed ones).
#include <gtest/gtest.h>

#include "support/platform_fixture.h"

using namespace win;
using testing_support::HeadlessTest;

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255);

HWND MakeWindow(DWORD style, int x, int y, int w, int h, HWND parent = HWND()) {
  WNDCLASS wc;
  wc.lpfnWndProc = DefWindowProc;
  wc.hInstance = HINSTANCE(1);
  wc.lpszClassName = "TargetTest";
  RegisterClass(&wc);
  return CreateWindowEx(0, "TargetTest", "", style, x, y, w, h, parent, HMENU(), HINSTANCE(1),
                        nullptr);
}

HBITMAP MakeBitmap(int w, int h) {
  HDC screen = GetDC(HWND());
  HBITMAP b = CreateCompatibleBitmap(screen, w, h);
  ReleaseDC(HWND(), screen);
  return b;
}

// What a fresh context of the window reads at (x, y).
COLORREF ReadWindow(HWND window, int x, int y) {
  HDC dc = GetDC(window);
  COLORREF c = GetPixel(dc, x, y);
  ReleaseDC(window, dc);
  return c;
}

}  // namespace

class TargetTest : public HeadlessTest {};

TEST_F(TargetTest, AMemoryContextDrawsIntoTheBitmapSelectedNow) {
  HBITMAP first = MakeBitmap(4, 4), second = MakeBitmap(8, 8);
  HDC dc = CreateCompatibleDC(HDC());
  HGDIOBJ previous = SelectObject(dc, first);
  SetPixel(dc, 1, 1, kRed);
  SelectObject(dc, second);
  EXPECT_EQ(SetPixel(dc, 6, 6, kBlue), kBlue) << "beyond the first bitmap, inside the second";
  EXPECT_EQ(GetPixel(dc, 1, 1), RGB(0, 0, 0));
  SelectObject(dc, first);
  EXPECT_EQ(GetPixel(dc, 1, 1), kRed);
  EXPECT_EQ(GetPixel(dc, 6, 6), CLR_INVALID);
  SelectObject(dc, previous);
  DeleteDC(dc);
  DeleteObject(first);
  DeleteObject(second);
}

TEST_F(TargetTest, ABitmapDeletedUnderAContextIsNoLongerDrawnOn) {
  HBITMAP bitmap = MakeBitmap(4, 4), other = MakeBitmap(4, 4);
  HDC dc = CreateCompatibleDC(HDC()), source = CreateCompatibleDC(HDC());
  SelectObject(dc, bitmap);
  SelectObject(source, other);
  SetPixel(dc, 0, 0, kRed);
  ASSERT_TRUE(DeleteObject(bitmap));
  EXPECT_EQ(GetPixel(dc, 0, 0), CLR_INVALID);
  EXPECT_EQ(SetPixel(dc, 0, 0, kBlue), CLR_INVALID);
  EXPECT_FALSE(BitBlt(dc, 0, 0, 4, 4, source, 0, 0, SRCCOPY));
  EXPECT_FALSE(BitBlt(source, 0, 0, 4, 4, dc, 0, 0, SRCCOPY));
  EXPECT_FALSE(LineTo(dc, 3, 0));
  DeleteDC(dc);
  DeleteDC(source);
  DeleteObject(other);
}

TEST_F(TargetTest, AWindowContextFollowsItsWindow) {
  struct Case {
    const char* what;
    bool child;
    int x, y, w, h;  // where SetWindowPos puts the drawing window
  };
  const Case cases[] = {
      {"top-level made larger", false, 0, 0, 200, 150},
      {"top-level made smaller", false, 0, 0, 20, 20},
      {"top-level moved", false, 50, 40, 100, 100},
      {"child moved", true, 30, 20, 40, 40},
      {"child made larger", true, 0, 0, 90, 90},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HWND top = MakeWindow(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    HWND window = c.child ? MakeWindow(WS_CHILD | WS_VISIBLE, 5, 5, 30, 30, top) : top;
    HDC dc = GetDC(window);
    SetPixel(dc, 2, 2, kRed);
    SetWindowPos(window, HWND(), c.x, c.y, c.w, c.h, SWP_NOZORDER);
    // The far corner exists only at the new size; drawing there must land in the new pixels.
    const int fx = c.w - 1, fy = c.h - 1;
    EXPECT_EQ(SetPixel(dc, fx, fy, kBlue), kBlue);
    EXPECT_EQ(ReadWindow(window, fx, fy), kBlue);
    EXPECT_EQ(SetPixel(dc, c.w, 0, kBlue), CLR_INVALID) << "outside the new size";
    if (c.child) {
      EXPECT_EQ(ReadWindow(top, c.x + fx, c.y + fy), kBlue) << "at the child's new place";
      EXPECT_EQ(ReadWindow(top, c.x + 2, c.y + 2), GetPixel(dc, 2, 2));
    }
    ReleaseDC(window, dc);
    DestroyWindow(top);
  }
}

TEST_F(TargetTest, AContextOfADestroyedWindowDrawsNothing) {
  HWND top = MakeWindow(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
  HWND child = MakeWindow(WS_CHILD | WS_VISIBLE, 5, 5, 30, 30, top);
  HDC topDc = GetDC(top), childDc = GetDC(child);
  SetPixel(topDc, 1, 1, kRed);
  SetPixel(childDc, 1, 1, kRed);
  DestroyWindow(child);
  EXPECT_EQ(SetPixel(childDc, 1, 1, kBlue), CLR_INVALID);
  EXPECT_EQ(GetPixel(topDc, 1, 1), kRed) << "the parent still draws";
  DestroyWindow(top);
  EXPECT_EQ(SetPixel(topDc, 1, 1, kBlue), CLR_INVALID);
  EXPECT_EQ(GetPixel(topDc, 1, 1), CLR_INVALID);
  EXPECT_FALSE(PatBlt(topDc, 0, 0, 10, 10, BLACKNESS));
}

TEST_F(TargetTest, AScreenContextReadsTheNewestComposition) {
  HDC early = GetDC(HWND());
  const COLORREF before = GetPixel(early, 10, 10);
  HWND top = MakeWindow(WS_POPUP | WS_VISIBLE, 0, 0, 50, 50);
  HDC dc = GetDC(top);
  SetPixel(dc, 10, 10, before ^ 0xFFFFFF);
  ReleaseDC(top, dc);
  HDC later = GetDC(HWND());
  EXPECT_EQ(GetPixel(later, 10, 10), before ^ 0xFFFFFF);
  EXPECT_EQ(GetPixel(early, 10, 10), before ^ 0xFFFFFF) << "composed afresh for both";
  ReleaseDC(HWND(), later);
  ReleaseDC(HWND(), early);
  DestroyWindow(top);
}
