// Device-independent bitmaps: every layout, bit count and compression decodes to known pixels;
// hostile headers and streams fail without reading outside their bytes.
#include "platform/gdi/dib.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "bitmap/dib_writer.h"
#include "platform/backend/headless/headless.h"
#include "platform/gdi/internal.h"
#include "support/platform_fixture.h"

using namespace win;
using namespace dibtest;

namespace {

// One decoding result. The pixels are 0xRRGGBB values with the top row first, whichever way the
// rows were stored.
struct Decoded {
  bool ok = false;
  std::vector<uint32_t> pixels;
  int width = 0;
  int height = 0;
};

// Decodes from copies that end exactly where the given bytes end, so that AddressSanitizer sees
// any read past them.
Decoded Decode(const Bytes& info, const Bytes& bits) {
  Decoded d;
  std::unique_ptr<uint8_t[]> i(new uint8_t[info.size() + 1]);
  std::unique_ptr<uint8_t[]> b(new uint8_t[bits.size() + 1]);
  std::copy(info.begin(), info.end(), i.get());
  std::copy(bits.begin(), bits.end(), b.get());
  d.ok = gdi::DecodeDib(i.get(), info.size(), b.get(), bits.size(), &d.pixels, &d.width, &d.height);
  return d;
}

// Header and colour table for an uncompressed picture with palette indices. A negative height in
// the header marks rows stored top down, and each table entry takes 4 bytes.
Bytes Indexed40(const IndexPicture& p, int bitCount, const std::vector<uint32_t>& colors,
                bool topDown = false) {
  return InfoHeader(p.width, topDown ? -p.height : p.height, bitCount) + ColorTable(colors, 4);
}

}  // namespace

// --- every variant against pixels the test knows ---

struct Variant {
  // One storage layout for the same kind of sample picture. The 12-byte header has no field for
  // compression and cannot express top-down rows, so its variants use BI_RGB and false.
  const char* name;
  int headerBytes;  // 40 or 12
  int bitCount;
  uint32_t compression;
  bool topDown;
};

class DibVariantTest : public ::testing::TestWithParam<Variant> {};

// Builds the picture's file bytes in the layout under test and compares the decoded pixels with
// values computed from the picture directly. The expected pixels are the same for bottom-up and
// top-down storage, so a missed flip shows up as a mismatch.
TEST_P(DibVariantTest, DecodesToTheKnownPixels) {
  const Variant& v = GetParam();
  // 1, 4 and 8 bits give 2, 16 and 256 colours. A 24-bit picture stores no table, so 16 is merely
  // how many different colours the sample uses; 1 << 24 would ask for millions.
  const int colorCount = v.bitCount == 24 ? 16 : 1 << v.bitCount;
  const IndexPicture picture = SamplePicture(colorCount);
  const std::vector<uint32_t> colors = SampleColors(colorCount);
  std::vector<uint32_t> expected = Expected(picture, colors);

  Bytes info;
  Bytes bits;
  // The sign goes into the 40-byte header only; the core header below gets the plain height.
  const int height = v.topDown ? -picture.height : picture.height;
  if (v.bitCount == 24) {
    info = v.headerBytes == 40 ? InfoHeader(picture.width, height, 24)
                               : CoreHeader(picture.width, picture.height, 24);
    bits = PackRgbRows(picture.width, picture.height, expected, v.topDown);
  } else {
    // The table entries differ with the header: 4 bytes each after the 40-byte one, 3 bytes each
    // after the 12-byte one.
    info =
        v.headerBytes == 40
            ? InfoHeader(picture.width, height, v.bitCount, v.compression) + ColorTable(colors, 4)
            : CoreHeader(picture.width, picture.height, v.bitCount) + ColorTable(colors, 3);
    bits = v.compression == BI_RGB ? PackIndexRows(picture, v.bitCount, v.topDown)
                                   : EncodeRunLength(picture, v.bitCount);
  }
  Decoded d = Decode(info, bits);
  ASSERT_TRUE(d.ok);
  EXPECT_EQ(d.width, picture.width);
  // The height comes out positive even when the header held a negative one.
  EXPECT_EQ(d.height, picture.height);
  EXPECT_EQ(d.pixels, expected);
}

