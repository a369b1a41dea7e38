// Single pixels. The picture reveal reads and writes millions of them, a few at random places
// per unit, so the common case is inline: a slot per context holds where its pixels lie, valid
// while it names the context's handle; anything else takes the full path. A caller with a run of
// pixels on the same contexts takes a view of each once and skips even the slot, or takes the
// pixels' addresses from the view and reads and writes them as stored.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/types.h"

namespace win {

constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

// Where a context's pixels lie, for a run of single-pixel calls on it. It holds only while
// nothing but single pixels is drawn: any other call may move or free the pixels. A view of a
// context with nowhere to draw clips every point.
struct PixelView {
  uint32_t* corner = nullptr;  // the buffer pixel at the clip's top-left
  ptrdiff_t stride = 0;
  int left = 0, top = 0;               // the clip's top-left, in context coordinates
  uint32_t width = 0, height = 0;      // the clip's size
  int bufferLeft = 0, bufferTop = 0;   // the clip's top-left, in buffer coordinates
  std::vector<RECT>* dirty = nullptr;  // window contexts: the surface's drawn rectangles
};

namespace gdi {

// A context's view, made when the context resolves its target. Whatever could move its pixels
// empties the slots.
struct PixelSlot {
  uint32_t handle = 0;  // the context it serves; 0: none
  PixelView view;
};

// One per entry of the context table, indexed by a handle's low 16 bits, so that finding one
// takes no bound check. Entry 0 stays empty. Pages of entries never used are never touched.
constexpr uint32_t kPixelSlots = 0x10000;
extern PixelSlot pixelSlots[kPixelSlots];

// The full path: checks the handle, resolves the target and refreshes the slot. Null when the
// handle is no context or the context has nowhere to draw.
const PixelSlot* ResolvePixelSlot(HDC dc);

inline const PixelView* PixelViewFor(HDC dc) {
  const PixelSlot& s = pixelSlots[dc.value & 0xFFFF];
  if (s.handle == dc.value) return &s.view;  // a null handle finds the empty entry: no pixels
  const PixelSlot* resolved = ResolvePixelSlot(dc);
  return resolved ? &resolved->view : nullptr;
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
// A list whose rectangles must stay exactly what was drawn, never folded into a larger one
// that would take in pixels nobody drew (the list of a surface that keeps no pixels).
void KeepDirtyExact(const std::vector<RECT>* dirty, bool exact);

// A single drawn pixel in buffer coordinates: nothing to add when the last rectangle holds it.
inline void AddDirtyPixel(std::vector<RECT>& dirty, int x, int y) {
  if (!dirty.empty()) {
    const RECT& last = dirty.back();
    if (x >= last.left && x < last.right && y >= last.top && y < last.bottom) return;
  }
  AddDirty(dirty, RECT{x, y, x + 1, y + 1});
}

}  // namespace gdi

inline PixelView ViewPixels(HDC dc) {
  const PixelView* v = gdi::PixelViewFor(dc);
  return v ? *v : PixelView{};
}

// A point's pixel as stored, 0x00RRGGBB, for a caller that works on many scattered pixels of
// the same contexts at once; null when the view clips the point. What such a caller draws on
// a window's context it reports with NoteDrawn, or it is not presented.
inline uint32_t* PixelAt(const PixelView& v, int x, int y) {
  const uint32_t ux = uint32_t(x) - uint32_t(v.left), uy = uint32_t(y) - uint32_t(v.top);
  if (ux >= v.width || uy >= v.height) return nullptr;
  return v.corner + static_cast<size_t>(uy) * v.stride + ux;
}

// Reports a rectangle of the view's context, in its coordinates, as drawn through PixelAt.
void NoteDrawn(const PixelView& v, const RECT& r);

inline COLORREF GetPixel(const PixelView& v, int x, int y) {
  const uint32_t* p = PixelAt(v, x, y);
  return p ? gdi::ColorFromPixel(*p) : CLR_INVALID;
}

inline COLORREF SetPixel(const PixelView& v, int x, int y, COLORREF color) {
  const uint32_t ux = uint32_t(x) - uint32_t(v.left), uy = uint32_t(y) - uint32_t(v.top);
  if (ux >= v.width || uy >= v.height) return CLR_INVALID;
  v.corner[static_cast<size_t>(uy) * v.stride + ux] = gdi::PixelFromColor(color);
  if (v.dirty)
    gdi::AddDirtyPixel(*v.dirty, v.bufferLeft + static_cast<int>(ux),
                       v.bufferTop + static_cast<int>(uy));
  return color & 0xFFFFFF;
}

inline COLORREF GetPixel(HDC dc, int x, int y) {
  const PixelView* v = gdi::PixelViewFor(dc);
  return v ? GetPixel(*v, x, y) : CLR_INVALID;
}

inline COLORREF SetPixel(HDC dc, int x, int y, COLORREF color) {
  const PixelView* v = gdi::PixelViewFor(dc);
  return v ? SetPixel(*v, x, y, color) : CLR_INVALID;
}

}  // namespace win
