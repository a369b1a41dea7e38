// Raster operations on small bitmaps, with exact pixels.
#include <gtest/gtest.h>

#include <vector>

#include "support/platform_fixture.h"

using namespace win;
using testing_support::HeadlessTest;

namespace {

// A memory context holding a fresh 10x10 bitmap filled with one colour.
struct Canvas {
  HDC dc;
  HBITMAP bitmap;
  HGDIOBJ previous;
  // The bitmap is made compatible with the screen, not with the new memory context: in GDI a fresh
  // memory context holds a monochrome bitmap, and compatibility with it would give a monochrome
  // one.
  explicit Canvas(COLORREF fill = RGB(0, 0, 0), int w = 10, int h = 10) {
    HDC screen = GetDC(HWND());
    dc = CreateCompatibleDC(screen);
    bitmap = CreateCompatibleBitmap(screen, w, h);
    ReleaseDC(HWND(), screen);
    previous = SelectObject(dc, bitmap);
    HBRUSH brush = CreateSolidBrush(fill);
    RECT all{0, 0, w, h};
    FillRect(dc, &all, brush);
    DeleteObject(brush);
  }
  // Order matters: the old bitmap goes back first, since GDI does not delete a bitmap properly
  // while a context still holds it. A test that selects its own pen or brush must put the old one
  // back itself.
  ~Canvas() {
    SelectObject(dc, previous);
    DeleteDC(dc);
    DeleteObject(bitmap);
  }
};

}  // namespace

class GdiTest : public HeadlessTest {};

TEST_F(GdiTest, PixelsOutsideTheBitmapAreInvalid) {
  Canvas c(RGB(1, 2, 3));
  EXPECT_EQ(GetPixel(c.dc, 0, 0), RGB(1, 2, 3));
  EXPECT_EQ(SetPixel(c.dc, 9, 9, RGB(200, 100, 50)), RGB(200, 100, 50));
  EXPECT_EQ(GetPixel(c.dc, 9, 9), RGB(200, 100, 50));
  // Valid coordinates run 0..9, so 10 and -1 are the nearest misses on either side.
  EXPECT_EQ(GetPixel(c.dc, 10, 0), CLR_INVALID);
  EXPECT_EQ(GetPixel(c.dc, -1, 0), CLR_INVALID);
  EXPECT_EQ(SetPixel(c.dc, 0, 10, RGB(1, 1, 1)), CLR_INVALID);
}

TEST_F(GdiTest, BitBltClipsToBothBitmaps) {
  Canvas source(RGB(255, 0, 0), 4, 4);
  Canvas dest(RGB(0, 0, 255));
  // The destination asked for is x 8..11, y -2..1. Clipping drops the first two source rows and
  // the last two columns, so source (0, 2) lands on (8, 0).
  EXPECT_TRUE(BitBlt(dest.dc, 8, -2, 4, 4, source.dc, 0, 0, SRCCOPY));
  // Only the part inside the destination is drawn: x 8..9, y 0..1.
  EXPECT_EQ(GetPixel(dest.dc, 8, 0), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(dest.dc, 9, 1), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(dest.dc, 9, 2), RGB(0, 0, 255));
  EXPECT_EQ(GetPixel(dest.dc, 7, 0), RGB(0, 0, 255));
}

TEST_F(GdiTest, BitBltWithinOneBitmapSurvivesOverlap) {
  Canvas c(RGB(0, 0, 0));
  // Each row gets its own green, 0 to 180, so a row read after being overwritten shows up as a
  // wrong value.
  for (int y = 0; y < 10; ++y) SetPixel(c.dc, 0, y, RGB(0, y * 20, 0));
  // Shift rows down by one and then columns right by one, both overlapping.
  BitBlt(c.dc, 0, 1, 10, 9, c.dc, 0, 0, SRCCOPY);
  // Row 5 must hold 80, the old row 4. Copying top down in place would spread row 0's black over
  // every row.
  for (int y = 1; y < 10; ++y) EXPECT_EQ(GetPixel(c.dc, 0, y), RGB(0, (y - 1) * 20, 0)) << y;
  BitBlt(c.dc, 1, 0, 9, 10, c.dc, 0, 0, SRCCOPY);
  for (int y = 1; y < 10; ++y) EXPECT_EQ(GetPixel(c.dc, 1, y), RGB(0, (y - 1) * 20, 0)) << y;
}

