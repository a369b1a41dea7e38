// The loader: palettes from both colour-table layouts, where the bits start, chunked reading,
// and clean failure (result 0, palette 0, nothing left behind) for every kind of bad file.
#include "bitmap/loader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>


#include "bitmap/dib_writer.h"
#include "host/startup.h"
#include "platform/gdi/internal.h"
#include "support/memory_limit.h"
#include "support/platform_fixture.h"

using namespace win;
using namespace dibtest;

namespace {

// Fixture for the loader tests. A test writes its files through Write, runs a loader through one
// of the Expect helpers, and each of those ends by comparing the platform's live counts with the
// ones taken in SetUp. A handle that a test still holds at that moment therefore counts as a leak.
class LoaderTest : public testing_support::HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    programInstance = HINSTANCE(1);
    // The process id keeps test processes that run at the same time out of each other's directory.
    dir_ = ::testing::TempDir() + "loader_" + std::to_string(getpid()) + "/";
    mkdir(dir_.c_str(), 0700);
    // Taken after the base fixture's SetUp, so whatever that leaves alive belongs to the baseline.
    before_ = seam::Live();
  }
  void TearDown() override {
    // The files go first, because rmdir removes only an empty directory.
    for (const std::string& p : written_) unlink(p.c_str());
    rmdir(dir_.c_str());
    HeadlessTest::TearDown();
  }
  std::string Write(const Bytes& bytes) {
    // The name comes from the number of files on record, so the first is p0.bmp. Removing an entry
    // from written_ frees its name for the next file.
    std::string path = dir_ + "p" + std::to_string(written_.size()) + ".bmp";
    WriteFile(path, bytes);
    written_.push_back(path);
    return path;
  }

  // Loads, checks the result against the expected pixels and palette, and deletes both again.
  void ExpectLoads(const std::string& path, int width, int height,
                   const std::vector<uint32_t>& pixels, const std::vector<uint32_t>& palette) {
    // A nonzero value that no load returned: a loader that forgets to set the palette leaves it at
    // 77 and fails the check for a missing palette.
    HPALETTE pal(77);
    HBITMAP b = LoadPicture(path, &pal);
    // A fatal failure leaves only this helper. The calling test carries on.
    ASSERT_TRUE(b);
    const gdi::Bitmap* made = gdi::FindBitmap(b);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->width, width);
    EXPECT_EQ(made->height, height);
    EXPECT_EQ(made->pixels, pixels);
    EXPECT_EQ(static_cast<bool>(pal), !palette.empty());
    if (pal) {
      // Room for more than the 256 colours an 8-bit picture can index, so a palette with too many
      // entries shows up in the count instead of being cut to fit.
      std::vector<PALETTEENTRY> entries(300);
      UINT n = GetPaletteEntries(pal, 0, 300, entries.data());
      ASSERT_EQ(n, palette.size());
      for (UINT i = 0; i < n; ++i) {
        // Expected colours are 0xRRGGBB: 0x102030 must come back as red 0x10, green 0x20 and blue
        // 0x30.
        EXPECT_EQ(entries[i].peRed, (palette[i] >> 16) & 0xFF) << i;
        EXPECT_EQ(entries[i].peGreen, (palette[i] >> 8) & 0xFF) << i;
        EXPECT_EQ(entries[i].peBlue, palette[i] & 0xFF) << i;
        EXPECT_EQ(entries[i].peFlags, 0) << i;
      }
      EXPECT_TRUE(DeleteObject(pal));
    }
    EXPECT_TRUE(DeleteObject(b));
    ExpectNothingLeft();
  }

  // The palette starts out nonzero here too, so a failed load has to clear it and not merely leave
  // it alone.
  void ExpectFails(const std::string& path) {
    HPALETTE pal(77);
    EXPECT_FALSE(LoadPicture(path, &pal));
    EXPECT_FALSE(pal);
    ExpectNothingLeft();
  }

  // The part loader refuses the file too, whatever the part's size.
  void ExpectBothFail(const std::string& path) {
    ExpectFails(path);
    // One pixel, a few pixels, and far more than any of the pictures hold, so that neither a tiny
    // request nor one cut down to the picture's size gets past the checks on the file.
    for (auto [w, h] : {std::pair{1, 1}, std::pair{3, 2}, std::pair{100000, 100000}}) {
      SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
      HPALETTE pal(77);
      EXPECT_FALSE(LoadPicturePart(path, w, h, &pal));
      EXPECT_FALSE(pal);
      ExpectNothingLeft();
    }
  }

  // Compares all four counts with those from SetUp. The caller must delete its bitmap and palette
  // first.
  void ExpectNothingLeft() {
    seam::LiveCounts now = seam::Live();
    EXPECT_EQ(now.gdiObjects, before_.gdiObjects);
    EXPECT_EQ(now.memoryBlocks, before_.memoryBlocks);
    EXPECT_EQ(now.files, before_.files);
    EXPECT_EQ(now.deviceContexts, before_.deviceContexts);
  }

  std::string dir_;
  std::vector<std::string> written_;
  seam::LiveCounts before_;
};