// Top-down rows are paired with BI_RGB only: a top-down run-length picture must be refused, which
// DibHostileTest checks.
INSTANTIATE_TEST_SUITE_P(AllLayouts, DibVariantTest,
                         ::testing::Values(Variant{"Windows1", 40, 1, BI_RGB, false},
                                           Variant{"Windows4", 40, 4, BI_RGB, false},
                                           Variant{"Windows8", 40, 8, BI_RGB, false},
                                           Variant{"Windows24", 40, 24, BI_RGB, false},
                                           Variant{"Windows1TopDown", 40, 1, BI_RGB, true},
                                           Variant{"Windows4TopDown", 40, 4, BI_RGB, true},
                                           Variant{"Windows8TopDown", 40, 8, BI_RGB, true},
                                           Variant{"Windows24TopDown", 40, 24, BI_RGB, true},
                                           Variant{"Windows8Rle8", 40, 8, BI_RLE8, false},
                                           Variant{"Windows4Rle4", 40, 4, BI_RLE4, false},
                                           Variant{"Os2_1", 12, 1, BI_RGB, false},
                                           Variant{"Os2_4", 12, 4, BI_RGB, false},
                                           Variant{"Os2_8", 12, 8, BI_RGB, false},
                                           Variant{"Os2_24", 12, 24, BI_RGB, false}),
                         [](const ::testing::TestParamInfo<Variant>& info) {
                           // The name becomes part of the test's name, where GoogleTest accepts
                           // only letters, digits and underscores, and each must be unique within
                           // the suite.
                           return std::string(info.param.name);
                         });

// --- run-length escapes written by hand ---

TEST(DibRunLength, Rle8EscapesPlacePixelsAndLeaveTheRestAtEntryZero) {
  const std::vector<uint32_t> colors = SampleColors(8);
  // The last argument limits the table to 8 entries; a zero there would mean all 256 of an 8-bit
  // picture.
  const Bytes info = InfoHeader(6, 3, 8, BI_RLE8, 8) + ColorTable(colors, 4);
  // The position starts at the left of the bottom row. The run and the absolute run fill x 0 to 5,
  // and the end of line moves to x 0 of the middle row. The delta then adds 2 and 1, which gives x
  // 2 of the top row. Pixels that are jumped over keep entry 0.
  const Bytes bits = {
      3, 5,              // bottom row: 5 5 5
      0, 3, 1, 2, 3, 0,  // absolute run of three, padded to a word
      0, 0,              // end of line
      0, 2, 2, 1,        // delta: two right, one up (to the top row)
      2, 7,              // top row: x 2..3 = 7
      0, 1,              // end of bitmap
  };
  Decoded d = Decode(info, bits);
  ASSERT_TRUE(d.ok);
  const uint32_t z = colors[0];
  const std::vector<uint32_t> expected = {
      z,         z,         colors[7], colors[7], z,         z,          // top
      z,         z,         z,         z,         z,         z,          // middle: never set
      colors[5], colors[5], colors[5], colors[1], colors[2], colors[3],  // bottom
  };
  EXPECT_EQ(d.pixels, expected);
}

TEST(DibRunLength, Rle4RunsAlternateNibblesAndOddAbsoluteRunsArePadded) {
  const std::vector<uint32_t> colors = SampleColors(16);
  const Bytes info = InfoHeader(8, 2, 4, BI_RLE4) + ColorTable(colors, 4);
  // The high nibble is the left pixel. In the bottom row 5 + 3 pixels fill the width of 8, and the
  // low nibble of 0x30 is unused. The top row stops after 5 pixels, so its last three keep entry
  // 0, and the bitmap may end there without an end of line.
  const Bytes bits = {
      5, 0x9A,                       // bottom row: 9 A 9 A 9
      0, 3,    0x12, 0x30,           // absolute 1 2 3 (two bytes: already a word)
      0, 0,                          // end of line
      0, 5,    0x45, 0x67, 0x80, 0,  // absolute 4 5 6 7 8 (three bytes, padded to four)
      0, 1,
  };
  Decoded d = Decode(info, bits);
  ASSERT_TRUE(d.ok);
  auto c = [&](int i) { return colors[i]; };
  const std::vector<uint32_t> expected = {
      c(4), c(5),  c(6), c(7),  c(8), c(0), c(0), c(0),  // top
      c(9), c(10), c(9), c(10), c(9), c(1), c(2), c(3),  // bottom
  };
  EXPECT_EQ(d.pixels, expected);
}

// --- colour table rules ---

