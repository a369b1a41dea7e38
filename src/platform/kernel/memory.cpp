// Global memory blocks: a handle table of byte vectors with a lock count each.
#include <map>
#include <vector>

#include "platform/internal/allocation.h"
#include "platform/internal/live.h"
#include "platform/kernel/kernel.h"
#include "platform/seams.h"

namespace win {
namespace {

struct Block {
  std::vector<uint8_t> bytes;
  int locks = 0;
};
std::map<uint32_t, Block> blocks;
uint32_t nextHandle = 0x1000;

// The platform's segments held 64 KiB less a header at most, but a block may be larger here;
// refuse only what cannot be meant.
constexpr DWORD kLargestBlock = 1u << 30;

Block* Find(HGLOBAL h) {
  auto it = blocks.find(h.value);
  return it == blocks.end() ? nullptr : &it->second;
}

}  // namespace

HGLOBAL GlobalAlloc(UINT flags, DWORD bytes) {
  (void)flags;  // every block is zero-filled: no old contents can leak out of one
  if (seam::ShouldFail("GlobalAlloc") || bytes > kLargestBlock) return HGLOBAL();
  uint32_t h = nextHandle++;
  if (!internal::TryAssign(blocks[h].bytes, bytes == 0 ? 1 : bytes, 0)) {
    blocks.erase(h);
    return HGLOBAL();
  }
  ++internal::live.memoryBlocks;
  return HGLOBAL(h);
}

void* GlobalLock(HGLOBAL block) {
  if (seam::ShouldFail("GlobalLock")) return nullptr;
  Block* b = Find(block);
  if (!b) return nullptr;
  ++b->locks;
  return b->bytes.data();
}

BOOL GlobalUnlock(HGLOBAL block) {
  Block* b = Find(block);
  if (!b || b->locks == 0) return FALSE;
  --b->locks;
  return b->locks != 0;
}

HGLOBAL GlobalFree(HGLOBAL block) {
  auto it = blocks.find(block.value);
  if (it == blocks.end()) return block;
  blocks.erase(it);
  --internal::live.memoryBlocks;
  return HGLOBAL();
}

DWORD GlobalSize(HGLOBAL block) {
  Block* b = Find(block);
  return b ? static_cast<DWORD>(b->bytes.size()) : 0;
}

}  // namespace win
