// The header reader on a file holding the input: it must answer without reading or writing
// outside its buffers, and close the file on every path.
#include <cstdlib>

#include "bitmap/header_reader.h"
#include "harness.h"
#include "platform/win.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::StartPlatform();
  const std::string& path = fuzz::WriteInput(data, size);
  const int files = win::seam::Live().files;
  PictureInfo info;
  info.answer = 1;
  bool usable = ReadPictureHeader(path, &info);
  if (info.answer != 0 || win::seam::Live().files != files) std::abort();
  // Usable means a whole 14-byte file header and a whole 12- or 40-byte header.
  if (usable && size < 14 + 12) std::abort();
  if (!PictureFileExists(path)) std::abort();
  return 0;
}
