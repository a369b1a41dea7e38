// The open-file dialog on template 102, worked by keyboard: browsing, filters, typed patterns
// and directories, the default extension, refusals, several files, the roots.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "support/platform_fixture.h"

using namespace win;
namespace fs = std::filesystem;

namespace {

// What the probe saw at one tick.
struct Snapshot {
  DWORD t = 0;
  std::string directory, name;
  std::vector<std::string> files, dirs, roots;
  // These defaults differ from what the tests expect of a real dialog, so the empty snapshot that
  // At() falls back on does not pass for one.
  int filter = -1, root = -1, focus = 0;
  bool helpShown = true, readOnlyShown = true;
  std::string boxText;  // a message box over the dialog, when there is one
};

// The hook and the probe's window procedure are plain callbacks with no way to reach the fixture,
// so what they share lies in globals. Hook sets openDialog, ProbeProc fills `seen`, and SetUp
// clears both for the next test.
HWND openDialog;
std::vector<Snapshot> seen;
std::map<int, RECT> placed;  // screen rectangles of the dialog's controls, by id
// Measured on the directory list 1121, but ClickOnEntry uses it for the file list 1120 as well.
int itemHeight = 0;
int nameUpdates = 0;

std::vector<std::string> Items(HWND list, bool combo) {
  std::vector<std::string> out;
  int n = static_cast<int>(SendMessage(list, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0));
  for (int i = 0; i < n; ++i) {
    // Neither message is told the buffer's size, so an entry must fit in 512 bytes with its NUL.
    char text[512] = {};
    SendMessage(list, combo ? CB_GETLBTEXT : LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
    out.push_back(text);
  }
  return out;
}

Snapshot Look() {
  Snapshot s;
  s.t = headless::Elapsed();
  GetDlgItemText(openDialog, 1088, s.directory, 512);
  GetDlgItemText(openDialog, 1152, s.name, 512);
  s.files = Items(GetDlgItem(openDialog, 1120), false);
  s.dirs = Items(GetDlgItem(openDialog, 1121), false);
  s.roots = Items(GetDlgItem(openDialog, 1137), true);
  s.filter = static_cast<int>(SendDlgItemMessage(openDialog, 1136, CB_GETCURSEL, 0, 0));
  s.root = static_cast<int>(SendDlgItemMessage(openDialog, 1137, CB_GETCURSEL, 0, 0));
  HWND focus = GetFocus();
  // The focus stays 0 when it is on no direct child of the dialog, for example while a message box
  // has it.
  if (focus && GetParent(focus) == openDialog) s.focus = GetDlgCtrlID(focus);
  s.helpShown = IsWindowVisible(GetDlgItem(openDialog, 1038));
  s.readOnlyShown = IsWindowVisible(GetDlgItem(openDialog, 1040));
  HWND active = GetActiveWindow();
  // A message box is known by being active and owned by the dialog. Its text is read from the
  // control with id -1.
  if (active && active != openDialog && GetWindowOwner(active) == openDialog)
    GetDlgItemText(active, -1, s.boxText, 512);
  return s;
}

// The dialog's own message loop also dispatches the probe's timer, which is how the state can be
// read while GetOpenFileName has not yet returned. The IsWindow test skips ticks before the dialog
// exists and after it has closed.
LRESULT ProbeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_TIMER && IsWindow(openDialog)) {
    seen.push_back(Look());
    return 0;
  }
  return DefWindowProc(window, message, wParam, lParam);
}

BOOL Hook(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) {
    openDialog = dialog;
    // The rectangles outlive the dialog, so a test can run it once to learn where the lists lie
    // and then aim clicks in a second run.
    for (int id : {1120, 1121, 1136, 1137}) GetWindowRect(GetDlgItem(dialog, id), &placed[id]);
    itemHeight = static_cast<int>(SendDlgItemMessage(dialog, 1121, LB_GETITEMHEIGHT, 0, 0));
  }
  if (message == WM_COMMAND && LOWORD(wParam) == 1152 && HIWORD(wParam) == EN_UPDATE) ++nameUpdates;
  // FALSE leaves the message to the dialog's own handling; the hook only listens.
  return FALSE;
}

class OpenFileDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/bso-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    t_ = pattern;
    // The tree has names with spaces, mixed case, letters outside ASCII, hidden entries and a file
    // without an extension, so that sorting, filtering and quoting have something to get wrong.
    for (const char* f :
         {"a b.bmp", "c d.bmp", "e f.bmp", "sol.bmp", "Sjö.BMP", "hav.dib", "berg.rle", "text.txt",
          "noext", ".dold.bmp", "sub/inne.bmp", ".gömd/x.bmp", "hem/hemma.bmp"}) {
      fs::create_directories(fs::path(t_ + "/bilder/" + f).parent_path());
      std::ofstream(t_ + "/bilder/" + f) << "x";
    }
    // "hem" is made under "bilder" with the rest and then moved beside it, so the home directory
    // does not show up among the subdirectories of "bilder".
    fs::rename(t_ + "/bilder/hem", t_ + "/hem");
    // With this table the roots depend on the test's directory and not on what the machine has
    // mounted.
    std::ofstream(t_ + "/mounts") << t_ << " fixed Data\n";
    std::string error;
    ASSERT_TRUE(seam::UseMountTable(t_ + "/mounts", &error)) << error;
    const char* home = getenv("HOME");
    // Copied before setenv, which may invalidate the pointer that getenv gave.
    oldHome_ = home ? home : "";
    setenv("HOME", (t_ + "/hem").c_str(), 1);
    // The dialog opens in the process's current directory and changes it while browsing, so the
    // old one is kept for TearDown.
    oldDir_ = fs::current_path();
    fs::current_path(t_ + "/bilder");
    seen.clear();
    nameUpdates = 0;
    openDialog = HWND();
  }
  void TearDown() override {
    // The process must leave the temporary tree before the tree is removed.
    fs::current_path(oldDir_);
    setenv("HOME", oldHome_.c_str(), 1);
    seam::ClearMountTable();
    fs::remove_all(t_);
  }

  // Runs the dialog as the add-pictures button does, with the user's input.
  BOOL Run(const std::vector<std::string>& script) {
    // Input is given at odd moments such as 250 while the probe looks at full hundreds, so a
    // snapshot at 300 shows the settled result of the key at 250. Times count from the start of a
    // run.
    headless::Config config;
    config.runFor = 30000;
    for (const std::string& line : script) {
      std::string why;
      EXPECT_TRUE(headless::ParseScriptLine(line, &config.input, &why)) << why;
    }
    // This comes before the first window is made, since the probe and its timer run on the clock
    // that the script uses.
    testing_support::StartHeadless(config);
    WNDCLASS wc;
    wc.lpfnWndProc = ProbeProc;
    wc.hInstance = HINSTANCE(1);
    wc.lpszClassName = "OpenProbe";
    RegisterClass(&wc);
    HWND probe = CreateWindowEx(0, "OpenProbe", "", WS_POPUP, 0, 0, 1, 1, HWND(), HMENU(),
                                HINSTANCE(1), nullptr);
    SetTimer(probe, 1, 100, nullptr);
    // The separators are written as newlines and turned into NULs afterwards, because a literal
    // with NULs in it would be cut at the first.
    std::string filter =
        "Bilder\n*.bmp;*.dib;*.rle\nBitmappar (*.bmp)\n*.bmp\nAlla Filer (*.*)\n*.*\n";
    for (char& c : filter)
      if (c == '\n') c = '\0';
    // A fresh structure for every run, so that no result of an earlier one remains. It is a member
    // because the tests read the answer from it after Run returns.
    ofn_ = OPENFILENAME{};
    ofn_.hInstance = HINSTANCE(1);
    ofn_.lpstrFilter = filter;
    ofn_.nFilterIndex = 1;
    ofn_.nMaxFile = maxFile_;
    ofn_.nMaxFileTitle = 256;
    ofn_.Flags = OFN_FILEMUSTEXIST | OFN_ALLOWMULTISELECT | OFN_ENABLETEMPLATE | OFN_ENABLEHOOK |
                 OFN_HIDEREADONLY;
    ofn_.lpstrDefExt = "bmp";
    ofn_.lpfnHook = Hook;
    ofn_.lpTemplateName = 102;
    BOOL chosen = GetOpenFileName(&ofn_);
    // A script must end by closing the dialog, with a choice or with Escape; otherwise the run
    // only ends when its time is up.
    EXPECT_FALSE(IsWindow(openDialog)) << "the input ran out with the dialog open";
    KillTimer(probe, 1);
    DestroyWindow(probe);
    // The probe is destroyed first, so a window still counted here was left behind by the dialog.
    EXPECT_EQ(seam::Live().windows, 0);
    return chosen;
  }

  // Gives the first snapshot with exactly this time. `seen` is not cleared between two runs in one
  // test, so a time that both runs reached gives the earlier run's state. The reference holds
  // until another run adds snapshots.
  const Snapshot& At(DWORD t) {
    for (const Snapshot& s : seen)
      if (s.t == t) return s;
    ADD_FAILURE() << "no snapshot at " << t;
    // Static, so that the reference stays valid: ADD_FAILURE does not stop the test, and the
    // caller goes on to read it.
    static Snapshot none;
    return none;
  }

  std::string t_, oldHome_;
  fs::path oldDir_;
  OPENFILENAME ofn_;
  // Room for the result, in characters with the closing NULs; a test that changes it must do so
  // before Run.
  DWORD maxFile_ = 256;
};

