// A table of objects addressed by handle numbers that are checked on every lookup: a stale or
// foreign number finds nothing. A number holds the kind (top 2 bits), the slot's generation (the
// next 14) and the slot (low 16 bits, from 1), so a freed slot's old handles stay invalid when
// the slot is reused. Freed slots wait in line behind a reserve of others before they come
// back, so one object made and deleted over and over does not run its slot's generation round:
// an old handle is refused for 16383 reuses of the reserve, millions of objects made.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace win::internal {

template <class T>
class HandleTable {
 public:
  // constexpr, so a table at namespace scope is ready before any code runs.
  constexpr explicit HandleTable(uint32_t kindBits) : kindBits_(kindBits) {}

  // Adds an object; returns its handle number, 0 when the table is full.
  uint32_t Add(std::unique_ptr<T> object) {
    uint32_t slot;
    const size_t waiting = free_.size() - freeHead_;
    if (waiting > kReserve || (waiting > 0 && slots_.size() >= kMaxSlots)) {
      slot = free_[freeHead_++];  // the one freed longest ago
      if (freeHead_ * 2 >= free_.size()) {
        free_.erase(free_.begin(), free_.begin() + static_cast<ptrdiff_t>(freeHead_));
        freeHead_ = 0;
      }
    } else {
      if (slots_.size() >= kMaxSlots) return 0;
      slot = static_cast<uint32_t>(slots_.size());
      slots_.push_back({});
    }
    Slot& s = slots_[slot];
    s.generation = (s.generation + 1) & kGenerationMask;
    if (s.generation == 0) s.generation = 1;
    s.object = std::move(object);
    return kindBits_ | (s.generation << 16) | (slot + 1);
  }

  T* Find(uint32_t handle) const {
    if ((handle & kKindMask) != kindBits_) return nullptr;
    uint32_t slot = (handle & 0xFFFF) - 1;
    if (slot >= slots_.size()) return nullptr;
    const Slot& s = slots_[slot];
    if (!s.object || s.generation != ((handle >> 16) & kGenerationMask)) return nullptr;
    return s.object.get();
  }

  bool Remove(uint32_t handle) {
    if (!Find(handle)) return false;
    uint32_t slot = (handle & 0xFFFF) - 1;
    slots_[slot].object.reset();
    free_.push_back(slot);
    return true;
  }

  template <class F>
  void ForEach(F f) const {
    for (size_t i = 0; i < slots_.size(); ++i) {
      if (slots_[i].object) {
        f(kindBits_ | (slots_[i].generation << 16) | static_cast<uint32_t>(i + 1),
          *slots_[i].object);
      }
    }
  }

 private:
  static constexpr uint32_t kKindMask = 0xC0000000u;
  static constexpr uint32_t kGenerationMask = 0x3FFF;
  static constexpr size_t kMaxSlots = 0xFFFF;
  // Slots kept free before one is reused: a few kilobytes of table for each kind.
  static constexpr size_t kReserve = 256;

  struct Slot {
    uint32_t generation = 0;
    std::unique_ptr<T> object;
  };
  uint32_t kindBits_;  // bits 30 and 31 tell the kinds of handle apart
  std::vector<Slot> slots_;
  std::vector<uint32_t> free_;  // freed slots, oldest first from freeHead_ on
  size_t freeHead_ = 0;
};

// Kind bits of each table.
constexpr uint32_t kKindGdi = 1u << 30;
constexpr uint32_t kKindDc = 2u << 30;
constexpr uint32_t kKindWindow = 3u << 30;

}  // namespace win::internal
