// Graphics services: device contexts, bitmaps, palettes, brushes, pens, blits, pixels, lines,
// rectangles, device-independent bitmaps. The display is true colour.
#pragma once

#include <vector>

#include "platform/gdi/pixel.h"
#include "platform/types.h"

namespace win {

// --- device contexts ---
HDC GetDC(HWND window);  // 0 window: the whole screen
// Pass the window given to GetDC, null for the screen; with another window it returns 0 and the
// context stays.
int ReleaseDC(HWND window, HDC dc);
// The new context starts with a 1 x 1 bitmap, so select one of the wanted size before drawing.
HDC CreateCompatibleDC(HDC dc);
// Window and screen contexts are refused with FALSE; they go back through ReleaseDC.
BOOL DeleteDC(HDC dc);

constexpr int HORZRES = 8;
constexpr int VERTRES = 10;
constexpr int BITSPIXEL = 12;
constexpr int PLANES = 14;
constexpr int NUMCOLORS = 24;
constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;
constexpr int RASTERCAPS = 38;
constexpr int SIZEPALETTE = 104;
constexpr int RC_PALETTE = 0x0100;
int GetDeviceCaps(HDC dc, int index);

// --- objects ---
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
BOOL DeleteObject(HGDIOBJ object);

struct BITMAP {
  int bmType = 0;
  int bmWidth = 0;
  int bmHeight = 0;
  int bmWidthBytes = 0;
  BYTE bmPlanes = 1;
  BYTE bmBitsPixel = 32;
  void* bmBits = nullptr;
};
// Fills a BITMAP for a bitmap handle (bytes = sizeof(BITMAP)); returns bytes written, 0 on failure.
int GetObject(HGDIOBJ object, int bytes, void* out);

constexpr int WHITE_BRUSH = 0;
constexpr int LTGRAY_BRUSH = 1;
constexpr int GRAY_BRUSH = 2;
constexpr int DKGRAY_BRUSH = 3;
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;
constexpr int HOLLOW_BRUSH = NULL_BRUSH;
constexpr int WHITE_PEN = 6;
constexpr int BLACK_PEN = 7;
// With a null pen LineTo moves the position without drawing, and Rectangle fills right up to its
// edges.
constexpr int NULL_PEN = 8;
HGDIOBJ GetStockObject(int index);

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
// A bitmap of the given size from rows of 0x00RRGGBB pixels, top row first (for resources).
HBITMAP CreateBitmapFromPixels(int width, int height, const std::vector<uint32_t>& pixels);
// The caller owns the brush and frees it with DeleteObject, as Rectangle does with its temporary
// one.
HBRUSH CreateSolidBrush(COLORREF color);
constexpr int PS_SOLID = 0;
constexpr int PS_DASH = 1;
constexpr int PS_DOT = 2;
constexpr int PS_NULL = 5;
HPEN CreatePen(int style, int width, COLORREF color);

// --- raster operations ---
constexpr DWORD SRCCOPY = 0x00CC0020;
constexpr DWORD SRCPAINT = 0x00EE0086;
constexpr DWORD SRCAND = 0x008800C6;
constexpr DWORD SRCINVERT = 0x00660046;
constexpr DWORD NOTSRCCOPY = 0x00330008;
constexpr DWORD DSTINVERT = 0x00550009;
constexpr DWORD PATCOPY = 0x00F00021;
constexpr DWORD BLACKNESS = 0x00000042;
constexpr DWORD WHITENESS = 0x00FF0062;
BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, DWORD rop);
BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy,
                int sourceWidth, int sourceHeight, DWORD rop);
// How StretchBlt treats the rows and columns it leaves out. On the true-colour display every mode
// drops them whole (what COLORONCOLOR asks); the mode is kept so that it can be given back.
constexpr int BLACKONWHITE = 1;
constexpr int WHITEONBLACK = 2;
constexpr int COLORONCOLOR = 3;
int SetStretchBltMode(HDC dc, int mode);  // the previous mode, 0 on failure
int GetStretchBltMode(HDC dc);
BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop);