TEST_F(GdiTest, AScreenfulBitBltCopiesEveryRowAndClipsLikeASmallOne) {
  // Large enough to be split across threads; every pixel distinct, so a row copied twice,
  // skipped or shifted shows.
  const int w = 1300, h = 1000;
  std::vector<uint32_t> pixels(static_cast<size_t>(w) * h);
  // The multiplier is odd, so the low 24 bits of the product repeat only after 16,777,216 indices,
  // far more than the 1,300,000 pixels here.
  for (size_t i = 0; i < pixels.size(); ++i)
    pixels[i] = static_cast<uint32_t>(i * 2654435761u) & 0xFFFFFF;
  HBITMAP source = CreateBitmapFromPixels(w, h, pixels);
  HDC screen = GetDC(HWND());
  HBITMAP dest = CreateCompatibleBitmap(screen, w, h);
  ReleaseDC(HWND(), screen);
  HDC s = CreateCompatibleDC(HDC()), d = CreateCompatibleDC(HDC());
  SelectObject(s, source);
  SelectObject(d, dest);
  // Destination (x, y) takes source (x - 3, y + 2): the top two source rows and the last three
  // columns fall outside.
  ASSERT_TRUE(BitBlt(d, 3, -2, w, h, s, 0, 0, SRCCOPY));
  int wrong = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Columns 0..2 and rows 998..999 receive nothing and must keep the black of a new bitmap;
      // (3, 0) expects source (0, 2).
      COLORREF want = x < 3 || y >= h - 2 ? RGB(0, 0, 0) : GetPixel(s, x - 3, y + 2);
      // Mismatches are counted and checked once, so a broken copy gives one failure instead of up
      // to 1.3 million.
      wrong += GetPixel(d, x, y) != want;
    }
  EXPECT_EQ(wrong, 0);
  // The contexts go first because both bitmaps are still selected into them.
  DeleteDC(s);
  DeleteDC(d);
  DeleteObject(source);
  DeleteObject(dest);
}

TEST_F(GdiTest, LineToLeavesTheEndPointUndrawn) {
  Canvas c(RGB(0, 0, 0));
  HGDIOBJ old = SelectObject(c.dc, GetStockObject(WHITE_PEN));
  MoveTo(c.dc, 0, 5);
  LineTo(c.dc, 9, 5);
  for (int x = 0; x < 9; ++x) EXPECT_EQ(GetPixel(c.dc, x, 5), RGB(255, 255, 255)) << x;
  EXPECT_EQ(GetPixel(c.dc, 9, 5), RGB(0, 0, 0));
  MoveTo(c.dc, 3, 0);
  LineTo(c.dc, 3, 3);
  EXPECT_EQ(GetPixel(c.dc, 3, 2), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(c.dc, 3, 3), RGB(0, 0, 0));
  SelectObject(c.dc, old);
}

TEST_F(GdiTest, FillRectStopsAtRightAndBottom) {
  Canvas c(RGB(0, 0, 0));
  // Right and bottom are exclusive: columns 2..4 and rows 2..3 are filled.
  RECT r{2, 2, 5, 4};
  FillRect(c.dc, &r, HBRUSH(GetStockObject(WHITE_BRUSH)));
  EXPECT_EQ(GetPixel(c.dc, 2, 2), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(c.dc, 4, 3), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(c.dc, 5, 3), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(c.dc, 4, 4), RGB(0, 0, 0));
}