IndexPicture Sample8() {
  IndexPicture p = SamplePicture(16);
  // Indices 0 to 15 become 7 to 202, in steps of 13. They stay distinct and fit a byte, and most
  // of them lie beyond the first 16 palette entries.
  for (uint8_t& v : p.index) v = static_cast<uint8_t>(v * 13 + 7);  // indices across 0..255
  return p;
}

// With no count in the header, 8 bits imply 256 entries, so the bits start 1024 bytes after the
// header.
TEST_F(LoaderTest, EightBitsWithoutColoursUsedHaveAPaletteOf256) {
  const IndexPicture p = Sample8();
  const auto colors = SampleColors(256);
  const Bytes packed = InfoHeader(7, 5, 8) + ColorTable(colors, 4) + PackIndexRows(p, 8);
  ExpectLoads(Write(BitmapFile(packed)), 7, 5, Expected(p, colors), colors);
}

// Both the palette's size and the start of the bits follow from the count of 20. A loader that
// assumed 256 entries would look for the bits 1024 bytes after the header, beyond the end of this
// file.
TEST_F(LoaderTest, ColoursUsedSetsThePaletteAndWhereTheBitsStart) {
  const IndexPicture p = SamplePicture(16);
  const auto colors = SampleColors(20);
  const Bytes packed = InfoHeader(7, 5, 8, BI_RGB, 20) + ColorTable(colors, 4) +
                       PackIndexRows(p, 8);  // the bits 80 bytes after the header
  ExpectLoads(Write(BitmapFile(packed)), 7, 5, Expected(p, colors), colors);
}

TEST_F(LoaderTest, Os2FourBitsTakeTheirPaletteFromThreeByteEntries) {
  const IndexPicture p = SamplePicture(16);
  const auto colors = SampleColors(16);
  const Bytes packed = CoreHeader(7, 5, 4) + ColorTable(colors, 3) + PackIndexRows(p, 4);
  // Checks the test's own input: a 12-byte header, 16 entries of 3 bytes, and 5 rows whose 28 bits
  // are padded to 4 bytes, 80 bytes in all.
  ASSERT_EQ(packed.size(), 12u + 48u + 5 * 4u);
  ExpectLoads(Write(BitmapFile(packed)), 7, 5, Expected(p, colors), colors);
}

TEST_F(LoaderTest, TwentyFourBitsWithoutColoursUsedHaveNoPalette) {
  const std::vector<uint32_t> rgb = {0x102030, 0xFFFFFF, 0x000000, 0x0A0B0C, 0x7F8081, 0x010000};
  // Three pixels take 9 bytes and are padded to 12, so a loader that ignored the padding would get
  // the second row wrong.
  const Bytes packed = InfoHeader(3, 2, 24) + PackRgbRows(3, 2, rgb);
  ExpectLoads(Write(BitmapFile(packed)), 3, 2, rgb, {});
}

