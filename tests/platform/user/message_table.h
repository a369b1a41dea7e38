// Message-sequence tables: what a window was sent or posted, compared with an expected table by
// one macro that names the first mismatch.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "platform/win.h"

namespace msgtable {

// Compares a recorded list of window messages with an expected one, position by position, and
// stops at the first difference. SameSequence turns the first missing, extra or differing entry
// into a failure text through Describe, and EXPECT_SEQUENCE hands that result to googletest. The
// kAny flags count only in the expected list.
enum Flags : unsigned { kSent = 0, kPosted = 1, kAnyWParam = 2, kAnyLParam = 4 };

struct Entry {
  win::UINT message;
  unsigned flags;
  win::WPARAM wParam;
  win::LPARAM lParam;
};

inline std::string Describe(const Entry& e) {
  std::ostringstream o;
  o << "{0x" << std::hex << e.message << ", " << ((e.flags & kPosted) ? "posted" : "sent")
    << ", wParam 0x" << e.wParam << ", lParam 0x" << e.lParam << "}";
  return o.str();
}

inline ::testing::AssertionResult SameSequence(const std::vector<Entry>& got,
                                               const std::vector<Entry>& want) {
  // Running to the longer length lets one loop catch both cases: with 2 recorded and 3 expected,
  // index 2 is reported as missing.
  for (size_t i = 0; i < std::max(got.size(), want.size()); ++i) {
    if (i >= got.size())
      return ::testing::AssertionFailure() << "missing at " << i << ": " << Describe(want[i]);
    if (i >= want.size())
      return ::testing::AssertionFailure() << "extra at " << i << ": " << Describe(got[i]);
    const Entry& g = got[i];
    const Entry& w = want[i];
    // kSent is 0, so the kPosted bit alone tells the two kinds apart.
    bool same = g.message == w.message && (g.flags & kPosted) == (w.flags & kPosted) &&
                ((w.flags & kAnyWParam) || g.wParam == w.wParam) &&
                ((w.flags & kAnyLParam) || g.lParam == w.lParam);
    if (!same)
      return ::testing::AssertionFailure()
             << "at " << i << ": got " << Describe(g) << ", expected " << Describe(w);
  }
  return ::testing::AssertionSuccess();
}

}  // namespace msgtable

#define EXPECT_SEQUENCE(got, want) EXPECT_TRUE(::msgtable::SameSequence((got), (want)))
