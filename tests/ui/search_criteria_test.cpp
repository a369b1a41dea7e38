// The search criteria dialog driven by scripted keys and clicks: the roots it offers, the
// message without a chosen root, a double-click that starts, the format choice replacing the
// pattern, and the record it fills.
#include "ui/search_criteria.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "host/startup.h"
#include "support/platform_fixture.h"

using namespace win;
namespace fs = std::filesystem;

namespace {

// The controls are gone once Run returns, so the look functions read them while the dialog is open
// and the tests check the copies here afterwards.
struct Seen {
  std::vector<std::string> roots;  // list box 1011, in order
  bool focusOnRootsAfterBox = false;
  std::string patternText;
};

Seen seen;
HWND criteriaDialog = HWND();
// Filled by a test before Run; Proc sets a timer for each entry. A time must lie before the
// scripted event that closes the dialog, or the look never happens.
std::map<uint32_t, void (*)()> looks;  // at virtual ms: what to look at

// LB_GETTEXTLEN leaves out the terminating null, which LB_GETTEXT writes as well; it lands on the
// string's own terminator.
std::string ItemText(HWND list, int i) {
  std::string t(static_cast<size_t>(SendMessage(list, LB_GETTEXTLEN, i, 0)), '\0');
  SendMessage(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(t.data()));
  return t;
}

void LookAtRoots() {
  HWND list = GetDlgItem(criteriaDialog, kCriteriaRootList);
  for (LRESULT i = 0, n = SendMessage(list, LB_GETCOUNT, 0, 0); i < n; ++i)
    seen.roots.push_back(ItemText(list, static_cast<int>(i)));
}

std::vector<std::string> boxLines;  // the message boxes' trace lines
void KeepBoxes(const std::string& line) {
  if (line.find("\"event\":\"message-box\"") != std::string::npos) boxLines.push_back(line);
}

void LookAtFocus() {
  seen.focusOnRootsAfterBox = GetFocus() == GetDlgItem(criteriaDialog, kCriteriaRootList);
}

void LookAtPattern() {
  GetDlgItemText(criteriaDialog, kCriteriaPattern, seen.patternText, 260);
}

std::map<UINT, void (*)()> timers;  // timer -> its look, each looked at once
// A timer repeats until it is killed, so the first call ends it. The function pointer is copied
// before erase, which invalidates the iterator. An id that is not in the map is ignored.
void Look(HWND, UINT, UINT id, DWORD) {
  auto it = timers.find(id);
  if (it == timers.end()) return;
  KillTimer(HWND(), id);
  auto look = it->second;
  timers.erase(it);
  look();
}

// Remembers the dialog and sets a timer for each look.
BOOL Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    criteriaDialog = dialog;
    BOOL r = SearchCriteriaProc(dialog, message, wParam, lParam);
    timers.clear();
    // Without a window SetTimer ignores the id passed in and returns a new one, which is what
    // leads the callback to its look.
    for (const auto& [at, look] : looks) timers[SetTimer(HWND(), 0, at, Look)] = look;
    return r;
  }
  return SearchCriteriaProc(dialog, message, wParam, lParam);
}

class SearchCriteriaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    programInstance = HINSTANCE(1);
    dir_ = ::testing::TempDir() + "criteria_test_" + std::to_string(getpid());
    fs::remove_all(dir_);
    for (const char* d : {"a", "b", "c", "d", "e", "f"}) fs::create_directories(dir_ + "/" + d);
    dir_ = fs::canonical(dir_).string();
    // The lines are out of order, so the expected a, e, f shows the sorting. The removable, remote
    // and unknown entries b, c and d must not be offered; e has no label and f has one outside
    // ASCII.
    std::ofstream(dir_ + "/mounts") << dir_ << "/e fixed\n"
                                    << dir_ << "/b removable USB\n"
                                    << dir_ << "/c remote Server\n"
                                    << dir_ << "/d unknown\n"
                                    << dir_ << "/a fixed Alfa disk\n"
                                    << dir_ << "/f fixed Ö\n";
    std::string error;
    ASSERT_TRUE(seam::UseMountTable(dir_ + "/mounts", &error)) << error;
    seen = Seen();
    looks.clear();
    testing_support::StartHeadless();
    Layout();
  }
  void TearDown() override {
    seam::ClearMountTable();
    seam::ClearFailures();
    fs::remove_all(dir_);
  }

  // Where the controls are on the screen, from a dialog made and destroyed at once.
  void Layout() {
    SearchCriteria scratch;
    HWND d = CreateDialogParam(HINSTANCE(1), 2008, HWND(), SearchCriteriaProc,
                               reinterpret_cast<LPARAM>(&scratch));
    // A fatal failure returns only from Layout, but gtest still skips the test body, because SetUp
    // has then failed.
    ASSERT_TRUE(d);
    for (int id : {kCriteriaRootList, kCriteriaPattern, kCriteriaAutomatic, kCriteriaHidden,
                   kCriteriaMinWidth, kCriteriaMinHeight, IDOK}) {
      RECT r;
      GetWindowRect(GetDlgItem(d, id), &r);
      rects_[id] = r;
    }
    itemHeight_ =
        static_cast<int>(SendDlgItemMessage(d, kCriteriaRootList, LB_GETITEMHEIGHT, 0, 0));
    DestroyWindow(d);
  }
  // Gives a click without its time, which the caller puts in front. A negative dy means the
  // vertical middle of the control; otherwise the point lies dy + 2 pixels below the top edge. An
  // id that Layout does not measure gets an empty rectangle, so a new control must go into its
  // list first.
  std::string Click(int id, int dy = -1) {
    const RECT& r = rects_[id];
    int y = dy >= 0 ? r.top + 2 + dy : (r.top + r.bottom) / 2;
    return "click " + std::to_string(r.left + 6) + " " + std::to_string(y);
  }
  // With an item height of 16, index 2 gives dy = 34, so the click lands 36 pixels below the top
  // of the list. Rows are counted from the top edge, which holds while the list is not scrolled.
  std::string ClickRoot(int index) { return Click(kCriteriaRootList, index * itemHeight_ + 2); }

  // Runs the dialog with the script; its result.
  int Run(const std::vector<std::string>& script, SearchCriteria* criteria) {
    headless::Config config;
    for (std::string line : script) {
      // "MS ctrl click X Y": a click with Control held.
      size_t ctrl = line.find(" ctrl click ");
      if (ctrl != std::string::npos) line.erase(ctrl, 5);
      std::string why;
      // However many events the line adds, those from this index on are its own and get the
      // modifier.
      const size_t before = config.input.size();
      EXPECT_TRUE(headless::ParseScriptLine(line, &config.input, &why)) << line << why;
      if (ctrl != std::string::npos)
        for (size_t k = before; k < config.input.size(); ++k)
          config.input[k].event.modifiers = backend::ModControl;
    }
    testing_support::StartHeadless(config);
    return DialogBoxParam(HINSTANCE(1), 2008, HWND(), Proc, reinterpret_cast<LPARAM>(criteria));
  }

  std::string dir_;
  std::map<int, RECT> rects_;
  int itemHeight_ = 0;
};

// Both looks come before Escape at 100. The edit field shows the default pattern although the
// record says "untouched", and cancelling leaves the record as it was.
TEST_F(SearchCriteriaTest, OnlyFixedRootsAreOfferedInOrderAndCancelFillsNothing) {
  looks[50] = LookAtRoots;
  looks[60] = LookAtPattern;
  SearchCriteria criteria;
  criteria.pattern = "untouched";
  EXPECT_EQ(Run({"100 key Escape"}, &criteria), 0);
  EXPECT_EQ(seen.roots,
            (std::vector<std::string>{dir_ + "/a (Alfa disk)", dir_ + "/e ()", dir_ + "/f (Ö)"}));
  EXPECT_EQ(seen.patternText, "*.bmp;*.dib;*.rle");
  EXPECT_EQ(criteria.pattern, "untouched");
  EXPECT_TRUE(criteria.roots.empty());
}

// Return at 100 brings up the message box, Return at 200 closes it, the focus is looked at when
// 250 is reached, and Escape at 300 ends the dialog.
TEST_F(SearchCriteriaTest, StartingWithoutARootSaysSoAndKeepsTheDialogOpen) {
  looks[250] = LookAtFocus;
  boxLines.clear();
  seam::SetTraceSink(KeepBoxes);
  SearchCriteria criteria;
  EXPECT_EQ(Run({"100 key Return", "200 key Return", "300 key Escape"}, &criteria), 0);
  // The sink is removed before the first ASSERT, which could otherwise leave the test with it
  // still installed.
  seam::SetTraceSink(nullptr);
  ASSERT_EQ(boxLines.size(), 1u);
  EXPECT_NE(boxLines[0].find("\"caption\":\"Bildsvep\""), std::string::npos) << boxLines[0];
  EXPECT_NE(boxLines[0].find("Du har inte valt någon enhet."), std::string::npos) << boxLines[0];
  EXPECT_NE(boxLines[0].find("\"type\":16"), std::string::npos) << boxLines[0];  // MB_ICONHAND
  EXPECT_TRUE(seen.focusOnRootsAfterBox);
}

