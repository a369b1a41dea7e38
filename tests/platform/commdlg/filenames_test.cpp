// The open-file dialog's names: filter strings, patterns, the edit's names, the result.
#include "platform/commdlg/filenames.h"

#include <gtest/gtest.h>

using namespace win::commdlg;

namespace {

// The length 29 has to be given, since a string built from the bare literal would end at the first
// NUL. It takes in the final NUL that stands for the empty description: 7 + 12 + 5 + 4 + 1.
TEST(SplitFilter, GivesThePairsUpToTheEmptyDescription) {
  std::string filter("Bilder\0*.bmp;*.dib\0Alla\0*.*\0\0", 29);
  std::vector<FilterPair> pairs = SplitFilter(filter);
  ASSERT_EQ(pairs.size(), 2u);
  EXPECT_EQ(pairs[0].description, "Bilder");
  EXPECT_EQ(pairs[0].pattern, "*.bmp;*.dib");
  EXPECT_EQ(pairs[1].pattern, "*.*");
  // An empty description in first place ends the list before any pair is read.
  EXPECT_TRUE(SplitFilter(std::string("\0\0", 2)).empty());
}

// A pattern must cover the whole name, so "hav.rle.txt" fails "*.rle". A final ".*" also accepts a
// name without a dot, and empty patterns between semicolons are passed over.
TEST(MatchesPatterns, StarQuestionMarkAndCase) {
  struct {
    const char* name;
    const char* patterns;
    bool match;
  } const cases[] = {
      {"sol.bmp", "*.bmp;*.dib;*.rle", true},
      {"SOL.BMP", "*.bmp", true},
      {"hav.RLE", "*.bmp;*.dib;*.rle", true},
      {"hav.rle.txt", "*.bmp;*.dib;*.rle", false},
      {"sjö.bmp", "SJÖ.*", true},  // Latin letters fold too
      {"bmp", "*.bmp", false},
      {"a.bmpx", "*.bmp", false},
      {"noext", "*.*", true},  // "*.*" takes every name
      {"noext", "no*.*", true},
      {"x.y.z", "*.*", true},
      {"ab.bmp", "?.bmp", false},
      {"a.bmp", "?.bmp", true},
      {"a b.bmp", " *.bmp ", true},  // spaces around a pattern do not count
      {"a.bmp", "", false},
      {"a.bmp", "*.txt;;*.bmp", true},
      {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaab", "*a*a*a*a*a*a*c", false},
      {"abcabd", "*ab?", true},
      {"abcab", "a*b*b", true},
      {"abcab", "a*b*b*c", false},
      {"ab", "ab**", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MatchesPatterns(c.name, c.patterns), c.match) << c.name << " ~ " << c.patterns;
  // Stars by the hundred against a long name that fails at its end: answered at once.
  std::string stars;
  // The name holds no "c", so the match must fail. A matcher that retried every way to share out
  // the 2000 letters among 200 stars would not finish in reasonable time.
  for (int i = 0; i < 200; ++i) stars += "*a";
  EXPECT_FALSE(MatchesPatterns(std::string(2000, 'a') + "b", stars + "*c"));
}

TEST(SplitNames, QuotedNamesKeepTheirSpaces) {
  using V = std::vector<std::string>;
  EXPECT_EQ(SplitNames("a.bmp"), V{"a.bmp"});
  // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
  EXPECT_EQ(SplitNames("a.bmp  b.bmp "), (V{"a.bmp", "b.bmp"}));
  EXPECT_EQ(SplitNames("\"a b.bmp\" \"c d.bmp\" e.bmp"), (V{"a b.bmp", "c d.bmp", "e.bmp"}));
  // A closing quote ends a name even with no space after it. A quote left open runs to the end of
  // the text, and an empty pair gives no name.
  EXPECT_EQ(SplitNames("\"a b.bmp\"\"c.bmp\""), (V{"a b.bmp", "c.bmp"}));
  EXPECT_EQ(SplitNames("\"open"), V{"open"});
  EXPECT_EQ(SplitNames("\"\" "), V{});
  // A single name is joined without quotes even when it holds a space, so only the form for
  // several names can be read back by SplitNames.
  EXPECT_EQ(JoinNames({"a b.bmp"}), "a b.bmp");
  EXPECT_EQ(JoinNames({"a b.bmp", "c.bmp"}), "\"a b.bmp\" \"c.bmp\"");
  EXPECT_EQ(SplitNames(JoinNames({"a b.bmp", "c.bmp"})), (V{"a b.bmp", "c.bmp"}));
}

TEST(ResultForm, DirectoryAndNamesAndTheirRoom) {
  EXPECT_EQ(JoinPath("/", "a.bmp"), "/a.bmp");
  EXPECT_EQ(JoinPath("/bilder", "a.bmp"), "/bilder/a.bmp");
  // 15 is 1 + 1 + 7 + 1 + 5: the string holds the separating NULs but not the closing ones, which
  // ResultFits counts.
  EXPECT_EQ(MultipleResult("/", {"a b.bmp", "c.bmp"}), std::string("/\0a b.bmp\0c.bmp", 15));
  EXPECT_TRUE(HasExtension("/a.b/c.bmp"));
  EXPECT_FALSE(HasExtension("/a.b/c"));
  // A leading dot makes a hidden name, not an extension, and a dot in a directory's name does not
  // count.
  EXPECT_FALSE(HasExtension(".profile"));
  std::string name(255, 'x');
  // 255 characters and one NUL fill the 256 exactly. As a list the same text would need 257.
  EXPECT_TRUE(ResultFits(name, false, 256));
  EXPECT_FALSE(ResultFits(name + "x", false, 256));
  EXPECT_FALSE(ResultFits(name, true, 256)) << "a list ends with two NULs";
  EXPECT_TRUE(ResultFits(std::string(254, 'x'), true, 256));
  EXPECT_TRUE(ResultFits(std::string(250, 'x') + "åäöÅÄ", false, 256)) << "characters count";
}

}  // namespace
