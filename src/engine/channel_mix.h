// The fade's colour step: per channel (d * D + P) / (d + 1), truncated, for pixels as stored
// (0x00RRGGBB). It runs once for every unit of a fade, so the division is a multiplication by a
// precomputed factor, and where the processor has 128-bit integer lanes the three channels go
// through it side by side. Both forms give the division's result exactly.
#pragma once

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace mix {

// Steps with a factor; more steps than this take the division.
constexpr uint32_t kDivisors = 64;

// Per channel by division: the reference, and the path past the table.
inline uint32_t ByDivision(uint32_t current, uint32_t target, uint32_t d) {
  uint32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const uint32_t dc = (current >> shift) & 0xFF, pc = (target >> shift) & 0xFF;
    out |= ((d * dc + pc) / (d + 1)) << shift;
  }
  return out;
}

// The smallest b with 2^b >= q.
constexpr uint32_t CeilLog2(uint32_t q) {
  uint32_t bits = 0;
  while ((1u << bits) < q) ++bits;
  return bits;
}

// --- one 64-bit product for two channels ---

// Per channel d * D + P is below 2^14. For a divisor q up to 64, multiplying by
// m = ceil(2^k / q) with k = 14 + ceil(log2 q) and shifting by k gives the truncated quotient
// exactly, and the product stays below 2^29: two channels fit in the halves of one product.
struct WideFactor {
  uint32_t multiplier;
  uint32_t shift;
};
struct WideFactors {
  WideFactor value[kDivisors + 1];
  constexpr WideFactors() : value() {
    for (uint32_t q = 1; q <= kDivisors; ++q) {
      const uint32_t shift = 14 + CeilLog2(q);
      value[q] = WideFactor{((1u << shift) + q - 1) / q, shift};
    }
  }
};
inline constexpr WideFactors kWideFactors;

// The outer channels, one to each half of a 64-bit word.
inline uint64_t Spread(uint32_t pixel) {
  return uint64_t(pixel & 0xFF) | uint64_t(pixel & 0xFF0000) << 16;
}

inline uint32_t InWords(uint32_t current, uint32_t target, uint32_t d) {
  if (d + 1 > kDivisors) return ByDivision(current, target, d);
  const WideFactor f = kWideFactors.value[d + 1];
  const uint64_t outer = (d * Spread(current) + Spread(target)) * f.multiplier;
  const uint32_t middle = (d * ((current >> 8) & 0xFF) + ((target >> 8) & 0xFF)) * f.multiplier;
  return (uint32_t(outer) >> f.shift) | (middle >> f.shift) << 8 |
         (uint32_t(outer >> 32) >> f.shift) << 16;
}

// --- 16-bit lanes ---

// A lane holds x = d * D + P < 2^14, so 4x still fits. The high half of 4x * m, with
// m = ceil(2^(14 + s) / q) and s = ceil(log2 q) + 1, shifted right by s, is the truncated
// quotient exactly for q up to 128, and m stays below 2^16. Each factor is stored as the lanes
// the arithmetic loads.
struct LaneFactor {
  uint16_t steps[4];       // d in every lane
  uint16_t multiplier[4];  // m in every lane
  uint64_t shift;          // s
};
struct LaneFactors {
  LaneFactor value[kDivisors + 1];
  constexpr LaneFactors() : value() {
    for (uint32_t q = 1; q <= kDivisors; ++q) {
      const uint32_t shift = CeilLog2(q) + 1;
      const uint16_t m = static_cast<uint16_t>(((1u << (14 + shift)) + q - 1) / q);
      const uint16_t d = static_cast<uint16_t>(q - 1);
      value[q] = LaneFactor{{d, d, d, d}, {m, m, m, m}, shift};
    }
  }
};
inline constexpr LaneFactors kLaneFactors;

#if defined(__SSE2__)
inline uint32_t InLanes(uint32_t current, uint32_t target, uint32_t d) {
  if (d + 1 > kDivisors) return ByDivision(current, target, d);
  const LaneFactor& f = kLaneFactors.value[d + 1];
  const __m128i zero = _mm_setzero_si128();
  const __m128i c = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(current)), zero);
  const __m128i t = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(target)), zero);
  const __m128i x = _mm_add_epi16(
      _mm_mullo_epi16(c, _mm_loadl_epi64(reinterpret_cast<const __m128i*>(f.steps))), t);
  const __m128i q = _mm_srl_epi16(
      _mm_mulhi_epu16(_mm_slli_epi16(x, 2),
                      _mm_loadl_epi64(reinterpret_cast<const __m128i*>(f.multiplier))),
      _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&f.shift)));
  // The fourth lane mixes whatever stood above the colour; it is dropped.
  return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(q, zero))) & 0xFFFFFF;
}
constexpr bool kHasLanes = true;
#else
inline uint32_t InLanes(uint32_t current, uint32_t target, uint32_t d) {
  return InWords(current, target, d);
}
constexpr bool kHasLanes = false;
#endif

// Per channel (d * D + P) / (d + 1).
inline uint32_t Mix(uint32_t current, uint32_t target, uint32_t d) {
  return kHasLanes ? InLanes(current, target, d) : InWords(current, target, d);
}

}  // namespace mix
