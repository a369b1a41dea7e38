// The search's path lists. Paths are packed into one memory block in the order they come;
// the order of reading is kept apart as offsets, so that putting a directory at the read
// position costs the same whatever lies behind it, and the walk order is that of moving the
// unread part back byte by byte.
#include "ui/search_lists.h"

#include <algorithm>
#include <cstring>

using namespace win;

namespace {

uint32_t insertBound = 0x7FF0;

// Room for `bytes` more; the block grows at least by 1024 bytes, and by half its size when it
// is large, so a long walk copies little.
bool MakeRoom(PathList* list, uint32_t bytes) {
  if (list->fill + bytes + 10 <= list->size) return true;
  uint32_t grown = list->size + std::max<uint32_t>(1024, list->size / 2);
  while (list->fill + bytes + 10 > grown) grown += 1024;
  HGLOBAL block = GlobalAlloc(GHND, grown);
  if (!block) return false;
  char* bytesOf = static_cast<char*>(GlobalLock(block));
  if (!bytesOf) {
    GlobalFree(block);
    return false;
  }
  if (list->fill) memcpy(bytesOf, list->bytes, list->fill);
  GlobalUnlock(list->block);
  GlobalFree(list->block);
  list->block = block;
  list->bytes = bytesOf;
  list->size = grown;
  return true;
}

// Stores the path with its zero and a spare zero byte; the offset, or UINT32_MAX.
uint32_t Store(PathList* list, const std::string& path) {
  const uint32_t length = static_cast<uint32_t>(path.size());
  if (!list->block || !MakeRoom(list, length + 2)) return UINT32_MAX;
  uint32_t at = list->fill;
  memcpy(list->bytes + at, path.data(), length);
  list->bytes[at + length] = 0;
  list->bytes[at + length + 1] = 0;
  list->fill += length + 2;
  return at;
}

uint32_t EntryBytes(const PathList* list, const PathEntry& e) {
  return static_cast<uint32_t>(strlen(list->bytes + e.offset)) + 2;
}

}  // namespace

void SetDirectoryInsertBound(uint32_t bytes) {
  insertBound = bytes;
}

bool AllocatePathList(PathList* list) {
  *list = PathList();
  list->block = GlobalAlloc(GHND, 1024);
  if (!list->block) return false;
  list->bytes = static_cast<char*>(GlobalLock(list->block));
  if (!list->bytes) {
    GlobalFree(list->block);
    list->block = HGLOBAL();
    return false;
  }
  list->size = 1024;
  return true;
}

void FreePathList(PathList* list) {
  if (list->block) {
    GlobalUnlock(list->block);
    GlobalFree(list->block);
  }
  *list = PathList();
}

void EmptyPathList(PathList* list) {
  list->fill = 0;
  list->unread.clear();
  list->unreadBytes = 0;
  list->done.clear();
}

bool AppendPath(PathList* list, const std::string& path, uint16_t root) {
  uint32_t at = Store(list, path);
  if (at == UINT32_MAX) return false;
  list->unread.push_back({at, root});
  list->unreadBytes += static_cast<uint32_t>(path.size()) + 2;
  return true;
}

bool InsertDirectory(PathList* list, const std::string& path, uint16_t root) {
  const uint32_t length = static_cast<uint32_t>(path.size());
  if (length + list->unreadBytes + 2 >= insertBound) return AppendPath(list, path, root);
  uint32_t at = Store(list, path);
  if (at == UINT32_MAX) return false;
  list->unread.push_front({at, root});
  list->unreadBytes += length + 2;
  return true;
}

bool TakeNextPath(PathList* list, std::string* path, uint16_t* root) {
  if (list->unread.empty()) return false;
  PathEntry e = list->unread.front();
  list->unread.pop_front();
  list->unreadBytes -= EntryBytes(list, e);
  list->done.push_back(e);
  path->assign(list->bytes + e.offset);
  if (root) *root = e.root;
  return true;
}

void RewindPathList(PathList* list) {
  for (auto it = list->done.rbegin(); it != list->done.rend(); ++it) {
    list->unread.push_front(*it);
    list->unreadBytes += EntryBytes(list, *it);
  }
  list->done.clear();
}