TEST(DibColors, IndicesBeyondTheColourTableAreBlack) {
  const std::vector<uint32_t> colors = {0x102030, 0x405060};
  const Bytes info = InfoHeader(4, 1, 8, BI_RGB, 2) + ColorTable(colors, 4);
  // Four 8-bit pixels fill a row of 4 bytes exactly. Entries 2 and 255 lie outside the table of
  // two, and they must give 0 rather than make the decoding fail.
  Decoded d = Decode(info, {0, 1, 2, 255});
  ASSERT_TRUE(d.ok);
  EXPECT_EQ(d.pixels, (std::vector<uint32_t>{0x102030, 0x405060, 0, 0}));
}

TEST(DibColors, ColoursUsedGivesTheTableLengthEvenBeyondTheBitCount) {
  // A 1-bit picture with a table of 3 entries: meaningful, the third is simply never used.
  const std::vector<uint32_t> colors = {0x111111, 0x222222, 0x333333};
  const Bytes info = InfoHeader(2, 1, 1, BI_RGB, 3) + ColorTable(colors, 4);
  // The table's length follows the count in the header, 3 entries of 4 bytes, and not the 2
  // colours that one bit can select. Taking 2 would place the end of the table 4 bytes too early.
  EXPECT_EQ(gdi::DibInfoBytes(info.data(), info.size()), 40u + 12u);
  // 0x40 is 01000000 in binary, so the first pixel is entry 0 and the second entry 1. The other
  // three bytes pad the row to 4.
  Decoded d = Decode(info, {0x40, 0, 0, 0});
  ASSERT_TRUE(d.ok);
  EXPECT_EQ(d.pixels, (std::vector<uint32_t>{0x111111, 0x222222}));
}

TEST(DibRows, TheLastRowNeedsNoPadding) {
  const std::vector<uint32_t> rgb = {0x010203, 0x040506};
  // A 24-bit pixel takes 3 bytes and its row is padded to 4. Rows are stored bottom first, so the
  // buffer ends with the top row, and the least that can be decoded is 4 + 3 = 7 bytes.
  Bytes bits = PackRgbRows(1, 2, rgb);  // 2 rows of 4 bytes
  bits.pop_back();                      // the top row's padding byte
  Decoded d = Decode(InfoHeader(1, 2, 24), bits);
  ASSERT_TRUE(d.ok);
  EXPECT_EQ(d.pixels, rgb);
  bits.pop_back();  // now a byte of the pixel itself is missing
  EXPECT_FALSE(Decode(InfoHeader(1, 2, 24), bits).ok);
}

// --- hostile headers and streams ---

struct Hostile {
  // A header and a stream that must be refused together; the name says what is wrong with them.
  const char* name;
  Bytes info;
  Bytes bits;
};

class DibHostileTest : public ::testing::TestWithParam<Hostile> {};

// Besides failing, the decoder must leave its outputs alone, so that a caller keeps its earlier
// values after a refused picture.
TEST_P(DibHostileTest, FailsWithoutTouchingTheOutputs) {
  const Hostile& h = GetParam();
  Decoded d;
  // Marks that no successful decoding would leave: a size is never negative there. DecodeDib is
  // called directly below because Decode starts from a fresh result and could not carry them.
  d.pixels = {42};
  d.width = -7;
  d.height = -9;
  std::unique_ptr<uint8_t[]> i(new uint8_t[h.info.size() + 1]);
  std::unique_ptr<uint8_t[]> b(new uint8_t[h.bits.size() + 1]);
  std::copy(h.info.begin(), h.info.end(), i.get());
  std::copy(h.bits.begin(), h.bits.end(), b.get());
  EXPECT_FALSE(gdi::DecodeDib(i.get(), h.info.size(), b.get(), h.bits.size(), &d.pixels, &d.width,
                              &d.height));
  EXPECT_EQ(d.pixels, std::vector<uint32_t>{42});
  EXPECT_EQ(d.width, -7);
  EXPECT_EQ(d.height, -9);
}

// The picture is 4 wide and 2 high, which is what the run-length streams in the cases overstep.
// With no count given the table has all 256 entries.
Bytes Gray8(uint32_t colorsUsed = 0) {
  return InfoHeader(4, 2, 8, BI_RLE8, colorsUsed) + ColorTable(SampleColors(256), 4);
}
// The 4-bit counterpart of Gray8, also 4 by 2.
Bytes Gray4() {
  return InfoHeader(4, 2, 4, BI_RLE4) + ColorTable(SampleColors(16), 4);
}

