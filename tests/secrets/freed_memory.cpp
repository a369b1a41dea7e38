// Every block carries its size in a header, so that delete knows how much to search. Nothing
// here allocates: the strings and the hits live in fixed arrays.
#include "secrets/freed_memory.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

namespace freed_memory {
namespace {

constexpr size_t kHeader = 16;  // keeps the blocks' alignment
constexpr int kMaxNeedles = 64;
constexpr size_t kMaxNeedle = 128;
constexpr int kMaxHits = 256;

char needles[kMaxNeedles][kMaxNeedle];
size_t needleSizes[kMaxNeedles];
int needleCount = 0;
std::atomic<bool> watching{false};
std::atomic<long long> searched{0};
std::atomic<int> hitCount{0};
Hit hits[kMaxHits];

void Search(const void* block, size_t size) {
  searched.fetch_add(1, std::memory_order_relaxed);
  for (int k = 0; k < needleCount; ++k) {
    if (needleSizes[k] > size || !memmem(block, size, needles[k], needleSizes[k])) continue;
    int at = hitCount.fetch_add(1);
    if (at < kMaxHits) hits[at] = Hit{size, k};
  }
}

void* Allocate(size_t size) {
  char* p = static_cast<char*>(std::malloc(size + kHeader));
  if (!p) return nullptr;
  std::memcpy(p, &size, sizeof size);
  // A fresh block holds nothing of what the memory held before (stale bytes of a block freed
  // while nobody watched would be found in it): what is found was written since.
  std::memset(p + kHeader, 0, size);
  return p + kHeader;
}

void Release(void* block) {
  if (!block) return;
  char* p = static_cast<char*>(block) - kHeader;
  size_t size;
  std::memcpy(&size, p, sizeof size);
  if (watching.load(std::memory_order_acquire)) Search(block, size);
  std::free(p);
}

}  // namespace

void Watch(const std::vector<std::string>& strings) {
  needleCount = 0;
  for (const std::string& s : strings) {
    if (needleCount == kMaxNeedles || s.empty() || s.size() > kMaxNeedle) continue;
    std::memcpy(needles[needleCount], s.data(), s.size());
    needleSizes[needleCount++] = s.size();
  }
  hitCount = 0;
  searched = 0;
  watching.store(true, std::memory_order_release);
}

std::vector<Hit> Stop(long long* blocksSearched) {
  watching.store(false, std::memory_order_release);
  if (blocksSearched) *blocksSearched = searched.load();
  const int n = std::min(hitCount.load(), kMaxHits);
  return std::vector<Hit>(hits, hits + n);
}

}  // namespace freed_memory

void* operator new(size_t size) {
  if (void* p = freed_memory::Allocate(size)) return p;
  throw std::bad_alloc();
}
void* operator new[](size_t size) {
  return operator new(size);
}
void* operator new(size_t size, const std::nothrow_t&) noexcept {
  return freed_memory::Allocate(size);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
  return freed_memory::Allocate(size);
}
void operator delete(void* p) noexcept {
  freed_memory::Release(p);
}
void operator delete[](void* p) noexcept {
  freed_memory::Release(p);
}
void operator delete(void* p, size_t) noexcept {
  freed_memory::Release(p);
}
void operator delete[](void* p, size_t) noexcept {
  freed_memory::Release(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
  freed_memory::Release(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
  freed_memory::Release(p);
}
