// Desktop images for the headless screen: PNG, or a bitmap file (.bmp, .dib, .rle). The kind is
// told by the file's first bytes, not by its name.
#include <cstdio>
#include <cstring>

#include "platform/backend/headless/headless.h"
#include "platform/gdi/dib.h"

namespace win::headless {
namespace {

constexpr size_t kFileHeaderBytes = 14;
constexpr long kLargestBitmapFile = 1L << 30;

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>* bytes) {
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return false;
  bool ok = fseek(f, 0, SEEK_END) == 0;
  long size = ok ? ftell(f) : -1;
  ok = ok && size >= 0 && size <= kLargestBitmapFile && fseek(f, 0, SEEK_SET) == 0;
  if (ok) {
    bytes->resize(static_cast<size_t>(size));
    ok = fread(bytes->data(), 1, bytes->size(), f) == bytes->size();
  }
  fclose(f);
  return ok;
}

bool IsBitmapFile(const std::string& path) {
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return false;
  char signature[2] = {};
  bool bm = fread(signature, 1, 2, f) == 2 && signature[0] == 'B' && signature[1] == 'M';
  fclose(f);
  return bm;
}

// Unlike the program's loader, this honours the file header's offset of the bits when it points
// at or after the end of the colour table and inside the file.
bool ReadBitmapFile(const std::string& path, std::vector<uint32_t>* pixels, int* width,
                    int* height) {
  std::vector<uint8_t> file;
  if (!ReadWholeFile(path, &file) || file.size() < kFileHeaderBytes) return false;
  const uint8_t* info = file.data() + kFileHeaderBytes;
  const size_t packedBytes = file.size() - kFileHeaderBytes;
  const size_t infoBytes = gdi::DibInfoBytes(info, packedBytes);
  if (infoBytes == 0) return false;
  size_t bitsOffset = kFileHeaderBytes + infoBytes;
  const size_t stated = file[10] | (file[11] << 8) | (file[12] << 16) | (size_t{file[13]} << 24);
  if (stated >= bitsOffset && stated <= file.size()) bitsOffset = stated;
  return gdi::DecodeDib(info, infoBytes, file.data() + bitsOffset, file.size() - bitsOffset, pixels,
                        width, height);
}

}  // namespace

bool ReadImage(const std::string& path, std::vector<uint32_t>* pixels, int* width, int* height) {
  if (IsBitmapFile(path)) return ReadBitmapFile(path, pixels, width, height);
  return ReadPng(path, pixels, width, height);
}

}  // namespace win::headless
