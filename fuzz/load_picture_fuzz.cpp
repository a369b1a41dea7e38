// The loader on a file holding the input: a bitmap and a palette, or 0 and 0, and nothing of
// what it made (blocks, contexts, objects, files) left behind. The top-left part loader must
// agree with it: the same file refused, else the whole picture's top-left pixels and palette.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "bitmap/loader.h"
#include "harness.h"
#include "platform/gdi/internal.h"
#include "platform/win.h"

namespace {

std::vector<win::PALETTEENTRY> Entries(win::HPALETTE palette) {
  std::vector<win::PALETTEENTRY> entries(300);
  entries.resize(palette ? win::GetPaletteEntries(palette, 0, 300, entries.data()) : 0);
  return entries;
}

bool SameEntries(const std::vector<win::PALETTEENTRY>& a,
                 const std::vector<win::PALETTEENTRY>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](const win::PALETTEENTRY& x, const win::PALETTEENTRY& y) {
                      return x.peRed == y.peRed && x.peGreen == y.peGreen &&
                             x.peBlue == y.peBlue && x.peFlags == y.peFlags;
                    });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::StartPlatform();
  const std::string& path = fuzz::WriteInput(data, size);
  const win::seam::LiveCounts before = win::seam::Live();
  win::HPALETTE palette(12345);
  win::HBITMAP bitmap = LoadPicture(path, &palette);
  if (!bitmap && palette) std::abort();
  const std::vector<win::PALETTEENTRY> entries = Entries(palette);
  // A part smaller than most inputs' pictures, in both directions.
  const int partWidth = 3, partHeight = 2;
  win::HPALETTE partPalette(12345);
  win::HBITMAP part = LoadPicturePart(path, partWidth, partHeight, &partPalette);
  if (!part && partPalette) std::abort();
  if (static_cast<bool>(part) != static_cast<bool>(bitmap)) std::abort();
  if (!SameEntries(Entries(partPalette), entries)) std::abort();
  if (bitmap) {
    win::BITMAP info;
    if (!win::GetObject(bitmap, sizeof info, &info) || info.bmWidth <= 0 || info.bmHeight <= 0)
      std::abort();
    const win::gdi::Bitmap* whole = win::gdi::FindBitmap(bitmap);
    const win::gdi::Bitmap* top = win::gdi::FindBitmap(part);
    if (top->width != std::min(whole->width, partWidth) ||
        top->height != std::min(whole->height, partHeight))
      std::abort();
    for (int y = 0; y < top->height; ++y)
      for (int x = 0; x < top->width; ++x)
        if (top->pixels[static_cast<size_t>(y) * top->width + x] !=
            whole->pixels[static_cast<size_t>(y) * whole->width + x])
          std::abort();
    win::DeleteObject(bitmap);
    win::DeleteObject(part);
  }
  if (palette) win::DeleteObject(palette);
  if (partPalette) win::DeleteObject(partPalette);
  if (win::seam::Live().Total() != before.Total()) std::abort();
  return 0;
}
