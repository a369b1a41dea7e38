// Lines, rectangles and brushes.
#include <algorithm>
#include <cstdlib>

#include "platform/gdi/internal.h"
#include "platform/internal/saturate.h"

namespace win {
namespace {

// Draws lines and filled or framed rectangles into the pixels a device context resolves to. LineTo
// and FillRect look up the context and its pen or the given brush, get the target, clip in buffer
// coordinates, store pixels and then report the changed rectangle through MarkDrawn. FrameRect and
// Rectangle reach the pixels only through FillRect. FillBuffer does no clipping, so its rectangle
// must already lie inside the buffer.
void FillBuffer(const gdi::Target& t, const RECT& r, uint32_t pixel) {
  // Bounds in locals: the pixel stores could otherwise alias them and force reloads.
  const int width = r.right - r.left, stride = t.stride;
  uint32_t* row = t.pixels + static_cast<size_t>(r.top) * stride + r.left;
  for (int n = r.bottom - r.top; n > 0; --n, row += stride) std::fill_n(row, width, pixel);
}

// The box in drawn grows around the pixels really stored; its right and bottom are exclusive,
// hence the + 1.
void PlotIfInside(const gdi::Target& t, int px, int py, uint32_t pixel, RECT& drawn) {
  if (px < t.clip.left || px >= t.clip.right || py < t.clip.top || py >= t.clip.bottom) return;
  t.pixels[static_cast<size_t>(py) * t.stride + px] = pixel;
  drawn.left = std::min(drawn.left, px);
  drawn.top = std::min(drawn.top, py);
  drawn.right = std::max(drawn.right, px + 1);
  drawn.bottom = std::max(drawn.bottom, py + 1);
}

}  // namespace

DWORD MoveTo(HDC dc, int x, int y) {
  gdi::DeviceContext* d = gdi::FindDC(dc);
  if (!d) return 0;
  POINT old = d->position;
  d->position = POINT{x, y};
  // Each coordinate keeps its low 16 bits: an old position of 3,2 returns 0x00020003.
  return static_cast<DWORD>((old.x & 0xFFFF) | ((old.y & 0xFFFF) << 16));
}

BOOL LineTo(HDC dc, int x, int y) {
  gdi::DeviceContext* d = gdi::FindDC(dc);
  const gdi::Target* tp = d ? gdi::CachedTarget(*d) : nullptr;
  if (!tp) return FALSE;
  const gdi::Target& t = *tp;
  POINT from = d->position;
  d->position = POINT{x, y};
  gdi::Object* pen = gdi::FindObject(d->pen, gdi::ObjectKind::Pen);
  if (!pen || pen->null) return TRUE;
  uint32_t pixel = gdi::PixelFromColor(pen->color);
  // A straight row or column (the common case) is one clipped span, as Bresenham would plot it.
  if (from.x == x && from.y == y) return TRUE;
  using internal::SaturatingAdd;
  if (from.x == x || from.y == y) {
    RECT span = from.x == x ? RECT{x, std::min(from.y, SaturatingAdd(y, 1)), SaturatingAdd(x, 1),
                                   std::max(SaturatingAdd(from.y, 1), y)}
                            : RECT{std::min(from.x, SaturatingAdd(x, 1)), y,
                                   std::max(SaturatingAdd(from.x, 1), x), SaturatingAdd(y, 1)};
    RECT r;
    if (!gdi::ClipToTarget(*d, t, span, &r)) return TRUE;
    if (r.right - r.left == 1) {
      uint32_t* p = t.pixels + static_cast<size_t>(r.top) * t.stride + r.left;
      for (int n = r.bottom - r.top; n > 0; --n, p += t.stride) *p = pixel;
    } else {
      FillBuffer(t, r, pixel);
    }
    gdi::MarkDrawn(*d, r);
    return TRUE;
  }
  // A line whose box misses the clip draws nothing, however long it is.
  const int64_t ox = t.originX, oy = t.originY;
  if (std::max(from.x, x) + ox < t.clip.left || std::min(from.x, x) + ox >= t.clip.right ||
      std::max(from.y, y) + oy < t.clip.top || std::min(from.y, y) + oy >= t.clip.bottom)
    return TRUE;
  // Bresenham from the start to the end point, the end point itself left out. Its m-th pixel
  // lies m steps along the longer axis and round(m * shorter / longer) along the other, halves
  // rounded down; so only the steps within the clip are visited, however long the line. In
  // wide arithmetic, as the distance between two ints need not fit one.
  const int64_t dx = std::abs(int64_t{x} - from.x), dy = std::abs(int64_t{y} - from.y);
  const bool alongX = dx >= dy;
  const int64_t longer = alongX ? dx : dy, shorter = alongX ? dy : dx;
  const int64_t start = alongX ? from.x + ox : from.y + oy;
  const int64_t other = alongX ? from.y + oy : from.x + ox;
  const int64_t step = (alongX ? from.x < x : from.y < y) ? 1 : -1;
  const int64_t otherStep = (alongX ? from.y < y : from.x < x) ? 1 : -1;
  const int64_t low = alongX ? t.clip.left : t.clip.top,
                high = alongX ? t.clip.right : t.clip.bottom;
  // The steps m in [0, longer) whose place start + step * m lies in [low, high).
  int64_t first = step > 0 ? low - start : start - (high - 1);
  int64_t last = step > 0 ? high - 1 - start : start - low;
  first = std::max<int64_t>(first, 0);
  last = std::min<int64_t>(last, longer - 1);
  RECT drawn{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  for (int64_t m = first; m <= last; ++m) {
    const int64_t across = static_cast<int64_t>((static_cast<__int128>(2) * shorter * m + longer) /
                                                (static_cast<__int128>(2) * longer));
    const int64_t a = start + step * m, b = other + otherStep * across;
    const int64_t px = alongX ? a : b, py = alongX ? b : a;
    if (py >= t.clip.top && py < t.clip.bottom && px >= t.clip.left && px < t.clip.right)
      PlotIfInside(t, static_cast<int>(px), static_cast<int>(py), pixel, drawn);
  }
  if (drawn.left < drawn.right) gdi::MarkDrawn(*d, drawn);
  return TRUE;
}

int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
  gdi::DeviceContext* d = gdi::FindDC(dc);
  gdi::Object* b = gdi::FindObject(brush, gdi::ObjectKind::Brush);
  gdi::Target t;
  if (!d || !b || !rect || !gdi::ResolveTarget(*d, &t)) return 0;
  if (b->null) return 1;
  RECT r;
  if (!gdi::ClipToTarget(*d, t, *rect, &r)) return 1;
  FillBuffer(t, r, gdi::PixelFromColor(b->color));
  gdi::MarkDrawn(*d, r);
  return 1;
}

int FrameRect(HDC dc, const RECT* rect, HBRUSH brush) {
  if (!rect) return 0;
  const RECT& r = *rect;
  using internal::SaturatingAdd;
  RECT edges[4] = {{r.left, r.top, r.right, SaturatingAdd(r.top, 1)},
                   {r.left, SaturatingAdd(r.bottom, -1), r.right, r.bottom},
                   {r.left, r.top, SaturatingAdd(r.left, 1), r.bottom},
                   {SaturatingAdd(r.right, -1), r.top, r.right, r.bottom}};
  for (const RECT& e : edges)
    if (!FillRect(dc, &e, brush)) return 0;
  return 1;
}

BOOL Rectangle(HDC dc, int left, int top, int right, int bottom) {
  gdi::DeviceContext* d = gdi::FindDC(dc);
  if (!d) return FALSE;
  gdi::Object* pen = gdi::FindObject(d->pen, gdi::ObjectKind::Pen);
  int inset = pen && !pen->null ? 1 : 0;
  using internal::SaturatingAdd;
  RECT inner{SaturatingAdd(left, inset), SaturatingAdd(top, inset), SaturatingAdd(right, -inset),
             SaturatingAdd(bottom, -inset)};
  FillRect(dc, &inner, d->brush);
  if (inset) {
    HBRUSH edge = CreateSolidBrush(pen->color);
    RECT outer{left, top, right, bottom};
    FrameRect(dc, &outer, edge);
    DeleteObject(edge);
  }
  return TRUE;
}

}  // namespace win
