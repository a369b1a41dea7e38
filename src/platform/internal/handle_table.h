// A table of objects addressed by handle numbers that are checked on every lookup: a stale or
// foreign number finds nothing. A number holds the slot (low 16 bits, from 1) and the slot's
// generation (high bits), so a freed slot's old handles stay invalid when the slot is reused.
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
    if (!free_.empty()) {
      slot = free_.back();
      free_.pop_back();
    } else {
      if (slots_.size() >= 0xFFFF) return 0;
      slot = static_cast<uint32_t>(slots_.size());
      slots_.push_back({});
    }
    Slot& s = slots_[slot];
    s.generation = (s.generation + 1) & 0x3FF;
    if (s.generation == 0) s.generation = 1;
    s.object = std::move(object);
    return kindBits_ | (s.generation << 16) | (slot + 1);
  }

  T* Find(uint32_t handle) const {
    if ((handle & 0xFC000000u) != kindBits_) return nullptr;
    uint32_t slot = (handle & 0xFFFF) - 1;
    if (slot >= slots_.size()) return nullptr;
    const Slot& s = slots_[slot];
    if (!s.object || s.generation != ((handle >> 16) & 0x3FF)) return nullptr;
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
  struct Slot {
    uint32_t generation = 0;
    std::unique_ptr<T> object;
  };
  uint32_t kindBits_;  // bits 26..31 tell the kinds of handle apart
  std::vector<Slot> slots_;
  std::vector<uint32_t> free_;
};

// Kind bits of each table.
constexpr uint32_t kKindGdi = 1u << 26;
constexpr uint32_t kKindDc = 2u << 26;
constexpr uint32_t kKindWindow = 3u << 26;

}  // namespace win::internal