TEST_F(LoaderTest, TwentyFourBitsWithColoursUsedHaveAPaletteAndBitsAfterIt) {
  const std::vector<uint32_t> rgb = {0x102030, 0xFFFFFF, 0x000000, 0x0A0B0C};
  // The pixels carry their own colours and do not index this table, yet its 64 bytes lie before
  // the bits and must be skipped. The negative height also makes this a top-down picture, with its
  // first row stored first.
  const auto colors = SampleColors(16);
  const Bytes packed =
      InfoHeader(2, -2, 24, BI_RGB, 16) + ColorTable(colors, 4) + PackRgbRows(2, 2, rgb, true);
  ExpectLoads(Write(BitmapFile(packed)), 2, 2, rgb, colors);
}

TEST_F(LoaderTest, RunLengthFilesLoad) {
  const IndexPicture p = SamplePicture(16);
  const auto colors = SampleColors(16);
  ExpectLoads(Write(BitmapFile(InfoHeader(7, 5, 4, BI_RLE4) + ColorTable(colors, 4) +
                               EncodeRunLength(p, 4))),
              7, 5, Expected(p, colors), colors);
  const IndexPicture q = Sample8();
  const auto colors256 = SampleColors(256);
  ExpectLoads(Write(BitmapFile(InfoHeader(7, 5, 8, BI_RLE8) + ColorTable(colors256, 4) +
                               EncodeRunLength(q, 8))),
              7, 5, Expected(q, colors256), colors256);
}

TEST_F(LoaderTest, TheOffsetOfBitsIsNotUsed) {
  // Two bytes of gap before the stated offset: they are taken as the first pixel bytes.
  const auto colors = SampleColors(4);
  const Bytes packed =
      InfoHeader(4, 1, 8, BI_RGB, 4) + ColorTable(colors, 4) + Bytes{3, 2} + Bytes{0, 1, 2, 3};
  // The row takes four bytes straight after the colour table: 3 and 2 from the gap, then 0 and 1.
  // Had the stated offset of 72 been followed, the colours would be 0, 1, 2, 3.
  const std::vector<uint32_t> expected = {colors[3], colors[2], colors[0], colors[1]};
  ExpectLoads(Write(BitmapFile(packed, 14 + 40 + 16 + 2)), 4, 1, expected, colors);
}

TEST_F(LoaderTest, LargeFilesAreReadInChunksOf32767Bytes) {
  // 100 x 240 at 24 bits: 72000 bytes of bits, 72040 after the file header: three chunks.
  std::vector<uint32_t> rgb(100 * 240);
  // The product is cut to 32 bits and the shift leaves a 24-bit colour. Neighbouring pixels differ
  // widely, so a chunk stored at the wrong place changes the picture visibly.
  for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<uint32_t>(i * 2654435761u) >> 8;
  const std::string path = Write(BitmapFile(InfoHeader(100, 240, 24) + PackRgbRows(100, 240, rgb)));
  // Reads: the file header, then the three chunks. Failing the fourth read fails the load;
  // a fifth would never come.
  seam::FailCall("_lread", 4);
  ExpectFails(path);
  seam::ClearFailures();
  // The armed failure must stay unused: a loader that read once more, for instance to look for the
  // end of the file, would fail here.
  seam::FailCall("_lread", 5);
  ExpectLoads(path, 100, 240, rgb, {});
}

TEST_F(LoaderTest, FilesThatAreNotBitmapsFail) {
  // One pixel of three bytes, padded to a row of four. The cases below that reuse this pixel data
  // are complete in their bits and are refused for another reason.
  const Bytes good = InfoHeader(1, 1, 24) + Bytes{1, 2, 3, 0};
  ExpectBothFail(Write(BitmapFile(good, 0, "MB")));
  ExpectBothFail(dir_ + "missing.bmp");
  // The directory itself: a path that exists but is not a file.
  ExpectBothFail(dir_);
  ExpectBothFail(Write(Bytes{'B', 'M', 0, 0}));
  ExpectBothFail(Write(BitmapFile(Bytes{})));       // exactly 14 bytes
  ExpectBothFail(Write(BitmapFile(Bytes{40, 0})));  // the header size cut short
  // A header size of 108 is neither the 40 nor the 12 of the two headers the loader takes.
  ExpectBothFail(Write(BitmapFile(OtherHeader(108, 1, 1, 24) + Bytes{1, 2, 3, 0})));
  ExpectBothFail(Write(BitmapFile(InfoHeader(1, 1, 24))));  // no bits
}

