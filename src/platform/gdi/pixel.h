// Single pixels. The picture reveal reads and writes millions of them, a few at random places
// per unit, so the common case is inline: a slot per context holds where its pixels lie, valid
// while it names the context's handle; anything else takes the full path.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/types.h"

namespace win {

constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

namespace gdi {

// A context's pixels as the single-pixel calls see them, made when the context resolves its
// target. Whatever could move them empties the slots.
struct PixelSlot {
  uint32_t handle = 0;         // the context it serves; 0: none
  uint32_t* corner = nullptr;  // the buffer pixel at the clip's top-left
  int stride = 0;
  int left = 0, top = 0;               // the clip's top-left, in context coordinates
  uint32_t width = 0, height = 0;      // the clip's size
  int bufferLeft = 0, bufferTop = 0;   // the clip's top-left, in buffer coordinates
  std::vector<RECT>* dirty = nullptr;  // window contexts: the surface's drawn rectangles
};

// One per entry of the context table, indexed by a handle's low 16 bits, so that finding one
// takes no bound check. Entry 0 stays empty. Pages of entries never used are never touched.
constexpr uint32_t kPixelSlots = 0x10000;
extern PixelSlot pixelSlots[kPixelSlots];

// The full path: checks the handle, resolves the target and refreshes the slot. Null when the
// handle is no context or the context has nowhere to draw.
const PixelSlot* ResolvePixelSlot(HDC dc);

inline const PixelSlot* PixelSlotFor(HDC dc) {
  const PixelSlot& s = pixelSlots[dc.value & 0xFFFF];
  if (s.handle == dc.value) return &s;  // a null handle finds the empty entry: no pixels
  return ResolvePixelSlot(dc);
}

// Pixels are 0x00RRGGBB, colours 0x00BBGGRR: the same three bytes the other way round.
inline COLORREF ColorFromPixel(uint32_t p) {
  return __builtin_bswap32(p) >> 8;
}
inline uint32_t PixelFromColor(COLORREF c) {
  return __builtin_bswap32(c) >> 8;
}

// Adds a drawn rectangle to a surface's list. Neighbouring small drawings (pixel steps, single
// pixels) fold into the last rectangle.
void AddDirty(std::vector<RECT>& dirty, const RECT& r);

// A single drawn pixel in buffer coordinates: nothing to add when the last rectangle holds it.
inline void AddDirtyPixel(std::vector<RECT>& dirty, int x, int y) {
  if (!dirty.empty()) {
    const RECT& last = dirty.back();
    if (x >= last.left && x < last.right && y >= last.top && y < last.bottom) return;
  }
  AddDirty(dirty, RECT{x, y, x + 1, y + 1});
}

}  // namespace gdi

// Not a drawing: starts bringing the pixel into the cache for a GetPixel or SetPixel soon after,
// so that a caller with many scattered pixels has their memory waits overlap. Nothing happens
// for a point outside the clip or a context with nowhere to draw.
inline void PrefetchPixel(HDC dc, int x, int y) {
  const gdi::PixelSlot* s = gdi::PixelSlotFor(dc);
  if (!s) return;
  const uint32_t ux = uint32_t(x) - uint32_t(s->left), uy = uint32_t(y) - uint32_t(s->top);
  if (ux >= s->width || uy >= s->height) return;
  __builtin_prefetch(&s->corner[static_cast<size_t>(uy) * s->stride + ux]);
}

inline COLORREF GetPixel(HDC dc, int x, int y) {
  const gdi::PixelSlot* s = gdi::PixelSlotFor(dc);
  if (!s) return CLR_INVALID;
  const uint32_t ux = uint32_t(x) - uint32_t(s->left), uy = uint32_t(y) - uint32_t(s->top);
  if (ux >= s->width || uy >= s->height) return CLR_INVALID;
  return gdi::ColorFromPixel(s->corner[static_cast<size_t>(uy) * s->stride + ux]);
}

inline COLORREF SetPixel(HDC dc, int x, int y, COLORREF color) {
  const gdi::PixelSlot* s = gdi::PixelSlotFor(dc);
  if (!s) return CLR_INVALID;
  const uint32_t ux = uint32_t(x) - uint32_t(s->left), uy = uint32_t(y) - uint32_t(s->top);
  if (ux >= s->width || uy >= s->height) return CLR_INVALID;
  s->corner[static_cast<size_t>(uy) * s->stride + ux] = gdi::PixelFromColor(color);
  if (s->dirty)
    gdi::AddDirtyPixel(*s->dirty, s->bufferLeft + static_cast<int>(ux),
                       s->bufferTop + static_cast<int>(uy));
  return color & 0xFFFFFF;
}

}  // namespace win
