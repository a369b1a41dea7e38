// Device bitmaps: 32-bit, as the true-colour display they are compatible with.
#include "platform/gdi/internal.h"
#include "platform/internal/allocation.h"
#include "platform/seams.h"

namespace win {
namespace {

// Larger than any screen this program meets; refuses sizes whose pixels cannot be meant.
constexpr int64_t kLargestBitmapPixels = 1ll << 28;

HBITMAP MakeBitmap(int width, int height) {
  if (width <= 0 || height <= 0) return HBITMAP();
  if (static_cast<int64_t>(width) * height > kLargestBitmapPixels) return HBITMAP();
  gdi::Object o{gdi::ObjectKind::Bitmap};
  o.bitmap.width = width;
  o.bitmap.height = height;
  if (!internal::TryAssign(o.bitmap.pixels, static_cast<size_t>(width) * height, 0u))
    return HBITMAP();
  return HBITMAP(gdi::AddObject(std::move(o)));
}

}  // namespace

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height) {
  if (seam::ShouldFail("CreateCompatibleBitmap")) return HBITMAP();
  if (!gdi::FindDC(dc)) return HBITMAP();
  return MakeBitmap(width, height);
}

HBITMAP CreateBitmapFromPixels(int width, int height, const std::vector<uint32_t>& pixels) {
  if (pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height)) return HBITMAP();
  HBITMAP b = MakeBitmap(width, height);
  if (gdi::Bitmap* bm = gdi::FindBitmap(b)) bm->pixels = pixels;
  return b;
}

}  // namespace win
