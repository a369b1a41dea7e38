// Bitmap resources as data: a packed 4-bit bitmap in the standard colours, one pixel per legend
// character, rows from the bottom.
#include <gtest/gtest.h>

#include <cstring>

#include "support/platform_fixture.h"

using namespace win;
using testing_support::HeadlessTest;

namespace {

// A 3 x 2 bitmap: top row black, red, white; bottom row grey, transparent, blue.
const PixelArtResource kArt[] = {{7, 3, 2, "kRwd.B"}};
const ModuleResources kModule{"T", "T", nullptr, 0, nullptr, 0, kArt, 1, nullptr, 0};

class BitmapResource : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    UseResources(kModule);
  }
};

TEST_F(BitmapResource, LoadsAsAPackedBitmapWithTheStandardTable) {
  EXPECT_FALSE(FindResource(HINSTANCE(1), 8, RT_BITMAP)) << "no such bitmap";
  EXPECT_FALSE(FindResource(HINSTANCE(1), 7, 1)) << "no such type";
  HRSRC found = FindResource(HINSTANCE(1), 7, RT_BITMAP);
  ASSERT_TRUE(found);
  ASSERT_EQ(SizeofResource(HINSTANCE(1), found), 40u + 64u + 2 * 4u);
  HGLOBAL block = LoadResource(HINSTANCE(1), found);
  const uint8_t* data = static_cast<const uint8_t*>(LockResource(block));
  ASSERT_TRUE(data);
  BITMAPINFOHEADER h;
  memcpy(&h, data, sizeof h);
  EXPECT_EQ(h.biWidth, 3);
  EXPECT_EQ(h.biHeight, 2);
  EXPECT_EQ(h.biBitCount, 4);
  const uint8_t* table = data + 40;
  EXPECT_EQ(table[9 * 4 + 2], 0xFF) << "entry 9 is red, stored blue, green, red";
  EXPECT_EQ(table[12 * 4 + 0], 0xFF) << "entry 12 is blue";
  const uint8_t* bits = table + 64;
  EXPECT_EQ(bits[0], 0x87) << "bottom row first: grey, then transparent as light grey";
  EXPECT_EQ(bits[1], 0xC0);
  EXPECT_EQ(bits[4], 0x09) << "top row: black, red";
  EXPECT_EQ(bits[5], 0xF0);
  EXPECT_EQ(seam::Live().memoryBlocks, 1);
  EXPECT_TRUE(FreeResource(block));
  EXPECT_EQ(seam::Live().memoryBlocks, 0);
}

}  // namespace
