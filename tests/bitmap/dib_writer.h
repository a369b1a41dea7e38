// Writes device-independent bitmaps byte by byte for the tests: headers of both layouts, colour
// tables, rows in every bit count, run-length streams, whole files.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace dibtest {

// A type of its own, so that the + below is found from any namespace.
struct Bytes : std::vector<uint8_t> {
  using std::vector<uint8_t>::vector;
};

inline void Put16(Bytes& b, uint32_t v) {
  b.push_back(v & 0xFF);
  b.push_back((v >> 8) & 0xFF);
}
inline void Put32(Bytes& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}
inline Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

inline Bytes InfoHeader(int32_t width, int32_t height, uint16_t bitCount, uint32_t compression = 0,
                        uint32_t colorsUsed = 0, uint16_t planes = 1) {
  Bytes b;
  Put32(b, 40);
  Put32(b, static_cast<uint32_t>(width));
  Put32(b, static_cast<uint32_t>(height));
  Put16(b, planes);
  Put16(b, bitCount);
  Put32(b, compression);
  Put32(b, 0);  // image size
  Put32(b, 2835);
  Put32(b, 2835);
  Put32(b, colorsUsed);
  Put32(b, 0);
  return b;
}

inline Bytes CoreHeader(uint16_t width, uint16_t height, uint16_t bitCount) {
  Bytes b;
  Put32(b, 12);
  Put16(b, width);
  Put16(b, height);
  Put16(b, 1);
  Put16(b, bitCount);
  return b;
}

// A header of any stated size, for the layouts that are refused.
inline Bytes OtherHeader(uint32_t size, int32_t width, int32_t height, uint16_t bitCount) {
  Bytes b = InfoHeader(width, height, bitCount);
  b[0] = size & 0xFF;
  b.resize(size, 0);
  return b;
}

// Colours as 0x00RRGGBB; entries of 4 bytes (blue, green, red, 0) or 3 bytes.
inline Bytes ColorTable(const std::vector<uint32_t>& colors, int entryBytes) {
  Bytes b;
  for (uint32_t c : colors) {
    b.push_back(c & 0xFF);
    b.push_back((c >> 8) & 0xFF);
    b.push_back((c >> 16) & 0xFF);
    if (entryBytes == 4) b.push_back(0);
  }
  return b;
}

// A picture of colour indices, top row first.
struct IndexPicture {
  int width;
  int height;
  std::vector<uint8_t> index;
  uint8_t At(int x, int y) const { return index[static_cast<size_t>(y) * width + x]; }
};

// Rows padded to 4 bytes, bottom row first unless topDown.
inline Bytes PackIndexRows(const IndexPicture& p, int bitCount, bool topDown = false) {
  const size_t stride = (static_cast<size_t>(p.width) * bitCount + 31) / 32 * 4;
  Bytes b;
  for (int r = 0; r < p.height; ++r) {
    int y = topDown ? r : p.height - 1 - r;
    Bytes row(stride, 0);
    for (int x = 0; x < p.width; ++x) {
      uint8_t v = p.At(x, y);
      if (bitCount == 8) row[x] = v;
      if (bitCount == 4) row[x / 2] |= (x % 2 == 0) ? v << 4 : v;
      if (bitCount == 1) row[x / 8] |= (v & 1) << (7 - x % 8);
    }
    b.insert(b.end(), row.begin(), row.end());
  }
  return b;
}

inline Bytes PackRgbRows(int width, int height, const std::vector<uint32_t>& rgb,
                         bool topDown = false) {
  const size_t stride = (static_cast<size_t>(width) * 24 + 31) / 32 * 4;
  Bytes b;
  for (int r = 0; r < height; ++r) {
    int y = topDown ? r : height - 1 - r;
    Bytes row(stride, 0);
    for (int x = 0; x < width; ++x) {
      uint32_t c = rgb[static_cast<size_t>(y) * width + x];
      row[3 * x] = c & 0xFF;
      row[3 * x + 1] = (c >> 8) & 0xFF;
      row[3 * x + 2] = (c >> 16) & 0xFF;
    }
    b.insert(b.end(), row.begin(), row.end());
  }
  return b;
}

