// The bitmap loader: the file after its 14-byte file header is read whole into one block (the
// packed bitmap), and the palette and the device bitmap are made from that block.
//
// The block is checked against what its header claims before it is used: the header must be
// whole, the colour table must fit the block and hold no more than a palette can (256 entries),
// and the bits are handed on with the number of bytes that really follow the table, so the
// conversion can refuse short bits. Counts are kept in 32 bits and more, never truncated to 16.
//
// The top-left part of a picture (what a window of the screen's size shows of it) is read
// without the whole block: the header and colour table as above, then only the rows and
// columns of the part, through a small block.
#include "bitmap/loader.h"

#include <algorithm>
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

// Reads the file header from the start of the file and gives the bytes after it (the packed
// bitmap), or false when the file is no bitmap file.
bool ReadFileHeader(HFILE file, DWORD* packedBytes) {
  LONG fileSize = _llseek(file, 0, SEEK_END);
  if (fileSize < 0 || _llseek(file, 0, SEEK_SET) != 0) return false;
  BITMAPFILEHEADER fileHeader;
  if (_lread(file, &fileHeader, sizeof fileHeader) != sizeof fileHeader ||
      fileHeader.bfType != kBitmapSignature)
    return false;
  if (fileSize < static_cast<LONG>(sizeof fileHeader)) return false;
  *packedBytes = static_cast<DWORD>(fileSize) - sizeof fileHeader;
  return true;
}

HGLOBAL ReadPackedBitmap(HFILE file) {
  DWORD packedBytes;
  if (!ReadFileHeader(file, &packedBytes)) return HGLOBAL();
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

// The palette of the colour table at `header`, of a packed bitmap of blockBytes bytes.
HPALETTE PaletteOf(const BITMAPINFOHEADER* header, DWORD blockBytes) {
  if (!PackedBitmapFits(header, blockBytes)) return HPALETTE();
  DWORD entries = ColorTableEntries(header);
  return entries != 0 ? PaletteFromTable(header, entries) : HPALETTE();
}

HPALETTE CreatePicturePalette(HGLOBAL block) {
  if (!block) return HPALETTE();
  auto* header = static_cast<const BITMAPINFOHEADER*>(GlobalLock(block));
  if (!header) return HPALETTE();
  HPALETTE palette = PaletteOf(header, GlobalSize(block));
  GlobalUnlock(block);
  return palette;
}

// The screen's context with `palette` (if any) selected and realized, as the conversion
// to device bitmaps wants it; *previous keeps what to select back.
HDC ScreenWithPalette(HPALETTE palette, HPALETTE* previous) {
  HDC screen = GetDC(HWND());
  if (!screen) return HDC();
  if (palette) *previous = SelectPalette(screen, palette, FALSE);
  RealizePalette(screen);
  return screen;
}

void ReleaseScreen(HDC screen, HPALETTE previous) {
  if (previous) SelectPalette(screen, previous, FALSE);
  ReleaseDC(HWND(), screen);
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

  HPALETTE previous;
  HDC screen = ScreenWithPalette(palette, &previous);
  if (!screen) {
    GlobalUnlock(block);
    return HBITMAP();
  }
  HBITMAP bitmap =
      CreateDIBitmap(screen, header, CBM_INIT, bits, header, DIB_RGB_COLORS, infoBytes, bitsBytes);
  ReleaseScreen(screen, previous);
  GlobalUnlock(block);
  return bitmap;
}

// --- the top-left part of a picture, read from the file as it is needed ---

// Header and colour table: 40 bytes and at most 256 entries of 4.
constexpr DWORD kLargestInfo = sizeof(BITMAPINFOHEADER) + 4 * kLargestColorTable;

// The bits of an open file, read into one small block that is made larger when a read asks
// for more than it holds.
struct FileBits {
  HFILE file;
  DWORD bitsAt = 0;  // where the bits start in the file
  HGLOBAL block;
  BYTE* bytes = nullptr;
  DWORD capacity = 0;
};

void FreeBitsBlock(FileBits& f) {
  if (!f.block) return;
  GlobalUnlock(f.block);
  GlobalFree(f.block);
  f.block = HGLOBAL();
  f.bytes = nullptr;
  f.capacity = 0;
}

const uint8_t* ReadFileBits(void* context, uint64_t offset, size_t count) {
  auto& f = *static_cast<FileBits*>(context);
  if (offset + count > 0x7FFFFFFF - uint64_t{f.bitsAt}) return nullptr;
  if (count > f.capacity) {
    FreeBitsBlock(f);
    f.block = GlobalAlloc(kBlockFlags, static_cast<DWORD>(count));
    f.bytes = f.block ? static_cast<BYTE*>(GlobalLock(f.block)) : nullptr;
    if (!f.bytes) {
      if (f.block) GlobalFree(f.block);
      f.block = HGLOBAL();
      return nullptr;
    }
    f.capacity = static_cast<DWORD>(count);
  }
  const LONG at = static_cast<LONG>(f.bitsAt + offset);
  if (_llseek(f.file, at, SEEK_SET) != at) return nullptr;
  if (!ReadFileChunked(f.file, f.bytes, static_cast<DWORD>(count))) return nullptr;
  return f.bytes;
}

// The part of the picture in the open file, as LoadPicture would make the whole of it: the
// same checks of the file header and of the packed bitmap's header and colour table (against
// the size of the file), the same palette.
HBITMAP ReadPicturePart(HFILE file, int width, int height, HPALETTE* palette) {
  DWORD packedBytes;
  if (!ReadFileHeader(file, &packedBytes)) return HBITMAP();
  // Only the start of the packed bitmap: its header and colour table.
  alignas(4) BYTE start[kLargestInfo];
  const DWORD startBytes = std::min(packedBytes, kLargestInfo);
  if (!ReadFileChunked(file, start, startBytes)) return HBITMAP();
  const auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(start);
  if (!PackedBitmapFits(header, packedBytes)) return HBITMAP();
  const DWORD infoBytes = HeaderSize(header) + ColorTableBytes(header);

  *palette = PaletteOf(header, packedBytes);
  FileBits bits;
  bits.file = file;
  bits.bitsAt = sizeof(BITMAPFILEHEADER) + infoBytes;
  DibReader reader{ReadFileBits, &bits, packedBytes - infoBytes};
  HPALETTE previous;
  HDC screen = ScreenWithPalette(*palette, &previous);
  HBITMAP bitmap;
  if (screen) {
    bitmap = CreateDIBitmapPart(screen, header, infoBytes, reader, width, height);
    ReleaseScreen(screen, previous);
  }
  FreeBitsBlock(bits);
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

HBITMAP LoadPicturePart(const std::string& path, int width, int height, HPALETTE* palette) {
  *palette = HPALETTE();
  if (width < 1 || height < 1) return HBITMAP();
  OFSTRUCT of;
  HFILE file = OpenFile(path, &of, OF_READ);
  if (file == HFILE_ERROR) return HBITMAP();
  HBITMAP bitmap = ReadPicturePart(file, width, height, palette);
  _lclose(file);
  if (bitmap) return bitmap;
  if (*palette) DeleteObject(*palette);
  *palette = HPALETTE();
  return HBITMAP();
}
