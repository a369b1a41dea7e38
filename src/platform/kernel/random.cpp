// The run-time library's generator: the same sequence on every machine for the same seed.
#include "platform/kernel/kernel.h"

namespace win {

uint32_t internal::randomState = 1;

void SeedRandom(unsigned seed) {
  internal::randomState = seed;
}

}  // namespace win