using Names = std::vector<std::string>;
// The order ignores case: "Sjö.BMP" stands between "hav.dib" and "sol.bmp", where a plain byte
// comparison would put it first.
const Names kPictures = {"a b.bmp", "berg.rle", "c d.bmp", "e f.bmp",
                         "hav.dib", "Sjö.BMP",  "sol.bmp"};

TEST_F(OpenFileDialog, OpensOnThePicturesOfTheCurrentDirectory) {
  EXPECT_FALSE(Run({"250 key escape"}));
  // Cancelling also returns FALSE; the error code 0 is what tells it from a failure.
  EXPECT_EQ(CommDlgExtendedError(), 0u);
  const Snapshot& s = At(200);
  EXPECT_EQ(s.directory, t_ + "/bilder");
  EXPECT_EQ(s.files, kPictures) << "sorted, hidden files left out";
  EXPECT_EQ(s.dirs, (Names{"..", "sub"}));
  // The combo counts from 0 while nFilterIndex counts from 1, so entry 0 is the filter asked for
  // with 1.
  EXPECT_EQ(s.filter, 0);
  EXPECT_EQ(s.name, "");
  EXPECT_EQ(s.focus, 1152);
  EXPECT_FALSE(s.helpShown);
  EXPECT_FALSE(s.readOnlyShown);
  EXPECT_EQ(s.roots, (Names{t_ + " (Data)", t_ + "/hem (hemkatalog)"}));
  EXPECT_EQ(s.root, 0);
}

TEST_F(OpenFileDialog, LongDirectoryLosesItsBeginning) {
  std::string deep = t_ + "/en katalog med ett mycket långt namn/och en till/bilder";
  fs::create_directories(deep);
  fs::current_path(deep);
  EXPECT_FALSE(Run({"250 key escape"}));
  const std::string& shown = At(200).directory;
  EXPECT_EQ(shown.substr(0, 3), "...");
  // "en till/bilder" is 14 characters: the end of the path, which tells the user where he is, must
  // survive whole.
  EXPECT_EQ(shown.substr(shown.size() - 14), "en till/bilder");
}

TEST_F(OpenFileDialog, BrowsesIntoAndOutOfDirectoriesByKeyboard) {
  // Alt+K goes to the directory list, Down to "sub" and Return opens it. There ".." is the only
  // entry, so Home and Return lead back.
  EXPECT_FALSE(Run({"150 key alt+k", "250 key down", "350 key return", "450 key home",
                    "550 key return", "650 key escape"}));
  EXPECT_EQ(At(200).focus, 1121);
  EXPECT_EQ(At(400).dirs, (Names{".."}));
  EXPECT_EQ(At(400).files, (Names{"inne.bmp"}));
  EXPECT_EQ(fs::current_path(), fs::path(t_ + "/bilder")) << "and back";
  EXPECT_EQ(At(600).files, kPictures);
  EXPECT_EQ(At(600).dirs, (Names{"..", "sub"}));
}

TEST_F(OpenFileDialog, EachFilterListsItsFiles) {
  EXPECT_FALSE(Run({"150 key alt+f", "250 key down", "350 key down", "450 key escape"}));
  EXPECT_EQ(At(200).files, kPictures);
  EXPECT_EQ(At(300).filter, 1);
  EXPECT_EQ(At(300).files, (Names{"a b.bmp", "c d.bmp", "e f.bmp", "Sjö.BMP", "sol.bmp"}));
  EXPECT_EQ(At(400).filter, 2);
  // "*.*" also takes "noext", which has no dot, but hidden files stay out.
  EXPECT_EQ(At(400).files, (Names{"a b.bmp", "berg.rle", "c d.bmp", "e f.bmp", "hav.dib", "noext",
                                  "Sjö.BMP", "sol.bmp", "text.txt"}));
}

