// Clock-free kernel services: random numbers, MulDiv, strings, memory blocks, procedure instances.
#include <gtest/gtest.h>

#include "support/platform_fixture.h"

using namespace win;
using testing_support::HeadlessTest;

// Pins down exact results of the kernel services, most of them with fixed inputs and outputs.
// RandomNumber draws on a state that SeedRandom resets, so each random test seeds before it draws.
// The fixtures LoadStringTest and MemoryTest add nothing to HeadlessTest and only give their tests
// its set-up. The memory tests compare seam::Live counts with a value taken at their start, so
// blocks held elsewhere do not matter.
TEST(RandomNumber, FollowsTheClassicSequenceForASeed) {
  SeedRandom(1);
  const int expected[] = {41, 18467, 6334, 26500, 19169};
  for (int e : expected) EXPECT_EQ(RandomNumber(), e);
  SeedRandom(1);
  EXPECT_EQ(RandomNumber(), 41) << "seeding again restarts the sequence";
}

TEST(RandomNumber, StaysWithinRange) {
  SeedRandom(12345);
  for (int i = 0; i < 100000; ++i) {
    int r = RandomNumber();
    // ASSERT stops at the first bad value, where EXPECT could report up to 100000 of them.
    ASSERT_GE(r, 0);
    ASSERT_LE(r, 32767);
  }
}

TEST(MulDiv, RoundsHalfAwayFromZeroAndRefusesZeroDivisor) {
  // 1*1/2 is 0.5 and gives 1, while -0.5 gives -1; 7/3 rounds down to 2 and 8/3 up to 3. A zero
  // divisor gives -1, and so does 0x40000000*4/2, whose result of 0x80000000 does not fit an int.
  struct Case {
    int a, b, c, expected;
  } cases[] = {
      {64, 72, 96, 48}, {1, 1, 2, 1},  {-1, 1, 2, -1}, {2, 3, 4, 2},   {7, 1, 3, 2},
      {8, 1, 3, 3},     {5, 1, 0, -1}, {-8, 1, 3, -3}, {8, -1, -3, 3}, {0x40000000, 4, 2, -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.expected) << c.a << "*" << c.b << "/" << c.c;
}

TEST(Strings, CountCharactersNotBytes) {
  EXPECT_EQ(Utf8Length("åäö"), 3);
  // Two characters here are four bytes; a cut after two bytes would keep only the first letter.
  EXPECT_EQ(Utf8Prefix("åäöx", 2), "åä");
  EXPECT_EQ(Utf8Prefix("ab", 5), "ab");
}

TEST(Strings, CompareWithoutRegardToCaseIncludingSwedishLetters) {
  EXPECT_EQ(lstrcmpi("/S", "/s"), 0);
  EXPECT_EQ(lstrcmpi("ÅÄÖ", "åäö"), 0);
  EXPECT_NE(lstrcmpi("/s ", "/s"), 0);
  // By plain byte value "a" comes after "B", so this holds only when case is folded before
  // ordering.
  EXPECT_LT(lstrcmpi("a", "B"), 0);
  EXPECT_NE(lstrcmp("a", "A"), 0);
}

// A byte sequence that is not well-formed UTF-8 counts byte by byte and equals no character.
TEST(Strings, MalformedBytesMatchNoCharacter) {
  // The first two pairs hold what a lax decoder would make of the bytes: C1 B3 would come out as
  // 0x73, the letter s.
  const struct {
    const char* name;
    std::string text;
    std::string character;
  } cases[] = {
      {"overlong s", "\xC1\xB3", "s"},
      {"overlong slash", "\xC0\xAFs", "/s"},
      {"lone Latin-1 byte", "\xC5", "\xC3\x85"},  // not "Å"
      {"lone lower Latin-1 byte", "\xE5", "\xC3\x85"},
      {"surrogate", "\xED\xA0\x80", "\xF0\x90\x80\x80"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NE(lstrcmpi(c.text, c.character), 0);
    EXPECT_NE(lstrcmp(c.text, c.character), 0);
    // Each malformed byte counts as one, so the three bytes of the surrogate give 3.
    EXPECT_EQ(Utf8Length(c.text), static_cast<int>(c.text.size()));
  }
  EXPECT_EQ(lstrcmpi("\xC5", "\xC5"), 0);        // the same bytes still match
  EXPECT_EQ(Utf8Length("\xF0\x9F\x99\x82"), 1);  // and characters beyond 16 bits are one
}

class LoadStringTest : public HeadlessTest {};

TEST_F(LoadStringTest, TruncatesToTheBufferInCharacters) {
  std::string out;
  EXPECT_EQ(LoadString(HINSTANCE(1), 1007, out, 40), 20);
  EXPECT_EQ(out, "ScreenSaver.Bildsvep");
  // The size includes the closing NUL, so 12 leaves room for the 11 characters before the full
  // stop.
  EXPECT_EQ(LoadString(HINSTANCE(1), 1007, out, 12), 11);
  EXPECT_EQ(out, "ScreenSaver");
  // An unknown id returns 0 and also empties the text left by the call before.
  EXPECT_EQ(LoadString(HINSTANCE(1), 999999, out, 40), 0);
  EXPECT_EQ(out, "");
}

class MemoryTest : public HeadlessTest {};

TEST_F(MemoryTest, BlocksAreZeroFilledLockableAndCounted) {
  int before = seam::Live().memoryBlocks;
  HGLOBAL block = GlobalAlloc(GMEM_DISCARDABLE | GMEM_ZEROINIT, 65522);
  ASSERT_TRUE(block);
  EXPECT_EQ(GlobalSize(block), 65522u);
  auto* bytes = static_cast<uint8_t*>(GlobalLock(block));
  ASSERT_NE(bytes, nullptr);
  for (int i = 0; i < 65522; ++i) ASSERT_EQ(bytes[i], 0);
  EXPECT_EQ(seam::Live().memoryBlocks, before + 1);
  GlobalUnlock(block);
  // GlobalFree returns null on success and the handle itself on failure, as the stale handle shows
  // below.
  EXPECT_FALSE(GlobalFree(block));
  EXPECT_EQ(seam::Live().memoryBlocks, before);
  EXPECT_EQ(GlobalLock(block), nullptr) << "a freed block's handle is stale";
  EXPECT_EQ(GlobalFree(block), block);
}

TEST_F(MemoryTest, TheNthAllocationCanBeMadeToFail) {
  // Only the second call fails; the third shows that allocation works again afterwards.
  seam::FailCall("GlobalAlloc", 2);
  HGLOBAL first = GlobalAlloc(GHND, 16);
  HGLOBAL second = GlobalAlloc(GHND, 16);
  HGLOBAL third = GlobalAlloc(GHND, 16);
  EXPECT_TRUE(first);
  EXPECT_FALSE(second);
  EXPECT_TRUE(third);
  GlobalFree(first);
  GlobalFree(third);
}

namespace {
// Never called: only its address is used.
void SomeRoutine() {}
}  // namespace

TEST_F(MemoryTest, ProcedureInstancesAreCountedUntilFreed) {
  int before = seam::Live().procInstances;
  auto proc = MakeProcInstance(&SomeRoutine, HINSTANCE(1));
  // The routine's own address comes back, so only the count shows that an instance was made.
  EXPECT_EQ(proc, &SomeRoutine);
  EXPECT_EQ(seam::Live().procInstances, before + 1);
  FreeProcInstance(proc);
  EXPECT_EQ(seam::Live().procInstances, before);
  EXPECT_EQ(GetProcAddress(HINSTANCE(), "RegisterPenApp"), nullptr) << "no pen extension";
}
