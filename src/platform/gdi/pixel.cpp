// Single pixels.
#include "platform/gdi/internal.h"

namespace win {

COLORREF GetPixel(HDC dc, int x, int y) {
  gdi::DeviceContext* d = gdi::FindDC(dc);
  gdi::Target t;
  if (!d || !gdi::ResolveTarget(*d, &t)) return CLR_INVALID;
  int px = x + t.originX, py = y + t.originY;
  if (px < t.clip.left || px >= t.clip.right || py < t.clip.top || py >= t.clip.bottom)
    return CLR_INVALID;
  return gdi::ColorFromPixel(t.pixels[static_cast<size_t>(py) * t.stride + px]);
}

COLORREF SetPixel(HDC dc, int x, int y, COLORREF color) {
  gdi::DeviceContext* d = gdi::FindDC(dc);
  gdi::Target t;
  if (!d || !gdi::ResolveTarget(*d, &t)) return CLR_INVALID;
  int px = x + t.originX, py = y + t.originY;
  if (px < t.clip.left || px >= t.clip.right || py < t.clip.top || py >= t.clip.bottom)
    return CLR_INVALID;
  t.pixels[static_cast<size_t>(py) * t.stride + px] = gdi::PixelFromColor(color);
  gdi::MarkDrawn(*d, RECT{px, py, px + 1, py + 1});
  return color & 0xFFFFFF;
}

}  // namespace win
