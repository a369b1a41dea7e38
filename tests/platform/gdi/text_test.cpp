// Text: extents, colours, background modes, DrawText's alignment, word break and mnemonics,
// and the Swedish letters.
#include <gtest/gtest.h>

#include "support/platform_fixture.h"

using namespace win;
using testing_support::HeadlessTest;

namespace {

// Draws or measures text on small in-memory bitmaps and checks the result by counting pixels or
// comparing extents. Each test makes its own Canvas, whose constructor prepares a white bitmap
// with the font selected and whose destructor takes it all down again. Drawing goes straight
// through the public dc, and Count and Columns read the result back pixel by pixel. Width supplies
// the expected widths, so the tests hold no fixed glyph sizes.
struct Canvas {
  HDC dc;
  HBITMAP bitmap;
  HGDIOBJ previous;
  HFONT font;
  int w, h;
  Canvas(int width, int height) : w(width), h(height) {
    HDC screen = GetDC(HWND());
    dc = CreateCompatibleDC(screen);
    bitmap = CreateCompatibleBitmap(screen, w, h);
    // The screen DC serves only as the model for the memory DC and the bitmap, so it goes back at
    // once.
    ReleaseDC(HWND(), screen);
    previous = SelectObject(dc, bitmap);
    // Starts from known white, so a pixel of another colour was put there by the test.
    PatBlt(dc, 0, 0, w, h, WHITENESS);
    font = CreatePointFont("MS Sans Serif", 8, FW_NORMAL);
    SelectObject(dc, font);
  }
  ~Canvas() {
    // A bitmap still selected into a DC cannot be deleted, so the old one goes back first. The
    // font stays selected until the DC is gone and is deleted last.
    SelectObject(dc, previous);
    DeleteDC(dc);
    DeleteObject(bitmap);
    DeleteObject(font);
  }
  int Count(COLORREF c, RECT r) const {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) n += GetPixel(dc, x, y) == c;
    return n;
  }
  int Count(COLORREF c) const { return Count(c, RECT{0, 0, w, h}); }
  // The columns holding a pixel of colour c.
  std::pair<int, int> Columns(COLORREF c) const {
    // Both stay -1 when no column holds the colour.
    int first = -1, last = -1;
    for (int x = 0; x < w; ++x)
      for (int y = 0; y < h; ++y)
        if (GetPixel(dc, x, y) == c) {
          if (first < 0) first = x;
          last = x;
          // One match settles the column. As x only rises, last ends on the rightmost match.
          break;
        }
    return {first, last};
  }
};

int Width(HDC dc, const char* s) {
  // A length of -1 measures up to the NUL; the extent packs the width in the low word and the
  // height in the high word.
  return LOWORD(GetTextExtent(dc, s, -1));
}

}  // namespace

class TextTest : public HeadlessTest {};

TEST_F(TextTest, ExtentsAddUpAndBaseUnitsAreSane) {
  Canvas c(10, 10);
  EXPECT_EQ(Width(c.dc, "ab"), Width(c.dc, "a") + Width(c.dc, "b"));
  EXPECT_GT(Width(c.dc, "W"), Width(c.dc, "i"));
  // Two of three characters are measured, and both packed words must agree with "ab" measured
  // whole.
  EXPECT_EQ(GetTextExtent(c.dc, "abc", 2), GetTextExtent(c.dc, "ab", -1));
  TEXTMETRIC tm;
  ASSERT_TRUE(GetTextMetrics(c.dc, &tm));
  EXPECT_EQ(HIWORD(GetTextExtent(c.dc, "x", -1)), tm.tmHeight);
  EXPECT_GE(tm.tmAveCharWidth, 4);
  EXPECT_LE(tm.tmAveCharWidth, 9);
  EXPECT_GE(tm.tmHeight, 11);
  EXPECT_LE(tm.tmHeight, 16);
  LONG base = GetDialogBaseUnits();
  EXPECT_EQ(LOWORD(base), tm.tmAveCharWidth);
  EXPECT_EQ(HIWORD(base), tm.tmHeight);
}

TEST_F(TextTest, ColoursAndBackgroundModes) {
  Canvas c(60, 20);
  SetTextColor(c.dc, RGB(255, 0, 0));
  SetBkColor(c.dc, RGB(0, 0, 255));
  EXPECT_EQ(GetBkMode(c.dc), OPAQUE);
  TextOut(c.dc, 0, 0, "Hl", -1);
  EXPECT_GT(c.Count(RGB(255, 0, 0)), 5);   // the stems of H and l are solid
  EXPECT_GT(c.Count(RGB(0, 0, 255)), 20);  // the opaque cell
  // Wipes the first pass, so the zero count of blue below speaks for the transparent pass alone.
  PatBlt(c.dc, 0, 0, 60, 20, WHITENESS);
  EXPECT_EQ(SetBkMode(c.dc, TRANSPARENT), OPAQUE);
  TextOut(c.dc, 0, 0, "Hl", -1);
  EXPECT_EQ(c.Count(RGB(0, 0, 255)), 0);
  EXPECT_GT(c.Count(RGB(255, 0, 0)), 5);
}

