// Single pixels. The picture reveal reads and writes millions of them, so both calls keep to the
// context's cached target and inline lookups.
#include "platform/gdi/internal.h"

namespace win {

namespace {

// The buffer pixel a context addresses at (x, y); null when it has nowhere to draw or the point
// lies outside its clip.
inline uint32_t* TargetPixel(const gdi::DeviceContext& d, int x, int y, int* px, int* py) {
  const gdi::Target* t = gdi::CachedTarget(d);
  if (!t) return nullptr;
  *px = x + t->originX;
  *py = y + t->originY;
  if (*px < t->clip.left || *px >= t->clip.right || *py < t->clip.top || *py >= t->clip.bottom)
    return nullptr;
  return t->pixels + static_cast<size_t>(*py) * t->stride + *px;
}

}  // namespace

COLORREF GetPixel(HDC dc, int x, int y) {
  gdi::DeviceContext* d = gdi::FindDC(dc);
  if (!d) return CLR_INVALID;
  int px, py;
  const uint32_t* p = TargetPixel(*d, x, y, &px, &py);
  return p ? gdi::ColorFromPixel(*p) : CLR_INVALID;
}

COLORREF SetPixel(HDC dc, int x, int y, COLORREF color) {
  gdi::DeviceContext* d = gdi::FindDC(dc);
  if (!d) return CLR_INVALID;
  int px, py;
  uint32_t* p = TargetPixel(*d, x, y, &px, &py);
  if (!p) return CLR_INVALID;
  *p = gdi::PixelFromColor(color);
  gdi::MarkDrawn(*d, RECT{px, py, px + 1, py + 1});
  return color & 0xFFFFFF;
}

}  // namespace win