// The sizes are chosen to break arithmetic as well as reads. 0x40000001 colours of 4 bytes come to
// 4 in 32 bits, which would fit the file. An 8-bit picture of 65535 x 65535 needs 65536 x 65535 =
// 4294901760 bytes, more than a signed 32-bit count holds. BitsCutShort has 38 of its 40 bytes.
TEST_F(LoaderTest, HostileFilesFailCleanly) {
  const auto colors = SampleColors(256);
  // The last four cases break the run-length stream: a run of 3 in a row of 2, an end of line
  // where the data stops without the end marker 0 1, a move 9 rows up in a picture of 2, and 8
  // literal pixels announced with 2 present. That last picture is 9 wide, so the literals would
  // fit the row and the missing data is what counts.
  struct Case {
    const char* name;
    Bytes packed;
  } cases[] = {
      {"BitsCutShort", InfoHeader(7, 5, 8) + ColorTable(colors, 4) + Bytes(5 * 8 - 2, 0)},
      {"ColourTableCutShort", InfoHeader(7, 5, 8) + ColorTable(SampleColors(100), 4)},
      {"ColoursUsedBeyondAPalette",
       InfoHeader(1, 1, 8, BI_RGB, 300) + ColorTable(SampleColors(300), 4) + Bytes(4, 0)},
      {"ColoursUsedThatWouldWrap", InfoHeader(1, 1, 24, BI_RGB, 0x40000001) + Bytes(64, 0)},
      {"ZeroWidth", InfoHeader(0, 5, 24) + Bytes(64, 0)},
      {"ZeroHeight", InfoHeader(5, 0, 24) + Bytes(64, 0)},
      {"NegativeWidth", InfoHeader(-5, 5, 24) + Bytes(64, 0)},
      {"HugeInTinyFile", InfoHeader(0x7FFFFFFF, 0x7FFFFFFF, 24) + Bytes(64, 0)},
      {"Os2HugeInTinyFile", CoreHeader(65535, 65535, 8) + ColorTable(colors, 3) + Bytes(64, 0)},
      {"SixteenBits", InfoHeader(2, 2, 16) + Bytes(64, 0)},
      {"ThirtyTwoBits", InfoHeader(2, 2, 32) + Bytes(64, 0)},
      {"BitFields", InfoHeader(2, 2, 32, BI_BITFIELDS) + Bytes(64, 0)},
      {"RunPastTheRow", InfoHeader(2, 2, 8, BI_RLE8) + ColorTable(colors, 4) + Bytes{3, 1, 0, 1}},
      {"NoEndOfBitmap", InfoHeader(2, 2, 8, BI_RLE8) + ColorTable(colors, 4) + Bytes{2, 1, 0, 0}},
      {"DeltaBeyond", InfoHeader(2, 2, 8, BI_RLE8) + ColorTable(colors, 4) + Bytes{0, 2, 0, 9}},
      {"AbsoluteLongerThanData",
       InfoHeader(9, 2, 8, BI_RLE8) + ColorTable(colors, 4) + Bytes{0, 8, 1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectBothFail(Write(BitmapFile(c.packed)));
  }
}

// Two outcomes are kept apart. A failure on the way to the bitmap fails the whole load, while one
// that touches just the palette gives the same picture with palette 0.
TEST_F(LoaderTest, PlatformFailuresFailTheLoadOrDropThePalette) {
  const IndexPicture p = SamplePicture(16);
  const auto colors = SampleColors(16);
  const std::string path =
      Write(BitmapFile(InfoHeader(7, 5, 4) + ColorTable(colors, 4) + PackIndexRows(p, 4)));
  // Bitmap pixels are compared as colours, not indices, so the same list serves for the loads that
  // lose their palette.
  const auto pixels = Expected(p, colors);

  for (const char* op :
       {"OpenFile", "_llseek", "_lread", "GlobalLock", "GetDC", "CreateDIBitmap"}) {
    SCOPED_TRACE(op);
    seam::FailCall(op, 1);
    ExpectFails(path);
    seam::ClearFailures();
  }
  seam::FailCall("GlobalAlloc", 1);  // the packed block
  ExpectFails(path);
  seam::ClearFailures();
  // The temporary palette block, the palette itself: the picture loads without a palette.
  seam::FailCall("GlobalAlloc", 2);
  ExpectLoads(path, 7, 5, pixels, {});
  seam::ClearFailures();
  seam::FailCall("CreatePalette", 1);
  ExpectLoads(path, 7, 5, pixels, {});
}

TEST_F(LoaderTest, APictureTooLargeForTheMemoryLeftFailsToLoad) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's allocator ends the program when memory is refused";
#else
  // 8192 x 8192 from a stream that is only its end: 256 MiB of pixels from a tiny file.
  const std::string path = Write(BitmapFile(InfoHeader(8192, 8192, 8, BI_RLE8) +
                                            ColorTable(SampleColors(256), 4) + Bytes{0, 1}));
  // The block runs in a child process, so the memory limit ends with it. The child exits with 0
  // only if the load failed, the palette was cleared, and a 512 MiB block was refused as well,
  // which shows that the limit was in force.
  EXPECT_EXIT(
      {
        testing_support::LimitMemoryToWhatIsUsedPlus(64 << 20);
        HPALETTE pal(77);
        const bool loaded = static_cast<bool>(LoadPicture(path, &pal));
        const bool allocated = static_cast<bool>(GlobalAlloc(GMEM_MOVEABLE, 512u << 20));
        _exit(!loaded && !pal && !allocated ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
#endif
}

// --- the top-left part ---

std::vector<uint32_t> PaletteColors(HPALETTE pal) {
  std::vector<uint32_t> out;
  if (!pal) return out;
  std::vector<PALETTEENTRY> entries(300);
  UINT n = GetPaletteEntries(pal, 0, 300, entries.data());
  for (UINT i = 0; i < n; ++i)
    out.push_back(uint32_t{entries[i].peRed} << 16 | uint32_t{entries[i].peGreen} << 8 |
                  entries[i].peBlue);
  return out;
}

// A picture of noise that run-length coding cannot shrink much: its stream is longer than the
// window the stream is read through.
IndexPicture NoisePicture(int width, int height, int colors) {
  IndexPicture p{width, height, {}};
  // A fixed start value gives the same picture on each run, so a failure can be repeated.
  uint32_t v = 12345;
  // Of every 50 pixels the first ten are colour 3 % colors and the other forty are noise. At a
  // width of 301 the repeats begin one pixel further left in each row, so they start at odd and
  // even places, which matters where two pixels share a byte.
  for (int i = 0; i < width * height; ++i) {
    // The unsigned product wraps at 32 bits by design. The pixel is taken from the upper half of
    // the value, because the low bits of such a generator repeat after short periods.
    v = v * 1103515245u + 12345u;
    // Stretches of repeats between the noise, so both kinds of run come.
    p.index.push_back(static_cast<uint8_t>((i % 50 < 10 ? 3u : v >> 16) % colors));
  }
  return p;
}

std::vector<uint32_t> NoiseRgb(int width, int height) {
  std::vector<uint32_t> rgb(static_cast<size_t>(width) * height);
  // Pixel 0 is 0, pixel 1 is 0x9E3779 and pixel 2 is 0x3C6EF3: the product modulo 2^32 without its
  // lowest byte.
  for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<uint32_t>(i * 2654435761u) >> 8;
  return rgb;
}

// The packed bytes are what follows the 14-byte file header, which BitmapFile puts in front.
struct PartFile {
  const char* name;
  Bytes packed;
};

// The pictures that both the comparison with the whole and the cutting test run through: each bit
// depth, both headers, both row orders and both run-length forms. A new format added here is
// covered by both tests.
std::vector<PartFile> PartFiles() {
  const IndexPicture p = SamplePicture(16);
  const IndexPicture two = SamplePicture(2);
  const IndexPicture q = Sample8();
  const auto c2 = SampleColors(2), c16 = SampleColors(16), c20 = SampleColors(20),
             c256 = SampleColors(256);
  const IndexPicture wide1 = NoisePicture(37, 9, 2);  // rows of 37 bits: 5 bytes, padded to 8
  const IndexPicture noise8 = NoisePicture(300, 300, 256);
  const IndexPicture noise4 = NoisePicture(301, 200, 16);
  // Rows of 13 pixels take 39 bytes and are padded to 40. Rows of 300 need no padding, and their
  // 180000 bytes are well beyond one 32767-byte chunk.
  const std::vector<uint32_t> rgb13 = NoiseRgb(13, 11), rgb300 = NoiseRgb(300, 200);
  // Rle8WithDeltas, from the bottom row up: two pixels of colour 5, a move one right and one up to
  // x = 3, three pixels of 7, end of line, then the literals 9, 8, 2 with a padding byte, one
  // pixel of 4, and the end. The top row is never written.
  return {
      {"OneBit", InfoHeader(7, 5, 1) + ColorTable(c2, 4) + PackIndexRows(two, 1)},
      {"OneBitOddWidth", InfoHeader(37, 9, 1) + ColorTable(c2, 4) + PackIndexRows(wide1, 1)},
      {"OneBitTopDown", InfoHeader(37, -9, 1) + ColorTable(c2, 4) + PackIndexRows(wide1, 1, true)},
      {"FourBits", InfoHeader(7, 5, 4) + ColorTable(c16, 4) + PackIndexRows(p, 4)},
      {"FourBitsOs2", CoreHeader(7, 5, 4) + ColorTable(c16, 3) + PackIndexRows(p, 4)},
      {"EightBitsColoursUsed20",
       InfoHeader(7, 5, 8, BI_RGB, 20) + ColorTable(c20, 4) + PackIndexRows(p, 8)},
      {"EightBitsTopDown", InfoHeader(7, -5, 8) + ColorTable(c256, 4) + PackIndexRows(q, 8, true)},
      {"EightBitsOs2", CoreHeader(7, 5, 8) + ColorTable(c256, 3) + PackIndexRows(q, 8)},
      {"TwentyFourBitsOddWidth", InfoHeader(13, 11, 24) + PackRgbRows(13, 11, rgb13)},
      {"TwentyFourBitsTopDown", InfoHeader(13, -11, 24) + PackRgbRows(13, 11, rgb13, true)},
      {"TwentyFourBitsOs2", CoreHeader(13, 11, 24) + PackRgbRows(13, 11, rgb13)},
      {"TwentyFourBitsWithAPalette",
       InfoHeader(13, 11, 24, BI_RGB, 16) + ColorTable(c16, 4) + PackRgbRows(13, 11, rgb13)},
      {"TwentyFourBitsLarge", InfoHeader(300, 200, 24) + PackRgbRows(300, 200, rgb300)},
      {"Rle8", InfoHeader(7, 5, 8, BI_RLE8) + ColorTable(c256, 4) + EncodeRunLength(q, 8)},
      {"Rle4", InfoHeader(7, 5, 4, BI_RLE4) + ColorTable(c16, 4) + EncodeRunLength(p, 4)},
      // Deltas and lines ended early leave pixels at colour 0.
      {"Rle8WithDeltas", InfoHeader(6, 4, 8, BI_RLE8, 16) + ColorTable(c16, 4) +
                             Bytes{2, 5, 0, 2, 1, 1, 3, 7, 0, 0, 0, 3, 9, 8, 2, 0, 1, 4, 0, 1}},
      {"Rle8LongerThanItsWindow",
       InfoHeader(300, 300, 8, BI_RLE8) + ColorTable(c256, 4) + EncodeRunLength(noise8, 8)},
      {"Rle4OddWidth",
       InfoHeader(301, 200, 4, BI_RLE4) + ColorTable(c16, 4) + EncodeRunLength(noise4, 4)},
  };
}

TEST_F(LoaderTest, ThePartIsTheTopLeftOfTheWholePictureWithTheSamePalette) {
  for (const PartFile& f : PartFiles()) {
    SCOPED_TRACE(f.name);
    const std::string path = Write(BitmapFile(f.packed));
    HPALETTE wholePalette(77);
    HBITMAP whole = LoadPicture(path, &wholePalette);
    ASSERT_TRUE(whole);
    // A copy, because the bitmap is deleted before the parts are made. With the whole picture
    // gone, the live counts in the loop concern the part alone.
    const gdi::Bitmap wholeBits = *gdi::FindBitmap(whole);
    const std::vector<uint32_t> colors = PaletteColors(wholePalette);
    DeleteObject(whole);
    if (wholePalette) DeleteObject(wholePalette);
    const int w = wholeBits.width, h = wholeBits.height;
    // The full size, one less each way, a single pixel, a narrow strip of full height, a low strip
    // of full width, and more than the picture has.
    for (auto [pw, ph] : {std::pair{w, h}, std::pair{w - 1, h - 1}, std::pair{1, 1},
                          std::pair{3, h}, std::pair{w, 2}, std::pair{w + 5, h + 9}}) {
      SCOPED_TRACE(std::to_string(pw) + " x " + std::to_string(ph));
      HPALETTE pal(77);
      HBITMAP part = LoadPicturePart(path, pw, ph, &pal);
      ASSERT_TRUE(part);
      const gdi::Bitmap* made = gdi::FindBitmap(part);
      ASSERT_NE(made, nullptr);
      // A request beyond the picture is cut to it: 12 x 14 of a 7 x 5 picture gives 7 x 5. The two
      // pixel lists below therefore have different row lengths, kw and w.
      const int kw = std::min(pw, w), kh = std::min(ph, h);
      ASSERT_EQ(made->width, kw);
      ASSERT_EQ(made->height, kh);
      for (int y = 0; y < kh; ++y)
        for (int x = 0; x < kw; ++x)
          ASSERT_EQ(made->pixels[static_cast<size_t>(y) * kw + x],
                    wholeBits.pixels[static_cast<size_t>(y) * w + x])
              << x << "," << y;
      // The part keeps the full palette, even if its few pixels use hardly any of the colours.
      EXPECT_EQ(PaletteColors(pal), colors);
      DeleteObject(part);
      if (pal) DeleteObject(pal);
      ExpectNothingLeft();
    }
  }
}

TEST_F(LoaderTest, ThePartOfAFileCutShortAnywhereFailsAsTheWholeDoes) {
  // Cut after every byte of the headers and colour table, and at points in the bits, including
  // in rows the part never shows (the bottom rows come first in the file).
  for (const PartFile& f : PartFiles()) {
    SCOPED_TRACE(f.name);
    const Bytes file = BitmapFile(f.packed);
    std::vector<size_t> cuts;
    // One byte at a time up to 80, then a fortieth of the file: 4501 bytes for the 180054-byte
    // picture. The max keeps the step from becoming 0, which would loop forever.
    for (size_t cut = 0; cut < file.size(); cut += cut < 80 ? 1 : std::max<size_t>(1, file.size() / 40))
      cuts.push_back(cut);
    // The last three bytes hold row padding or the end of a stream, and the coarse steps could
    // pass over them.
    for (size_t back : {1, 2, 3})
      if (file.size() >= back) cuts.push_back(file.size() - back);
    for (size_t cut : cuts) {
      SCOPED_TRACE(cut);
      const std::string path = Write(Bytes(file.begin(), file.begin() + cut));
      HPALETTE pal(77);
      HBITMAP whole = LoadPicture(path, &pal);
      const bool wholeLoads = static_cast<bool>(whole);
      const std::vector<uint32_t> colors = PaletteColors(pal);
      if (whole) DeleteObject(whole);
      if (pal) DeleteObject(pal);
      HBITMAP part = LoadPicturePart(path, 2, 2, &pal);
      // The whole load is the reference: the test does not say which cuts must fail, only that
      // both loaders agree on each.
      EXPECT_EQ(static_cast<bool>(part), wholeLoads);
      EXPECT_EQ(PaletteColors(pal), colors);
      if (part) DeleteObject(part);
      if (pal) DeleteObject(pal);
      ExpectNothingLeft();
      // Unlinking and dropping the entry belong together. The files do not pile up over hundreds
      // of cuts, and the next one takes the same name.
      unlink(path.c_str());
      written_.pop_back();
    }
  }
}

TEST_F(LoaderTest, ThePartFailsCleanlyWhenThePlatformFails) {
  const IndexPicture p = NoisePicture(301, 200, 16);
  const auto colors = SampleColors(16);
  const std::string path = Write(
      BitmapFile(InfoHeader(301, 200, 4, BI_RLE4) + ColorTable(colors, 4) + EncodeRunLength(p, 4)));
  // Every read, seek and block the part takes, one at a time.
  for (const char* op : {"OpenFile", "_llseek", "_lread", "GlobalAlloc", "GlobalLock", "GetDC",
                         "CreateDIBitmapPart"}) {
    // Where an operation is called fewer than n times, the armed failure is never reached and the
    // part must simply load.
    for (int n = 1; n <= 6; ++n) {
      SCOPED_TRACE(std::string(op) + " " + std::to_string(n));
      seam::FailCall(op, n);
      HPALETTE pal(77);
      HBITMAP part = LoadPicturePart(path, 20, 20, &pal);
      // Disarmed before the checks and deletions, so a failure that was not used up cannot strike
      // there or in the next round.
      seam::ClearFailures();
      if (part) {
        // A failure that came after the part was made, or one of the palette's: still a whole part.
        EXPECT_EQ(gdi::FindBitmap(part)->width, 20);
        DeleteObject(part);
      } else {
        // A failed load must leave palette 0, whereas a part that was made may come with or
        // without one.
        EXPECT_FALSE(pal);
      }
      if (pal) DeleteObject(pal);
      ExpectNothingLeft();
    }
  }
}

TEST_F(LoaderTest, ThePartNeedsNeitherTheWholeFileNorTheWholePictureInMemory) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's allocator ends the program when memory is refused";
#else
  // 12 MB of bits at 24 bits, and a run-length stream of 8192 x 8192 (256 MiB of pixels) that is
  // only its end: with 8 MB to spare neither loads whole, and a part of each does.
  std::vector<uint32_t> rgb(2000 * 2000);
  // 2000 is a multiple of 200, so each row is the same ramp of greys. Column 199 of the top row
  // must be 0xC7C7C7 in the part.
  for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<uint32_t>(i % 200) * 0x010101u;
  const std::string big = Write(BitmapFile(InfoHeader(2000, 2000, 24) + PackRgbRows(2000, 2000, rgb)));
  const std::string runs = Write(BitmapFile(InfoHeader(8192, 8192, 8, BI_RLE8) +
                                            ColorTable(SampleColors(256), 4) + Bytes{0, 1}));
  // The pictures are built before the child sets its limit, so they count as memory already used.
  // The 24-bit file has no palette, so the one checked at the end must come from the run-length
  // part.
  EXPECT_EXIT(
      {
        testing_support::LimitMemoryToWhatIsUsedPlus(8 << 20);
        HPALETTE pal(77);
        bool ok = !LoadPicture(big, &pal) && !LoadPicture(runs, &pal);
        HBITMAP part = LoadPicturePart(big, 300, 200, &pal);
        ok = ok && part && gdi::FindBitmap(part)->pixels[199] == 199u * 0x010101u;
        HBITMAP runsPart = LoadPicturePart(runs, 300, 200, &pal);
        ok = ok && runsPart && pal;
        _exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
#endif
}

}  // namespace
