// The allocator seam of the secrets tests: this test program's own operator new and delete.
// While watching, every block given back is searched, just before it goes, for byte strings a
// test names; a block that still holds one is a copy of a secret that was not wiped.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace freed_memory {

struct Hit {
  size_t blockSize;
  int needle;  // index into the strings watched for
};

// Starts watching for the given strings (at most 64, each at most 128 bytes).
void Watch(const std::vector<std::string>& needles);
// Stops watching; the blocks that held one of the strings, and how many blocks were searched.
std::vector<Hit> Stop(long long* blocksSearched = nullptr);

}  // namespace freed_memory
