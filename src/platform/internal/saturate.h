// Coordinates from callers may lie anywhere in int. Sums are taken in 64 bits and brought back
// to the nearest int: clipped to a buffer, that gives what exact arithmetic would, and no sum
// wraps round to the other side.
#pragma once

#include <algorithm>
#include <cstdint>

namespace win::internal {

inline int Saturate(int64_t v) {
  return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}
inline int SaturatingAdd(int a, int64_t b) {
  return Saturate(a + b);
}

}  // namespace win::internal
