// The pixel slots behind the inline single-pixel calls.
#include <algorithm>

#include "platform/gdi/internal.h"

namespace win::gdi {

// Fills the per-context views that the inline pixel calls read, and empties them when pixels may
// have moved. ResolvePixelSlot copies the context's cached target into the slot picked by the
// handle's low 16 bits. ClearPixelSlots and DropPixelSlot make the inline lookup miss, so the next
// call resolves again. What is drawn through a view reaches its surface's list by way of NoteDrawn
// and AddDirty.
PixelSlot pixelSlots[kPixelSlots];

namespace {

// Entries above this one were never filled.
uint32_t highestSlot = 0;

// Known by address only, so a list must be withdrawn before it is destroyed or moved.
std::vector<const std::vector<RECT>*> exactLists;

bool IsExact(const std::vector<RECT>* dirty) {
  return std::find(exactLists.begin(), exactLists.end(), dirty) != exactLists.end();
}

}  // namespace

const PixelSlot* ResolvePixelSlot(HDC dc) {
  const DeviceContext* d = FindDC(dc);
  if (!d) return nullptr;
  const Target* t = CachedTarget(*d);
  if (!t) return nullptr;
  const uint32_t i = dc.value & 0xFFFF;
  if (i == 0) return nullptr;
  highestSlot = std::max(highestSlot, i);
  PixelSlot& s = pixelSlots[i];
  s.handle = dc.value;
  PixelView& v = s.view;
  // With clip.left 10 and originX 4, context x 6 is buffer x 10.
  v.left = t->clip.left - t->originX;
  v.top = t->clip.top - t->originY;
  v.width = static_cast<uint32_t>(std::max(0, t->clip.right - t->clip.left));
  v.height = static_cast<uint32_t>(std::max(0, t->clip.bottom - t->clip.top));
  v.bufferLeft = t->clip.left;
  v.bufferTop = t->clip.top;
  v.stride = t->stride;
  v.corner = t->pixels + static_cast<size_t>(std::max(0, t->clip.top)) * t->stride +
             std::max(0, t->clip.left);
  v.dirty = d->kind == DcKind::Window ? d->cachedDirty : nullptr;
  return &s;
}

void AddDirty(std::vector<RECT>& dirty, const RECT& r) {
  if (r.left >= r.right || r.top >= r.bottom) return;
  if (!dirty.empty()) {
    RECT& last = dirty.back();
    if (r.left >= last.left && r.right <= last.right && r.top >= last.top &&
        r.bottom <= last.bottom)
      return;
    // Side by side with the last, the two make one rectangle: one to present, not two (a
    // sliding tile and the strip it has left).
    const bool rows = r.top == last.top && r.bottom == last.bottom &&
                      (r.left == last.right || r.right == last.left);
    const bool columns = r.left == last.left && r.right == last.right &&
                         (r.top == last.bottom || r.bottom == last.top);
    // {0,0,10,10} and {10,0,12,10} become {0,0,12,10}, which covers no undrawn pixel, so exact
    // lists fold here too.
    if (rows || columns) {
      last = RECT{std::min(last.left, r.left), std::min(last.top, r.top),
                  std::max(last.right, r.right), std::max(last.bottom, r.bottom)};
      return;
    }
    // From 64 entries on, the last one grows to a bounding box that may take in undrawn pixels;
    // exact lists lengthen instead.
    if (dirty.size() >= 64 && !IsExact(&dirty)) {
      last = RECT{std::min(last.left, r.left), std::min(last.top, r.top),
                  std::max(last.right, r.right), std::max(last.bottom, r.bottom)};
      return;
    }
  }
  dirty.push_back(r);
}

void KeepDirtyExact(const std::vector<RECT>* dirty, bool exact) {
  // Erasing first keeps one entry per list, however often it is registered.
  std::erase(exactLists, dirty);
  if (exact) exactLists.push_back(dirty);
}

void ClearPixelSlots() {
  for (uint32_t i = 1; i <= highestSlot; ++i) pixelSlots[i].handle = 0;
}

void DropPixelSlot(uint32_t handle) {
  PixelSlot& s = pixelSlots[handle & 0xFFFF];
  // The slot may already serve another handle with the same low 16 bits.
  if (s.handle == handle) s = PixelSlot{};
}

}  // namespace win::gdi

namespace win {

void NoteDrawn(const PixelView& v, const RECT& r) {
  if (!v.dirty) return;
  // Context to buffer coordinates, clipped to the view.
  const int left = std::max(r.left, v.left), top = std::max(r.top, v.top);
  // Summed in 64 bits, as left plus width can exceed an int. A rectangle outside the view ends up
  // empty and AddDirty drops it.
  const int right = static_cast<int>(std::min<int64_t>(r.right, int64_t(v.left) + v.width));
  const int bottom = static_cast<int>(std::min<int64_t>(r.bottom, int64_t(v.top) + v.height));
  const int dx = v.bufferLeft - v.left, dy = v.bufferTop - v.top;
  gdi::AddDirty(*v.dirty, RECT{left + dx, top + dy, right + dx, bottom + dy});
}

}  // namespace win