// Some cases miss by a single step. Four 24-bit pixels make rows of 12 bytes without padding, so 4
// rows need 48 bytes and 47 are given. A count of 65538 cut to 16 bits would be 2, just what the
// table holds. In the 4 by 2 pictures runs of 3 and 2 reach x 5, and a third end of line leaves
// the picture where a second does not. A stream that sets every pixel still fails without its end
// of bitmap.
INSTANTIATE_TEST_SUITE_P(
    Cases, DibHostileTest,
    ::testing::Values(
        Hostile{"BitsShorterThanTheHeaderSays", InfoHeader(4, 4, 24), Bytes(16 * 3 - 1, 0)},
        Hostile{"ColoursUsedBeyondAPalette",
                InfoHeader(1, 1, 8, BI_RGB, 257) + ColorTable(SampleColors(257), 4), Bytes(4, 0)},
        Hostile{"ColoursUsedBeyondTheInfoBytes",
                InfoHeader(1, 1, 8, BI_RGB, 200) + ColorTable(SampleColors(100), 4), Bytes(4, 0)},
        Hostile{"ColoursUsedThatWouldWrapSixteenBits",
                InfoHeader(1, 1, 8, BI_RGB, 65536 + 2) + ColorTable(SampleColors(2), 4),
                Bytes(4, 0)},
        Hostile{"ZeroWidth", InfoHeader(0, 2, 24), Bytes(64, 0)},
        Hostile{"ZeroHeight", InfoHeader(2, 0, 24), Bytes(64, 0)},
        Hostile{"NegativeWidth", InfoHeader(-2, 2, 24), Bytes(64, 0)},
        Hostile{"MostNegativeHeight", InfoHeader(1, INT32_MIN, 24), Bytes(64, 0)},
        Hostile{"HugeDimensionsInATinyFile", InfoHeader(30000, 30000, 24), Bytes(64, 0)},
        Hostile{"HugeRunLengthPicture", InfoHeader(65535, 65535, 8, BI_RLE8), Bytes{0, 1}},
        Hostile{"LargeDimensionsInATinyFile", InfoHeader(8000, 8000, 24), Bytes(64, 0)},
        Hostile{"OsTwoBitsMissing", CoreHeader(2, 2, 24), Bytes{}},
        Hostile{"SixteenBits", InfoHeader(2, 2, 16), Bytes(64, 0)},
        Hostile{"ThirtyTwoBits", InfoHeader(2, 2, 32), Bytes(64, 0)},
        Hostile{"BitFields", InfoHeader(2, 2, 16, 3), Bytes(64, 0)},
        Hostile{"TwoBits", InfoHeader(2, 2, 2), Bytes(64, 0)},
        Hostile{"Rle8WithFourBits", InfoHeader(4, 2, 4, BI_RLE8) + ColorTable(SampleColors(16), 4),
                Bytes{0, 1}},
        Hostile{"TopDownRunLength",
                InfoHeader(4, -2, 8, BI_RLE8) + ColorTable(SampleColors(256), 4), Bytes{0, 1}},
        Hostile{"LargerWindowsHeader", OtherHeader(108, 2, 2, 24), Bytes(64, 0)},
        Hostile{"RunPastTheRow", Gray8(), Bytes{5, 1, 0, 1}},
        Hostile{"RunsThatAddUpPastTheRow", Gray8(), Bytes{3, 1, 2, 1, 0, 1}},
        Hostile{"AbsoluteRunPastTheRow", Gray8(), Bytes{0, 5, 1, 2, 3, 4, 5, 0, 0, 1}},
        Hostile{"RunPastTheLastRow", Gray8(), Bytes{0, 0, 0, 0, 1, 1, 0, 1}},
        Hostile{"EndOfLinePastTheLastRow", Gray8(), Bytes{0, 0, 0, 0, 0, 0, 0, 1}},
        Hostile{"DeltaBeyondTheRight", Gray8(), Bytes{0, 2, 5, 0, 0, 1}},
        Hostile{"DeltaBeyondTheTop", Gray8(), Bytes{0, 2, 0, 3, 0, 1}},
        Hostile{"NoEndOfBitmap", Gray8(), Bytes{4, 1, 0, 0, 4, 2, 0, 0}},
        Hostile{"EmptyStream", Gray8(), Bytes{}}, Hostile{"DeltaCutShort", Gray8(), Bytes{0, 2, 1}},
        Hostile{"AbsoluteRunLongerThanTheData", Gray8(), Bytes{0, 4, 1, 2, 3}},
        Hostile{"AbsoluteRunWithoutItsPadding", Gray8(), Bytes{0, 3, 1, 2, 3}},
        Hostile{"Rle4RunPastTheRow", Gray4(), Bytes{5, 0x12, 0, 1}},
        Hostile{"Rle4AbsoluteRunLongerThanTheData", Gray4(), Bytes{0, 4, 0x12}}),
    [](const ::testing::TestParamInfo<Hostile>& info) { return std::string(info.param.name); });

