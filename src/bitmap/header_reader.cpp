// The bitmap file header reader: reads the file header and the bitmap header, nothing more.
#include "bitmap/header_reader.h"

#include <cstdio>
#include <cstring>

#include "host/startup.h"
#include "platform/win.h"

using namespace win;

namespace {

constexpr UINT kWindowsBitmapName = 1;
constexpr UINT kPmBitmapName = 2;
constexpr UINT kRgbName = 7;
constexpr UINT kRle4Name = 9;
constexpr UINT kRle8Name = 10;
constexpr int kNameBuffer = 20;
constexpr int kPathChars = 259;
constexpr int kFormatNameChars = 14;
constexpr int kCompressionNameChars = 4;
constexpr WORD kBitmapSignature = 0x4D42;  // "BM"

// Loads under the 20-character limit first, then cuts the text to the field's own 14 or 4
// characters.
std::string LoadName(UINT id, int fieldChars) {
  std::string name;
  LoadString(programInstance, id, name, kNameBuffer);
  return Utf8Prefix(name, fieldChars);
}

// 2 to the power of the bit count, in 32 bits: 32 bits per pixel and more do not fit.
uint32_t ColorCount(WORD bitCount) {
  // Shifting a 32-bit value by 32 or more is undefined, so those counts give 0; a bit count of 8
  // gives 256 and 24 gives 16777216.
  return bitCount < 32 ? uint32_t{1} << bitCount : 0;
}

// A short read counts as failure, so a truncated header is not used half filled.
bool ReadExactly(HFILE file, void* buffer, UINT bytes) {
  return _lread(file, buffer, bytes) == bytes;
}

// Fills info only once the whole bitmap header has been read; the path and the answer are set by
// ReadPictureHeader.
bool ReadHeaders(HFILE file, PictureInfo* info) {
  BITMAPFILEHEADER fileHeader;
  if (!ReadExactly(file, &fileHeader, sizeof fileHeader) || fileHeader.bfType != kBitmapSignature)
    return false;
  DWORD headerSize;
  if (!ReadExactly(file, &headerSize, sizeof headerSize)) return false;
  // The size is the first field of either header, so the file steps back 4 bytes and the whole
  // structure can be read in one go.
  if (_llseek(file, -static_cast<LONG>(sizeof headerSize), SEEK_CUR) < 0) return false;

  if (headerSize == sizeof(BITMAPCOREHEADER)) {
    BITMAPCOREHEADER core;
    if (!ReadExactly(file, &core, sizeof core)) return false;
    info->formatName = LoadName(kPmBitmapName, kFormatNameChars);
    info->width = core.bcWidth;
    info->height = core.bcHeight;
    info->colorCount = ColorCount(core.bcBitCount);
    info->compressionName.clear();
    return true;
  }
  if (headerSize == sizeof(BITMAPINFOHEADER)) {
    BITMAPINFOHEADER header;
    if (!ReadExactly(file, &header, sizeof header)) return false;
    info->formatName = LoadName(kWindowsBitmapName, kFormatNameChars);
    info->width = header.biWidth;
    info->height = header.biHeight;
    info->colorCount = ColorCount(header.biBitCount);
    // An unknown compression leaves the name empty, but the file still counts as usable.
    switch (header.biCompression) {
      case BI_RGB: info->compressionName = LoadName(kRgbName, kCompressionNameChars); break;
      case BI_RLE8: info->compressionName = LoadName(kRle8Name, kCompressionNameChars); break;
      case BI_RLE4: info->compressionName = LoadName(kRle4Name, kCompressionNameChars); break;
      default: info->compressionName.clear(); break;
    }
    return true;
  }
  return false;
}

}  // namespace

bool PictureFileExists(const std::string& path) {
  if (path.empty()) return false;
  OFSTRUCT of;
  // A failed open gives HFILE_ERROR, which is -1 and so fails this comparison.
  return OpenFile(path, &of, OF_EXIST) > 0;
}

bool ReadPictureHeader(const std::string& path, PictureInfo* info) {
  // Cleared before any return, so a choice left over from an earlier file does not survive.
  info->answer = 0;
  if (path.empty()) return false;
  info->path = Utf8Prefix(path, kPathChars);
  OFSTRUCT of;
  HFILE file = OpenFile(path, &of, OF_READ | OF_SHARE_DENY_WRITE);
  if (file == HFILE_ERROR) return false;
  // The result is held until the file is closed, so a rejected header leaves no handle open.
  bool usable = ReadHeaders(file, info);
  _lclose(file);
  return usable;
}
