// Resources as data: the module's pixel-art bitmaps packed as 4-bit device-independent bitmaps.
#include <cstring>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/kernel/kernel.h"
#include "platform/resources.h"

namespace win {
namespace {

// A handle is the bitmap's place in the table plus one, which leaves 0 for the null handle: value
// 1 is bitmaps[0], and a value above bitmapCount gives null. It is looked up in the table current
// now, not the one it was found in.
const PixelArtResource* BitmapOf(HRSRC resource) {
  const ModuleResources& r = CurrentResources();
  if (!resource || resource.value > r.bitmapCount) return nullptr;
  return &r.bitmaps[resource.value - 1];
}

// Each row is padded to a multiple of 4 bytes. Nine pixels need 36 bits; (36 + 31) / 32 is 2,
// times 4 gives 8 bytes.
int RowBytes(int width) {
  return (width * 4 + 31) / 32 * 4;
}

// Must agree with what Pack writes, since LoadResource allocates by it: header, 16 colour entries,
// padded rows.
DWORD PackedSize(const PixelArtResource& art) {
  return static_cast<DWORD>(sizeof(BITMAPINFOHEADER) + 16 * sizeof(RGBQUAD) +
                            static_cast<size_t>(RowBytes(art.width)) * art.height);
}

void Pack(const PixelArtResource& art, uint8_t* out) {
  BITMAPINFOHEADER h{};
  h.biSize = sizeof h;
  h.biWidth = art.width;
  h.biHeight = art.height;
  h.biPlanes = 1;
  h.biBitCount = 4;
  h.biCompression = BI_RGB;
  h.biSizeImage = static_cast<DWORD>(RowBytes(art.width) * art.height);
  h.biClrUsed = 16;
  memcpy(out, &h, sizeof h);
  uint8_t* table = out + sizeof h;
  for (int i = 0; i < 16; ++i) {
    uint32_t rgb = 0;
    // The letters stand in PixelArtIndex order, so entry i is the colour of pixels stored as i.
    PixelArtColor("krgybmcsdRGYBMCw"[i], &rgb);
    RGBQUAD q{static_cast<BYTE>(rgb & 0xFF), static_cast<BYTE>((rgb >> 8) & 0xFF),
              static_cast<BYTE>(rgb >> 16), 0};
    memcpy(table + i * sizeof q, &q, sizeof q);
  }
  uint8_t* bits = table + 16 * sizeof(RGBQUAD);
  // Pixels are ORed in below, so the bytes must start at zero.
  memset(bits, 0, h.biSizeImage);
  for (int y = 0; y < art.height; ++y) {
    // A positive biHeight means bottom row first, so the art's top row goes last.
    uint8_t* row = bits + static_cast<size_t>(art.height - 1 - y) * RowBytes(art.width);
    for (int x = 0; x < art.width; ++x) {
      int index = PixelArtIndex(art.pixels[static_cast<size_t>(y) * art.width + x]);
      if (index < 0) index = 7;  // transparent pixels take the face colour
      // The left pixel of a pair is the high half: indexes 9 and 15 make 0x9F.
      row[x / 2] |= static_cast<uint8_t>(x % 2 ? index : index << 4);
    }
  }
}

}  // namespace

HRSRC FindResource(HINSTANCE, uintptr_t id, uintptr_t type) {
  if (type != RT_BITMAP) return HRSRC();
  const ModuleResources& r = CurrentResources();
  for (size_t i = 0; i < r.bitmapCount; ++i)
    if (r.bitmaps[i].id == id) return HRSRC(static_cast<uint32_t>(i + 1));
  return HRSRC();
}

DWORD SizeofResource(HINSTANCE, HRSRC resource) {
  const PixelArtResource* art = BitmapOf(resource);
  return art ? PackedSize(*art) : 0;
}

HGLOBAL LoadResource(HINSTANCE, HRSRC resource) {
  const PixelArtResource* art = BitmapOf(resource);
  if (!art) return HGLOBAL();
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, PackedSize(*art));
  if (!block) return HGLOBAL();
  uint8_t* data = static_cast<uint8_t*>(GlobalLock(block));
  if (!data) {
    GlobalFree(block);
    return HGLOBAL();
  }
  Pack(*art, data);
  GlobalUnlock(block);
  return block;
}

void* LockResource(HGLOBAL resource) {
  return GlobalLock(resource);
}

BOOL FreeResource(HGLOBAL resource) {
  return GlobalFree(resource) ? FALSE : TRUE;
}

}  // namespace win
