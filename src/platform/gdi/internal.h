// What the graphics services keep behind their handles, shared by the files of gdi/ and by the
// window manager, which gives window contexts their pixels.
#pragma once

#include <algorithm>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/internal/handle_table.h"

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

extern constinit internal::HandleTable<Object> objectTable;

inline Object* FindObject(HGDIOBJ handle) {
  return objectTable.Find(handle.value);
}
inline Object* FindObject(HGDIOBJ handle, ObjectKind kind) {
  Object* o = objectTable.Find(handle.value);
  return o && o->kind == kind ? o : nullptr;
}
inline Bitmap* FindBitmap(HBITMAP handle) {
  Object* o = FindObject(handle, ObjectKind::Bitmap);
  return o ? &o->bitmap : nullptr;
}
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
  uint32_t handle = 0;  // its own handle number, for its pixel slot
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
  int backMode = 2;     // OPAQUE
  int stretchMode = 1;  // BLACKONWHITE
  bool hasPaintClip = false;
  RECT paintClip;  // context coordinates, set by BeginPaint
  // Where the context drew last, valid while cachedEpoch equals targetEpoch: single pixels and
  // pixel steps come by the million, and resolving a window's place each time dominated them.
  mutable uint32_t cachedEpoch = 0;
  mutable Target cached;
  mutable std::vector<RECT>* cachedDirty = nullptr;  // window contexts: the surface's list
};

extern constinit internal::HandleTable<DeviceContext> dcTable;

inline DeviceContext* FindDC(HDC dc) {
  return dcTable.Find(dc.value);
}

// Advanced whenever a context's pixels could have moved or gone: a window created, destroyed,
// moved, resized or restyled, a bitmap deleted, the screen composed afresh. Never 0.
extern uint32_t targetEpoch;
void ClearPixelSlots();
inline void InvalidateTargets() {
  if (++targetEpoch == 0) targetEpoch = 1;
  ClearPixelSlots();
}
// A context whose selection or clip changed resolves afresh.
inline void ForgetTarget(DeviceContext& dc) {
  dc.cachedEpoch = 0;
  pixelSlots[dc.handle & 0xFFFF].handle = 0;
}
// A context that goes leaves no slot its old handle could still use.
void DropPixelSlot(uint32_t handle);
// A context on a window for the window manager's own drawing and for BeginPaint; released with
// ReleaseDC like any other.
HDC CreateWindowDC(HWND window, bool client);
bool ResolveTargetAfresh(const DeviceContext& dc, Target* target);
// Resolves where the context draws now; false when it has nowhere to draw.
inline bool ResolveTarget(const DeviceContext& dc, Target* target) {
  if (dc.cachedEpoch == targetEpoch) {
    *target = dc.cached;
    return true;
  }
  return ResolveTargetAfresh(dc, target);
}
// The same, as the context's own cached record; null when it has nowhere to draw. Valid until
// the next change of windows or bitmaps.
inline const Target* CachedTarget(const DeviceContext& dc) {
  if (dc.cachedEpoch == targetEpoch) return &dc.cached;
  Target t;
  return ResolveTargetAfresh(dc, &t) ? &dc.cached : nullptr;
}

void MarkDrawnAfresh(const DeviceContext& dc, const RECT& bufferRect);
// Tells the window manager that a rectangle of a window context's buffer changed.
inline void MarkDrawn(const DeviceContext& dc, const RECT& bufferRect) {
  if (dc.kind != DcKind::Window) return;
  if (dc.cachedEpoch == targetEpoch && dc.cachedDirty)
    AddDirty(*dc.cachedDirty, bufferRect);
  else
    MarkDrawnAfresh(dc, bufferRect);
}

// Clips a rectangle in context coordinates to the target; gives buffer coordinates.
bool ClipToTarget(const DeviceContext& dc, const Target& t, RECT contextRect, RECT* bufferRect);

}  // namespace win::gdi

namespace win::user {
// The window manager's side: the buffer, origin and visible area of a window's context.
bool WindowTarget(HWND window, bool client, gdi::Target* target);
// The list of drawn rectangles of the surface a window draws into; null when it has none.
std::vector<RECT>* WindowDirtyList(HWND window);
void MarkWindowDrawn(HWND window, const RECT& bufferRect);
// A context of the window was released: a window that keeps no pixels shows what was drawn
// into it now and gives its pixels back.
void ContextReleased(HWND window);
// Composes the screen as it is shown now: the desktop and every visible top-level window.
void ComposeScreen(std::vector<uint32_t>& pixels, int* width, int* height);
}  // namespace win::user