TEST_F(GdiTest, StaleAndForeignHandlesFailQuietly) {
  HDC screen = GetDC(HWND());
  HBITMAP b = CreateCompatibleBitmap(screen, 4, 4);
  ReleaseDC(HWND(), screen);
  EXPECT_TRUE(DeleteObject(b));
  EXPECT_FALSE(DeleteObject(b)) << "deleted twice";
  HDC memory = CreateCompatibleDC(HDC());
  EXPECT_FALSE(SelectObject(memory, b));
  EXPECT_EQ(GetPixel(HDC(12345), 0, 0), CLR_INVALID);
  // No handle, a handle whose table index is 0, and one of no context: neither the handle nor
  // a view of it has pixels.
  for (HDC none : {HDC(), HDC(0x10000), HDC(12345)}) {
    EXPECT_EQ(GetPixel(none, 0, 0), CLR_INVALID);
    EXPECT_EQ(SetPixel(none, 0, 0, RGB(1, 2, 3)), CLR_INVALID);
    // Taking a view of an invalid context is allowed; the view then refuses each access, by
    // CLR_INVALID or a null address.
    const PixelView view = ViewPixels(none);
    EXPECT_EQ(GetPixel(view, 0, 0), CLR_INVALID);
    EXPECT_EQ(SetPixel(view, 0, 0, RGB(1, 2, 3)), CLR_INVALID);
    EXPECT_EQ(PixelAt(view, 0, 0), nullptr);
    NoteDrawn(view, RECT{0, 0, 5, 5});  // reports to nowhere
  }
  EXPECT_FALSE(BitBlt(HDC(), 0, 0, 1, 1, memory, 0, 0, SRCCOPY));
  // A number of another kind of handle is no device context.
  EXPECT_FALSE(DeleteDC(HDC((3u << 26) | 0x10001)));
  DeleteDC(memory);
}

TEST_F(GdiTest, ObjectsMadeAreCountedUntilDeleted) {
  // Counts are compared with this starting point, so objects already alive do not matter.
  seam::LiveCounts before = seam::Live();
  {
    Canvas c;
    // Only the bitmap adds to this count: the constructor's brush is already deleted, and the
    // context is counted separately.
    EXPECT_EQ(seam::Live().gdiObjects, before.gdiObjects + 1);
    EXPECT_EQ(seam::Live().deviceContexts, before.deviceContexts + 1);
  }
  EXPECT_EQ(seam::Live().gdiObjects, before.gdiObjects);
  EXPECT_EQ(seam::Live().deviceContexts, before.deviceContexts);
  EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_BRUSH))) << "stock objects ignore deletion";
  EXPECT_TRUE(GetStockObject(BLACK_BRUSH));
}

TEST_F(GdiTest, ScreenContextReportsTheScreen) {
  HDC screen = GetDC(HWND());
  EXPECT_EQ(GetDeviceCaps(screen, HORZRES), 640);
  EXPECT_EQ(GetDeviceCaps(screen, VERTRES), 480);
  EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSX), 96);
  ReleaseDC(HWND(), screen);
}

TEST_F(GdiTest, PalettesAreObjectsThatChangeNoColour) {
  LOGPALETTE lp;
  lp.palNumEntries = 2;
  lp.palPalEntry = {{10, 20, 30, 0}, {40, 50, 60, 0}};
  HPALETTE p = CreatePalette(&lp);
  ASSERT_TRUE(p);
  Canvas c;
  // A new context already has a palette selected, so there is one to put back before p is deleted.
  HPALETTE old = SelectPalette(c.dc, p, FALSE);
  EXPECT_TRUE(old);
  EXPECT_EQ(RealizePalette(c.dc), 0u);
  PALETTEENTRY e[2];
  EXPECT_EQ(GetPaletteEntries(p, 0, 2, e), 2u);
  EXPECT_EQ(e[1].peGreen, 50);
  SelectPalette(c.dc, old, FALSE);
  EXPECT_TRUE(DeleteObject(p));
  LOGPALETTE empty;
  EXPECT_FALSE(CreatePalette(&empty));
}
