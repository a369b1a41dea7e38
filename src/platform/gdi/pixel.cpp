// The pixel slots behind the inline single-pixel calls.
#include "platform/gdi/internal.h"

namespace win::gdi {

PixelSlot* pixelSlots = nullptr;
uint32_t pixelSlotCount = 0;

namespace {

// Never destroyed: contexts may still be forgotten while the program's statics go.
std::vector<PixelSlot>& Slots() {
  static std::vector<PixelSlot>* slots = new std::vector<PixelSlot>;
  return *slots;
}

}  // namespace

const PixelSlot* ResolvePixelSlot(HDC dc) {
  const DeviceContext* d = FindDC(dc);
  if (!d) return nullptr;
  const Target* t = CachedTarget(*d);
  if (!t) return nullptr;
  const uint32_t i = (dc.value & 0xFFFF) - 1;
  std::vector<PixelSlot>& slots = Slots();
  if (i >= slots.size()) {
    slots.resize(i + 1);
    pixelSlots = slots.data();
    pixelSlotCount = static_cast<uint32_t>(slots.size());
  }
  PixelSlot& s = slots[i];
  s.handle = dc.value;
  s.left = t->clip.left - t->originX;
  s.top = t->clip.top - t->originY;
  s.width = static_cast<uint32_t>(std::max(0, t->clip.right - t->clip.left));
  s.height = static_cast<uint32_t>(std::max(0, t->clip.bottom - t->clip.top));
  s.bufferLeft = t->clip.left;
  s.bufferTop = t->clip.top;
  s.stride = t->stride;
  s.corner = t->pixels + static_cast<size_t>(std::max(0, t->clip.top)) * t->stride +
             std::max(0, t->clip.left);
  s.dirty = d->kind == DcKind::Window ? d->cachedDirty : nullptr;
  return &s;
}

void AddDirty(std::vector<RECT>& dirty, const RECT& r) {
  if (r.left >= r.right || r.top >= r.bottom) return;
  if (!dirty.empty()) {
    RECT& last = dirty.back();
    if (r.left >= last.left && r.right <= last.right && r.top >= last.top &&
        r.bottom <= last.bottom)
      return;
    if (dirty.size() >= 64) {
      last = RECT{std::min(last.left, r.left), std::min(last.top, r.top),
                  std::max(last.right, r.right), std::max(last.bottom, r.bottom)};
      return;
    }
  }
  dirty.push_back(r);
}

void ClearPixelSlots() {
  for (PixelSlot& s : Slots()) s.handle = 0;
}

void DropPixelSlot(uint32_t handle) {
  const uint32_t i = (handle & 0xFFFF) - 1;
  if (i < pixelSlotCount && pixelSlots[i].handle == handle) pixelSlots[i] = PixelSlot{};
}

}  // namespace win::gdi