// A run-length stream: encoded runs for repeats (pairs of alternating indices for 4 bits),
// absolute runs for stretches of 3 or more that do not repeat, end of line after each row and
// end of bitmap at the end.
inline Bytes EncodeRunLength(const IndexPicture& p, int bitCount) {
  const bool four = bitCount == 4;
  Bytes b;
  for (int y = p.height - 1; y >= 0; --y) {
    int x = 0;
    while (x < p.width) {
      // Length of the encoded run that starts here (8 bits: one index; 4 bits: two alternating).
      int run = 1;
      while (x + run < p.width && run < 255 &&
             p.At(x + run, y) == p.At(x + (four ? run % 2 : 0), y))
        ++run;
      if (run >= (four ? 4 : 2) || p.width - x < 3) {
        if (run < 1) run = 1;
        uint8_t value =
            four ? static_cast<uint8_t>((p.At(x, y) << 4) | (run > 1 ? p.At(x + 1, y) : 0))
                 : p.At(x, y);
        b.push_back(static_cast<uint8_t>(run));
        b.push_back(value);
        x += run;
        continue;
      }
      // An absolute run up to the next repeat, at least 3 long.
      int length = 3;
      while (x + length < p.width && length < 255 &&
             !(x + length + 1 < p.width && p.At(x + length, y) == p.At(x + length + 1, y)))
        ++length;
      b.push_back(0);
      b.push_back(static_cast<uint8_t>(length));
      Bytes data;
      for (int k = 0; k < length; ++k) {
        uint8_t v = p.At(x + k, y);
        if (four) {
          if (k % 2 == 0)
            data.push_back(static_cast<uint8_t>(v << 4));
          else
            data.back() |= v;
        } else {
          data.push_back(v);
        }
      }
      if (data.size() % 2) data.push_back(0);
      b.insert(b.end(), data.begin(), data.end());
      x += length;
    }
    b.push_back(0);
    b.push_back(0);
  }
  b.back() = 1;  // the last end of line becomes the end of bitmap
  return b;
}

// The 14-byte file header and the packed bitmap after it.
inline Bytes BitmapFile(const Bytes& packed, uint32_t bitsOffset = 0, const char* type = "BM") {
  Bytes b;
  b.push_back(static_cast<uint8_t>(type[0]));
  b.push_back(static_cast<uint8_t>(type[1]));
  Put32(b, static_cast<uint32_t>(14 + packed.size()));
  Put16(b, 0);
  Put16(b, 0);
  Put32(b, bitsOffset);
  return b + packed;
}

inline void WriteFile(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// A sample picture whose rows need padding in every bit count: 7 x 5, indices 0..15 with
// repeats and stretches that do not repeat.
inline IndexPicture SamplePicture(int colors = 16) {
  IndexPicture p{7, 5, {}};
  const uint8_t rows[5][7] = {{1, 1, 1, 1, 2, 3, 4},
                              {5, 6, 7, 8, 9, 10, 11},
                              {0, 0, 12, 12, 12, 13, 13},
                              {14, 15, 14, 15, 14, 15, 3},
                              {2, 2, 2, 2, 2, 2, 2}};
  for (auto& row : rows)
    for (uint8_t v : row) p.index.push_back(static_cast<uint8_t>(v % colors));
  return p;
}

// Sixteen colours that differ in every channel.
inline std::vector<uint32_t> SampleColors(int count = 16) {
  std::vector<uint32_t> c;
  for (int i = 0; i < count; ++i)
    c.push_back(static_cast<uint32_t>(((i * 37 + 11) & 0xFF) << 16 | ((i * 71 + 5) & 0xFF) << 8 |
                                      ((i * 13 + 200) & 0xFF)));
  return c;
}

inline std::vector<uint32_t> Expected(const IndexPicture& p, const std::vector<uint32_t>& colors) {
  std::vector<uint32_t> out;
  for (uint8_t v : p.index) out.push_back(v < colors.size() ? colors[v] : 0);
  return out;
}

}  // namespace dibtest
