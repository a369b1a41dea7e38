// The fade's colour step against plain division, over every pair of channel values and every
// step count the factors cover, in both forms: a factor off by one shows only for some values.
#include "engine/channel_mix.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// Three different channel values from one pair, so that a channel mixed in the wrong lane or
// half shows as well.
uint32_t Pixel(uint32_t a, uint32_t b) {
  return a | (b ^ 0x5A) << 8 | (255 - a) << 16;
}

using MixForm = uint32_t (*)(uint32_t, uint32_t, uint32_t);

struct FormCase {
  const char* name;
  MixForm mix;
};

class MixForms : public ::testing::TestWithParam<FormCase> {};

TEST_P(MixForms, EqualPerChannelDivisionForEveryValueAndStepCount) {
  const MixForm mix = GetParam().mix;
  for (uint32_t d = 0; d < mix::kDivisors + 3; ++d) {
    for (uint32_t current = 0; current < 256; ++current) {
      for (uint32_t target = 0; target < 256; ++target) {
        const uint32_t c = Pixel(current, target), t = Pixel(target, current);
        const uint32_t want = mix::ByDivision(c, t, d);
        const uint32_t got = mix(c, t, d);
        if (got != want) {
          ADD_FAILURE() << "d " << d << " current " << std::hex << c << " target " << t << ": "
                        << got << ", want " << want;
          return;
        }
      }
    }
  }
}

TEST_P(MixForms, IgnoreTheByteAboveTheColour) {
  const MixForm mix = GetParam().mix;
  for (uint32_t d : {0u, 1u, 31u, 63u, 64u}) {
    SCOPED_TRACE(d);
    EXPECT_EQ(mix(0xFF102030, 0xFFF0E0D0, d), mix(0x00102030, 0x00F0E0D0, d));
    EXPECT_EQ(mix(0xFF102030, 0xFFF0E0D0, d) >> 24, 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(Forms, MixForms,
                         ::testing::Values(FormCase{"Words", mix::InWords},
                                           FormCase{"Lanes", mix::InLanes}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MixReference, TruncatesEachChannel) {
  // (2 * 10 + 1) / 3 = 7, (2 * 200 + 0) / 3 = 133, (2 * 255 + 255) / 3 = 255.
  EXPECT_EQ(mix::ByDivision(0xFFC80A, 0xFF0001, 2), 0xFF8507u);
  // d = 0: the target itself.
  EXPECT_EQ(mix::ByDivision(0x123456, 0xABCDEF, 0), 0xABCDEFu);
}

}  // namespace
