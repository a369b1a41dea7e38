// Screen-sized pixel buffers (33 MB at 3840x2160) are made four times while the saver starts
// (the desktop, the window's pixels, two bitmaps of the engine) and are filled at once. Faulted
// in 4 KiB at a time by the thread that fills them, they were most of the start-up.
//
// So a few blocks of the screen's size are mapped in 2 MiB pages by a thread of their own while
// SDL starts and the desktop is captured, when the program has nothing else to do, and the
// first large allocations take them. Other large blocks ask for 2 MiB pages and are mapped by a
// few threads together before they are handed out. Only the real binary links this file.
#include <sys/mman.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <thread>

#include "platform/backend/sdl/internal.h"
#include "platform/internal/bands.h"
#include "platform/internal/pages.h"

namespace {

constexpr size_t kLargeBlock = size_t{4} << 20;
#ifdef __SANITIZE_ADDRESS__
// The sanitizer's own allocator stays: it must see every block to check it.
constexpr bool kReplacesAllocator = false;
#else
constexpr bool kReplacesAllocator = true;
#endif
constexpr uintptr_t kHugePage = uintptr_t{2} << 20;
constexpr uintptr_t kPage = 4096;

void Populate(uintptr_t from, uintptr_t to) {
  if (to > from) win::internal::TouchPages(reinterpret_cast<void*>(from), to - from);
}

void PrepareLarge(void* p, size_t n) {
  uintptr_t start = (reinterpret_cast<uintptr_t>(p) + kPage - 1) & ~(kPage - 1);
  uintptr_t end = (reinterpret_cast<uintptr_t>(p) + n) & ~(kPage - 1);
  if (end <= start) return;
#ifdef MADV_HUGEPAGE
  madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
#endif
  // Parts fall on huge-page bounds so that no page is faulted by two threads.
  uintptr_t base = start & ~(kHugePage - 1);
  size_t hugePages = (end - base + kHugePage - 1) / kHugePage;
  win::internal::InBands(hugePages, 2, [start, end, base](size_t first, size_t last) {
    Populate(std::max(start, base + first * kHugePage), std::min(end, base + last * kHugePage));
  });
}

// --- blocks made ahead ---
enum SlotState : int { kEmpty, kFree, kTaken };
struct Slot {
  std::atomic<int> state{kEmpty};
  // The pool (or whoever took the block) and the thread mapping it in: the last to let go
  // unmaps it, so that no thread ever touches a block that is gone.
  std::atomic<int> holders{0};
  void* base = nullptr;
  size_t size = 0;
};
constexpr int kSlots = 4;
Slot slots[kSlots];
std::atomic<bool> spareReleased{false};

void LetGo(Slot& s) {
  if (s.holders.fetch_sub(1) != 1) return;
  // Unmapping a screenful takes a while; nobody need wait for it.
  try {
    std::thread([base = s.base, size = s.size] { munmap(base, size); }).detach();
  } catch (...) {
    munmap(s.base, s.size);
  }
}

void* TakeSlot(size_t n) {
  for (Slot& s : slots) {
    int expected = kFree;
    // Only a block of about the same size: a smaller request would waste most of it.
    if (s.size >= n && n > s.size / 2 && s.state.compare_exchange_strong(expected, kTaken))
      return s.base;
  }
  return nullptr;
}

bool GiveBackSlot(void* p) {
  for (Slot& s : slots) {
    if (s.base != p || s.state.load() != kTaken) continue;
    if (spareReleased) {
      s.state = kEmpty;
      LetGo(s);
    } else {
      s.state = kFree;
    }
    return true;
  }
  return false;
}

[[maybe_unused]] void* Allocate(size_t n) {
  if (n >= kLargeBlock)
    if (void* p = TakeSlot(n)) return p;
  void* p = std::malloc(n ? n : 1);
  if (!p) throw std::bad_alloc();
  if (n >= kLargeBlock) PrepareLarge(p, n);
  return p;
}

[[maybe_unused]] void Free(void* p) {
  if (p && GiveBackSlot(p)) return;
  std::free(p);
}

}  // namespace

namespace win::sdl {

void ReserveLargeBlocks(size_t bytes, int count) {
  if (bytes < kLargeBlock || !kReplacesAllocator) return;
  spareReleased = false;
  size_t size = (bytes + kHugePage - 1) & ~(kHugePage - 1);
  unsigned made = 0;  // the slots mapped here, one bit each
  for (int i = 0; i < count && i < kSlots; ++i) {
    Slot& s = slots[i];
    if (s.state.load() != kEmpty) continue;
    // One huge page more than needed, so that the block can start on a huge-page bound.
    void* raw =
        mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) break;
    uintptr_t begin = (reinterpret_cast<uintptr_t>(raw) + kHugePage - 1) & ~(kHugePage - 1);
    uintptr_t rawEnd = reinterpret_cast<uintptr_t>(raw) + size + kHugePage;
    if (begin > reinterpret_cast<uintptr_t>(raw))
      munmap(raw, begin - reinterpret_cast<uintptr_t>(raw));
    if (rawEnd > begin + size) munmap(reinterpret_cast<void*>(begin + size), rawEnd - begin - size);
#ifdef MADV_HUGEPAGE
    madvise(reinterpret_cast<void*>(begin), size, MADV_HUGEPAGE);
#endif
    s.base = reinterpret_cast<void*>(begin);
    s.size = size;
    made |= 1u << i;
  }
  if (!made) return;
  // Mapped in only once all are made, by one thread in the order the blocks are taken: more
  // threads faulting at once only slowed each other (and the X server, busy with the capture).
  // The touch leaves contents as they are, so a block may be taken and filled meanwhile.
  for (int i = 0; i < kSlots; ++i) {
    if (!(made & 1u << i)) continue;
    slots[i].holders = 2;
    slots[i].state = kFree;
  }
  auto mapIn = [made] {
    for (int i = 0; i < kSlots; ++i) {
      if (!(made & 1u << i)) continue;
      uintptr_t base = reinterpret_cast<uintptr_t>(slots[i].base);
      Populate(base, base + slots[i].size);
      LetGo(slots[i]);
    }
  };
  try {
    std::thread(mapIn).detach();
  } catch (...) {
    // Not mapped ahead: they fault in as they are filled.
    for (int i = 0; i < kSlots; ++i)
      if (made & 1u << i) LetGo(slots[i]);
  }
}

void ReleaseSpareBlocks() {
  if (spareReleased.exchange(true)) return;
  for (Slot& s : slots) {
    int expected = kFree;
    if (s.state.compare_exchange_strong(expected, kEmpty)) LetGo(s);
  }
}

}  // namespace win::sdl

#ifndef __SANITIZE_ADDRESS__
void* operator new(size_t n) {
  return Allocate(n);
}
void* operator new[](size_t n) {
  return Allocate(n);
}
void operator delete(void* p) noexcept {
  Free(p);
}
void operator delete[](void* p) noexcept {
  Free(p);
}
void operator delete(void* p, size_t) noexcept {
  Free(p);
}
void operator delete[](void* p, size_t) noexcept {
  Free(p);
}
#endif
