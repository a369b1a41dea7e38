// Block transfers between contexts: BitBlt, StretchBlt and PatBlt.
#include <cstring>

#include "platform/gdi/internal.h"
#include "platform/internal/bands.h"

namespace win {
namespace {

uint32_t BrushPixel(const gdi::DeviceContext& dc) {
  gdi::Object* b = gdi::FindObject(dc.brush, gdi::ObjectKind::Brush);
  return b ? gdi::PixelFromColor(b->color) : 0xFFFFFF;
}

uint32_t Combine(DWORD rop, uint32_t dst, uint32_t src, uint32_t pat) {
  switch (rop) {
    case SRCCOPY: return src;
    case SRCPAINT: return dst | src;
    case SRCAND: return dst & src;
    case SRCINVERT: return dst ^ src;
    case NOTSRCCOPY: return ~src & 0xFFFFFF;
    case DSTINVERT: return ~dst & 0xFFFFFF;
    case PATCOPY: return pat;
    case BLACKNESS: return 0;
    case WHITENESS: return 0xFFFFFF;
    default: return src;
  }
}

// A copy this large is split across threads.
constexpr size_t kSplitPixels = size_t{1} << 20;

bool UsesSource(DWORD rop) {
  return rop != PATCOPY && rop != BLACKNESS && rop != WHITENESS && rop != DSTINVERT;
}

}  // namespace

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, DWORD rop) {
  gdi::DeviceContext* d = gdi::FindDC(dest);
  if (!d) return FALSE;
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
  int dx0 = x + dt.originX, dy0 = y + dt.originY;
  int sx0 = sx + st.originX, sy0 = sy + st.originY;
  int w = width, h = height;
  auto clipAxis = [](int& d0, int& s0, int& len, int dMin, int dMax, int sMin, int sMax) {
    int shift = std::max(dMin - d0, sMin - s0);
    if (shift > 0) {
      d0 += shift;
      s0 += shift;
      len -= shift;
    }
    len = std::min(len, dMax - d0);
    len = std::min(len, sMax - s0);
  };
  clipAxis(dx0, sx0, w, dt.clip.left, dt.clip.right, 0, st.width);
  clipAxis(dy0, sy0, h, dt.clip.top, dt.clip.bottom, 0, st.height);
  if (w <= 0 || h <= 0) return TRUE;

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

BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy,
                int sourceWidth, int sourceHeight, DWORD rop) {
  if (width == sourceWidth && height == sourceHeight && width > 0 && height > 0)
    return BitBlt(dest, x, y, width, height, source, sx, sy, rop);
  gdi::DeviceContext* d = gdi::FindDC(dest);
  gdi::DeviceContext* s = gdi::FindDC(source);
  if (!d || !s) return FALSE;
  gdi::Target dt, st;
  if (!gdi::ResolveTarget(*d, &dt) || !gdi::ResolveTarget(*s, &st)) return FALSE;
  if (width == 0 || height == 0 || sourceWidth == 0 || sourceHeight == 0) return TRUE;
  // Negative sizes mirror, as on the platform.
  int stepX = width < 0 ? -1 : 1, stepY = height < 0 ? -1 : 1;
  int w = width * stepX, h = height * stepY;
  std::vector<uint32_t> copy;
  const uint32_t* src = st.pixels;
  if (dt.pixels == st.pixels) {
    copy.assign(st.pixels, st.pixels + static_cast<size_t>(st.stride) * st.height);
    src = copy.data();
  }
  uint32_t pat = BrushPixel(*d);
  RECT drawn{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  for (int j = 0; j < h; ++j) {
    int py = y + stepY * j + dt.originY;
    if (py < dt.clip.top || py >= dt.clip.bottom) continue;
    int64_t syy = sy + static_cast<int64_t>(j) * sourceHeight / h;
    if (sourceHeight < 0) syy = sy + sourceHeight + static_cast<int64_t>(j) * -sourceHeight / h;
    int qy = static_cast<int>(syy) + st.originY;
    if (qy < 0 || qy >= st.height) continue;
    for (int i = 0; i < w; ++i) {
      int px = x + stepX * i + dt.originX;
      if (px < dt.clip.left || px >= dt.clip.right) continue;
      int64_t sxx = sx + static_cast<int64_t>(i) * sourceWidth / w;
      if (sourceWidth < 0) sxx = sx + sourceWidth + static_cast<int64_t>(i) * -sourceWidth / w;
      int qx = static_cast<int>(sxx) + st.originX;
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
  if (!d) return FALSE;
  gdi::Target t;
  if (!gdi::ResolveTarget(*d, &t)) return FALSE;
  RECT r;
  if (!gdi::ClipToTarget(*d, t, RECT{x, y, x + width, y + height}, &r)) return TRUE;
  uint32_t pat = BrushPixel(*d);
  for (int py = r.top; py < r.bottom; ++py) {
    uint32_t* row = t.pixels + static_cast<size_t>(py) * t.stride;
    for (int px = r.left; px < r.right; ++px) row[px] = Combine(rop, row[px], 0, pat);
  }
  gdi::MarkDrawn(*d, r);
  return TRUE;
}

}  // namespace win
