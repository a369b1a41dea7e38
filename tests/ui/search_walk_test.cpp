// The search's walk over real trees on disk: the order of both phases, what is entered and
// what is not, the patterns, the criteria, duplicates, the answers, cancelling at every kind
// of check point, failures, and that everything made is freed and the working directory kept.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>

#include "ui/search_fixture.h"

using namespace win;
using namespace search_test;
namespace fs = std::filesystem;

namespace {

// The names in a directory in the file system's order.
std::vector<std::string> Listing(const std::string& dir, bool directories) {
  std::vector<std::string> names;
  DIR* d = opendir(dir.c_str());
  // A directory that cannot be opened gives an empty list. Otherwise the names stay in readdir's
  // order, which the expected orders below are built on, so sorting here would break them.
  if (!d) return names;
  while (dirent* e = readdir(d)) {
    std::string n = e->d_name;
    // Dot names are left out, so these lists describe what a search without includeHidden is
    // expected to find.
    if (n == "." || n == ".." || n[0] == '.') continue;
    // d_type describes the entry itself, so a symbolic link to a directory counts as a
    // non-directory here.
    if ((e->d_type == DT_DIR) == directories) names.push_back(n);
  }
  closedir(d);
  return names;
}

// The walk order by its definition: a directory, then its subdirectories' trees, the last
// listed first.
void ReferenceWalk(const std::string& dir, std::vector<std::string>* out) {
  out->push_back(dir);
  std::vector<std::string> subs = Listing(dir, true);
  // Siblings are taken in reverse but a parent still precedes its children: subdirectories listed
  // as x, y, z give dir, then z's tree, y's tree and x's tree.
  for (auto it = subs.rbegin(); it != subs.rend(); ++it) ReferenceWalk(dir + "/" + *it, out);
}

// Turns check point paths back into the directories they belong to by cutting at the last slash:
// d/x, d/y, e/x give d, e.
std::vector<std::string> Directories(const std::vector<std::string>& patternChecks) {
  std::vector<std::string> dirs;
  for (const std::string& p : patternChecks) {
    std::string d = p.substr(0, p.find_last_of('/'));
    // Only neighbours are merged, so a directory the search came back to later would appear twice
    // and fail the comparison.
    if (dirs.empty() || dirs.back() != d) dirs.push_back(d);
  }
  return dirs;
}

using SearchWalkTest = SearchTest;

TEST_F(SearchWalkTest, EachDirectoryComesBeforeItsSubdirectoriesTheLastListedFirst) {
  Dirs({"A/A1", "B"});
  for (const char* f : {"top.bmp", "A/a.bmp", "A/A1/a1.bmp", "B/b.bmp"}) Bitmap(f);
  Search(Pattern("*.bmp"));
  std::vector<std::string> expected;
  ReferenceWalk(tree_, &expected);
  EXPECT_EQ(Seen("directory"), expected);
  EXPECT_EQ(Directories(Seen("pattern")), expected);
  // Root, B, A, A1 when the file system lists A before B; root, A, A1, B otherwise.
  std::vector<std::string> top = Listing(tree_, true);
  // Guards the two subscripts below; after a failed EXPECT the test would run on into them.
  ASSERT_EQ(top.size(), 2u);
  const std::string first = At(top[0]), second = At(top[1]);
  if (top[0] == "A")
    EXPECT_EQ(expected, (std::vector<std::string>{tree_, second, first, At("A/A1")}));
  else
    EXPECT_EQ(expected, (std::vector<std::string>{tree_, second, At("A/A1"), first}));
  // Every file made here is a .bmp, so whole listings can be taken without filtering: directories
  // in walk order, files in listing order within each.
  std::vector<std::string> files;
  for (const std::string& d : expected)
    for (const std::string& n : Listing(d, false)) files.push_back(d + "/" + n);
  EXPECT_EQ(asked_, files);
  EXPECT_TRUE(wasActive_);
  EXPECT_FALSE(dialogEnabledDuringSearch_);
}

TEST_F(SearchWalkTest, ADeepTreeKeepsItsOrderPastTheInsertBound) {
  // With a small bound, directories found while the unread part is large go to the end.
  for (const char* d : {"a/x/p", "a/y", "b/z/q/r", "c", "d/e/f"}) Dirs({d});
  // Only the largest bound is held to the exact reference order. The small ones may change the
  // order, so the walk is also compared as a sorted list, which still shows a directory that is
  // missing or walked twice.
  for (uint32_t bound : {0x7FF0u, 200u, 60u}) {
    SetDirectoryInsertBound(bound);
    Search(Pattern("*.bmp"));
    std::vector<std::string> phase1 = Seen("directory");
    std::vector<std::string> sorted = phase1, all;
    std::sort(sorted.begin(), sorted.end());
    ReferenceWalk(tree_, &all);
    std::sort(all.begin(), all.end());
    EXPECT_EQ(sorted, all) << "every directory once, bound " << bound;
    EXPECT_EQ(Directories(Seen("pattern")), phase1) << "phase 2 in phase 1's order";
    if (bound == 0x7FF0u) {
      std::vector<std::string> reference;
      ReferenceWalk(tree_, &reference);
      EXPECT_EQ(phase1, reference);
    }
  }
}

TEST_F(SearchWalkTest, TwoRootsComeOneAfterTheOtherInBothPhases) {
  Dirs({"one/sub", "two/sub"});
  Bitmap("one/sub/p.bmp");
  Bitmap("two/sub/p.bmp");
  SearchCriteria c = Pattern("*.bmp");
  // "two" comes first here although it sorts after "one", so the expected result follows the order
  // of c.roots and not the names.
  c.roots = {{At("two"), ""}, {At("one"), ""}};
  Search(c);
  EXPECT_EQ(Seen("directory"),
            (std::vector<std::string>{At("two"), At("two/sub"), At("one"), At("one/sub")}));
  EXPECT_EQ(Directories(Seen("pattern")), Seen("directory"));
  EXPECT_EQ(asked_, (std::vector<std::string>{At("two/sub/p.bmp"), At("one/sub/p.bmp")}));
}

TEST_F(SearchWalkTest, PatternsComeInTheirOrderAndEndAtAnEmptyOne) {
  for (const char* f : {"a.bmp", "b.RLE", "c.bmp", "d.dib", "ab.rle"}) Bitmap(f);
  std::vector<std::string> names = Listing(tree_, false);
  // Builds the expected questions pattern by pattern: every match of the first pattern comes
  // before those of the second, and a file matching both appears twice. Within one pattern the
  // listing order holds.
  auto matching = [&](std::initializer_list<const char*> patterns) {
    std::vector<std::string> out;
    for (const char* p : patterns)
      for (const std::string& n : names)
        if (MatchesWildcard(n, p)) out.push_back(At(n));
    return out;
  };
  const struct {
    const char* pattern;
    std::vector<std::string> asked;
    int patternChecks;
  } cases[] = {
      {"*.bmp;*.rle", matching({"*.bmp", "*.rle"}), 2},
      {"*.rle;*.bmp", matching({"*.rle", "*.bmp"}), 2},
      {"a*;*.bmp", {At("a.bmp"), At("ab.rle"), At("a.bmp"), At("c.bmp")}, 2},
      {"*.bmp;;*.rle", matching({"*.bmp"}), 1},
      {";*.bmp", {}, 0},
      {"", {}, 0},
      {"*.dib;", {At("d.dib")}, 1},
      {"../*.bmp;d.*", {At("d.dib")}, 2},
      {" *.bmp", {}, 1},
  };
  for (const auto& c : cases) {
    Search(Pattern(c.pattern));
    // The table gives this row in one fixed order, but the file system may list ab.rle before
    // a.bmp, so the expected order is worked out from the listing instead.
    if (std::string(c.pattern) == "a*;*.bmp") {
      // a.bmp matches both patterns: examined twice, offered again after the skip.
      std::vector<std::string> expected = matching({"a*", "*.bmp"});
      EXPECT_EQ(asked_, expected);
      EXPECT_EQ(std::count(asked_.begin(), asked_.end(), At("a.bmp")), 2);
    } else {
      EXPECT_EQ(asked_, c.asked) << c.pattern;
    }
    EXPECT_EQ(static_cast<int>(Seen("pattern").size()), c.patternChecks) << c.pattern;
  }
}

TEST_F(SearchWalkTest, TheCriteriaChooseThePictures) {
  Bitmap("w639.bmp", 639, 480);
  Bitmap("w640.bmp", 640, 480);
  Bitmap("h479.bmp", 800, 479);
  Bitmap("bw.bmp", 800, 600, 1);
  Bitmap("c16.bmp", 800, 600, 4);
  Bitmap("c256.bmp", 800, 600, 8);
  Bitmap("c32.bmp", 800, 600, 32);
  Bitmap("negative.bmp", -5, -5);  // counts as very large
  // The name matches the pattern, yet no expected list below holds it: the contents have to be a
  // picture.
  std::ofstream(At("fake.bmp")) << "not a picture";
  // Both minimums are inclusive: 640 keeps w640 and drops w639, 641 drops both, and 480 drops
  // h479. With noBlackWhite set the expected lists lose c32 as well as bw, while the 4 and 8 bit
  // pictures stay.
  const struct {
    uint16_t minWidth, minHeight, noBlackWhite;
    std::vector<const char*> asked;
  } cases[] = {
      {0, 0, 0, {"bw", "c16", "c256", "c32", "h479", "negative", "w639", "w640"}},
      {640, 0, 0, {"bw", "c16", "c256", "c32", "h479", "negative", "w640"}},
      {641, 0, 0, {"bw", "c16", "c256", "c32", "h479", "negative"}},
      {0, 480, 0, {"bw", "c16", "c256", "c32", "negative", "w639", "w640"}},
      {0, 0, 1, {"c16", "c256", "h479", "negative", "w639", "w640"}},
      {640, 480, 1, {"c16", "c256", "negative", "w640"}},
  };
  for (const auto& c : cases) {
    SearchCriteria criteria = Pattern("*.bmp");
    criteria.minWidth = c.minWidth;
    criteria.minHeight = c.minHeight;
    criteria.noBlackWhite = c.noBlackWhite;
    Search(criteria);
    std::vector<std::string> asked;
    for (const std::string& p : asked_) asked.push_back(fs::path(p).stem().string());
    // The questions come in the file system's order, so they are sorted to match the alphabetical
    // lists in the table.
    std::sort(asked.begin(), asked.end());
    EXPECT_EQ(asked, std::vector<std::string>(c.asked.begin(), c.asked.end()))
        << c.minWidth << "x" << c.minHeight << " " << c.noBlackWhite;
  }
}

TEST_F(SearchWalkTest, TheAnswersAddSkipAndStop) {
  Dirs({"d"});
  for (const char* f : {"d/1.bmp", "d/2.bmp", "d/3.bmp", "d/4.bmp"}) Bitmap(f);
  std::vector<std::string> order;
  for (const std::string& n : Listing(At("d"), false)) order.push_back(At("d/" + n));
  // Answers are used up in question order: 1 adds, 2 skips, 0 stops. The first and third files are
  // therefore added, the second is passed over, and the fourth question ends the search.
  answers_ = {1, 2, 1, 0};
  std::vector<std::string> entries = Search(Pattern("*.bmp"), {"/earlier/x.bmp"});
  EXPECT_EQ(asked_, order);
  std::vector<std::string> added = {order[0], order[2], "/earlier/x.bmp"};
  // The entries come back sorted without regard to case, not in the order they were added, so the
  // expected list is sorted the same way.
  std::sort(added.begin(), added.end(), [](auto& a, auto& b) { return lstrcmpi(a, b) < 0; });
  EXPECT_EQ(entries, added);
  // The additions are selected, the earlier entry is not; nothing is examined after the stop.
  EXPECT_EQ(selected_.size(), 2u);
  EXPECT_EQ(std::count(selected_.begin(), selected_.end(), "/earlier/x.bmp"), 0);
  // Four questions but three file check points: a file's check point comes after its answer, so
  // the question that stops the search has none.
  EXPECT_EQ(Seen("file").size(), 3u);
}

TEST_F(SearchWalkTest, AutomaticAddingAsksNothingAndSelectsEveryAddition) {
  Dirs({"Sub"});
  for (const char* f : {"Sub/Bild.BMP", "Sub/two.bmp", "one.bmp"}) Bitmap(f);
  // Narrower than the minWidth of 20 set below: automatic adding skips the question, not the
  // criteria.
  Bitmap("small.bmp", 10, 10);
  SearchCriteria c = Pattern("*.bmp");
  c.addAutomatically = 1;
  c.minWidth = 20;
  std::vector<std::string> entries = Search(c);
  EXPECT_TRUE(asked_.empty());
  std::vector<std::string> expected = {At("one.bmp"), At("Sub/Bild.BMP"), At("Sub/two.bmp")};
  // Without regard to case one.bmp comes before Sub, while a comparison of bytes would put the
  // capital S first.
  std::sort(expected.begin(), expected.end(), [](auto& a, auto& b) { return lstrcmpi(a, b) < 0; });
  EXPECT_EQ(entries, expected);  // letter case kept
  EXPECT_EQ(selected_, expected);
}

TEST_F(SearchWalkTest, AFileAlreadyInTheListIsSkippedWithoutAQuestionWhateverItsCase) {
  Bitmap("Pic.bmp");
  Bitmap("other.bmp");
  std::string upper = At("PIC.BMP");
  std::vector<std::string> entries = Search(Pattern("*.bmp"), {upper});
  // No answers are set up, and other.bmp is asked about without being added, so the list keeps
  // just the earlier entry in its own spelling.
  EXPECT_EQ(asked_, (std::vector<std::string>{At("other.bmp")}));
  EXPECT_EQ(entries, (std::vector<std::string>{upper}));
  EXPECT_TRUE(selected_.empty());
}

TEST_F(SearchWalkTest, HiddenFilesAndDirectoriesOnlyWithTheCheckBox) {
  Dirs({".hidden", "shown"});
  for (const char* f : {".hidden/a.bmp", "shown/b.bmp", ".c.bmp", "d.bmp"}) Bitmap(f);
  for (uint16_t hidden : {0, 1}) {
    SearchCriteria c = Pattern("*.bmp");
    c.includeHidden = hidden;
    Search(c);
    std::vector<std::string> asked = asked_, dirs = Seen("directory");
    std::sort(asked.begin(), asked.end());
    std::sort(dirs.begin(), dirs.end());
    if (hidden) {
      EXPECT_EQ(asked, (std::vector<std::string>{At(".c.bmp"), At(".hidden/a.bmp"), At("d.bmp"),
                                                 At("shown/b.bmp")}));
      EXPECT_EQ(dirs, (std::vector<std::string>{tree_, At(".hidden"), At("shown")}));
    } else {
      // .hidden/a.bmp has no dot in its own name; it is missing because its directory is not
      // walked at all.
      EXPECT_EQ(asked, (std::vector<std::string>{At("d.bmp"), At("shown/b.bmp")}));
      EXPECT_EQ(dirs, (std::vector<std::string>{tree_, At("shown")}));
    }
  }
}

TEST_F(SearchWalkTest, LinksAreNeverFollowed) {
  Dirs({"real"});
  Bitmap("real/p.bmp");
  const std::string outside = tree_ + "-outside";
  fs::create_directories(outside);
  WriteBitmap(outside + "/far.bmp", 32, 32);
  // This link leads back to the root, so following it would walk the same tree again inside
  // itself.
  fs::create_directory_symlink(tree_, At("loop"));
  fs::create_directory_symlink(outside, At("away"));
  fs::create_symlink(At("real/p.bmp"), At("link.bmp"));
  // Opening a fifo for reading waits for a writer, so a search that tried to read this one as a
  // picture would hang.
  mkfifo(At("pipe.bmp").c_str(), 0600);
  SearchCriteria c = Pattern("*.*");
  // With hidden entries included and a pattern that fits all the names, only the kind of entry can
  // keep the links and the fifo out.
  c.includeHidden = 1;
  Search(c);
  EXPECT_EQ(Seen("directory"), (std::vector<std::string>{tree_, At("real")}));
  EXPECT_EQ(asked_, (std::vector<std::string>{At("real/p.bmp")}));
  // This directory lies beside tree_, not in it, so it is removed here by itself. The checks above
  // are EXPECTs, so a failure still reaches this line.
  fs::remove_all(outside);
}

TEST_F(SearchWalkTest, AnotherFileSystemInsideARootIsNotEntered) {
  Dirs({"disk/inner/deep", "disk/plain", "stick"});
  Bitmap("disk/plain/p.bmp");
  Bitmap("disk/inner/deep/q.bmp");
  Bitmap("stick/r.bmp");
  // On disk these are ordinary directories of one file system; only this table makes disk/inner
  // and stick separate mounts.
  std::ofstream(At("mounts")) << At("disk") << " fixed Disk\n"
                              << At("disk/inner") << " fixed Inner\n"
                              << At("stick") << " removable\n";
  std::string error;
  ASSERT_TRUE(seam::UseMountTable(At("mounts"), &error)) << error;
  SearchCriteria c = Pattern("*.bmp");
  c.roots = {{At("disk"), "Disk"}};
  Search(c);
  EXPECT_EQ(Seen("directory"), (std::vector<std::string>{At("disk"), At("disk/plain")}));
  EXPECT_EQ(asked_, (std::vector<std::string>{At("disk/plain/p.bmp")}));
  // The inner file system is a root of its own.
  c.roots = {{At("disk"), "Disk"}, {At("disk/inner"), "Inner"}};
  Search(c);
  EXPECT_EQ(asked_,
            (std::vector<std::string>{At("disk/plain/p.bmp"), At("disk/inner/deep/q.bmp")}));
}

TEST_F(SearchWalkTest, PathsLongerThan259CharactersAreSkippedNotCut) {
  // tree_/<dir>/<file>: a file path of exactly 259 characters is kept, one of 260 is not.
  const int base = static_cast<int>(tree_.size()) + 1;
  // Pads the directory so that its path is 200 characters when tree_ leaves room for that. With a
  // tree_ of 40, base is 41, dir 159 and room 259 - 201 = 58: fits is 54 + 4 characters and ends
  // at 259, over is one longer and ends at 260.
  const std::string dir(std::max(1, 200 - base), 'd');
  Dirs({dir.c_str()});
  const int room = 259 - (base + static_cast<int>(dir.size()) + 1);
  const std::string fits = std::string(room - 4, 'f') + ".bmp";
  const std::string over = std::string(room - 3, 'g') + ".bmp";
  Bitmap(dir + "/" + fits);
  Bitmap(dir + "/" + over);
  // A directory whose path is too long is not walked (its files would be too long as well).
  const std::string longDir = dir + "/" + std::string(room + 1, 'e');
  Dirs({longDir.c_str()});
  Bitmap(longDir + "/x.bmp");
  Search(Pattern("*.bmp"));
  // Confirms the arithmetic above in characters before the limit is judged; without it a wrong
  // length could look like a wrong search.
  ASSERT_EQ(Utf8Length(At(dir + "/" + fits)), 259);
  EXPECT_EQ(asked_, (std::vector<std::string>{At(dir + "/" + fits)}));
  EXPECT_EQ(Seen("directory"), (std::vector<std::string>{tree_, At(dir)}));
}

TEST_F(SearchWalkTest, CancelEndsTheSearchAtEveryKindOfCheckPoint) {
  Dirs({"a", "b"});
  for (const char* f : {"a/1.bmp", "a/2.bmp", "b/3.bmp", "top.bmp"}) Bitmap(f);
  // The tree has three directories and two patterns, so there are six pattern checks when nothing
  // is cancelled. The second is the root's *.dib and the fourth is the next directory's *.dib, so
  // both fall inside the second phase.
  const struct {
    const char* kind;
    int nth;
    bool byButton;
  } cases[] = {
      {"directory", 1, false}, {"directory", 3, true}, {"pattern", 2, false},
      {"pattern", 4, true},    {"file", 1, false},     {"file", 3, true},
  };
  for (const auto& c : cases) {
    int seen = 0;
    atCheck_ = [&](const CheckPointSeen& at) {
      // The kind is tested first, so seen counts check points of the wanted kind only, and the
      // cancel is posted once.
      if (at.kind != c.kind || ++seen != c.nth) return;
      HWND focus = GetFocus();  // the progress window's Avbryt
      ASSERT_TRUE(focus);
      if (c.byButton) {
        // Posted messages wait in the queue, so the cancel works only if the search itself fetches
        // messages at its check points. The button needs both the press and the release inside it
        // to count as clicked.
        PostMessage(focus, WM_LBUTTONDOWN, 1, MAKELPARAM(5, 5));
        PostMessage(focus, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
      } else {
        PostMessage(focus, WM_KEYDOWN, VK_ESCAPE, 0);
      }
    };
    SearchCriteria criteria = Pattern("*.bmp;*.dib");
    criteria.addAutomatically = 1;
    std::vector<std::string> entries = Search(criteria);
    ASSERT_FALSE(checks_.empty());
    // The check point that posted the cancel has to be the last of any kind: the search may not go
    // on to another directory, pattern or file first.
    EXPECT_EQ(checks_.back().kind, c.kind) << c.kind << " " << c.nth;
    EXPECT_EQ(seen, c.nth);
    // What was added before the cancel stays.
    EXPECT_EQ(entries.size(), Seen("file").size()) << c.kind << " " << c.nth;
  }
}

TEST_F(SearchWalkTest, TheWorkingDirectoryIsKeptHoweverTheSearchEnds) {
  Dirs({"here", "elsewhere"});
  Bitmap("p.bmp");
  Bitmap("q.bmp");
  const std::string before = GetCurrentDirectory();
  ASSERT_TRUE(SetCurrentDirectory(At("here")));
  // The question moves the working directory, as another dialog might.
  for (int answer : {1, 0}) {
    // Answer 1 lets the search run to its end and answer 0 stops it at the first question; the
    // Escape further down is the third way to end.
    answers_ = {answer, answer};
    atCheck_ = [&](const CheckPointSeen&) { SetCurrentDirectory(At("elsewhere")); };
    Search(Pattern("*.bmp"));
    EXPECT_EQ(GetCurrentDirectory(), At("here")) << answer;
  }
  atCheck_ = [&](const CheckPointSeen&) { PostMessage(GetFocus(), WM_KEYDOWN, VK_ESCAPE, 0); };
  Search(Pattern("*.bmp"));
  EXPECT_EQ(GetCurrentDirectory(), At("here"));
  // The working directory belongs to the whole process, so tests that run later would otherwise
  // start inside this tree.
  SetCurrentDirectory(before);
}

TEST_F(SearchWalkTest, ADirectoryThatCannotBeListedContributesNothing) {
  Dirs({"open", "shut/inner"});
  Bitmap("open/a.bmp");
  Bitmap("shut/b.bmp");
  // Permission bits do not stop root, so removing them proves something only for an ordinary user.
  if (geteuid() != 0) {
    fs::permissions(At("shut"), fs::perms::none);
    Search(Pattern("*.bmp"));
    EXPECT_EQ(asked_, (std::vector<std::string>{At("open/a.bmp")}));
    return;
  }
  // Root reads every directory: the search runs in a child that has given up root.
  fs::permissions(At("shut"), fs::perms::owner_all);  // drwx------ root: closed to others
  // Output still in the buffers would be copied into the child and could be written twice.
  fflush(nullptr);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The group goes first, because a process that has given up root may no longer change it.
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
    Search(Pattern("*.bmp"));
    // A failed EXPECT in the child would not reach the parent's results, so the outcome travels as
    // the exit code. _exit also keeps the child from running the parent's exit handlers.
    const bool ok = asked_ == std::vector<std::string>{At("open/a.bmp")} &&
                    Seen("directory").size() == 3;  // root, open, shut (listed, not entered)
    _exit(ok ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "3: could not give up root";
}

TEST_F(SearchWalkTest, FailuresEndTheSearchAndLeaveNothingBehind) {
  Dirs({"a"});
  Bitmap("a/1.bmp");
  Bitmap("a/2.bmp");
  SearchCriteria c = Pattern("*.bmp");
  c.addAutomatically = 1;
  const seam::LiveCounts before = seam::Live();
  EXPECT_EQ(Search(c).size(), 2u);
  // Compared as JSON text, so a failure message shows which count differs.
  EXPECT_EQ(seam::LiveCountsJson(seam::Live()), seam::LiveCountsJson(before));

  // No procedure instance for the progress window: nothing runs.
  seam::FailCall("MakeProcInstance", 1);
  EXPECT_TRUE(Search(c).empty());
  EXPECT_TRUE(checks_.empty());
  EXPECT_FALSE(wasActive_);
  // The directory list cannot be had: the search ends at once, without a message.
  seam::FailCall("GlobalAlloc", 1);
  EXPECT_TRUE(Search(c).empty());
  EXPECT_TRUE(checks_.empty());
  // The file list cannot be had: phase 1 runs, nothing is examined.
  seam::FailCall("GlobalAlloc", 2);
  EXPECT_TRUE(Search(c).empty());
  EXPECT_EQ(Seen("directory").size(), 2u);
  EXPECT_TRUE(Seen("pattern").empty());
  // A directory that cannot be listed in the second phase: its files are not found.
  seam::FailCall("FindFirst", 4);  // a/ in the second phase
  // The fourth FindFirst is the right one because each phase lists the root and then a/: calls 1
  // and 2 belong to phase 1, 3 and 4 to phase 2 with its one pattern. Both bitmaps are in a/, so
  // nothing is added.
  EXPECT_TRUE(Search(c).empty());
  EXPECT_EQ(Seen("pattern").size(), 2u);
  EXPECT_EQ(seam::LiveCountsJson(seam::Live()), seam::LiveCountsJson(before));

  // Without the information dialog nothing is added, and the search runs on.
  SetPictureQuestion(nullptr);
  // addAutomatically is still set, so even automatic adding depends on the picture question
  // function being there.
  EXPECT_TRUE(Search(c).empty());
  EXPECT_EQ(Seen("file").size(), 2u);
}

}  // namespace
