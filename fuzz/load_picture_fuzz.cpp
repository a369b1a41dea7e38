// The loader on a file holding the input: a bitmap and a palette, or 0 and 0, and nothing of
// what it made (blocks, contexts, objects, files) left behind.
#include <cstdlib>

#include "bitmap/loader.h"
#include "harness.h"
#include "platform/win.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::StartPlatform();
  const std::string& path = fuzz::WriteInput(data, size);
  const win::seam::LiveCounts before = win::seam::Live();
  win::HPALETTE palette(12345);
  win::HBITMAP bitmap = LoadPicture(path, &palette);
  if (!bitmap && palette) std::abort();
  if (bitmap) {
    win::BITMAP info;
    if (!win::GetObject(bitmap, sizeof info, &info) || info.bmWidth <= 0 || info.bmHeight <= 0)
      std::abort();
    win::DeleteObject(bitmap);
  }
  if (palette) win::DeleteObject(palette);
  if (win::seam::Live().Total() != before.Total()) std::abort();
  return 0;
}
