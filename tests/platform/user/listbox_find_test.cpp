// A sorted list box finds its place and its exact entries by halving; what it finds must be what
// a search from the start entry, round the end, would find.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/kernel/kernel.h"
#include "support/platform_fixture.h"

using namespace win;
using testing_support::HeadlessTest;

namespace {

class SortedListBox : public HeadlessTest {
 protected:
  HWND Make(DWORD style) {
    return CreateWindowEx(0, "LISTBOX", "", WS_CHILD | style, 0, 0, 100, 100, parent_, HMENU(1),
                          HINSTANCE(1), nullptr);
  }
  void SetUp() override {
    HeadlessTest::SetUp();
    parent_ = CreateWindowEx(0, "LISTBOX", "", WS_POPUP, 0, 0, 10, 10, HWND(), HMENU(),
                             HINSTANCE(1), nullptr);
  }
  HWND parent_;
};

std::vector<std::string> Texts(HWND list) {
  std::vector<std::string> out;
  int n = static_cast<int>(SendMessage(list, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < n; ++i) {
    char text[64];
    SendMessage(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
    out.push_back(text);
  }
  return out;
}

LRESULT FindExact(HWND list, int start, const char* text) {
  return SendMessage(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(start),
                     reinterpret_cast<LPARAM>(text));
}

TEST_F(SortedListBox, EntriesThatCompareEqualStayInTheOrderAdded) {
  HWND list = Make(LBS_SORT);
  for (const char* s : {"b", "A", "c", "a", "B", "ä", "Ä", "a"})
    SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"A", "a", "a", "b", "B", "c", "ä", "Ä"}));
}

TEST_F(SortedListBox, FindExactAgreesWithASearchRoundTheEnd) {
  HWND sorted = Make(LBS_SORT), plain = Make(0);
  for (const char* s : {"x", "A", "m", "a", "M", "b", "a", "z"})
    SendMessage(sorted, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  for (const std::string& s : Texts(sorted))
    SendMessage(plain, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s.c_str()));
  for (const char* text : {"a", "A", "m", "z", "x", "b", "n", "", "zz"})
    for (int start = -1; start < 8; ++start)
      EXPECT_EQ(FindExact(sorted, start, text), FindExact(plain, start, text))
          << "'" << text << "' after " << start;
}

// An entry put in by LB_INSERTSTRING stands where it was put; the sort no longer holds, and a
// search still finds it.
TEST_F(SortedListBox, AnEntryInsertedOutOfOrderIsStillFound) {
  HWND list = Make(LBS_SORT);
  for (const char* s : {"b", "c"}) SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  SendMessage(list, LB_INSERTSTRING, 0, reinterpret_cast<LPARAM>("z"));
  EXPECT_EQ(FindExact(list, -1, "z"), 0);
  EXPECT_EQ(FindExact(list, -1, "c"), 2);
}

}  // namespace