TEST_F(OpenFileDialog, TypedPatternBecomesTheFilterAndATypedDirectoryOpens) {
  // Home and Shift+End select the old text in the edit, so that the next text replaces it instead
  // of being added to it.
  EXPECT_FALSE(Run({"150 text *.dib;*.TXT", "250 key return",  // pattern
                    "350 key home", "360 key shift+end", "370 text sub", "450 key return",
                    "550 key home", "560 key shift+end", "570 text " + t_ + "/hem",
                    "650 key return", "750 key alt+f", "760 key down", "850 key escape"}));
  EXPECT_EQ(At(300).files, (Names{"hav.dib", "text.txt"}));
  EXPECT_EQ(At(300).name, "*.dib;*.TXT");
  // "sub" holds only "inne.bmp", so an empty list shows that "*.dib;*.TXT" still filters. The same
  // goes for "hemma.bmp" in the home directory below.
  EXPECT_TRUE(At(500).files.empty()) << "the pattern stays in use in another directory";
  EXPECT_EQ(At(500).dirs, (Names{".."}));
  EXPECT_EQ(At(500).name, "*.dib;*.TXT");
  EXPECT_TRUE(At(700).files.empty());
  EXPECT_EQ(At(700).dirs, (Names{".."}));
  EXPECT_EQ(At(700).root, 1) << "the home directory's entry is chosen";
  EXPECT_EQ(At(800).name, "") << "choosing a filter ends the typed pattern";
  EXPECT_EQ(At(800).files, (Names{"hemma.bmp"}));
}

TEST_F(OpenFileDialog, NameWithoutExtensionGetsTheDefault) {
  EXPECT_TRUE(Run({"150 text sol", "250 key return"}));
  EXPECT_EQ(ofn_.lpstrFile, t_ + "/bilder/sol.bmp");
  EXPECT_EQ(ofn_.lpstrFileTitle, "sol.bmp");
  EXPECT_EQ(ofn_.nFilterIndex, 1u);
}

TEST_F(OpenFileDialog, NamesKeepTheirLetterCase) {
  // The file on disk has this very spelling; on a file system that tells case apart, a folded name
  // would not be found and OFN_FILEMUSTEXIST would refuse it.
  EXPECT_TRUE(Run({"150 text Sjö.BMP", "250 key return"}));
  EXPECT_EQ(ofn_.lpstrFile, t_ + "/bilder/Sjö.BMP");
}

TEST_F(OpenFileDialog, PathsAndTheHomeDirectoryAreTaken) {
  // The result is the tidied path with ".." resolved and the default extension added.
  EXPECT_TRUE(Run({"150 text sub/../sub/inne", "250 key return"}));
  EXPECT_EQ(ofn_.lpstrFile, t_ + "/bilder/sub/inne.bmp");
  EXPECT_TRUE(Run({"150 text ~/hemma.bmp", "250 key return"}));
  EXPECT_EQ(ofn_.lpstrFile, t_ + "/hem/hemma.bmp");
}

TEST_F(OpenFileDialog, MissingNameIsRefusedAndTheDialogStays) {
  // The first Return brings up the message box, the second closes only the box, and Escape then
  // cancels the dialog.
  EXPECT_FALSE(Run({"150 text saknas", "250 key return", "350 key return", "450 key escape"}));
  // The box names the file with the default extension that was tried, while the edit keeps
  // "saknas" as the user typed it.
  EXPECT_EQ(At(300).boxText, "saknas.bmp\nFilen finns inte.\nKontrollera att filnamnet är rätt.");
  EXPECT_EQ(At(400).boxText, "");
  EXPECT_EQ(At(400).focus, 1152);
  EXPECT_EQ(At(400).name, "saknas");
  EXPECT_EQ(ofn_.lpstrFile, "");
}

// A directory holds files named with spaces; three chosen with Shift and the arrows.
TEST_F(OpenFileDialog, SeveralFilesComeAsDirectoryAndNames) {
  // The second filter leaves only the .bmp files, so the first three entries are the names with
  // spaces; under the first filter "berg.rle" would come between them. Alt+N and Tab lead to the
  // file list.
  EXPECT_TRUE(Run({"150 key alt+f", "160 key down", "250 key alt+n", "260 key tab", "270 key home",
                   "280 key shift+down", "290 key shift+down", "450 key return"}));
  EXPECT_EQ(At(400).name, "\"a b.bmp\" \"c d.bmp\" \"e f.bmp\"");
  EXPECT_EQ(At(400).focus, 1120);
  // 24 is three times a NUL and a name of 7 characters.
  EXPECT_EQ(ofn_.lpstrFile, t_ + "/bilder" + std::string("\0a b.bmp\0c d.bmp\0e f.bmp", 24));
  EXPECT_EQ(ofn_.nFilterIndex, 2u);
  EXPECT_GE(nameUpdates, 3) << "the hook hears of each name put into the edit";
}

