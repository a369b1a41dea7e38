// The add-pictures dialog: how its result becomes paths, and the Info button that its hook
// keeps and works.
#include "ui/add_pictures.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "host/startup.h"
#include "support/bitmap_file.h"
#include "support/platform_fixture.h"

using namespace win;
namespace fs = std::filesystem;

namespace {

using Paths = std::vector<std::string>;

// Checks the splitting of the dialog's result string directly, then runs the whole dialog against
// real files under a scripted keyboard. ChoosePictureFiles blocks until the script closes the
// dialog, so a second window with a timer records what is on screen every 100 ms into the shared
// list of looks. The tests read that list afterwards by exact time, which is why their keys fall
// between the ticks.
TEST(SplitChosenFiles, OnePathOrADirectoryWithNames) {
  EXPECT_EQ(SplitChosenFiles("/bilder/a b.bmp"), Paths{"/bilder/a b.bmp"});
  // The length is given because a plain literal would end at its first NUL: 7 + 1 + 7 + 1 + 5 = 21
  // characters. The first piece is the directory, the others are names in it.
  EXPECT_EQ(SplitChosenFiles(std::string("/bilder\0a b.bmp\0c.bmp", 21)),
            (Paths{"/bilder/a b.bmp", "/bilder/c.bmp"}));
  // A root directory already ends with its separator.
  EXPECT_EQ(SplitChosenFiles(std::string("/\0a.bmp\0b.bmp\0c.bmp", 19)),
            (Paths{"/a.bmp", "/b.bmp", "/c.bmp"}));
  // No choice gives no paths at all, not one empty path.
  EXPECT_EQ(SplitChosenFiles(""), Paths{});
}

// What the probe saw of the dialog at one tick.
struct Look {
  DWORD t = 0;
  bool infoEnabled = false;
  int focus = 0;
  std::string activeCaption, boxText;
};
std::vector<Look> seen;

LRESULT ProbeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_TIMER) return DefWindowProc(window, message, wParam, lParam);
  Look l;
  l.t = headless::Elapsed();
  HWND active = GetActiveWindow();
  GetWindowText(active, l.activeCaption, 64);
  HWND open = active;
  // Control 1152 tells the open-file dialog from a window on top of it. When the active window
  // lacks it, the dialog is taken to be that window's owner, so the Info button can still be read
  // while a box is up.
  if (active && !GetDlgItem(active, 1152)) {
    open = GetWindowOwner(active);
    GetDlgItemText(active, -1, l.boxText, 512);
  }
  l.infoEnabled = IsWindowEnabled(GetDlgItem(open, 100));
  HWND focus = GetFocus();
  // Stays 0 while the focus is in another window.
  if (focus && GetParent(focus) == open) l.focus = GetDlgCtrlID(focus);
  seen.push_back(l);
  return 0;
}

class AddPicturesDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/bsa-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    testing_support::WriteTestBitmap(dir_ + "/sol.bmp", 8, 6);
    testing_support::WriteTestBitmap(dir_ + "/hav.bmp", 8, 6);
    std::ofstream(dir_ + "/text.bmp") << "not a picture";
    fs::create_directories(dir_ + "/sub");
    oldDir_ = fs::current_path();
    // The scripts type bare names such as sol.bmp, which resolve against the current directory.
    // TearDown goes back before it removes this one.
    fs::current_path(dir_);
    seen.clear();
  }
  void TearDown() override {
    fs::current_path(oldDir_);
    fs::remove_all(dir_);
  }
  bool Run(const std::vector<std::string>& script, Paths* paths) {
    headless::Config config;
    config.runFor = 30000;
    for (const std::string& line : script) {
      std::string why;
      EXPECT_TRUE(headless::ParseScriptLine(line, &config.input, &why)) << why;
    }
    testing_support::StartHeadless(config);
    programInstance = HINSTANCE(1);
    WNDCLASS wc;
    wc.lpfnWndProc = ProbeProc;
    wc.hInstance = programInstance;
    wc.lpszClassName = "AddProbe";
    RegisterClass(&wc);
    HWND probe = CreateWindowEx(0, "AddProbe", "", WS_POPUP, 0, 0, 1, 1, HWND(), HMENU(),
                                programInstance, nullptr);
    // The timer belongs to the probe window, but its messages are dispatched by the dialog's own
    // modal loop, so the looks go on while ChoosePictureFiles has not returned.
    SetTimer(probe, 1, 100, nullptr);
    bool chosen = ChoosePictureFiles(HWND(), paths);
    KillTimer(probe, 1);
    DestroyWindow(probe);
    // Counted only after the probe itself is gone; the backend was fresh, so whatever remains was
    // left by the dialog.
    seam::LiveCounts live = seam::Live();
    EXPECT_EQ(live.windows, 0);
    EXPECT_EQ(live.procInstances, 0);
    EXPECT_EQ(live.gdiObjects, 0);
    return chosen;
  }
  const Look& At(DWORD t) {
    for (const Look& l : seen)
      if (l.t == t) return l;
    // A time that is no tick fails the test here, and the blank look lets the other checks go on.
    ADD_FAILURE() << "no look at " << t;
    static Look none;
    return none;
  }
  std::string dir_;
  fs::path oldDir_;
};

TEST_F(AddPicturesDialog, InfoIsEnabledExactlyWhileTheNameIsAnExistingFile) {
  Paths paths;
  // Each change comes at a 50 and is looked at on the next hundred: sol.bmp at 150 is seen at 200,
  // sol.bmpx at 300. Home and Shift+End select the old name so that the next text replaces it.
  EXPECT_FALSE(
      Run({"150 text sol.bmp",  // an existing file
           "250 text x",        // one character more: no such file
           "350 key backspace", "450 key home", "460 key shift+end", "470 text *.bmp",  // a pattern
           "550 key home", "560 key shift+end", "570 text sub",    // a directory
           "650 key home", "660 key shift+end", "670 key delete",  // nothing
           "750 key tab", "760 key home",                          // the list: hav.bmp
           "850 key shift+down",                                   // two files: "hav.bmp" "sol.bmp"
           "950 key escape"},
          &paths));
  EXPECT_FALSE(At(100).infoEnabled) << "disabled at the start";
  EXPECT_TRUE(At(200).infoEnabled);
  EXPECT_FALSE(At(300).infoEnabled);
  EXPECT_TRUE(At(400).infoEnabled);
  EXPECT_FALSE(At(500).infoEnabled);
  EXPECT_FALSE(At(600).infoEnabled);
  EXPECT_FALSE(At(700).infoEnabled);
  EXPECT_TRUE(At(800).infoEnabled) << "a name put there by choosing in the list";
  EXPECT_FALSE(At(900).infoEnabled);
  EXPECT_TRUE(paths.empty());
}

TEST_F(AddPicturesDialog, InfoShowsThePictureOrSaysItIsNone) {
  Paths paths;
  EXPECT_TRUE(Run(
      {"150 text text.bmp", "250 key alt+i",  // no picture: message 1037
       "350 key return",                      // the box closes
       "440 key alt+n", "450 key home", "460 key shift+end", "470 text sol.bmp", "550 key alt+i",
       "650 key escape",  // the information dialog closes
       "740 key alt+n", "750 key return"},
      &paths));
  EXPECT_EQ(At(300).boxText, "text.bmp\n\nFilen är ej en giltig bild.");
  EXPECT_EQ(At(300).activeCaption, "Bildsvep");
  EXPECT_EQ(At(400).activeCaption, "Öppna") << "the dialog stays open";
  EXPECT_EQ(At(600).activeCaption, "Bildsvep - bildinformation");
  EXPECT_EQ(At(700).activeCaption, "Öppna");
  // The name was typed without a directory; the result holds the full path.
  EXPECT_EQ(paths, Paths{dir_ + "/sol.bmp"}) << "Info changes nothing of the choice";
}

}  // namespace
