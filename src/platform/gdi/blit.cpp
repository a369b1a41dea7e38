// Block transfers between contexts: BitBlt, StretchBlt and PatBlt.
#include <algorithm>
#include <cstring>

#include "platform/gdi/internal.h"
#include "platform/internal/bands.h"
#include "platform/internal/saturate.h"

namespace win {
namespace {

// Without a brush the dc's handle resolves to, the pattern is white, so a fill still has a defined
// colour.
uint32_t BrushPixel(const gdi::DeviceContext& dc) {
  gdi::Object* b = gdi::FindObject(dc.brush, gdi::ObjectKind::Brush);
  return b ? gdi::PixelFromColor(b->color) : 0xFFFFFF;
}

uint32_t Combine(DWORD rop, uint32_t dst, uint32_t src, uint32_t pat) {
  switch (rop) {
    case SRCPAINT: return dst | src;
    case SRCAND: return dst & src;
    case SRCINVERT: return dst ^ src;
    case NOTSRCCOPY: return ~src & 0xFFFFFF;
    case DSTINVERT: return ~dst & 0xFFFFFF;
    case PATCOPY: return pat;
    case BLACKNESS: return 0;
    case WHITENESS: return 0xFFFFFF;
    default: return src;  // SRCCOPY; the others are refused before
  }
}

// The operations built; any other is refused rather than done as a copy.
bool KnownRop(DWORD rop) {
  switch (rop) {
    case SRCCOPY:
    case SRCPAINT:
    case SRCAND:
    case SRCINVERT:
    case NOTSRCCOPY:
    case DSTINVERT:
    case PATCOPY:
    case BLACKNESS:
    case WHITENESS: return true;
    default: return false;
  }
}

// Must agree with Combine: a code whose result ignores src has to be named here, or BitBlt would
// fail without a source context.
bool UsesSource(DWORD rop) {
  return rop != PATCOPY && rop != BLACKNESS && rop != WHITENESS && rop != DSTINVERT;
}

// A copy this large is split across threads.
constexpr size_t kSplitPixels = size_t{1} << 20;

// One axis of a transfer between two buffers, kept in step, in 64 bits: a start near the limits
// of int plus an origin or a length must not wrap round.
void ClipAxis(int64_t& d0, int64_t& s0, int64_t& len, int dMin, int dMax, int sMax) {
  const int64_t shift = std::max<int64_t>(dMin - d0, -s0);
  if (shift > 0) {
    d0 += shift;
    s0 += shift;
    len -= shift;
  }
  len = std::min({len, dMax - d0, sMax - s0});
}

// One side of a stretch: where it starts and how long it is, with a negative size running back
// from the origin, as a rectangle whose edges are origin + size and origin.
struct Extent {
  int64_t start;
  int64_t length;
  bool reversed;
};
Extent ExtentOf(int origin, int size) {
  if (size < 0) return {int64_t{origin} + size, -int64_t{size}, true};
  return {origin, size, false};
}

}  // namespace

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, DWORD rop) {
  gdi::DeviceContext* d = gdi::FindDC(dest);
  if (!d || !KnownRop(rop)) return FALSE;
  const gdi::Target* dp = gdi::CachedTarget(*d);
  if (!dp) return FALSE;
  if (width <= 0 || height <= 0) return TRUE;
  if (!UsesSource(rop)) return PatBlt(dest, x, y, width, height, rop);

  gdi::DeviceContext* s = gdi::FindDC(source);
  if (!s) return FALSE;
  const gdi::Target* sp = gdi::CachedTarget(*s);
  if (!sp) return FALSE;
  const gdi::Target& dt = *dp;
  const gdi::Target& st = *sp;

  // Clip the destination, then the source, keeping both in step.
  int64_t dx64 = int64_t{x} + dt.originX, dy64 = int64_t{y} + dt.originY;
  int64_t sx64 = int64_t{sx} + st.originX, sy64 = int64_t{sy} + st.originY;
  int64_t w64 = width, h64 = height;
  ClipAxis(dx64, sx64, w64, dt.clip.left, dt.clip.right, st.width);
  ClipAxis(dy64, sy64, h64, dt.clip.top, dt.clip.bottom, st.height);
  if (w64 <= 0 || h64 <= 0) return TRUE;
  // Within both buffers now.
  const int dx0 = static_cast<int>(dx64), dy0 = static_cast<int>(dy64);
  const int sx0 = static_cast<int>(sx64), sy0 = static_cast<int>(sy64);
  const int w = static_cast<int>(w64), h = static_cast<int>(h64);

  bool sameBuffer = dt.pixels == st.pixels;
  if (rop == SRCCOPY) {
    // Rows in an order that survives overlap within one buffer.
    const size_t bytes = static_cast<size_t>(w) * 4;
    uint32_t* to = dt.pixels + static_cast<size_t>(dy0) * dt.stride + dx0;
    const uint32_t* from = st.pixels + static_cast<size_t>(sy0) * st.stride + sx0;
    if (!sameBuffer && static_cast<size_t>(w) * h < kSplitPixels) {
      for (int k = 0; k < h; ++k, to += dt.stride, from += st.stride) std::memcpy(to, from, bytes);
    } else if (!sameBuffer) {
      // Screenfuls (start-up, repaints) go faster on a few cores.
      const size_t toStride = dt.stride, fromStride = st.stride;
      internal::InBands(static_cast<size_t>(h), 64, [=](size_t first, size_t last) {
        for (size_t k = first; k < last; ++k)
          std::memcpy(to + k * toStride, from + k * fromStride, bytes);
      });
    } else {
      bool upward = sy0 < dy0;
      for (int k = 0; k < h; ++k) {
        int row = upward ? h - 1 - k : k;
        std::memmove(to + static_cast<size_t>(row) * dt.stride,
                     from + static_cast<size_t>(row) * st.stride, bytes);
      }
    }
  } else {
    uint32_t pat = BrushPixel(*d);
    std::vector<uint32_t> row(w);
    bool upward = sameBuffer && sy0 < dy0;
    for (int k = 0; k < h; ++k) {
      int r = upward ? h - 1 - k : k;
      uint32_t* to = dt.pixels + static_cast<size_t>(dy0 + r) * dt.stride + dx0;
      const uint32_t* from = st.pixels + static_cast<size_t>(sy0 + r) * st.stride + sx0;
      std::memcpy(row.data(), from, static_cast<size_t>(w) * 4);
      for (int i = 0; i < w; ++i) to[i] = Combine(rop, to[i], row[i], pat);
    }
  }
  gdi::MarkDrawn(*d, RECT{dx0, dy0, dx0 + w, dy0 + h});
  return TRUE;
}

