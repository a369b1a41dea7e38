// A context remembers where it drew last; each case changes what lies behind it between two
// drawings and checks that the second lands where the context points now (or fails), never in
// the pixels it used before (the sanitizer build catches a write into freed ones). Single pixels
// keep that record in a slot of their own: a slot taken over by a new context, a clip whose
// corner is not the context's origin, and pixels that must reach the screen are checked too.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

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

COLORREF ReadBitmap(HBITMAP bitmap, int x, int y) {
  HDC dc = CreateCompatibleDC(HDC());
  HGDIOBJ previous = SelectObject(dc, bitmap);
  COLORREF c = GetPixel(dc, x, y);
  SelectObject(dc, previous);
  DeleteDC(dc);
  return c;
}

// What a fresh context of the window reads at (x, y).
COLORREF ReadWindow(HWND window, int x, int y) {
  HDC dc = GetDC(window);
  COLORREF c = GetPixel(dc, x, y);
  ReleaseDC(window, dc);
  return c;
}

// The ways of drawing single pixels: through the context, through a view of it, or through the
// addresses a view hands out, each reported as drawn.
enum class Way { Context, View, Addresses };
constexpr Way kWays[] = {Way::Context, Way::View, Way::Addresses};

const char* WayName(Way way) {
  switch (way) {
    case Way::Context: return "through the context";
    case Way::View: return "through a view";
    case Way::Addresses: return "through addresses";
  }
  return "";
}

COLORREF Set(Way way, HDC dc, const PixelView& view, int x, int y, COLORREF color) {
  switch (way) {
    case Way::Context: return SetPixel(dc, x, y, color);
    case Way::View: return SetPixel(view, x, y, color);
    case Way::Addresses: break;
  }
  uint32_t* p = PixelAt(view, x, y);
  if (!p) return CLR_INVALID;
  *p = gdi::PixelFromColor(color);
  NoteDrawn(view, RECT{x, y, x + 1, y + 1});
  return color;
}

