// The run-time library's generator: the same sequence on every machine for the same seed.
#include "platform/kernel/kernel.h"

namespace win {
namespace {
uint32_t state = 1;
}

int RandomNumber() {
  state = state * 214013u + 2531011u;
  return static_cast<int>((state >> 16) & 0x7FFF);
}

void SeedRandom(unsigned seed) {
  state = seed;
}

}  // namespace win
