// The bitmap loader: the file after its 14-byte file header is read whole into one block (the
// packed bitmap), and the palette and the device bitmap are made from that block.
//
// The block is checked against what its header claims before it is used: the header must be
// whole, the colour table must fit the block and hold no more than a palette can (256 entries),
// and the bits are handed on with the number of bytes that really follow the table, so the
// conversion can refuse short bits. Counts are kept in 32 bits and more, never truncated to 16.
#include "bitmap/loader.h"

#include <cstdio>
#include <cstring>

using namespace win;

namespace {

constexpr UINT kBlockFlags = GMEM_MOVEABLE | GMEM_DISCARDABLE | GMEM_ZEROINIT;
constexpr DWORD kReadChunk = 32767;
constexpr WORD kBitmapSignature = 0x4D42;  // "BM"
constexpr DWORD kLargestColorTable = 256;

// The header's fields are read by copy: the block holds bytes, not header records.
template <class T>
T Field(const void* header, size_t offset) {
  T value;
  std::memcpy(&value, static_cast<const BYTE*>(header) + offset, sizeof value);
  return value;
}

DWORD HeaderSize(const BITMAPINFOHEADER* header) {
  return Field<DWORD>(header, offsetof(BITMAPINFOHEADER, biSize));
}
bool IsWindowsHeader(const BITMAPINFOHEADER* header) {
  return HeaderSize(header) == sizeof(BITMAPINFOHEADER);
}

DWORD ColorTableEntries(const BITMAPINFOHEADER* header) {
  WORD bitCount;
  if (IsWindowsHeader(header)) {
    DWORD used = Field<DWORD>(header, offsetof(BITMAPINFOHEADER, biClrUsed));
    if (used != 0) return used;
    bitCount = Field<WORD>(header, offsetof(BITMAPINFOHEADER, biBitCount));
  } else {
    bitCount = Field<WORD>(header, offsetof(BITMAPCOREHEADER, bcBitCount));
  }
  switch (bitCount) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
  }
}

DWORD ColorTableBytes(const BITMAPINFOHEADER* header) {
  DWORD entryBytes = IsWindowsHeader(header) ? sizeof(RGBQUAD) : sizeof(RGBTRIPLE);
  return entryBytes * ColorTableEntries(header);  // at most 4 * 256 once PackedBitmapFits
}

const BYTE* PictureBitsStart(const BITMAPINFOHEADER* header) {
  return reinterpret_cast<const BYTE*>(header) + HeaderSize(header) + ColorTableBytes(header);
}

// True when the block holds a whole header of a known layout and its whole colour table.
bool PackedBitmapFits(const BITMAPINFOHEADER* header, DWORD blockBytes) {
  if (blockBytes < sizeof(DWORD)) return false;
  DWORD size = HeaderSize(header);
  if (size != sizeof(BITMAPINFOHEADER) && size != sizeof(BITMAPCOREHEADER)) return false;
  if (blockBytes < size) return false;
  if (ColorTableEntries(header) > kLargestColorTable) return false;
  return uint64_t{size} + ColorTableBytes(header) <= blockBytes;
}

bool ReadFileChunked(HFILE file, BYTE* destination, DWORD count) {
  while (count != 0) {
    DWORD chunk = count <= kReadChunk ? count : kReadChunk;
    if (_lread(file, destination, chunk) != chunk) return false;
    count -= chunk;
    destination += chunk;
  }
  return true;
}

HGLOBAL ReadPackedBitmap(HFILE file) {
  LONG fileSize = _llseek(file, 0, SEEK_END);
  if (fileSize < 0 || _llseek(file, 0, SEEK_SET) != 0) return HGLOBAL();
  BITMAPFILEHEADER fileHeader;
  if (_lread(file, &fileHeader, sizeof fileHeader) != sizeof fileHeader ||
      fileHeader.bfType != kBitmapSignature)
    return HGLOBAL();
  if (fileSize < static_cast<LONG>(sizeof fileHeader)) return HGLOBAL();
  DWORD packedBytes = static_cast<DWORD>(fileSize) - sizeof fileHeader;
  HGLOBAL block = GlobalAlloc(kBlockFlags, packedBytes);
  if (!block) return HGLOBAL();
  auto* bytes = static_cast<BYTE*>(GlobalLock(block));
  if (!bytes || !ReadFileChunked(file, bytes, packedBytes)) {
    if (bytes) GlobalUnlock(block);
    GlobalFree(block);
    return HGLOBAL();
  }
  GlobalUnlock(block);
  return block;
}

