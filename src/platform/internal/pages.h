// Faulting in fresh memory ahead of its use, on a thread that would otherwise wait.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace win::internal {

// Maps every page of [begin, begin + bytes) for writing without changing a byte: an atomic or
// of zero into each page, harmless even while another thread writes there. Unlike
// madvise(MADV_POPULATE_WRITE) it holds no process-wide lock, which would stall every mapping
// made meanwhile (thread stacks, large mallocs) until the whole range is in.
inline void TouchPages(void* begin, size_t bytes) {
  constexpr uintptr_t kPage = 4096;
  uintptr_t p = reinterpret_cast<uintptr_t>(begin), end = p + bytes;
  for (p &= ~(kPage - 1); p < end; p += kPage) {
    uintptr_t at = p < reinterpret_cast<uintptr_t>(begin) ? reinterpret_cast<uintptr_t>(begin) : p;
    std::atomic_ref<char>(*reinterpret_cast<char*>(at)).fetch_or(0, std::memory_order_relaxed);
  }
}

}  // namespace win::internal