TEST_F(TextTest, SwedishLettersHaveTheirOwnGlyphs) {
  // Each literal holds two strings: the plain letter, a NUL, then the accented letter. Reading
  // pair stops at the NUL, and pair + 2 starts just past it.
  for (const char* pair : {"a\0å", "a\0ä", "o\0ö", "A\0Å", "O\0Ö"}) {
    Canvas plain(20, 20), accented(20, 20);
    TextOut(plain.dc, 0, 0, pair, -1);
    TextOut(accented.dc, 0, 0, pair + 2, -1);
    int ink = accented.Count(RGB(0, 0, 0)) + accented.Count(RGB(255, 255, 255));
    // Less white left means more pixels drawn: the marks above the letter.
    EXPECT_LT(accented.Count(RGB(255, 255, 255)), plain.Count(RGB(255, 255, 255))) << pair + 2;
    EXPECT_GT(ink, 0);
  }
}

struct AlignCase {
  UINT format;
  int expectLeft;  // -1 left edge, 0 centre, 1 right edge
};

TEST_F(TextTest, DrawTextAlignsLeftCentreRight) {
  for (AlignCase a : {AlignCase{DT_LEFT, -1}, AlignCase{DT_CENTER, 0}, AlignCase{DT_RIGHT, 1}}) {
    Canvas c(100, 20);
    RECT r{0, 0, 100, 20};
    SetTextColor(c.dc, RGB(255, 0, 0));
    DrawText(c.dc, "Il", -1, &r, a.format | DT_SINGLELINE);
    auto [first, last] = c.Columns(RGB(255, 0, 0));
    // With nothing red both ends are -1, which would pass the left-edge check, so the test stops
    // here.
    ASSERT_GE(first, 0);
    int middle = (first + last) / 2;
    if (a.expectLeft < 0) {
      EXPECT_LT(first, 5);
    }
    if (a.expectLeft == 0) {
      // Ink in columns 40 to 59 gives a middle of 49, well within 4 of 50.
      EXPECT_NEAR(middle, 50, 4);
    }
    if (a.expectLeft > 0) {
      EXPECT_GT(last, 94);
    }
  }
}

TEST_F(TextTest, WordBreakWrapsAtSpacesAndLineBreaks) {
  Canvas c(10, 10);
  int line = HIWORD(GetTextExtent(c.dc, "x", -1));
  int word = Width(c.dc, "Felaktigt");
  // Fits the first word with 2 pixels to spare but not the second word too, so the text has to
  // break at the space.
  RECT r{0, 0, word + 2, 0};
  EXPECT_EQ(DrawText(c.dc, "Felaktigt lösenord.", -1, &r, DT_CALCRECT | DT_WORDBREAK), 2 * line);
  RECT wide{0, 0, 400, 0};
  EXPECT_EQ(DrawText(c.dc, "Felaktigt lösenord.", -1, &wide, DT_CALCRECT | DT_WORDBREAK), line);
  // DT_CALCRECT draws nothing and pulls the right edge in from 400 to the text's own width.
  EXPECT_EQ(wide.right, Width(c.dc, "Felaktigt lösenord."));
  RECT para{0, 0, 400, 0};
  // Two line breaks in a row leave an empty line between the words, which counts towards the
  // height.
  EXPECT_EQ(DrawText(c.dc, "Ett.\n\nTvå.", -1, &para, DT_CALCRECT | DT_WORDBREAK), 3 * line);
}

TEST_F(TextTest, MnemonicsUnderlineAndDoubleAmpersandIsOne) {
  Canvas c(10, 10);
  RECT m{0, 0, 200, 0};
  DrawText(c.dc, "a&&b", -1, &m, DT_CALCRECT | DT_SINGLELINE);
  EXPECT_EQ(m.right, Width(c.dc, "a&b"));
  RECT n{0, 0, 200, 0};
  DrawText(c.dc, "&Hjälp", -1, &n, DT_CALCRECT | DT_SINGLELINE);
  EXPECT_EQ(n.right, Width(c.dc, "Hjälp"));
  RECT p{0, 0, 200, 0};
  DrawText(c.dc, "&Hjälp", -1, &p, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  EXPECT_EQ(p.right, Width(c.dc, "&Hjälp"));

  // The underline: a row below the baseline under the marked letter only.
  Canvas plain(60, 20), marked(60, 20);
  RECT r{0, 0, 60, 20};
  DrawText(plain.dc, "Hj", -1, &r, DT_SINGLELINE);
  DrawText(marked.dc, "&Hj", -1, &r, DT_SINGLELINE);
  TEXTMETRIC tm;
  GetTextMetrics(marked.dc, &tm);
  // The text starts at row 0, so tmAscent is the first row below the baseline and the underline
  // lies one further down.
  int row = tm.tmAscent + 1;
  int h = Width(marked.dc, "H");
  EXPECT_EQ(marked.Count(RGB(0, 0, 0), RECT{0, row, h, row + 1}), h);
  // Without the mark the same row is not full, so the line cannot come from the glyph itself.
  EXPECT_LT(plain.Count(RGB(0, 0, 0), RECT{0, row, h, row + 1}), h);
}