// Fills a temporary block in the palette record's layout: version, count, then red, green,
// blue and flags per entry.
HPALETTE PaletteFromTable(const BITMAPINFOHEADER* header, DWORD entries) {
  HGLOBAL temporary = GlobalAlloc(kBlockFlags, 4 * entries + 8);
  if (!temporary) return HPALETTE();
  auto* record = static_cast<BYTE*>(GlobalLock(temporary));
  if (!record) {
    GlobalFree(temporary);
    return HPALETTE();
  }
  const WORD version = 0x300;
  const WORD count = static_cast<WORD>(entries);
  std::memcpy(record, &version, 2);
  std::memcpy(record + 2, &count, 2);
  const bool windows = IsWindowsHeader(header);
  const BYTE* table = reinterpret_cast<const BYTE*>(header) + HeaderSize(header);
  for (DWORD i = 0; i < entries; ++i) {
    const BYTE* e = windows ? table + 4 * i : table + 3 * i;
    BYTE* p = record + 4 + 4 * i;
    p[0] = e[2];  // red
    p[1] = e[1];  // green
    p[2] = e[0];  // blue
    p[3] = 0;
  }
  LOGPALETTE palette;
  palette.palVersion = version;
  palette.palNumEntries = count;
  palette.palPalEntry.resize(entries);
  std::memcpy(palette.palPalEntry.data(), record + 4, 4 * entries);
  HPALETTE made = CreatePalette(&palette);
  GlobalUnlock(temporary);
  GlobalFree(temporary);
  return made;
}

HPALETTE CreatePicturePalette(HGLOBAL block) {
  if (!block) return HPALETTE();
  auto* header = static_cast<const BITMAPINFOHEADER*>(GlobalLock(block));
  if (!header) return HPALETTE();
  HPALETTE palette;
  if (PackedBitmapFits(header, GlobalSize(block))) {
    DWORD entries = ColorTableEntries(header);
    if (entries != 0) palette = PaletteFromTable(header, entries);
  }
  GlobalUnlock(block);
  return palette;
}

HBITMAP CreatePictureBitmap(HGLOBAL block, HPALETTE palette) {
  if (!block) return HBITMAP();
  auto* header = static_cast<const BITMAPINFOHEADER*>(GlobalLock(block));
  if (!header) return HBITMAP();
  const DWORD blockBytes = GlobalSize(block);
  if (!PackedBitmapFits(header, blockBytes)) {
    GlobalUnlock(block);
    return HBITMAP();
  }
  const BYTE* bits = PictureBitsStart(header);
  const size_t infoBytes = static_cast<size_t>(bits - reinterpret_cast<const BYTE*>(header));
  const size_t bitsBytes = blockBytes - infoBytes;

  HDC screen = GetDC(HWND());
  if (!screen) {
    GlobalUnlock(block);
    return HBITMAP();
  }
  HPALETTE previous;
  if (palette) previous = SelectPalette(screen, palette, FALSE);
  RealizePalette(screen);
  HBITMAP bitmap =
      CreateDIBitmap(screen, header, CBM_INIT, bits, header, DIB_RGB_COLORS, infoBytes, bitsBytes);
  if (previous) SelectPalette(screen, previous, FALSE);
  ReleaseDC(HWND(), screen);
  GlobalUnlock(block);
  return bitmap;
}

}  // namespace

HBITMAP LoadPicture(const std::string& path, HPALETTE* palette) {
  *palette = HPALETTE();
  HGLOBAL block;
  OFSTRUCT of;
  HFILE file = OpenFile(path, &of, OF_READ);
  if (file != HFILE_ERROR) {
    block = ReadPackedBitmap(file);
    _lclose(file);
  }
  if (!block) return HBITMAP();
  *palette = CreatePicturePalette(block);
  HBITMAP bitmap = CreatePictureBitmap(block, *palette);
  GlobalFree(block);
  if (bitmap) return bitmap;
  if (*palette) DeleteObject(*palette);
  *palette = HPALETTE();
  return HBITMAP();
}
