// Lines, rectangles and brushes.
#include <algorithm>
#include <cstdlib>

#include "platform/gdi/internal.h"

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
  if (from.x == x || from.y == y) {
    // The start is in and the end is out in both directions: y from 2 to 5 gives rows 2 to 4, and
    // from 5 to 2 gives rows 3 to 5.
    RECT span = from.x == x ? RECT{x, std::min(from.y, y + 1), x + 1, std::max(from.y + 1, y)}
                            : RECT{std::min(from.x, x + 1), y, std::max(from.x + 1, x), y + 1};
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
  // Bresenham from the start to the end point, the end point itself left out.
  int x0 = from.x, y0 = from.y;
  int dx = std::abs(x - x0), sx = x0 < x ? 1 : -1;
  int dy = -std::abs(y - y0), sy = y0 < y ? 1 : -1;
  // With dy kept negative, one sum weighs both axes. From 0,0 to 3,1 it starts at 3 - 1 = 2, and
  // the loop plots 0,0 then 1,0 then 2,1.
  int err = dx + dy;
  // The bounds start inverted, so left stays above right until a pixel is stored and a line wholly
  // clipped away marks nothing.
  RECT drawn{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  while (!(x0 == x && y0 == y)) {
    PlotIfInside(t, x0 + t.originX, y0 + t.originY, pixel, drawn);
    int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y0 += sy;
    }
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
  RECT edges[4] = {{r.left, r.top, r.right, r.top + 1},
                   {r.left, r.bottom - 1, r.right, r.bottom},
                   {r.left, r.top, r.left + 1, r.bottom},
                   {r.right - 1, r.top, r.right, r.bottom}};
  for (const RECT& e : edges)
    if (!FillRect(dc, &e, brush)) return 0;
  return 1;
}

BOOL Rectangle(HDC dc, int left, int top, int right, int bottom) {
  gdi::DeviceContext* d = gdi::FindDC(dc);
  if (!d) return FALSE;
  gdi::Object* pen = gdi::FindObject(d->pen, gdi::ObjectKind::Pen);
  int inset = pen && !pen->null ? 1 : 0;
  // With a pen, left 0 and right 10 fill columns 1 to 8 here, and the frame takes columns 0 and 9.
  RECT inner{left + inset, top + inset, right - inset, bottom - inset};
  FillRect(dc, &inner, d->brush);
  if (inset) {
    // FrameRect takes a brush, so the pen's colour gets a temporary one, which must be deleted
    // after use.
    HBRUSH edge = CreateSolidBrush(pen->color);
    RECT outer{left, top, right, bottom};
    FrameRect(dc, &outer, edge);
    DeleteObject(edge);
  }
  return TRUE;
}

}  // namespace win