int SetStretchBltMode(HDC dc, int mode) {
  gdi::DeviceContext* d = gdi::FindDC(dc);
  if (!d || mode < BLACKONWHITE || mode > COLORONCOLOR) return 0;
  int previous = d->stretchMode;
  d->stretchMode = mode;
  return previous;
}

int GetStretchBltMode(HDC dc) {
  gdi::DeviceContext* d = gdi::FindDC(dc);
  return d ? d->stretchMode : 0;
}

// Each destination pixel takes the source pixel at the same fraction of the source rectangle;
// where one size is negative and the other not, that axis is mirrored.
BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy,
                int sourceWidth, int sourceHeight, DWORD rop) {
  if (!KnownRop(rop)) return FALSE;
  if (width == sourceWidth && height == sourceHeight && width > 0 && height > 0)
    return BitBlt(dest, x, y, width, height, source, sx, sy, rop);
  gdi::DeviceContext* d = gdi::FindDC(dest);
  gdi::DeviceContext* s = gdi::FindDC(source);
  if (!d || !s) return FALSE;
  gdi::Target dt, st;
  if (!gdi::ResolveTarget(*d, &dt) || !gdi::ResolveTarget(*s, &st)) return FALSE;
  if (width == 0 || height == 0 || sourceWidth == 0 || sourceHeight == 0) return TRUE;
  const Extent dxe = ExtentOf(x, width), dye = ExtentOf(y, height);
  const Extent sxe = ExtentOf(sx, sourceWidth), sye = ExtentOf(sy, sourceHeight);
  const bool mirrorX = dxe.reversed != sxe.reversed, mirrorY = dye.reversed != sye.reversed;
  // Only the destination pixels within the clip are visited, however large the rectangle.
  const int64_t left = dxe.start + dt.originX, top = dye.start + dt.originY;
  const int64_t x0 = std::max<int64_t>(left, dt.clip.left);
  const int64_t x1 = std::min<int64_t>(left + dxe.length, dt.clip.right);
  const int64_t y0 = std::max<int64_t>(top, dt.clip.top);
  const int64_t y1 = std::min<int64_t>(top + dye.length, dt.clip.bottom);
  if (x0 >= x1 || y0 >= y1) return TRUE;
  std::vector<uint32_t> copy;
  const uint32_t* src = st.pixels;
  if (dt.pixels == st.pixels) {
    copy.assign(st.pixels, st.pixels + static_cast<size_t>(st.stride) * st.height);
    src = copy.data();
  }
  // The source pixel for the i-th destination pixel of an axis, in buffer coordinates.
  auto sourceAt = [](int64_t i, const Extent& to, const Extent& from, bool mirror, int origin) {
    if (mirror) i = to.length - 1 - i;
    return from.start + i * from.length / to.length + origin;
  };
  uint32_t pat = BrushPixel(*d);
  RECT drawn{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  for (int py = static_cast<int>(y0); py < y1; ++py) {
    const int64_t qy = sourceAt(py - top, dye, sye, mirrorY, st.originY);
    if (qy < 0 || qy >= st.height) continue;
    for (int px = static_cast<int>(x0); px < x1; ++px) {
      const int64_t qx = sourceAt(px - left, dxe, sxe, mirrorX, st.originX);
      if (qx < 0 || qx >= st.width) continue;
      uint32_t& out = dt.pixels[static_cast<size_t>(py) * dt.stride + px];
      out = Combine(rop, out, src[static_cast<size_t>(qy) * st.stride + qx], pat);
      drawn.left = std::min(drawn.left, px);
      drawn.top = std::min(drawn.top, py);
      drawn.right = std::max(drawn.right, px + 1);
      drawn.bottom = std::max(drawn.bottom, py + 1);
    }
  }
  if (drawn.left < drawn.right) gdi::MarkDrawn(*d, drawn);
  return TRUE;
}

BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop) {
  gdi::DeviceContext* d = gdi::FindDC(dc);
  // A pattern transfer has no source to combine.
  if (!d || !KnownRop(rop) || UsesSource(rop)) return FALSE;
  gdi::Target t;
  if (!gdi::ResolveTarget(*d, &t)) return FALSE;
  RECT r;
  const RECT area{x, y, internal::SaturatingAdd(x, width), internal::SaturatingAdd(y, height)};
  if (!gdi::ClipToTarget(*d, t, area, &r)) return TRUE;
  uint32_t pat = BrushPixel(*d);
  // A result that does not depend on what is there is a plain fill (the slide wipes whole
  // cells with it).
  const bool fill = rop != DSTINVERT;
  const uint32_t value = Combine(rop, 0, 0, pat);
  // Black is one byte repeated: memset fills it many pixels at a time.
  const bool bytes = (value & 0xFF) * 0x01010101u == value;
  for (int py = r.top; py < r.bottom; ++py) {
    uint32_t* row = t.pixels + static_cast<size_t>(py) * t.stride;
    if (fill && bytes)
      std::memset(row + r.left, int(value & 0xFF), size_t(r.right - r.left) * 4);
    else if (fill)
      std::fill(row + r.left, row + r.right, value);
    else
      for (int px = r.left; px < r.right; ++px) row[px] = Combine(rop, row[px], 0, pat);
  }
  gdi::MarkDrawn(*d, r);
  return TRUE;
}

}  // namespace win
