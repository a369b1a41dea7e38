// What the graphics services keep behind their handles, shared by the files of gdi/ and by the
// window manager, which gives window contexts their pixels.
#pragma once

#include <vector>

#include "platform/gdi/gdi.h"

namespace win::gdi {

enum class ObjectKind { Bitmap, Palette, Brush, Pen, Font };

struct Bitmap {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // 0x00RRGGBB, rows top first
};

struct Object {
  Object() = default;
  explicit Object(ObjectKind k) : kind(k) {}
  ObjectKind kind = ObjectKind::Bitmap;
  bool stock = false;
  Bitmap bitmap;
  std::vector<PALETTEENTRY> palette;
  COLORREF color = 0;  // brush and pen
  bool null = false;   // null brush, null pen
  int penStyle = PS_SOLID;
  int penWidth = 1;
  int fontId = 0;  // the text service's own number
};

Object* FindObject(HGDIOBJ handle);
Object* FindObject(HGDIOBJ handle, ObjectKind kind);
Bitmap* FindBitmap(HBITMAP handle);
HGDIOBJ AddObject(Object object);
// An object that lives as long as the layer and is never counted or deleted.
HGDIOBJ AddStockObject(Object object);

// Pixels a device context draws on: a buffer, where the context's 0,0 lies in it, and the
// rectangle of the buffer it may touch.
struct Target {
  uint32_t* pixels = nullptr;
  int stride = 0;
  int width = 0;
  int height = 0;
  int originX = 0;
  int originY = 0;
  RECT clip;  // buffer coordinates, within 0,0,width,height
};

enum class DcKind { Memory, Window, Screen };

struct DeviceContext {
  DcKind kind = DcKind::Memory;
  HWND window;         // window contexts
  bool client = true;  // window contexts: client area (false: the whole window)
  HBITMAP bitmap;      // memory contexts: the selected bitmap
  HBRUSH brush;
  HPEN pen;
  HPALETTE palette;
  HFONT font;
  POINT position;
  COLORREF textColor = 0;
  COLORREF backColor = RGB(255, 255, 255);
  int backMode = 2;  // OPAQUE
  bool hasPaintClip = false;
  RECT paintClip;  // context coordinates, set by BeginPaint
};

DeviceContext* FindDC(HDC dc);
// A context on a window for the window manager's own drawing and for BeginPaint; released with
// ReleaseDC like any other.
HDC CreateWindowDC(HWND window, bool client);
// Resolves where the context draws now; false when it has nowhere to draw.
bool ResolveTarget(const DeviceContext& dc, Target* target);
// Tells the window manager that a rectangle of a window context's buffer changed.
void MarkDrawn(const DeviceContext& dc, const RECT& bufferRect);

// Colour conversions between COLORREF (0x00BBGGRR) and pixels (0x00RRGGBB).
inline uint32_t PixelFromColor(COLORREF c) {
  return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}
inline COLORREF ColorFromPixel(uint32_t p) {
  return ((p >> 16) & 0xFF) | (p & 0xFF00) | ((p & 0xFF) << 16);
}

// Clips a rectangle in context coordinates to the target; gives buffer coordinates.
bool ClipToTarget(const DeviceContext& dc, const Target& t, RECT contextRect, RECT* bufferRect);

}  // namespace win::gdi

namespace win::user {
// The window manager's side: the buffer, origin and visible area of a window's context.
bool WindowTarget(HWND window, bool client, gdi::Target* target);
void MarkWindowDrawn(HWND window, const RECT& bufferRect);
// Composes the screen as it is shown now: the desktop and every visible top-level window.
void ComposeScreen(std::vector<uint32_t>& pixels, int* width, int* height);
}  // namespace win::user
