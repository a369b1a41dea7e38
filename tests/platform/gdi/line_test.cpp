// Straight lines take a span of their own: every direction, clipping at the bitmap's edges,
// the end point left out, and nothing at all for a line of no length, as the general line.
#include <gtest/gtest.h>

#include "support/platform_fixture.h"

using namespace win;
using testing_support::HeadlessTest;

namespace {

class LineTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    HDC screen = GetDC(HWND());
    dc = CreateCompatibleDC(screen);
    bitmap = CreateCompatibleBitmap(screen, 10, 10);
    ReleaseDC(HWND(), screen);
    previous = SelectObject(dc, bitmap);
    pen = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    SelectObject(dc, pen);
  }
  void TearDown() override {
    SelectObject(dc, GetStockObject(BLACK_PEN));
    SelectObject(dc, previous);
    DeleteDC(dc);
    DeleteObject(bitmap);
    DeleteObject(pen);
    HeadlessTest::TearDown();
  }
  // The bitmap as rows of '#' (pen) and '.' (anything else).
  std::string Picture() {
    std::string out;
    for (int y = 0; y < 10; ++y) {
      for (int x = 0; x < 10; ++x) out += GetPixel(dc, x, y) == RGB(255, 0, 0) ? '#' : '.';
      out += '\n';
    }
    return out;
  }
  void Clear() {
    RECT all{0, 0, 10, 10};
    FillRect(dc, &all, HBRUSH(GetStockObject(BLACK_BRUSH)));
  }
  HDC dc;
  HBITMAP bitmap;
  HGDIOBJ previous;
  HPEN pen;
};

TEST_F(LineTest, StraightLinesInEveryDirectionLeaveOutTheirEndPoint) {
  struct Case {
    int x0, y0, x1, y1;
    int drawn[4];  // left, top, right, bottom of the pixels expected
  } cases[] = {
      {2, 1, 2, 6, {2, 1, 3, 6}},                                   // down: rows 1..5
      {2, 6, 2, 1, {2, 2, 3, 7}},                                   // up: rows 6..2
      {1, 3, 7, 3, {1, 3, 7, 4}},                                   // right: columns 1..6
      {7, 3, 1, 3, {2, 3, 8, 4}},                                   // left: columns 7..2
      {4, -5, 4, 20, {4, 0, 5, 10}},                                // clipped at both ends
      {-3, 9, 4, 9, {0, 9, 4, 10}},  {12, 2, 12, 8, {0, 0, 0, 0}},  // wholly outside
      {5, 5, 5, 5, {0, 0, 0, 0}},                                   // no length: nothing
  };
  for (const Case& c : cases) {
    Clear();
    MoveTo(dc, c.x0, c.y0);
    EXPECT_TRUE(LineTo(dc, c.x1, c.y1));
    std::string expected;
    for (int y = 0; y < 10; ++y) {
      for (int x = 0; x < 10; ++x)
        expected +=
            x >= c.drawn[0] && x < c.drawn[2] && y >= c.drawn[1] && y < c.drawn[3] ? '#' : '.';
      expected += '\n';
    }
    EXPECT_EQ(Picture(), expected) << c.x0 << "," << c.y0 << " to " << c.x1 << "," << c.y1;
    // The position moves to the end point either way.
    DWORD at = MoveTo(dc, 0, 0);
    EXPECT_EQ(static_cast<int16_t>(at & 0xFFFF), c.x1);
    EXPECT_EQ(static_cast<int16_t>(at >> 16), c.y1);
  }
}

TEST_F(LineTest, TheNullPenDrawsNoStraightLine) {
  Clear();
  SelectObject(dc, GetStockObject(NULL_PEN));
  MoveTo(dc, 0, 0);
  EXPECT_TRUE(LineTo(dc, 0, 9));
  EXPECT_EQ(Picture().find('#'), std::string::npos);
  SelectObject(dc, pen);
}

}  // namespace