TEST_F(OpenFileDialog, OneFileWithSpacesFromTheListIsOnePath) {
  // The name stands in the edit without quotes, yet it must not be split at its space into "a" and
  // "b.bmp".
  EXPECT_TRUE(Run({"150 key alt+n", "160 key tab", "170 key home", "250 key return"}));
  EXPECT_EQ(At(200).name, "a b.bmp");
  EXPECT_EQ(ofn_.lpstrFile, t_ + "/bilder/a b.bmp");
}

TEST_F(OpenFileDialog, NamesThatDoNotFitAreRefusedAndTheUserMayChooseFewer) {
  // The directory with "/bilder" (7), a NUL, a name (7), a NUL, a name (7) and two closing NULs. A
  // third name would need 8 more.
  maxFile_ = static_cast<DWORD>(t_.size() + 7 + 1 + 7 + 1 + 7 + 2);  // two of the names fit
  EXPECT_FALSE(Run({"150 key alt+f", "160 key down", "250 key alt+n", "260 key tab", "270 key home",
                    "280 key shift+down", "290 key shift+down", "350 key return", "450 key return",
                    "550 key escape"}));
  EXPECT_EQ(At(400).boxText,
            "Namnen på de valda filerna får inte plats.\nVälj färre filer och försök igen.");
  EXPECT_EQ(At(500).boxText, "");
  EXPECT_EQ(ofn_.lpstrFile, "") << "nothing is chosen";
  // The limit is unchanged, and one Shift+Down less chooses two names, which fill the room to the
  // last character.
  EXPECT_TRUE(Run({"150 key alt+f", "160 key down", "250 key alt+n", "260 key tab", "270 key home",
                   "280 key shift+down", "350 key return"}));
  EXPECT_EQ(ofn_.lpstrFile, t_ + "/bilder" + std::string("\0a b.bmp\0c d.bmp", 16));
}

TEST_F(OpenFileDialog, RootsComboGoesToTheChosenRoot) {
  EXPECT_FALSE(Run({"150 key alt+e", "250 key down", "350 key up", "450 key escape"}));
  EXPECT_EQ(At(300).root, 1);
  EXPECT_EQ(At(300).files, (Names{"hemma.bmp"}));
  EXPECT_EQ(At(400).root, 0);
  // The parent is offered even at a root of the table. "mounts" is a plain file and so is not
  // among the directories.
  EXPECT_EQ(At(400).dirs, (Names{"..", "bilder", "hem"}));
  // Escape does not bring back the directory the dialog was opened in; the process stays where
  // browsing ended.
  EXPECT_EQ(fs::current_path(), fs::path(t_));
}

// "click X Y" on entry `index` of list box `id`.
std::string ClickOnEntry(int id, int index) {
  // at() throws unless an earlier run has filled `placed`.
  const RECT& r = placed.at(id);
  // Aims at the middle of the row, past a border of 1: with rows 16 high, entry 1 is hit 1 + 16 +
  // 8 = 25 below the list's top. This holds only while the list is not scrolled.
  return "click " + std::to_string(r.left + 30) + " " +
         std::to_string(r.top + 1 + index * itemHeight + itemHeight / 2);
}

TEST_F(OpenFileDialog, DoubleClicksOpenADirectoryAndChooseAFile) {
  // This run ends at 100, so the snapshots read below at 300 and later can only come from the
  // second run.
  Run({"100 key escape"});  // where the lists lie
  std::string sub = ClickOnEntry(1121, 1), parent = ClickOnEntry(1121, 0);
  std::string file = ClickOnEntry(1120, 0);
  // Two clicks 50 ms apart make a double click. The single click at 700 is 300 ms before the next
  // pair and is meant to stand alone. In "sub" the parent is entry 0, as it is in "bilder".
  EXPECT_TRUE(Run({"100 " + sub, "150 " + sub,         // into sub
                   "400 " + parent, "450 " + parent,   // back
                   "700 " + file,                      // one click: the name in the edit
                   "1000 " + file, "1050 " + file}));  // a double click chooses
  EXPECT_EQ(At(300).files, (Names{"inne.bmp"}));
  EXPECT_EQ(At(600).files, kPictures);
  EXPECT_EQ(At(800).name, "a b.bmp");
  EXPECT_EQ(ofn_.lpstrFile, t_ + "/bilder/a b.bmp");
}

TEST_F(OpenFileDialog, WithoutTheTemplateThereIsNoDialog) {
  // Run() would name template 102, so the dialog is called directly with an untouched structure.
  // Here FALSE comes with an error code, unlike after a cancel.
  testing_support::StartHeadless();
  OPENFILENAME ofn;
  EXPECT_FALSE(GetOpenFileName(&ofn));
  EXPECT_EQ(CommDlgExtendedError(), CDERR_NOTEMPLATE);
}

}  // namespace
