// Icons and resource bitmaps: the module's pixel art, and the system's stop and exclamation
// icons drawn from shapes.
#include <cmath>

#include "platform/gdi/gdi.h"
#include "platform/resources.h"
#include "platform/user/user.h"

namespace win {
namespace {

// Pixels travel as 0xRRGGBB values in row order, and this marker has its top byte set, so no
// colour equals it. IconPixels fills such a buffer from module art or from SystemIcon, and
// DrawIcon copies it to the device, skipping marked pixels. LoadBitmap reads the same kind of art
// but builds an opaque bitmap.
constexpr uint32_t kTransparent = 0xFF000000;

// 32x32 pixels, kTransparent where the background shows.
std::vector<uint32_t> SystemIcon(uintptr_t id) {
  std::vector<uint32_t> p(32 * 32, kTransparent);
  // Clips to the square, so shapes may run over its edge without writing outside p.
  auto put = [&](int x, int y, uint32_t c) {
    if (x >= 0 && x < 32 && y >= 0 && y < 32) p[y * 32 + x] = c;
  };
  if (id == IDI_HAND) {
    // A red disc with a black rim and a white cross.
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) {
        // 15.5 is the midpoint of pixels 0 to 31, which keeps the disc symmetrical.
        double d = std::hypot(x - 15.5, y - 15.5);
        if (d < 14.5)
          put(x, y, 0xFF0000);
        else if (d < 15.5)
          put(x, y, 0x000000);
      }
    for (int i = 9; i <= 22; ++i)
      for (int t = -1; t <= 1; ++t) {
        // Each diagonal is three pixels wide; 31 - i mirrors the first one.
        put(i + t, i, 0xFFFFFF);
        put(31 - i + t, i, 0xFFFFFF);
      }
  } else if (id == IDI_EXCLAMATION) {
    // A yellow triangle with a black edge and a black exclamation mark.
    for (int y = 2; y < 30; ++y) {
      // The half-width grows from 0 at y = 2 to 15 at y = 29, so the rows widen from x 15..16 to x
      // 0..31.
      int half = (y - 2) * 15 / 27;
      for (int x = 16 - half - 1; x <= 15 + half + 1; ++x)
        put(x, y, (x == 16 - half - 1 || x == 15 + half + 1 || y == 29) ? 0x000000 : 0xFFFF00);
    }
    for (int y = 10; y < 22; ++y)
      for (int x = 15; x <= 16; ++x) put(x, y, 0x000000);
    for (int y = 24; y < 27; ++y)
      for (int x = 15; x <= 16; ++x) put(x, y, 0x000000);
  } else {
    // The application and other system icons: a white window with a blue title.
    for (int y = 4; y < 28; ++y)
      for (int x = 3; x < 29; ++x)
        put(x, y,
            (x == 3 || x == 28 || y == 4 || y == 27) ? 0x000000 : (y < 9 ? 0x000080 : 0xFFFFFF));
  }
  return p;
}

bool IconPixels(HICON icon, std::vector<uint32_t>* out, int* w, int* h) {
  uint32_t v = icon.value;
  // Handles from 0x10000 up carry a module icon's id above that base: 0x10005 means id 5. Smaller
  // values are system icon ids. The outputs are set only when the result is true.
  if (v >= 0x10000) {
    const ModuleResources& r = CurrentResources();
    for (size_t i = 0; i < r.iconCount; ++i) {
      const PixelArtResource& art = r.icons[i];
      if (art.id != v - 0x10000) continue;
      *w = art.width;
      *h = art.height;
      out->assign(static_cast<size_t>(art.width) * art.height, kTransparent);
      for (int k = 0; k < art.width * art.height; ++k) {
        uint32_t rgb;
        // Pixels for which PixelArtColor gives no colour keep the transparent marker.
        if (PixelArtColor(art.pixels[k], &rgb)) (*out)[k] = rgb;
      }
      return true;
    }
    return false;
  }
  if (v == IDI_HAND || v == IDI_EXCLAMATION || v == IDI_APPLICATION || v == IDI_QUESTION ||
      v == IDI_ASTERISK) {
    *out = SystemIcon(v);
    *w = *h = 32;
    return true;
  }
  return false;
}

}  // namespace

BOOL DrawIcon(HDC dc, int x, int y, HICON icon) {
  std::vector<uint32_t> pixels;
  int w, h;
  if (!IconPixels(icon, &pixels, &w, &h)) return FALSE;
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      uint32_t p = pixels[static_cast<size_t>(j) * w + i];
      if (p == kTransparent) continue;
      SetPixel(dc, x + i, y + j, RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF));
    }
  return TRUE;
}

HBITMAP LoadBitmap(HINSTANCE instance, uintptr_t id) {
  (void)instance;
  const ModuleResources& r = CurrentResources();
  for (size_t i = 0; i < r.bitmapCount; ++i) {
    const PixelArtResource& art = r.bitmaps[i];
    if (art.id != id) continue;
    // A bitmap has no transparent pixels here, so those without a colour stay light grey.
    std::vector<uint32_t> pixels(static_cast<size_t>(art.width) * art.height, 0xC0C0C0);
    for (int k = 0; k < art.width * art.height; ++k) {
      uint32_t rgb;
      if (PixelArtColor(art.pixels[k], &rgb)) pixels[k] = rgb;
    }
    return CreateBitmapFromPixels(art.width, art.height, pixels);
  }
  return HBITMAP();
}

}  // namespace win