// Every proper prefix of both headers is tried, the empty one included. The full headers decode
// with the same bits at the end, so it is the missing header bytes that make the others fail.
// Those 64 bytes exceed the 16 that a 2 by 2 picture needs, and the surplus is accepted.
TEST(DibHostile, HeadersCutShortFail) {
  const Bytes windows = InfoHeader(2, 2, 24);
  const Bytes core = CoreHeader(2, 2, 24);
  const Bytes bits(64, 0);
  for (size_t n = 0; n < windows.size(); ++n)
    EXPECT_FALSE(Decode(Bytes(windows.begin(), windows.begin() + n), bits).ok) << n;
  for (size_t n = 0; n < core.size(); ++n)
    EXPECT_FALSE(Decode(Bytes(core.begin(), core.begin() + n), bits).ok) << n;
  EXPECT_TRUE(Decode(windows, bits).ok);
  EXPECT_TRUE(Decode(core, bits).ok);
}

TEST(DibHostile, NullBitsWithBytesClaimedFail) {
  const Bytes info = InfoHeader(1, 1, 24);
  std::vector<uint32_t> pixels;
  int w, h;
  // A size that goes with a null pointer must not be believed. The second call does the same for
  // the header, with a claimed length that would be enough for a full one.
  EXPECT_FALSE(gdi::DecodeDib(info.data(), info.size(), nullptr, 100, &pixels, &w, &h));
  EXPECT_FALSE(gdi::DecodeDib(nullptr, 40, info.data(), info.size(), &pixels, &w, &h));
}

TEST(DibRunLength, AStreamMayEndExactlyAtTheTopRowEdge) {
  // Every row ends with end of line, the last too, then end of bitmap: all inside the picture.
  const Bytes bits = {4, 1, 0, 0, 4, 2, 0, 0, 0, 1};
  Decoded d = Decode(Gray8(), bits);
  ASSERT_TRUE(d.ok);
  const auto colors = SampleColors(256);
  // The first stored row is the bottom one, so colour 2 is at the top left and colour 1 at the
  // bottom right.
  EXPECT_EQ(d.pixels[0], colors[2]);
  EXPECT_EQ(d.pixels[7], colors[1]);
}

// --- CreateDIBitmap ---

class CreateDIBitmapTest : public testing_support::HeadlessTest {};

TEST_F(CreateDIBitmapTest, MakesADeviceBitmapWithTheDecodedPixels) {
  const IndexPicture picture = SamplePicture(16);
  const auto colors = SampleColors(16);
  const Bytes info = Indexed40(picture, 4, colors);
  const Bytes bits = PackIndexRows(picture, 4);
  HDC screen = GetDC(HWND());
  // The same bytes serve as the header that gives the bitmap's size and as the description of the
  // bits.
  const auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(info.data());
  // The last two arguments go beyond the Win32 call: they give the lengths of the description and
  // of the bits, which plain pointers cannot tell.
  HBITMAP b = CreateDIBitmap(screen, header, CBM_INIT, bits.data(), info.data(), DIB_RGB_COLORS,
                             info.size(), bits.size());
  // Released before the first ASSERT, which would leave the test and skip it.
  ReleaseDC(HWND(), screen);
  ASSERT_TRUE(b);
  gdi::Bitmap* made = gdi::FindBitmap(b);
  ASSERT_NE(made, nullptr);
  // The sample picture is 7 by 5. Its odd width leaves half a byte unused in each 4-bit row.
  EXPECT_EQ(made->width, 7);
  EXPECT_EQ(made->height, 5);
  EXPECT_EQ(made->pixels, Expected(picture, colors));
  EXPECT_TRUE(DeleteObject(b));
}

