// 24-bit Windows bitmap files whose pixels follow from their coordinates, so that a test can
// say what any pixel of the picture must look like.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>

namespace testing_support {

// Pixel (x, y) of the test pictures, 0x00RRGGBB: red x, green y, blue x + y (mod 256).
inline uint32_t TestPictureColour(int x, int y) {
  return (uint32_t(x & 255) << 16) | (uint32_t(y & 255) << 8) | uint32_t((x + y) & 255);
}

// Writes a w x h test picture; `keepRows` >= 0 leaves the file short after that many rows.
inline void WriteTestBitmap(const std::string& path, int w, int h, int keepRows = -1) {
  auto put16 = [](std::string& s, uint16_t v) { s.append(reinterpret_cast<const char*>(&v), 2); };
  auto put32 = [](std::string& s, uint32_t v) { s.append(reinterpret_cast<const char*>(&v), 4); };
  const int stride = (w * 3 + 3) & ~3;
  std::string bits;
  for (int row = h - 1; row >= 0; --row) {  // bottom row first
    std::string line;
    for (int x = 0; x < w; ++x) {
      uint32_t c = TestPictureColour(x, row);
      line.push_back(static_cast<char>(c & 255));
      line.push_back(static_cast<char>((c >> 8) & 255));
      line.push_back(static_cast<char>((c >> 16) & 255));
    }
    line.resize(stride, '\0');
    bits += line;
  }
  std::string file = "BM";
  put32(file, 54 + bits.size());
  put32(file, 0);
  put32(file, 54);
  put32(file, 40);
  put32(file, w);
  put32(file, h);
  put16(file, 1);
  put16(file, 24);
  for (int k = 0; k < 6; ++k) put32(file, 0);
  if (keepRows >= 0) bits.resize(static_cast<size_t>(stride) * keepRows);
  std::ofstream(path, std::ios::binary) << file << bits;
}

}  // namespace testing_support
