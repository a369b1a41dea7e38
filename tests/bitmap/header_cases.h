// Bitmap files that differ in their headers, with what the header reader says of each.
#pragma once

#include <vector>

#include "bitmap/dib_writer.h"

namespace dibtest {

// Pairs bitmap files built in memory with the answers the header reader must give for each. A case
// holds the raw file bytes, the expected result, and the fields to compare when the file is
// usable; refused cases leave those fields blank or zero. The bytes come from the writers in
// dib_writer.h, and Cut shortens a header for the truncated cases.
struct HeaderCase {
  const char* name;
  Bytes file;
  bool usable;
  const char* formatName;
  int32_t width;
  int32_t height;
  uint32_t colorCount;
  const char* compressionName;
};

// Works on its own copy. With n below the size it drops the tail: 39 leaves an information header
// one byte short of its 40.
inline Bytes Cut(Bytes b, size_t n) {
  b.resize(n);
  return b;
}

// Only the headers matter here; the files carry no pixels.
inline const std::vector<HeaderCase>& HeaderCases() {
  // Built once, on the first call. The colour count is 2 to the power of the bit count, so 0 bits
  // give 1 and 24 give 16777216, while 32 bits, whose count would not fit, are expected as 0. The
  // width 40000 shows that core header sizes are unsigned: as a signed 16-bit value it would be
  // -25536.
  static const std::vector<HeaderCase> cases = {
      {"Windows24", BitmapFile(InfoHeader(640, 480, 24)), true, "Windows Bitmap", 640, 480,
       16777216, "RGB"},
      {"WindowsRle8", BitmapFile(InfoHeader(10, -20, 8, 1)), true, "Windows Bitmap", 10, -20, 256,
       "RLE8"},
      {"WindowsRle4", BitmapFile(InfoHeader(3, 4, 4, 2)), true, "Windows Bitmap", 3, 4, 16, "RLE4"},
      {"WindowsBitFields", BitmapFile(InfoHeader(3, 4, 16, 3)), true, "Windows Bitmap", 3, 4, 65536,
       ""},
      {"WindowsOddCompression", BitmapFile(InfoHeader(3, 4, 8, 0x12345678)), true, "Windows Bitmap",
       3, 4, 256, ""},
      {"Windows1", BitmapFile(InfoHeader(1, 1, 1)), true, "Windows Bitmap", 1, 1, 2, "RGB"},
      {"Windows32", BitmapFile(InfoHeader(2, 2, 32)), true, "Windows Bitmap", 2, 2, 0, "RGB"},
      {"WindowsNegativeWidth", BitmapFile(InfoHeader(-5, 0, 0)), true, "Windows Bitmap", -5, 0, 1,
       "RGB"},
      {"Os2_4", BitmapFile(CoreHeader(40000, 7, 4)), true, "PM Bitmap", 40000, 7, 16, ""},
      {"Os2_24", BitmapFile(CoreHeader(1, 2, 24)), true, "PM Bitmap", 1, 2, 16777216, ""},
      {"Header64", BitmapFile(OtherHeader(64, 2, 2, 8)), false, "", 0, 0, 0, ""},
      {"Header108", BitmapFile(OtherHeader(108, 2, 2, 8)), false, "", 0, 0, 0, ""},
      {"Header124", BitmapFile(OtherHeader(124, 2, 2, 8)), false, "", 0, 0, 0, ""},
      {"NoSignature", BitmapFile(InfoHeader(2, 2, 8), 0, "MB"), false, "", 0, 0, 0, ""},
      {"TextFile", Bytes{'h', 'e',  'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l',
                         'd', '\n', 'x', 'y', 'z', '1', '2', '3', '4', '5'},
       false, "", 0, 0, 0, ""},
      {"OnlyTheFileHeader", BitmapFile(Bytes{}), false, "", 0, 0, 0, ""},
      {"HeaderSizeCutShort", BitmapFile(Bytes{40, 0, 0}), false, "", 0, 0, 0, ""},
      {"WindowsHeaderCutShort", BitmapFile(Cut(InfoHeader(2, 2, 8), 39)), false, "", 0, 0, 0, ""},
      {"Os2HeaderCutShort", BitmapFile(Cut(CoreHeader(2, 2, 8), 11)), false, "", 0, 0, 0, ""},
      {"Empty", Bytes{}, false, "", 0, 0, 0, ""},
  };
  return cases;
}

}  // namespace dibtest
