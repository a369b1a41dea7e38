// The search's path lists: the order in which paths come out, compared with a list kept the
// plain way (one buffer whose unread part is moved back byte by byte for every insertion), and
// the insert bound beyond which a directory goes to the end.
#include "ui/search_lists.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "support/platform_fixture.h"

using namespace win;

namespace {

// The packed buffer as the walk order is defined: entries "path\0\0", a read position.
struct PlainList {
  std::string bytes;
  size_t read = 0;
  uint32_t bound;

  void Append(const std::string& p) { bytes += p + std::string(2, '\0'); }
  void Insert(const std::string& p) {
    size_t unread = bytes.size() - read;
    if (p.size() + unread + 2 < bound)
      bytes.insert(read, p + std::string(2, '\0'));
    else
      Append(p);
  }
  bool Take(std::string* p) {
    if (read >= bytes.size()) return false;
    *p = std::string(bytes.c_str() + read);
    read += p->size() + 2;
    return true;
  }
};

class PathListTest : public testing_support::HeadlessTest {
 protected:
  void TearDown() override {
    SetDirectoryInsertBound(0x7FF0);
    testing_support::HeadlessTest::TearDown();
  }
};

TEST_F(PathListTest, NewDirectoriesComeDirectlyBehindTheOneBeingRead) {
  PathList list;
  ASSERT_TRUE(AllocatePathList(&list));
  ASSERT_TRUE(AppendPath(&list, "/r"));
  std::string p;
  ASSERT_TRUE(TakeNextPath(&list, &p, nullptr));
  EXPECT_EQ(p, "/r");
  ASSERT_TRUE(InsertDirectory(&list, "/r/A"));  // listed first
  ASSERT_TRUE(InsertDirectory(&list, "/r/B"));
  ASSERT_TRUE(AppendPath(&list, "/s"));  // a second root comes after the whole first tree
  std::vector<std::string> order = {"/r"};
  while (TakeNextPath(&list, &p, nullptr)) {
    order.push_back(p);
    if (p == "/r/A") {
      ASSERT_TRUE(InsertDirectory(&list, "/r/A/A1"));
    }
  }
  EXPECT_EQ(order, (std::vector<std::string>{"/r", "/r/B", "/r/A", "/r/A/A1", "/s"}));

  // Read again, the paths come in the order they were read.
  RewindPathList(&list);
  std::vector<std::string> again;
  while (TakeNextPath(&list, &p, nullptr)) again.push_back(p);
  EXPECT_EQ(again, order);
  FreePathList(&list);
  EXPECT_EQ(seam::Live().memoryBlocks, 0);
}

TEST_F(PathListTest, TheOrderIsThatOfMovingTheUnreadPartForAnyBound) {
  for (uint32_t bound : {24u, 40u, 100u, 0x7FF0u}) {
    SetDirectoryInsertBound(bound);
    std::mt19937 random(bound);
    PathList list;
    ASSERT_TRUE(AllocatePathList(&list));
    PlainList plain{{}, 0, bound};
    std::vector<std::string> fast, slow;
    int made = 0;
    for (int step = 0; step < 3000; ++step) {
      int what = static_cast<int>(random() % 6);
      std::string name = "/d" + std::to_string(made++) + std::string(random() % 9, 'x');
      if (what == 0) {
        ASSERT_TRUE(AppendPath(&list, name));
        plain.Append(name);
      } else if (what <= 3) {
        ASSERT_TRUE(InsertDirectory(&list, name));
        plain.Insert(name);
      } else {
        std::string a, b;
        bool hasA = TakeNextPath(&list, &a, nullptr), hasB = plain.Take(&b);
        ASSERT_EQ(hasA, hasB);
        if (hasA) fast.push_back(a), slow.push_back(b);
      }
    }
    std::string a, b;
    while (TakeNextPath(&list, &a, nullptr)) fast.push_back(a);
    while (plain.Take(&b)) slow.push_back(b);
    EXPECT_EQ(fast, slow) << "bound " << bound;
    FreePathList(&list);
  }
}

TEST_F(PathListTest, MemoryThatCannotBeHadEndsTheList) {
  PathList list;
  seam::FailCall("GlobalAlloc", 1);
  EXPECT_FALSE(AllocatePathList(&list));
  ASSERT_TRUE(AllocatePathList(&list));
  // The first block holds 1024 bytes; the growth is refused.
  const std::string longPath(200, 'p');
  for (int k = 0; k < 5; ++k) ASSERT_TRUE(AppendPath(&list, longPath));
  seam::FailCall("GlobalAlloc", 1);
  EXPECT_FALSE(AppendPath(&list, longPath));
  // What the list held is still there, and the next growth works.
  EXPECT_TRUE(InsertDirectory(&list, "/next"));
  std::string p;
  std::vector<std::string> order;
  while (TakeNextPath(&list, &p, nullptr)) order.push_back(p);
  ASSERT_EQ(order.size(), 6u);
  EXPECT_EQ(order[0], "/next");
  EXPECT_EQ(order[5], longPath);
  FreePathList(&list);
  EXPECT_EQ(seam::Live().memoryBlocks, 0);
}

}  // namespace
