// bmpdump FILE [OUT.png]: what the header reader says of a bitmap file, one field per line; with
// OUT.png also the loader's device bitmap as PNG and the size of its palette.
#include <cstdio>
#include <string>

#include "bitmap/header_reader.h"
#include "bitmap/loader.h"
#include "host/startup.h"
#include "platform/backend/headless/headless.h"
#include "platform/gdi/internal.h"
#include "platform/win.h"
#include "resources/resources.h"

using namespace win;

namespace {

// main sets both paths before RunModule, because Entry's fixed parameters do not carry them.
std::string inputPath;
std::string pngPath;

// info is looked at only if the header was usable; otherwise empty text or 0 is printed, so the
// same six lines appear either way.
void PrintHeader(const std::string& path) {
  PictureInfo info;
  bool usable = ReadPictureHeader(path, &info);
  std::printf("usable: %s\n", usable ? "yes" : "no");
  std::printf("format: %s\n", usable ? info.formatName.c_str() : "");
  std::printf("width: %d\n", usable ? info.width : 0);
  std::printf("height: %d\n", usable ? info.height : 0);
  std::printf("colors: %u\n", usable ? info.colorCount : 0);
  std::printf("compression: %s\n", usable ? info.compressionName.c_str() : "");
}

int DumpPicture(const std::string& path, const std::string& png) {
  HPALETTE palette;
  HBITMAP bitmap = LoadPicture(path, &palette);
  if (!bitmap) {
    std::printf("load: failed\n");
    return 1;
  }
  // For a palette, GetObject stores the entry count as a 16-bit number, hence the WORD.
  WORD entries = 0;
  if (palette && GetObject(palette, sizeof entries, &entries))
    std::printf("palette: %u entries\n", entries);
  else
    std::printf("palette: none\n");
  // b was looked up through the handle, so the PNG is written before DeleteObject and b is not
  // touched afterwards.
  const gdi::Bitmap* b = gdi::FindBitmap(bitmap);
  bool written = b && headless::WritePng(png, b->pixels, b->width, b->height);
  DeleteObject(bitmap);
  if (palette) DeleteObject(palette);
  if (!written) {
    std::fprintf(stderr, "bmpdump: cannot write %s\n", png.c_str());
    return 1;
  }
  return 0;
}

int Entry(HINSTANCE instance, HINSTANCE, const char*, int) {
  programInstance = instance;
  PrintHeader(inputPath);
  // Without OUT.png the exit status is 0 even for an unusable header; the "usable" line is what
  // tells.
  return pngPath.empty() ? 0 : DumpPicture(inputPath, pngPath);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: bmpdump FILE [OUT.png]\n");
    return 2;
  }
  inputPath = argv[1];
  if (argc == 3) pngPath = argv[2];
  // The backend must be in place before RunModule, and the headless one lets the tool work without
  // a display.
  headless::Install(headless::Config{});
  return RunModule(bildsvep::Resources(), Entry, RunOptions{});
}
