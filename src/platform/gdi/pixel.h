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

// Indexed like the context table's slots.
extern PixelSlot* pixelSlots;
extern uint32_t pixelSlotCount;

// The full path: checks the handle, resolves the target and refreshes the slot. Null when the
// handle is no context or the context has nowhere to draw.
const PixelSlot* ResolvePixelSlot(HDC dc);

inline const PixelSlot* PixelSlotFor(HDC dc) {
  const uint32_t i = (dc.value & 0xFFFF) - 1;
  if (i < pixelSlotCount) {
    const PixelSlot& s = pixelSlots[i];
    if (s.handle == dc.value) return &s;
  }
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
