// The search's path lists: packed paths in a growable memory block, read front to back, with
// new directories put directly behind the one being read.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/win.h"

struct PathEntry {
  uint32_t offset;  // of the path in the block
  uint16_t root;    // the search root it was found under
};

struct PathList {
  win::HGLOBAL block = win::HGLOBAL();
  char* bytes = nullptr;  // the block, locked
  uint32_t size = 0;      // bytes of the block
  uint32_t fill = 0;      // bytes in use: each path, its zero and a spare byte
  // The entries not read yet, in the order they will be read, and the bytes they take
  // (length + 2 each); new directories go to the front, appended paths to the back.
  std::deque<PathEntry> unread;
  uint32_t unreadBytes = 0;
  std::vector<PathEntry> done;  // the entries read, in the order read
};

// Makes an empty list of 1024 bytes; false when the memory cannot be had.
bool AllocatePathList(PathList* list);
void FreePathList(PathList* list);
// Forgets every path, keeping the memory.
void EmptyPathList(PathList* list);
// Puts the path at the end; false only when memory for it cannot be had.
bool AppendPath(PathList* list, const std::string& path, uint16_t root = 0);
// Puts the path at the read position, in front of everything unread, unless the unread part
// would reach the insert bound: then at the end. False only when memory cannot be had.
bool InsertDirectory(PathList* list, const std::string& path, uint16_t root = 0);
// Takes the next unread path; false when all are read.
bool TakeNextPath(PathList* list, std::string* path, uint16_t* root);
// Starts reading again from the first path, in the order the paths were read.
void RewindPathList(PathList* list);

// The bound on the unread part beyond which a new directory goes to the end (0x7FF0 bytes);
// tests make it smaller.
void SetDirectoryInsertBound(uint32_t bytes);