// The offered roots are a, e and f, so index 1 is e. Two clicks 20 ms apart on the same row count
// as a double-click. The width of 7 set beforehand must give way to 0, since the script never
// touches the field.
TEST_F(SearchCriteriaTest, ADoubleClickOnARootStartsTheSearchWithTheDefaults) {
  SearchCriteria criteria;
  criteria.minWidth = 7;
  EXPECT_EQ(Run({"100 " + ClickRoot(1), "120 " + ClickRoot(1)}, &criteria), 1);
  ASSERT_EQ(criteria.roots.size(), 1u);
  EXPECT_EQ(criteria.roots[0].mountPoint, dir_ + "/e");
  EXPECT_EQ(criteria.pattern, "*.bmp;*.dib;*.rle");
  EXPECT_EQ(criteria.minWidth, 0);
  EXPECT_EQ(criteria.minHeight, 0);
  EXPECT_EQ(criteria.noBlackWhite + criteria.addAutomatically + criteria.includeHidden, 0);
}

TEST_F(SearchCriteriaTest, TheRecordHoldsWhatTheUserChose) {
  // Alt+F leads to the format choice, where one Down gives *.bmp and two give *.*. Sizes that are
  // no number (abc), negative (-1) or above the 16-bit maximum (65536) end up as 0. The Control
  // click on index 2 adds f to the already chosen a, hence two roots.
  const struct {
    std::vector<std::string> steps;
    const char* pattern;
    uint16_t minWidth, minHeight, noBlackWhite, automatic, hidden;
    size_t roots;
  } cases[] = {
      // A typed pattern stays; choosing "Bitmappar (*.bmp)" replaces it.
      {{Click(kCriteriaPattern), "key End", "key shift+Home", "text min*.bmp"},
       "min*.bmp",
       0,
       0,
       0,
       0,
       0,
       1},
      {{Click(kCriteriaPattern), "key End", "key shift+Home", "text min*.bmp", "key alt+f",
        "key Down"},
       "*.bmp",
       0,
       0,
       0,
       0,
       0,
       1},
      {{"key alt+f", "key Down", "key Down"}, "*.*", 0, 0, 0, 0, 0, 1},
      {{Click(kCriteriaMinWidth), "text 640", Click(kCriteriaMinHeight), "text abc"},
       "*.bmp;*.dib;*.rle",
       640,
       0,
       0,
       0,
       0,
       1},
      {{Click(kCriteriaMinWidth), "text 65536", Click(kCriteriaMinHeight), "text 480"},
       "*.bmp;*.dib;*.rle",
       0,
       480,
       0,
       0,
       0,
       1},
      {{Click(kCriteriaMinWidth), "text -1", "key alt+j", Click(kCriteriaAutomatic),
        Click(kCriteriaHidden)},
       "*.bmp;*.dib;*.rle",
       0,
       0,
       1,
       1,
       1,
       1},
      {{"ctrl " + ClickRoot(2)}, "*.bmp;*.dib;*.rle", 0, 0, 0, 0, 0, 2},
  };
  for (const auto& c : cases) {
    std::vector<std::string> script = {"50 " + ClickRoot(0)};
    // Steps are 50 ms apart. The second case has six, at 100 to 350, so its Return comes at 400.
    uint32_t t = 100;
    for (const std::string& s : c.steps) {
      script.push_back(std::to_string(t) + " " + s);
      t += 50;
    }
    script.push_back(std::to_string(t) + " key Return");
    SearchCriteria criteria;
    ASSERT_EQ(Run(script, &criteria), 1) << c.pattern;
    EXPECT_EQ(criteria.pattern, c.pattern);
    EXPECT_EQ(criteria.minWidth, c.minWidth) << c.pattern;
    EXPECT_EQ(criteria.minHeight, c.minHeight) << c.pattern;
    EXPECT_EQ(criteria.noBlackWhite, c.noBlackWhite);
    EXPECT_EQ(criteria.addAutomatically, c.automatic);
    EXPECT_EQ(criteria.includeHidden, c.hidden);
    // The count is asserted before roots[0] is read, which an empty vector would not allow.
    ASSERT_EQ(criteria.roots.size(), c.roots);
    EXPECT_EQ(criteria.roots[0].mountPoint, dir_ + "/a");
  }
}

}  // namespace
