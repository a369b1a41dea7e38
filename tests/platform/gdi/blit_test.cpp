// Raster operations the layer does not know, mirrored stretches, and drawing with coordinates
// near the limits of int, on a bitmap and on a child window whose context has an origin. The
// sanitizer build also sees that no sum wraps round.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "support/platform_fixture.h"

using namespace win;
using testing_support::HeadlessTest;

namespace {

constexpr COLORREF kBlack = RGB(0, 0, 0), kWhite = RGB(255, 255, 255), kRed = RGB(255, 0, 0);

// A memory context on a w x h bitmap, filled with one colour.
struct Canvas {
  HDC dc;
  HBITMAP bitmap;
  HGDIOBJ previous;
  Canvas(COLORREF fill, int w, int h) {
    HDC screen = GetDC(HWND());
    dc = CreateCompatibleDC(screen);
    bitmap = CreateCompatibleBitmap(screen, w, h);
    ReleaseDC(HWND(), screen);
    previous = SelectObject(dc, bitmap);
    Fill(fill, w, h);
  }
  void Fill(COLORREF colour, int w, int h) {
    HBRUSH brush = CreateSolidBrush(colour);
    RECT all{0, 0, w, h};
    FillRect(dc, &all, brush);
    DeleteObject(brush);
  }
  ~Canvas() {
    SelectObject(dc, previous);
    DeleteDC(dc);
    DeleteObject(bitmap);
  }
};

// One row of pixels as the colours' red values.
std::vector<int> Reds(HDC dc, int w, int y = 0) {
  std::vector<int> out;
  for (int x = 0; x < w; ++x) out.push_back(GetRValue(GetPixel(dc, x, y)));
  return out;
}

// A source row 10, 20, 30, 40 (red) and a column of the same.
struct Ramp {
  Canvas c{kBlack, 4, 4};
  Ramp() {
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) SetPixel(c.dc, i, j, RGB(10 * (i + 1), 10 * (j + 1), 0));
  }
};

class BlitTest : public HeadlessTest {};

}  // namespace

TEST_F(BlitTest, AnUnknownRasterOperationFailsAndDrawsNothing) {
  Canvas source(kRed, 4, 4), dest(kWhite, 4, 4);
  // MERGEPAINT, PATINVERT, a source-and-pattern code, 0 and a value that is no code at all.
  for (DWORD rop : {0x00BB0226u, 0x005A0049u, 0x00C000CAu, 0u, 0x12345678u}) {
    SCOPED_TRACE(std::to_string(rop));
    EXPECT_FALSE(BitBlt(dest.dc, 0, 0, 4, 4, source.dc, 0, 0, rop));
    EXPECT_FALSE(StretchBlt(dest.dc, 0, 0, 4, 4, source.dc, 0, 0, 2, 2, rop));
    EXPECT_FALSE(StretchBlt(dest.dc, 0, 0, 4, 4, source.dc, 0, 0, 4, 4, rop));
    EXPECT_FALSE(PatBlt(dest.dc, 0, 0, 4, 4, rop));
    EXPECT_EQ(GetPixel(dest.dc, 1, 1), kWhite);
  }
  // A pattern transfer has no source: an operation that reads one is refused there too.
  for (DWORD rop : {SRCCOPY, SRCAND, NOTSRCCOPY}) {
    EXPECT_FALSE(PatBlt(dest.dc, 0, 0, 4, 4, rop)) << rop;
    EXPECT_EQ(GetPixel(dest.dc, 1, 1), kWhite);
  }
  EXPECT_TRUE(PatBlt(dest.dc, 0, 0, 4, 4, BLACKNESS));
  EXPECT_EQ(GetPixel(dest.dc, 1, 1), kBlack);
}

