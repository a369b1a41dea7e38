// Work split into bands across threads: every index once, in consecutive parts of at least the
// smallest size, no more than four, and a count too small to share done on the caller alone.
#include "platform/internal/bands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace {

struct Split {
  std::vector<int> visits;  // per index
  std::vector<std::pair<size_t, size_t>> parts;
  bool otherThread = false;
};

Split RunInBands(size_t count, size_t smallest) {
  Split s;
  s.visits.assign(count, 0);
  std::mutex m;
  std::thread::id caller = std::this_thread::get_id();
  win::internal::InBands(count, smallest, [&](size_t first, size_t last) {
    std::lock_guard<std::mutex> lock(m);
    s.parts.emplace_back(first, last);
    for (size_t i = first; i < last; ++i) ++s.visits[i];
    if (std::this_thread::get_id() != caller) s.otherThread = true;
  });
  std::sort(s.parts.begin(), s.parts.end());
  return s;
}

}  // namespace

TEST(BandsTest, EveryIndexOnceInConsecutiveParts) {
  struct Case {
    size_t count, smallest;
  } cases[] = {{0, 1},     {1, 1},    {3, 1},  {7, 2},    {1080, 64},
               {2160, 64}, {1000, 0}, {5, 10}, {4097, 1}, {129, 64}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.count << " by " << c.smallest);
    Split s = RunInBands(c.count, c.smallest);
    EXPECT_EQ(std::count(s.visits.begin(), s.visits.end(), 1), static_cast<long>(c.count));
    if (c.count == 0) {
      EXPECT_TRUE(s.parts.empty());
      continue;
    }
    ASSERT_FALSE(s.parts.empty());
    EXPECT_LE(s.parts.size(), 4u);
    EXPECT_EQ(s.parts.front().first, 0u);
    EXPECT_EQ(s.parts.back().second, c.count);
    for (size_t k = 1; k < s.parts.size(); ++k) EXPECT_EQ(s.parts[k].first, s.parts[k - 1].second);
    if (s.parts.size() > 1) {
      for (auto [first, last] : s.parts) EXPECT_GE(last - first, c.smallest);
    }
  }
}

TEST(BandsTest, ACountTooSmallToShareStaysOnTheCaller) {
  Split s = RunInBands(100, 64);  // not two parts of 64
  EXPECT_EQ(s.parts.size(), 1u);
  EXPECT_FALSE(s.otherThread);
  if (std::thread::hardware_concurrency() >= 2) {
    Split shared = RunInBands(1024, 64);
    EXPECT_GT(shared.parts.size(), 1u);
    EXPECT_TRUE(shared.otherThread);
  }
}