// Each call differs in one respect from the one that succeeds in the test before, so its refusal
// can be put down to that difference.
TEST_F(CreateDIBitmapTest, RefusesWhatTheProgramNeverAsksFor) {
  const IndexPicture picture = SamplePicture(16);
  const Bytes info = Indexed40(picture, 4, SampleColors(16));
  const Bytes bits = PackIndexRows(picture, 4);
  const auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(info.data());
  HDC screen = GetDC(HWND());
  // Counted once the screen's context is held, so that the comparison at the end covers just the
  // refused calls. None of them may leave an object behind.
  const int before = seam::Live().gdiObjects;
  // Colours as palette indices, a context that does not exist, bits cut short.
  EXPECT_FALSE(CreateDIBitmap(screen, header, CBM_INIT, bits.data(), info.data(), DIB_PAL_COLORS,
                              info.size(), bits.size()));
  EXPECT_FALSE(CreateDIBitmap(HDC(12345), header, CBM_INIT, bits.data(), info.data(),
                              DIB_RGB_COLORS, info.size(), bits.size()));
  // A row of 7 pixels at 4 bits takes 4 bytes, so a whole row is missing here and not just
  // padding.
  EXPECT_FALSE(CreateDIBitmap(screen, header, CBM_INIT, bits.data(), info.data(), DIB_RGB_COLORS,
                              info.size(), bits.size() - 4));
  // A header of another size than the bits' description.
  const Bytes other = InfoHeader(3, 3, 24);
  // The header says 3 by 3 while the description says 7 by 5.
  EXPECT_FALSE(CreateDIBitmap(screen, reinterpret_cast<const BITMAPINFOHEADER*>(other.data()),
                              CBM_INIT, bits.data(), info.data(), DIB_RGB_COLORS, info.size(),
                              bits.size()));
  // The arguments of the next call are good ones; the failure is forced, to see that it too leaves
  // no object behind.
  seam::FailCall("CreateDIBitmap", 1);
  EXPECT_FALSE(CreateDIBitmap(screen, header, CBM_INIT, bits.data(), info.data(), DIB_RGB_COLORS,
                              info.size(), bits.size()));
  EXPECT_EQ(seam::Live().gdiObjects, before);
  ReleaseDC(HWND(), screen);
}

TEST_F(CreateDIBitmapTest, WithoutInitTheBitmapHasTheHeadersSizeAndIsBlack) {
  // A height of -2 means two rows stored top down, so the bitmap is 2 high.
  const Bytes info = InfoHeader(3, -2, 24);
  HDC screen = GetDC(HWND());
  // Without CBM_INIT there are no bits to decode, and both pointers may be null.
  HBITMAP b = CreateDIBitmap(screen, reinterpret_cast<const BITMAPINFOHEADER*>(info.data()), 0,
                             nullptr, nullptr, DIB_RGB_COLORS, info.size(), 0);
  ReleaseDC(HWND(), screen);
  ASSERT_TRUE(b);
  EXPECT_EQ(gdi::FindBitmap(b)->width, 3);
  EXPECT_EQ(gdi::FindBitmap(b)->height, 2);
  EXPECT_EQ(gdi::FindBitmap(b)->pixels, std::vector<uint32_t>(6, 0));
  DeleteObject(b);
}

// --- the headless backend's image reader ---

TEST(ReadImage, ReadsBitmapFilesAndHonoursTheirOffsetOfBits) {
  // The process id keeps test processes that run at the same time from sharing the file.
  const std::string path = ::testing::TempDir() + "read_image_" + std::to_string(getpid()) + ".bmp";
  const std::vector<uint32_t> rgb = {0xFF0000, 0x00FF00, 0x0000FF, 0x123456};
  // Two filler bytes separate the header from the pixels, and the file header gives their place as
  // 14 + 40 + 2 = 56. A reader that took the pixels to follow the header directly would start at
  // 54 and get shifted colours.
  const Bytes packed = InfoHeader(2, 2, 24) + Bytes{9, 9} + PackRgbRows(2, 2, rgb);
  WriteFile(path, BitmapFile(packed, 14 + 40 + 2));
  std::vector<uint32_t> pixels;
  int w = 0, h = 0;
  ASSERT_TRUE(headless::ReadImage(path, &pixels, &w, &h));
  EXPECT_EQ(w, 2);
  EXPECT_EQ(h, 2);
  EXPECT_EQ(pixels, rgb);
  // The same file again, now with a header that promises 2 by 2 pixels and no pixel bytes after
  // it.
  WriteFile(path, BitmapFile(InfoHeader(2, 2, 24)));
  EXPECT_FALSE(headless::ReadImage(path, &pixels, &w, &h));
  unlink(path.c_str());
}