// A negative size runs back from its origin (the rectangle between origin + size and origin);
// where the two sizes of an axis differ in sign, that axis is mirrored.
TEST_F(BlitTest, StretchBltMirrorsWhereTheSignsOfAnAxisDiffer) {
  const struct {
    const char* name;
    int x, width, sx, sourceWidth;
    std::vector<int> row;  // red of the destination's 8 pixels
  } cases[] = {
      {"both positive, doubled", 0, 8, 0, 4, {10, 10, 20, 20, 30, 30, 40, 40}},
      {"destination negative", 8, -8, 0, 4, {40, 40, 30, 30, 20, 20, 10, 10}},
      {"source negative", 0, 8, 4, -4, {40, 40, 30, 30, 20, 20, 10, 10}},
      {"both negative", 8, -8, 4, -4, {10, 10, 20, 20, 30, 30, 40, 40}},
      {"same size, destination negative", 4, -4, 0, 4, {40, 30, 20, 10, 0, 0, 0, 0}},
      {"same size, source negative", 0, 4, 4, -4, {40, 30, 20, 10, 0, 0, 0, 0}},
      {"halved, source negative", 0, 2, 4, -4, {30, 10, 0, 0, 0, 0, 0, 0}},
  };
  Ramp ramp;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Canvas dest(kBlack, 8, 1);
    EXPECT_TRUE(
        StretchBlt(dest.dc, c.x, 0, c.width, 1, ramp.c.dc, c.sx, 0, c.sourceWidth, 1, SRCCOPY));
    EXPECT_EQ(Reds(dest.dc, 8), c.row);
  }
  // The vertical axis follows the same rule.
  Canvas dest(kBlack, 1, 4);
  EXPECT_TRUE(StretchBlt(dest.dc, 0, 4, 1, -4, ramp.c.dc, 0, 0, 1, 4, SRCCOPY));
  std::vector<int> greens;
  for (int y = 0; y < 4; ++y) greens.push_back(GetGValue(GetPixel(dest.dc, 0, y)));
  EXPECT_EQ(greens, (std::vector<int>{40, 30, 20, 10}));
}

namespace {

HWND MakeWindow(DWORD style, int x, int y, int w, int h, HWND parent = HWND()) {
  WNDCLASS wc;
  wc.lpfnWndProc = DefWindowProc;
  wc.hInstance = HINSTANCE(1);
  wc.lpszClassName = "BlitTest";
  RegisterClass(&wc);
  return CreateWindowEx(0, "BlitTest", "", style, x, y, w, h, parent, HMENU(), HINSTANCE(1),
                        nullptr);
}

constexpr int kMin = INT_MIN, kMax = INT_MAX;

// How many of the context's w x h pixels have the colour.
int Count(HDC dc, int w, int h, COLORREF colour) {
  int n = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) n += GetPixel(dc, x, y) == colour;
  return n;
}

// The parent's pixels within 20 of the child (at 40,40, 10 x 10), the child's own left out.
std::vector<COLORREF> ParentPixels(HWND parent) {
  HDC dc = GetDC(parent);
  std::vector<COLORREF> out;
  for (int y = 20; y < 70; ++y)
    for (int x = 20; x < 70; ++x)
      if (x < 40 || x >= 50 || y < 40 || y >= 50) out.push_back(GetPixel(dc, x, y));
  ReleaseDC(parent, dc);
  return out;
}

}  // namespace

