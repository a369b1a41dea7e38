// Single pixels. The picture reveal reads and writes millions of them: a memory context (no
// origin, no paint clip, the whole bitmap its clip) goes straight to its bitmap.
#include "platform/gdi/internal.h"

namespace win {

namespace {

// The bitmap pixel a memory context addresses at (x, y), or null when the context is not a
// plain memory context or the point lies outside its bitmap.
uint32_t* MemoryPixel(const gdi::DeviceContext& d, int x, int y, bool* plain) {
  *plain = d.kind == gdi::DcKind::Memory && !d.hasPaintClip;
  if (!*plain) return nullptr;
  gdi::Bitmap* b = gdi::FindBitmap(d.bitmap);
  if (!b || b->pixels.empty() || x < 0 || y < 0 || x >= b->width || y >= b->height) return nullptr;
  return &b->pixels[static_cast<size_t>(y) * b->width + x];
}

}  // namespace

COLORREF GetPixel(HDC dc, int x, int y) {
  gdi::DeviceContext* d = gdi::FindDC(dc);
  if (!d) return CLR_INVALID;
  bool plain;
  if (uint32_t* p = MemoryPixel(*d, x, y, &plain)) return gdi::ColorFromPixel(*p);
  if (plain) return CLR_INVALID;
  gdi::Target t;
  if (!gdi::ResolveTarget(*d, &t)) return CLR_INVALID;
  int px = x + t.originX, py = y + t.originY;
  if (px < t.clip.left || px >= t.clip.right || py < t.clip.top || py >= t.clip.bottom)
    return CLR_INVALID;
  return gdi::ColorFromPixel(t.pixels[static_cast<size_t>(py) * t.stride + px]);
}

COLORREF SetPixel(HDC dc, int x, int y, COLORREF color) {
  gdi::DeviceContext* d = gdi::FindDC(dc);
  if (!d) return CLR_INVALID;
  bool plain;
  if (uint32_t* p = MemoryPixel(*d, x, y, &plain)) {
    *p = gdi::PixelFromColor(color);
    return color & 0xFFFFFF;
  }
  if (plain) return CLR_INVALID;
  gdi::Target t;
  if (!gdi::ResolveTarget(*d, &t)) return CLR_INVALID;
  int px = x + t.originX, py = y + t.originY;
  if (px < t.clip.left || px >= t.clip.right || py < t.clip.top || py >= t.clip.bottom)
    return CLR_INVALID;
  t.pixels[static_cast<size_t>(py) * t.stride + px] = gdi::PixelFromColor(color);
  gdi::MarkDrawn(*d, RECT{px, py, px + 1, py + 1});
  return color & 0xFFFFFF;
}

}  // namespace win
