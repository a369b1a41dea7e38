/*
 * Builds a complete bitmap file in memory and writes it out in one go. The two public functions
 * turn rows given top first into bottom-first row data, plain or run-length encoded, and Write
 * puts the headers and colour table in front. Numbers are stored byte by byte, low byte first, so
 * the files do not depend on the host's byte order.
 */
#include "bmp_writer.h"

#include <fstream>

namespace samples {
namespace {

using Bytes = std::vector<uint8_t>;

void Put16(Bytes& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(Bytes& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}

// Rounds up to whole 32-bit units. 5 pixels of 4 bits are 20 bits: (20 + 31) / 32 is 1, so 4
// bytes.
size_t RowBytes(int width, int bits) {
  return (static_cast<size_t>(width) * bits + 31) / 32 * 4;
}

// Rows bottom first, each padded to four bytes.
Bytes PackRows(int width, int height, int bits, const std::vector<uint8_t>& indices) {
  Bytes out;
  for (int y = height - 1; y >= 0; --y) {
    // The zeros serve as padding and let two 4-bit pixels be ORed into one byte, the left one in
    // the high half: indices 1, 2, 3 give 0x12 0x30.
    Bytes row(RowBytes(width, bits), 0);
    for (int x = 0; x < width; ++x) {
      uint8_t v = indices[static_cast<size_t>(y) * width + x];
      if (bits == 8)
        row[x] = v;
      else
        row[x / 2] |= static_cast<uint8_t>(x % 2 == 0 ? (v & 15) << 4 : v & 15);
    }
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

// Encoded runs only, an end of line after every row and an end of bitmap after the last.
Bytes EncodeRle8(int width, int height, const std::vector<uint8_t>& indices) {
  Bytes out;
  for (int y = height - 1; y >= 0; --y) {
    const uint8_t* row = indices.data() + static_cast<size_t>(y) * width;
    for (int x = 0; x < width;) {
      // A run is at most 255 long because its count is one byte: 300 equal pixels become runs of
      // 255 and 45. It is at least 1, since a count of 0 introduces the end markers. The row 7 7 7
      // 2 becomes 3 7, 1 2, then 0 0, or 0 1 for the top row, which is stored last.
      int run = 1;
      while (x + run < width && run < 255 && row[x + run] == row[x]) ++run;
      out.push_back(static_cast<uint8_t>(run));
      out.push_back(row[x]);
      x += run;
    }
    out.push_back(0);
    out.push_back(y == 0 ? 1 : 0);
  }
  return out;
}

bool Write(const std::string& path, Layout layout, int width, int height, int bits,
           const std::vector<Rgb>& palette, const Bytes& data, bool rle8) {
  const bool os2 = layout == Layout::Os2;
  Bytes header;
  if (os2) {
    // This header has 16-bit sizes, so width and height must stay below 65536.
    Put32(header, 12);
    Put16(header, static_cast<uint32_t>(width));
    Put16(header, static_cast<uint32_t>(height));
    Put16(header, 1);
    Put16(header, static_cast<uint32_t>(bits));
  } else {
    Put32(header, 40);
    Put32(header, static_cast<uint32_t>(width));
    Put32(header, static_cast<uint32_t>(height));
    Put16(header, 1);
    Put16(header, static_cast<uint32_t>(bits));
    Put32(header, rle8 ? 1 : 0);
    Put32(header, static_cast<uint32_t>(data.size()));
    Put32(header, 2835);  // 72 dots per inch
    Put32(header, 2835);
    Put32(header, 0);  // every colour of the bit depth is in the table
    Put32(header, 0);
  }
  // Entries are stored blue, green, red; the Windows layout adds a fourth byte, the OS/2 layout
  // does not.
  for (const Rgb& c : palette) {
    header.push_back(c.b);
    header.push_back(c.g);
    header.push_back(c.r);
    if (!os2) header.push_back(0);
  }
  Bytes file = {'B', 'M'};
  // 14 is the size of the file header: 2 bytes of "BM" and three 32-bit numbers. An 8-bit Windows
  // picture has its pixels at 14 + 40 + 256 * 4 = 1078, an OS/2 one at 14 + 12 + 256 * 3 = 794.
  uint32_t offset = static_cast<uint32_t>(14 + header.size());
  Put32(file, offset + static_cast<uint32_t>(data.size()));
  Put32(file, 0);
  Put32(file, offset);
  file.insert(file.end(), header.begin(), header.end());
  file.insert(file.end(), data.begin(), data.end());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  return static_cast<bool>(out);
}

}  // namespace

bool WriteBmp24(const std::string& path, int width, int height, const std::vector<Rgb>& pixels,
                Layout layout) {
  Bytes rows;
  for (int y = height - 1; y >= 0; --y) {
    Bytes row(RowBytes(width, 24), 0);
    for (int x = 0; x < width; ++x) {
      const Rgb& c = pixels[static_cast<size_t>(y) * width + x];
      row[x * 3] = c.b;
      row[x * 3 + 1] = c.g;
      row[x * 3 + 2] = c.r;
    }
    rows.insert(rows.end(), row.begin(), row.end());
  }
  return Write(path, layout, width, height, 24, {}, rows, false);
}

bool WriteBmpIndexed(const std::string& path, int width, int height, int bits,
                     const std::vector<Rgb>& palette, const std::vector<uint8_t>& indices,
                     Layout layout, bool rle8) {
  std::vector<Rgb> table = palette;
  // The headers promise a full table, 16 or 256 entries, so a shorter palette is filled up with
  // black; otherwise pixel data would be read as colours. A longer one is cut.
  table.resize(size_t{1} << bits, Rgb{0, 0, 0});
  Bytes data = rle8 ? EncodeRle8(width, height, indices) : PackRows(width, height, bits, indices);
  return Write(path, layout, width, height, bits, table, data, rle8);
}

}  // namespace samples
