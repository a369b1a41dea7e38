// Device-independent bitmaps to device bitmaps: the 40-byte and the 12-byte header, 1, 4, 8 and
// 24 bits per pixel, run-length encoded 8- and 4-bit data, bottom-up and top-down rows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/gdi/gdi.h"

namespace win {

// Bits that are read as they are needed (from a file, say) instead of lying in memory whole.
struct DibReader {
  // `count` bytes from `offset` (counted from the first byte of the bits), readable until the
  // next call; null when they cannot be had.
  const uint8_t* (*read)(void* context, uint64_t offset, size_t count) = nullptr;
  void* context = nullptr;
  uint64_t size = 0;  // bytes of bits there are
};

// Makes a device bitmap of the size `header` gives; with CBM_INIT its pixels come from `bits`,
// described by `info` (a header of either layout followed by its colour table). Only
// DIB_RGB_COLORS is known. The program passes the one packed header as both `header` and `info`;
// both are read only within infoBytes, and the bits only within bitsBytes, so a file that claims
// more than it holds fails instead of being read beyond its block. Returns 0 on failure.
HBITMAP CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                       const void* info, UINT usage, size_t infoBytes, size_t bitsBytes);

// The top-left part of the picture, at most maxWidth x maxHeight pixels, as a device bitmap:
// CreateDIBitmap's conversion on the same terms (a bitmap it refuses is refused here too), but
// only the part is made and of the bits only what the part needs is read: the rows and columns
// of the part, or, for run-length data, the whole stream (twice: checked, then decoded).
// `info` is a header of either layout followed by its colour table, read within infoBytes.
HBITMAP CreateDIBitmapPart(HDC dc, const void* info, size_t infoBytes, const DibReader& bits,
                           int maxWidth, int maxHeight);

}  // namespace win

namespace win::gdi {

// The largest picture made from a device-independent bitmap (8192 x 8192): more than any screen
// shows, and what a device bitmap of it takes is still a sane amount of memory.
constexpr int64_t kLargestDibPixels = int64_t{1} << 26;

// Bytes of the header and colour table at `info`; 0 when the header is not one that DecodeDib
// knows or its colour table does not fit within infoBytes.
size_t DibInfoBytes(const uint8_t* info, size_t infoBytes);

// Decodes a device-independent bitmap into 0x00RRGGBB pixels, top row first. Reads `info` only
// within infoBytes and `bits` only within bitsBytes. False, with the outputs untouched, for
// anything it cannot decode in full.
bool DecodeDib(const uint8_t* info, size_t infoBytes, const uint8_t* bits, size_t bitsBytes,
               std::vector<uint32_t>* pixels, int* width, int* height);
// The same for the top-left part of at most maxWidth x maxHeight pixels, the bits read through
// `bits`; *width and *height get the part's size.
bool DecodeDibPart(const uint8_t* info, size_t infoBytes, const DibReader& bits, int maxWidth,
                   int maxHeight, std::vector<uint32_t>* pixels, int* width, int* height);

}  // namespace win::gdi
