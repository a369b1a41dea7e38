// Straight lines take a span of their own: every direction, clipping at the bitmap's edges,
// the end point left out, and nothing at all for a line of no length, as the general line.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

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

// Sloped lines plot what a step-by-step error walk from the start plots, the end left out; the
// layer visits only the steps within the clip, so a line from far outside plots the same
// pixels. Every line between points of a grid around the bitmap, and some from far away.
TEST_F(LineTest, SlopedLinesPlotTheStepByStepWalk) {
  auto walk = [](long long x0, long long y0, long long x1, long long y1) {
    std::string out(100, '.');
    const long long dx = std::llabs(x1 - x0), sx = x0 < x1 ? 1 : -1;
    const long long dy = -std::llabs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    long long err = dx + dy;
    while (!(x0 == x1 && y0 == y1)) {
      if (x0 >= 0 && x0 < 10 && y0 >= 0 && y0 < 10) out[y0 * 10 + x0] = '#';
      const long long e2 = 2 * err;
      if (e2 >= dy) err += dy, x0 += sx;
      if (e2 <= dx) err += dx, y0 += sy;
    }
    std::string rows;
    for (int y = 0; y < 10; ++y) rows += out.substr(y * 10, 10) + '\n';
    return rows;
  };
  std::vector<std::array<int, 4>> lines;
  for (int x0 = -3; x0 < 13; x0 += 3)
    for (int y0 = -2; y0 < 12; y0 += 2)
      for (int x1 = -2; x1 < 12; x1 += 1)
        for (int y1 = -3; y1 < 13; y1 += 3) lines.push_back({x0, y0, x1, y1});
  // Long lines that cross the bitmap: the walk is short enough to take here.
  for (int k = 0; k < 40; ++k)
    lines.push_back({-5000 + 37 * k, -3000 + 11 * k, 4000 - 53 * k, 6000 - 29 * k});
  for (const auto& l : lines) {
    if (l[0] == l[2] || l[1] == l[3]) continue;  // straight: a span of their own
    Clear();
    MoveTo(dc, l[0], l[1]);
    LineTo(dc, l[2], l[3]);
    ASSERT_EQ(Picture(), walk(l[0], l[1], l[2], l[3]))
        << l[0] << "," << l[1] << " to " << l[2] << "," << l[3];
  }
}