// Each drawing is given on a bitmap and on a child window 40 pixels into its parent, whose
// context adds that origin: a rectangle reaching to the limits of int covers the whole area,
// and one that lies beyond them covers nothing, instead of wrapping round to the other side.
TEST_F(BlitTest, DrawingNearTheLimitsOfIntClipsAsExactArithmeticWould) {
  HWND parent = MakeWindow(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
  HWND child = MakeWindow(WS_CHILD | WS_VISIBLE, 40, 40, 10, 10, parent);
  Canvas bitmap(kBlack, 10, 10), source(kRed, 10, 10);
  HPEN red = CreatePen(PS_SOLID, 1, kRed);
  HBRUSH brush = CreateSolidBrush(kRed);
  const struct {
    const char* name;
    int covered;  // of the 10 x 10 pixels
    void (*draw)(HDC dc, HDC source, HBRUSH brush);
  } cases[] = {
      {"FillRect over all of int", 100,
       [](HDC dc, HDC, HBRUSH b) {
         RECT r{kMin, kMin, kMax, kMax};
         FillRect(dc, &r, b);
       }},
      {"FillRect from the far right", 0,
       [](HDC dc, HDC, HBRUSH b) {
         RECT r{kMax - 5, 0, kMax, 10};
         FillRect(dc, &r, b);
       }},
      {"PatBlt of the widest size", 100,
       [](HDC dc, HDC, HBRUSH b) {
         SelectObject(dc, b);
         PatBlt(dc, 0, 0, kMax, kMax, PATCOPY);
       }},
      {"PatBlt from the far left", 100,
       [](HDC dc, HDC, HBRUSH b) {
         SelectObject(dc, b);
         PatBlt(dc, kMin, kMin, kMax, kMax, PATCOPY);
         PatBlt(dc, -10, -10, kMax, kMax, PATCOPY);
       }},
      {"PatBlt at the far right", 0,
       [](HDC dc, HDC, HBRUSH b) {
         SelectObject(dc, b);
         PatBlt(dc, kMax - 1, kMax - 1, kMax, kMax, PATCOPY);
       }},
      {"BitBlt of the widest size", 100,
       [](HDC dc, HDC s, HBRUSH) { BitBlt(dc, 0, 0, kMax, kMax, s, 0, 0, SRCCOPY); }},
      {"BitBlt from far outside", 0,
       [](HDC dc, HDC s, HBRUSH) {
         BitBlt(dc, kMax - 3, kMax - 3, 10, 10, s, 0, 0, SRCCOPY);
         BitBlt(dc, kMin, kMin, 10, 10, s, 0, 0, SRCCOPY);
         BitBlt(dc, 0, 0, 10, 10, s, kMax - 3, kMin, SRCCOPY);
       }},
      {"StretchBlt of the widest size from just outside", 100,
       [](HDC dc, HDC s, HBRUSH) { StretchBlt(dc, -5, -5, kMax, kMax, s, 0, 0, 10, 10, SRCCOPY); }},
      {"StretchBlt from the least int to -1", 0,
       [](HDC dc, HDC s, HBRUSH) {
         StretchBlt(dc, kMin, kMin, kMax, kMax, s, 0, 0, 10, 10, SRCCOPY);
       }},
      {"StretchBlt mirrored from the far right", 100,
       [](HDC dc, HDC s, HBRUSH) {
         StretchBlt(dc, kMax, 0, kMin + 1, 10, s, 0, 0, 10, 10, SRCCOPY);
       }},
      {"StretchBlt of the least size", 0,
       [](HDC dc, HDC s, HBRUSH) { StretchBlt(dc, 0, 0, kMin, kMin, s, 0, 0, 10, 10, SRCCOPY); }},
      {"Rectangle over all of int", 100,
       [](HDC dc, HDC, HBRUSH b) {
         SelectObject(dc, b);
         Rectangle(dc, kMin, kMin, kMax, kMax);
       }},
      {"FrameRect at the far edges", 0,
       [](HDC dc, HDC, HBRUSH b) {
         RECT r{kMin, kMin, kMax, kMax};
         FrameRect(dc, &r, b);
       }},
      {"a row across all of int", 10,
       [](HDC dc, HDC, HBRUSH) {
         MoveTo(dc, kMin, 4);
         LineTo(dc, kMax, 4);
       }},
      {"a column from the far bottom", 10,
       [](HDC dc, HDC, HBRUSH) {
         MoveTo(dc, 6, kMax);
         LineTo(dc, 6, kMin);
       }},
      {"a diagonal far outside", 0,
       [](HDC dc, HDC, HBRUSH) {
         MoveTo(dc, kMax - 100, kMin);
         LineTo(dc, kMax, kMin + 100);
         MoveTo(dc, kMin, kMax);
         LineTo(dc, kMax, kMin);  // its box holds the area, its pixels run past it
       }},
      {"text at the far right and far below", 0,
       [](HDC dc, HDC, HBRUSH) {
         SetTextColor(dc, kRed);
         TextOut(dc, kMax - 2, 0, "WWWW", 4);
         TextOut(dc, 0, kMax - 2, "WWWW", 4);
         RECT r{kMax - 4, kMax - 4, kMax, kMax};
         DrawText(dc, "WWWW", -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
         RECT wide{kMin, kMin, kMax, kMax};
         DrawText(dc, "W", -1, &wide, DT_RIGHT | DT_BOTTOM | DT_SINGLELINE);
       }},
  };
  const std::vector<COLORREF> around = ParentPixels(parent);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bitmap.Fill(kBlack, 10, 10);
    HGDIOBJ pen = SelectObject(bitmap.dc, red);
    c.draw(bitmap.dc, source.dc, brush);
    SelectObject(bitmap.dc, pen);
    EXPECT_EQ(Count(bitmap.dc, 10, 10, kRed), c.covered) << "on a bitmap";

    HDC dc = GetDC(child);
    RECT all{0, 0, 10, 10};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    SelectObject(dc, red);
    c.draw(dc, source.dc, brush);
    EXPECT_EQ(Count(dc, 10, 10, kRed), c.covered) << "on a child window";
    ReleaseDC(child, dc);
    EXPECT_EQ(ParentPixels(parent), around) << "nothing lands in the parent around the child";
  }
  DeleteObject(red);
  DeleteObject(brush);
  DestroyWindow(parent);
}

TEST_F(BlitTest, RectangleArithmeticStopsAtTheLimitsOfInt) {
  RECT r{kMax - 1, kMin + 1, kMax, kMin + 2};
  OffsetRect(&r, 5, -5);
  EXPECT_EQ(r, (RECT{kMax, kMin, kMax, kMin}));
  RECT s{kMin + 1, 0, kMax - 1, 10};
  InflateRect(&s, 3, kMin);  // a negative inflation shrinks
  EXPECT_EQ(s, (RECT{kMin, kMax, kMax, kMin + 10}));
  EXPECT_TRUE(IsRectEmpty(&s));
}
