// Handle numbers: a deleted object's handle stays refused while its slot is reused, for far
// longer than the slot's generation alone would count, and a full table still reuses slots.
#include "platform/internal/handle_table.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using win::internal::HandleTable;

namespace {

TEST(HandleTable, AHandleStaysRefusedWhileOneObjectIsMadeAndDeletedOverAndOver) {
  HandleTable<int> table(win::internal::kKindDc);
  const uint32_t first = table.Add(std::make_unique<int>(1));
  ASSERT_TRUE(table.Remove(first));
  // Made and deleted once a frame at 20 frames a second, this is well over an hour.
  for (int i = 0; i < 100000; ++i) {
    const uint32_t h = table.Add(std::make_unique<int>(i));
    ASSERT_NE(h, first) << "after " << i << " reuses";
    ASSERT_TRUE(table.Find(h));
    ASSERT_TRUE(table.Remove(h));
  }
  EXPECT_FALSE(table.Find(first));
  EXPECT_FALSE(table.Remove(first));
}

TEST(HandleTable, KindsDoNotMixAndAFullTableReusesItsSlots) {
  HandleTable<int> gdi(win::internal::kKindGdi), windows(win::internal::kKindWindow);
  const uint32_t h = gdi.Add(std::make_unique<int>(1));
  EXPECT_TRUE(gdi.Find(h));
  EXPECT_FALSE(windows.Find(h));
  EXPECT_FALSE(windows.Find((h & 0x3FFFFFFF) | win::internal::kKindWindow));

  std::vector<uint32_t> all = {h};
  while (uint32_t made = gdi.Add(std::make_unique<int>(2))) all.push_back(made);
  EXPECT_EQ(all.size(), 0xFFFFu);
  ASSERT_TRUE(gdi.Remove(all[100]));
  const uint32_t again = gdi.Add(std::make_unique<int>(3));
  EXPECT_TRUE(again);
  EXPECT_NE(again, all[100]);
  EXPECT_EQ(again & 0xFFFF, all[100] & 0xFFFF);
  EXPECT_FALSE(gdi.Add(std::make_unique<int>(4)));
}

}  // namespace
