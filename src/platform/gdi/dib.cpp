// Device-independent bitmaps to device bitmaps. Every size in a header is untrusted: it is
// widened to 64 bits and checked against the bytes that are really there before anything is
// read or allocated.
#include "platform/gdi/dib.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "platform/gdi/internal.h"
#include "platform/internal/allocation.h"
#include "platform/seams.h"

namespace win::gdi {
namespace {

uint32_t Le16(const uint8_t* p) {
  return p[0] | (p[1] << 8);
}
uint32_t Le32(const uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

struct DibFormat {
  uint32_t headerBytes = 0;  // 12 or 40
  int64_t width = 0;
  int64_t height = 0;  // rows, always positive
  bool topDown = false;
  uint32_t bitCount = 0;
  uint32_t compression = BI_RGB;
  uint32_t colors = 0;      // colour-table entries
  uint32_t entryBytes = 0;  // 4 after the 40-byte header, 3 after the 12-byte one
  size_t InfoBytes() const { return headerBytes + size_t{colors} * entryBytes; }
};

// Reads and checks the header alone (not the colour table).
bool ParseHeader(const uint8_t* info, size_t infoBytes, DibFormat* f) {
  if (!info || infoBytes < 4) return false;
  uint32_t size = Le32(info);
  if (size == sizeof(BITMAPCOREHEADER)) {
    if (infoBytes < size) return false;
    f->width = Le16(info + 4);
    f->height = Le16(info + 6);
    f->bitCount = Le16(info + 10);
    f->compression = BI_RGB;
    f->colors = 0;
    f->entryBytes = 3;
  } else if (size == sizeof(BITMAPINFOHEADER)) {
    if (infoBytes < size) return false;
    f->width = static_cast<int32_t>(Le32(info + 4));
    int64_t height = static_cast<int32_t>(Le32(info + 8));
    f->topDown = height < 0;
    f->height = height < 0 ? -height : height;  // 64 bits: even INT32_MIN turns positive
    f->bitCount = Le16(info + 14);
    f->compression = Le32(info + 16);
    f->colors = Le32(info + 32);
    f->entryBytes = 4;
  } else {
    return false;
  }
  f->headerBytes = size;
  if (f->colors == 0 && f->bitCount <= 8) f->colors = 1u << f->bitCount;

  if (f->bitCount != 1 && f->bitCount != 4 && f->bitCount != 8 && f->bitCount != 24) return false;
  switch (f->compression) {
    case BI_RGB: break;
    case BI_RLE8:
      if (f->bitCount != 8 || f->topDown) return false;
      break;
    case BI_RLE4:
      if (f->bitCount != 4 || f->topDown) return false;
      break;
    default: return false;  // bit fields and anything later
  }
  // A colour table holds at most what a palette can: 256 entries.
  if (f->colors > 256) return false;
  if (f->width <= 0 || f->height <= 0) return false;
  if (f->width > kLargestDibPixels || f->height > kLargestDibPixels ||
      f->width * f->height > kLargestDibPixels)
    return false;
  return true;
}

// Colours of the pixel indices. An index that the colour table has no entry for (the table is
// shorter than the bit count allows) draws black: such a pixel has no colour of its own, and
// borrowing entry 0's would pass a broken file off as a picture.
void ColorLookup(const DibFormat& f, const uint8_t* table, uint32_t lookup[256]) {
  std::fill(lookup, lookup + 256, 0u);
  for (uint32_t i = 0; i < f.colors; ++i) {
    const uint8_t* e = table + size_t{i} * f.entryBytes;
    lookup[i] = (uint32_t{e[2]} << 16) | (uint32_t{e[1]} << 8) | e[0];
  }
}

// The first w pixels of a row.
void DecodeRow(const DibFormat& f, const uint32_t* lookup, const uint8_t* s, uint32_t* out,
               int64_t w) {
  switch (f.bitCount) {
    case 24: {
      int64_t x = 0;
      for (; x + 1 < w; ++x) {  // four-byte loads, the row's last pixel alone
        uint32_t v;
        std::memcpy(&v, s + 3 * x, 4);
        out[x] = v & 0xFFFFFF;
      }
      const uint8_t* p = s + 3 * x;
      out[x] = (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
      break;
    }
    case 8:
      for (int64_t x = 0; x < w; ++x) out[x] = lookup[s[x]];
      break;
    case 4:
      for (int64_t x = 0; x < w; ++x) out[x] = lookup[(s[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF];
      break;
    case 1:
      for (int64_t x = 0; x < w; ++x) out[x] = lookup[(s[x >> 3] >> (7 - (x & 7))) & 1];
      break;
  }
}

int64_t RowStride(const DibFormat& f) {
  return (f.width * f.bitCount + 31) / 32 * 4;
}

// What the rows take: the last needs no padding after it.
int64_t UncompressedBytes(const DibFormat& f) {
  return RowStride(f) * (f.height - 1) + (f.width * f.bitCount + 7) / 8;
}

// The rows of the part, read in the order they lie in the file; only the bytes of the part's
// columns are asked for.
bool DecodeUncompressed(const DibFormat& f, const uint32_t* lookup, const DibReader& bits,
                        int64_t keptW, int64_t keptH, uint32_t* out) {
  const int64_t stride = RowStride(f);
  const size_t rowBytes = static_cast<size_t>((keptW * f.bitCount + 7) / 8);
  const int64_t first = f.topDown ? 0 : f.height - keptH;
  for (int64_t r = first; r < first + keptH; ++r) {
    const uint8_t* row = bits.read(bits.context, static_cast<uint64_t>(r * stride), rowBytes);
    if (!row) return false;
    int64_t y = f.topDown ? r : f.height - 1 - r;
    DecodeRow(f, lookup, row, out + y * keptW, keptW);
  }
  return true;
}

// A run-length stream taken a few bytes at a time from a window of the bits.
class Stream {
 public:
  explicit Stream(const DibReader& bits) : bits_(bits) {}
  // The next `count` bytes, or null when the stream holds fewer (or they cannot be read).
  const uint8_t* Take(size_t count) {
    if (bits_.size - at_ < count) return nullptr;
    if (!window_ || at_ + count > windowAt_ + windowBytes_) {
      windowBytes_ = static_cast<size_t>(
          std::min<uint64_t>(bits_.size - at_, std::max<size_t>(count, kWindowBytes)));
      window_ = bits_.read(bits_.context, at_, windowBytes_);
      windowAt_ = at_;
      if (!window_) return nullptr;
    }
    const uint8_t* p = window_ + (at_ - windowAt_);
    at_ += count;
    return p;
  }

 private:
  static constexpr size_t kWindowBytes = 64 << 10;
  const DibReader& bits_;
  uint64_t at_ = 0;
  const uint8_t* window_ = nullptr;
  uint64_t windowAt_ = 0;
  size_t windowBytes_ = 0;
};

// Run-length streams, 8 or 4 bits per index. Rows run from the bottom up. Every run must lie
// within its row and the stream must end with its end-of-bitmap code; a stream that runs past a
// row, past the last row or out of data fails as a whole, since what it means is not clear.
// Without `out` the stream is only checked, so that a broken one fails before any buffer for a
// picture of the header's size is made. With it, only the top-left keptW x keptH pixels are
// written, the whole stream being read and checked all the same.
bool DecodeRunLength(const DibFormat& f, const uint32_t* lookup, const DibReader& bits,
                     int64_t keptW, int64_t keptH, uint32_t* out) {
  const bool rle4 = f.compression == BI_RLE4;
  const int64_t w = f.width;
  const int64_t h = f.height;
  int64_t x = 0;
  int64_t y = 0;
  Stream stream(bits);
  auto fits = [&](int64_t count) { return y < h && x + count <= w; };
  // Where the run at x of `count` pixels writes, and how many of them fall in the part.
  auto kept = [&](int64_t count, uint32_t** at) {
    const int64_t row = h - 1 - y;
    if (!out || row >= keptH || x >= keptW) return int64_t{0};
    *at = out + row * keptW + x;
    return std::min(count, keptW - x);
  };
  for (;;) {
    const uint8_t* pair = stream.Take(2);
    if (!pair) return false;  // out of data before the end of the bitmap
    const uint32_t count = pair[0];
    const uint32_t value = pair[1];
    if (count > 0) {  // an encoded run
      if (!fits(count)) return false;
      uint32_t* p = nullptr;
      const int64_t n = kept(count, &p);
      if (rle4) {
        const uint32_t colors[2] = {lookup[value >> 4], lookup[value & 0xF]};
        for (int64_t k = 0; k < n; ++k) p[k] = colors[k & 1];
      } else {
        std::fill(p, p + n, lookup[value]);
      }
      x += count;
      continue;
    }
    switch (value) {
      case 0:  // end of line
        x = 0;
        if (++y > h) return false;
        break;
      case 1:  // end of bitmap
        return true;
      case 2: {  // delta
        const uint8_t* d = stream.Take(2);
        if (!d) return false;
        x += d[0];
        y += d[1];
        if (x > w || y > h) return false;
        break;
      }
      default: {  // an absolute run of `value` indices, padded to a whole word
        const uint32_t length = value;
        const size_t bytes = rle4 ? (length + 1) / 2 : length;
        const size_t padded = (bytes + 1) & ~size_t{1};
        const uint8_t* d = stream.Take(padded);
        if (!d) return false;
        if (!fits(length)) return false;
        uint32_t* p = nullptr;
        const int64_t n = kept(length, &p);
        if (rle4) {
          for (int64_t k = 0; k < n; ++k) p[k] = lookup[(d[k >> 1] >> ((k & 1) ? 0 : 4)) & 0xF];
        } else {
          for (int64_t k = 0; k < n; ++k) p[k] = lookup[d[k]];
        }
        x += length;
        break;
      }
    }
  }
}

// Bits that lie in memory whole.
struct MemoryBits {
  const uint8_t* bits;
  size_t bytes;
};
const uint8_t* ReadMemory(void* context, uint64_t offset, size_t count) {
  const auto* m = static_cast<const MemoryBits*>(context);
  if (offset > m->bytes || m->bytes - offset < count) return nullptr;
  return m->bits + offset;
}

}  // namespace

size_t DibInfoBytes(const uint8_t* info, size_t infoBytes) {
  DibFormat f;
  if (!ParseHeader(info, infoBytes, &f) || f.InfoBytes() > infoBytes) return 0;
  return f.InfoBytes();
}

bool DecodeDibPart(const uint8_t* info, size_t infoBytes, const DibReader& bits, int maxWidth,
                   int maxHeight, std::vector<uint32_t>* pixels, int* width, int* height) {
  DibFormat f;
  if (!ParseHeader(info, infoBytes, &f) || f.InfoBytes() > infoBytes) return false;
  if (!bits.read && bits.size > 0) return false;
  if (maxWidth < 1 || maxHeight < 1) return false;
  uint32_t lookup[256];
  ColorLookup(f, info + f.headerBytes, lookup);

  const int64_t keptW = std::min<int64_t>(f.width, maxWidth);
  const int64_t keptH = std::min<int64_t>(f.height, maxHeight);
  const size_t count = static_cast<size_t>(keptW * keptH);
  std::vector<uint32_t> out;
  bool ok;
  if (f.compression == BI_RGB) {
    // Fail on short bits before the buffer is made: huge sizes in a tiny file cost nothing.
    if (static_cast<uint64_t>(UncompressedBytes(f)) > bits.size) return false;
    if (!internal::TryAssign(out, count, 0u)) return false;
    ok = DecodeUncompressed(f, lookup, bits, keptW, keptH, out.data());
  } else {
    if (!DecodeRunLength(f, lookup, bits, keptW, keptH, nullptr)) return false;
    // Pixels that the stream never sets keep colour-table entry 0.
    if (!internal::TryAssign(out, count, lookup[0])) return false;
    ok = DecodeRunLength(f, lookup, bits, keptW, keptH, out.data());
  }
  if (!ok) return false;
  *pixels = std::move(out);
  *width = static_cast<int>(keptW);
  *height = static_cast<int>(keptH);
  return true;
}

bool DecodeDib(const uint8_t* info, size_t infoBytes, const uint8_t* bits, size_t bitsBytes,
               std::vector<uint32_t>* pixels, int* width, int* height) {
  if (!bits && bitsBytes > 0) return false;
  MemoryBits memory{bits, bits ? bitsBytes : 0};
  DibReader reader{ReadMemory, &memory, memory.bytes};
  return DecodeDibPart(info, infoBytes, reader, INT_MAX, INT_MAX, pixels, width, height);
}

}  // namespace win::gdi

namespace win {

HBITMAP CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                       const void* info, UINT usage, size_t infoBytes, size_t bitsBytes) {
  if (seam::ShouldFail("CreateDIBitmap")) return HBITMAP();
  if (!gdi::FindDC(dc) || !header) return HBITMAP();
  gdi::DibFormat size;
  if (!gdi::ParseHeader(reinterpret_cast<const uint8_t*>(header), infoBytes, &size))
    return HBITMAP();
  gdi::Object o{};
  o.kind = gdi::ObjectKind::Bitmap;
  gdi::Bitmap& b = o.bitmap;
  if (init & CBM_INIT) {
    if (usage != DIB_RGB_COLORS || !info) return HBITMAP();
    if (!gdi::DecodeDib(static_cast<const uint8_t*>(info), infoBytes,
                        static_cast<const uint8_t*>(bits), bitsBytes, &b.pixels, &b.width,
                        &b.height))
      return HBITMAP();
    // The bitmap has the size `header` gives; bits of another size do not fit it.
    if (b.width != size.width || b.height != size.height) return HBITMAP();
  } else {
    b.width = static_cast<int>(size.width);
    b.height = static_cast<int>(size.height);
    if (!internal::TryAssign(b.pixels, static_cast<size_t>(size.width * size.height), 0u))
      return HBITMAP();
  }
  return HBITMAP(gdi::AddObject(std::move(o)));
}

HBITMAP CreateDIBitmapPart(HDC dc, const void* info, size_t infoBytes, const DibReader& bits,
                           int maxWidth, int maxHeight) {
  if (seam::ShouldFail("CreateDIBitmapPart")) return HBITMAP();
  if (!gdi::FindDC(dc) || !info) return HBITMAP();
  gdi::Object o{};
  o.kind = gdi::ObjectKind::Bitmap;
  gdi::Bitmap& b = o.bitmap;
  if (!gdi::DecodeDibPart(static_cast<const uint8_t*>(info), infoBytes, bits, maxWidth, maxHeight,
                          &b.pixels, &b.width, &b.height))
    return HBITMAP();
  return HBITMAP(gdi::AddObject(std::move(o)));
}

}  // namespace win
