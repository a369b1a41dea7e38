/*
 * Scales an integer by a ratio through a 64-bit product.
 */
#include <cstdint>
#include <cstdlib>

#include "platform/kernel/kernel.h"

namespace win {

int MulDiv(int a, int b, int c) {
  if (c == 0) return -1;
  int64_t product = static_cast<int64_t>(a) * b;
  bool negative = (product < 0) != (c < 0);
  // Adding half the divisor rounds halves away from zero: 7 * 1 / 2 gives 4, -7 gives -4.
  int64_t magnitude = (std::llabs(product) + std::llabs(static_cast<int64_t>(c)) / 2) /
                      std::llabs(static_cast<int64_t>(c));
  int64_t result = negative ? -magnitude : magnitude;
  if (result > INT32_MAX || result < INT32_MIN) return -1;
  return static_cast<int>(result);
}

}  // namespace win