// --- pixels (GetPixel, SetPixel: pixel.h), lines, rectangles ---
DWORD MoveTo(HDC dc, int x, int y);  // the previous position, x low and y high
// The position moves to the end point even when the pen is null, but stays when the context has no
// target.
BOOL LineTo(HDC dc, int x, int y);   // the end point is not drawn
// Returns 1 even when clipping or a null brush leaves nothing to draw; 0 means a bad handle, a
// null rectangle or no target.
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
int FrameRect(HDC dc, const RECT* rect, HBRUSH brush);
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);

// ResolveTargetAfresh passes one rectangle as both dest and a, so the function must allow them to
// be the same.
BOOL IntersectRect(RECT* dest, const RECT* a, const RECT* b);
BOOL UnionRect(RECT* dest, const RECT* a, const RECT* b);
void CopyRect(RECT* dest, const RECT* source);
void SetRect(RECT* rect, int left, int top, int right, int bottom);
void SetRectEmpty(RECT* rect);
void OffsetRect(RECT* rect, int dx, int dy);
void InflateRect(RECT* rect, int dx, int dy);
BOOL IsRectEmpty(const RECT* rect);
BOOL PtInRect(const RECT* rect, POINT point);
BOOL EqualRect(const RECT* a, const RECT* b);

// --- palettes ---
struct PALETTEENTRY {
  BYTE peRed = 0;
  BYTE peGreen = 0;
  BYTE peBlue = 0;
  BYTE peFlags = 0;
};
struct LOGPALETTE {
  WORD palVersion = 0x300;
  WORD palNumEntries = 0;
  std::vector<PALETTEENTRY> palPalEntry;
};
HPALETTE CreatePalette(const LOGPALETTE* palette);
HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL forceBackground);
UINT RealizePalette(HDC dc);  // entries changed: always 0 on the true-colour display
UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* out);

// --- device-independent bitmaps ---
#pragma pack(push, 1)
struct BITMAPFILEHEADER {
  // Without the packing, bfSize would be aligned to offset 4 and the header would take 16 bytes
  // instead of 14.
  WORD bfType;
  DWORD bfSize;
  WORD bfReserved1;
  WORD bfReserved2;
  DWORD bfOffBits;
};
struct BITMAPINFOHEADER {
  DWORD biSize;
  LONG biWidth;
  // Negative for rows stored top first, which ParseHeader accepts only for uncompressed data.
  LONG biHeight;
  WORD biPlanes;
  WORD biBitCount;
  DWORD biCompression;
  DWORD biSizeImage;
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  // With 8 bits per pixel or fewer, 0 means a full table: 4 bits give 16 entries. ParseHeader
  // refuses more than 256.
  DWORD biClrUsed;
  DWORD biClrImportant;
};
// The height is unsigned here, so rows are read bottom-up, and colour-table entries take 3 bytes
// instead of 4.
struct BITMAPCOREHEADER {
  DWORD bcSize;
  WORD bcWidth;
  WORD bcHeight;
  WORD bcPlanes;
  WORD bcBitCount;
};
struct RGBQUAD {
  BYTE rgbBlue;
  BYTE rgbGreen;
  BYTE rgbRed;
  BYTE rgbReserved;
};
struct RGBTRIPLE {
  BYTE rgbtBlue;
  BYTE rgbtGreen;
  BYTE rgbtRed;
};
#pragma pack(pop)
static_assert(sizeof(BITMAPFILEHEADER) == 14);
// ParseHeader tells the two header layouts apart by comparing the leading size field with these
// structure sizes.
static_assert(sizeof(BITMAPINFOHEADER) == 40);
static_assert(sizeof(BITMAPCOREHEADER) == 12);

constexpr DWORD BI_RGB = 0;
constexpr DWORD BI_RLE8 = 1;
constexpr DWORD BI_RLE4 = 2;
constexpr DWORD BI_BITFIELDS = 3;
// Without this flag CreateDIBitmap ignores the bits and makes a zero-filled bitmap of the header's
// size.
constexpr DWORD CBM_INIT = 4;
constexpr UINT DIB_RGB_COLORS = 0;
constexpr UINT DIB_PAL_COLORS = 1;

}  // namespace win