COLORREF Get(Way way, HDC dc, const PixelView& view, int x, int y) {
  switch (way) {
    case Way::Context: return GetPixel(dc, x, y);
    case Way::View: return GetPixel(view, x, y);
    case Way::Addresses: break;
  }
  const uint32_t* p = PixelAt(view, x, y);
  return p ? gdi::ColorFromPixel(*p) : CLR_INVALID;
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

TEST_F(TargetTest, AContextThatIsGoneDrawsNothingEvenWhenANewOneTakesItsPlace) {
  HBITMAP first = MakeBitmap(4, 4), second = MakeBitmap(4, 4);
  HDC old = CreateCompatibleDC(HDC());
  SelectObject(old, first);
  ASSERT_EQ(SetPixel(old, 1, 1, kRed), kRed);
  ASSERT_TRUE(DeleteDC(old));
  EXPECT_EQ(GetPixel(old, 1, 1), CLR_INVALID);
  EXPECT_EQ(SetPixel(old, 2, 2, kBlue), CLR_INVALID);
  EXPECT_EQ(ReadBitmap(first, 2, 2), RGB(0, 0, 0));

  HDC fresh = CreateCompatibleDC(HDC());
  SelectObject(fresh, second);
  EXPECT_EQ(SetPixel(fresh, 1, 1, kBlue), kBlue);
  EXPECT_EQ(GetPixel(old, 1, 1), CLR_INVALID) << "the old handle is not the new context";
  EXPECT_EQ(SetPixel(old, 3, 3, kBlue), CLR_INVALID);
  EXPECT_EQ(ReadBitmap(first, 1, 1), kRed);
  EXPECT_EQ(ReadBitmap(second, 3, 3), RGB(0, 0, 0));
  DeleteDC(fresh);

  HWND window = MakeWindow(WS_POPUP | WS_VISIBLE, 0, 0, 20, 20);
  HDC released = GetDC(window);
  ASSERT_EQ(SetPixel(released, 1, 1, kRed), kRed);
  ReleaseDC(window, released);
  EXPECT_EQ(SetPixel(released, 2, 2, kBlue), CLR_INVALID);
  EXPECT_EQ(GetPixel(released, 1, 1), CLR_INVALID);
  DestroyWindow(window);
  DeleteObject(first);
  DeleteObject(second);
}

// A child that reaches past its parent's edges draws only on its visible part, addressed from
// its own corner, whether through its context or through a view of it.
TEST_F(TargetTest, AClippedChildDrawsOnlyWhereItShows) {
  struct Case {
    const char* what;
    int x, y;        // the child's place in its 100 x 100 parent; it is 40 x 40
    int inX, inY;    // a pixel of the child that shows
    int outX, outY;  // one that does not
  };
  const Case cases[] = {
      {"past the right and bottom", 80, 70, 19, 29, 20, 5},
      {"past the bottom only", 10, 90, 39, 9, 5, 10},
      {"past the left and top", -10, -25, 10, 25, 9, 30},
      {"past the top only", 30, -5, 0, 5, 0, 4},
  };
  for (const Case& c : cases)
    for (Way way : kWays) {
      SCOPED_TRACE(std::string(c.what) + ", " + WayName(way));
      HWND top = MakeWindow(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
      HWND child = MakeWindow(WS_CHILD | WS_VISIBLE, c.x, c.y, 40, 40, top);
      HDC dc = GetDC(child), parent = GetDC(top);
      const PixelView view = ViewPixels(dc);
      auto set = [&](int x, int y, COLORREF color) { return Set(way, dc, view, x, y, color); };
      auto get = [&](int x, int y) { return Get(way, dc, view, x, y); };
      EXPECT_EQ(set(c.inX, c.inY, kRed), kRed);
      EXPECT_EQ(get(c.inX, c.inY), kRed);
      EXPECT_EQ(GetPixel(parent, c.x + c.inX, c.y + c.inY), kRed);
      EXPECT_EQ(set(c.outX, c.outY, kBlue), CLR_INVALID);
      EXPECT_EQ(get(c.outX, c.outY), CLR_INVALID);
      EXPECT_EQ(set(-1, c.inY, kBlue), CLR_INVALID);
      EXPECT_EQ(set(c.inX, 40, kBlue), CLR_INVALID);
      ReleaseDC(child, dc);
      ReleaseDC(top, parent);
      DestroyWindow(top);
    }
}

// More single pixels than the list of drawn rectangles holds, scattered over a child window:
// every one of them reaches the screen at the next present, drawn through the context or
// through a view of it.
TEST_F(TargetTest, ScatteredPixelsOnAWindowAllReachTheScreen) {
  for (Way way : kWays) {
    SCOPED_TRACE(WayName(way));
    HWND top = MakeWindow(WS_POPUP | WS_VISIBLE, 30, 20, 300, 200);
    HWND child = MakeWindow(WS_CHILD | WS_VISIBLE, 40, 30, 200, 150, top);
    MSG msg;
    while (PeekMessage(&msg, HWND(), 0, 0, PM_REMOVE)) DispatchMessage(&msg);
    HDC dc = GetDC(child);
    const PixelView view = ViewPixels(dc);
    struct Drawn {
      int x, y;
      COLORREF color;
    };
    std::vector<Drawn> drawn;
    uint32_t r = 7 + 4 * static_cast<uint32_t>(way);
    RECT written{200, 150, 0, 0};
    for (int i = 0; i < 300; ++i) {
      r = r * 1103515245u + 12345u;
      const int x = static_cast<int>((r >> 8) % 200), y = static_cast<int>((r >> 20) % 150);
      const COLORREF color = RGB(i % 256, 255 - i % 256, (i * 7) % 256);
      if (way == Way::Addresses) {
        *PixelAt(view, x, y) = gdi::PixelFromColor(color);
        written = RECT{std::min<int>(written.left, x), std::min<int>(written.top, y),
                       std::max<int>(written.right, x + 1), std::max<int>(written.bottom, y + 1)};
      } else {
        Set(way, dc, view, x, y, color);
      }
      drawn.push_back({x, y, color});
    }
    // Drawn through addresses: reported once, as a caller with many pixels does.
    if (way == Way::Addresses) NoteDrawn(view, written);
    ReleaseDC(child, dc);
    PeekMessage(&msg, HWND(), 0, 0, PM_NOREMOVE);
    int w = 0, h = 0;
    std::vector<uint32_t> shot = headless::Screenshot(&w, &h);
    // The last colour drawn at each place is the one on the screen.
    std::vector<COLORREF> want(200 * 150, CLR_INVALID);
    for (const Drawn& d : drawn) want[d.y * 200 + d.x] = d.color;
    int wrong = 0;
    for (int y = 0; y < 150; ++y)
      for (int x = 0; x < 200; ++x) {
        if (want[y * 200 + x] == CLR_INVALID) continue;
        const uint32_t p = shot[static_cast<size_t>(20 + 30 + y) * w + 30 + 40 + x];
        wrong += RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF) != want[y * 200 + x];
      }
    EXPECT_EQ(wrong, 0);
    DestroyWindow(top);
  }
}
