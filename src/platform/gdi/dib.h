// Device-independent bitmaps to device bitmaps: the 40-byte and the 12-byte header, 1, 4, 8 and
// 24 bits per pixel, run-length encoded 8- and 4-bit data, bottom-up and top-down rows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/gdi/gdi.h"

namespace win {

// Makes a device bitmap of the size `header` gives; with CBM_INIT its pixels come from `bits`,
// described by `info` (a header of either layout followed by its colour table). Only
// DIB_RGB_COLORS is known. The program passes the one packed header as both `header` and `info`;
// both are read only within infoBytes, and the bits only within bitsBytes, so a file that claims
// more than it holds fails instead of being read beyond its block. Returns 0 on failure.
HBITMAP CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                       const void* info, UINT usage, size_t infoBytes, size_t bitsBytes);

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

}  // namespace win::gdi
