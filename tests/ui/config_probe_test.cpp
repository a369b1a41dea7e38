// The configuration dialog run in-process on the headless screen with scripted keys and clicks,
// against a real settings file and real bitmap files; a probe looks at it every 50 ms and can act
// at given times (call AddPictureFile, take a file away) as the dialogs built on it would.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "host/startup.h"
#include "platform/backend/headless/headless.h"
#include "settings/settings.h"
#include "support/bitmap_file.h"
#include "support/platform_fixture.h"
#include "ui/config_dialog.h"
#include "ui/config_run.h"

using namespace win;
namespace fs = std::filesystem;

namespace {

// Puts RecordingProc in front of the program's own dialog procedure: on a timer of its own it runs
// any action due, then stores a Snapshot, and passes other messages on. The fixture's Run prepares
// the backend and the settings, then blocks in DialogBox until the script ends the dialog. A test
// therefore fills the actions before Run and reads snapshots, trace events and the settings file
// after it. Both sides share the file's global variables, since the procedure and the trace sink
// are plain functions. A last test measures the About text without the fixture.
constexpr int kWatched[] = {1002, 1003, 1004, 1005, 1006, 1007, 1009, 300, 1010,
                            1025, 1026, 1027, 108,  109,  1,    2,    110, 112};

struct Snapshot {
  DWORD t = 0;
  int focus = 0;  // id of the configuration dialog's control with the focus, 0 for none
  // Filled for the ids in kWatched. Asking for another id with [] quietly inserts false, so a
  // control must be added there before a test can check it.
  std::map<int, bool> enabled, visible, checked;
  int shownList = 0;  // the list box on view
  std::vector<std::string> entries;
  std::vector<int> selected;
  std::string activeCaption;  // the active window's caption
  std::string boxText;        // a message box's text, when one is up
};

// Set at WM_INITDIALOG and empty before that; actions read it when they run, not when they are
// made.
HWND configDialog;
std::vector<Snapshot> seen;
// Keyed by the exact elapsed time of a tick, so a key must be a multiple of 50: an action at 120
// would not be found.
std::map<DWORD, std::function<void()>> actions;
std::vector<std::string> traceLines;

Snapshot Look() {
  Snapshot s;
  s.t = headless::Elapsed();
  for (int id : kWatched) {
    HWND c = GetDlgItem(configDialog, id);
    s.enabled[id] = IsWindowEnabled(c);
    s.visible[id] = IsWindowVisible(c);
    s.checked[id] = IsDlgButtonChecked(configDialog, id) != 0;
  }
  HWND focus = GetFocus();
  // The focus counts only when it is on a direct child of the configuration dialog; with a box or
  // another dialog active it reads 0.
  if (focus && GetParent(focus) == configDialog) s.focus = GetDlgCtrlID(focus);
  for (int id : {1002, 1003, 1004})
    if (s.visible[id]) s.shownList = id;
  if (s.shownList) {
    HWND list = GetDlgItem(configDialog, s.shownList);
    int n = static_cast<int>(SendMessage(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
      // LB_GETTEXT is told no buffer size, so an entry with its terminator must fit in these 300
      // bytes.
      char text[300];
      SendMessage(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
      s.entries.push_back(text);
      // Greater than zero, because an error is reported as a negative value and must not pass for
      // a selection.
      if (SendMessage(list, LB_GETSEL, i, 0) > 0) s.selected.push_back(i);
    }
  }
  HWND active = GetActiveWindow();
  GetWindowText(active, s.activeCaption, 80);
  // The configuration dialog is asked for nothing here. Any other active window gives the text of
  // its control -1, which for a message box is the message.
  if (active != configDialog) GetDlgItemText(active, -1, s.boxText, 512);
  return s;
}

// The handle is stored before WM_INITDIALOG is passed on, and the first tick comes 50 ms later,
// when the dialog has set itself up. Only timer 77 is kept from the program's procedure;
// WM_DESTROY reaches it too, after the timer is stopped.
BOOL RecordingProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    configDialog = dialog;
    SetTimer(dialog, 77, 50, nullptr);
  }
  if (message == WM_TIMER && wParam == 77) {
    // An action may open a box whose loop goes on timing: each runs once.
    auto action = actions.find(headless::Elapsed());
    if (action != actions.end()) {
      // Copied out first, since erasing the map entry destroys the function stored in it.
      auto run = action->second;
      actions.erase(action);
      run();
    }
    // Look reads the clock afresh. An action at 100 whose box is closed at 120 therefore leaves no
    // snapshot for 100: this one is stamped with the time at which the action returned.
    seen.push_back(Look());
    return TRUE;
  }
  if (message == WM_DESTROY) KillTimer(dialog, 77);
  return SCREENSAVERCONFIGUREDIALOG(dialog, message, wParam, lParam);
}

void CollectTrace(const std::string& line) {
  traceLines.push_back(line);
}

class ConfigDialogProbe : public ::testing::Test {
 protected:
  void SetUp() override {
    config_test::ConfigurationLayout();  // measured on a screen of its own first
    char pattern[] = "/tmp/bildsvep-probe-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    // The sink, mount table, help hook and profile directory are shared by the whole process and
    // would carry over into the next test. The directory itself stays on disk if a check failed.
    seam::SetTraceSink(nullptr);
    seam::ClearMountTable();
    RemoveHelpHook();
    SetProfileDirectory("");
    if (!HasFailure()) fs::remove_all(dir_);
    seam::ClearFailures();
  }

  std::string Pic(const std::string& name) const { return dir_ + "/" + name; }
  std::string Picture(const std::string& name) {
    testing_support::WriteTestBitmap(Pic(name), 4, 3);
    return Pic(name);
  }

  // Runs the dialog modally with `ini` as the settings file and the scripted input; its result.
  int Run(const std::string& ini, const std::vector<std::string>& script) {
    headless::Config config;
    config.runFor = 30000;
    for (const std::string& line : script) {
      std::string why;
      EXPECT_TRUE(headless::ParseScriptLine(line, &config.input, &why)) << why;
    }
    // Starting the backend comes first, because the string and message calls below work on it and
    // on the resources it is given. The section name must be loaded before it can name the help
    // message.
    testing_support::StartHeadless(config);
    SetProfileDirectory(dir_);
    // An empty `ini` creates no file, so a test can tell from File() that the dialog wrote
    // nothing.
    if (!ini.empty()) std::ofstream(dir_ + "/control.ini") << ini;
    programInstance = HINSTANCE(1);
    LoadString(programInstance, 1007, sectionName, 40);
    helpMessage = RegisterWindowMessage(sectionName.c_str());
    InstallHelpHook(programInstance);
    seen.clear();
    traceLines.clear();
    configDialog = HWND();
    seam::SetTraceSink(CollectTrace);
    // Taken after the help hook is installed, so what the hook holds until TearDown is not counted
    // as left behind. The procedure instance made next must be freed before the second count.
    seam::LiveCounts before = seam::Live();
    DLGPROC proc = MakeProcInstance(RecordingProc, programInstance);
    int result = DialogBox(programInstance, kConfigurationDialog, HWND(), proc);
    FreeProcInstance(proc);
    seam::LiveCounts after = seam::Live();
    EXPECT_EQ(after.windows, before.windows);
    EXPECT_EQ(after.procInstances, before.procInstances);
    EXPECT_EQ(after.gdiObjects, before.gdiObjects);
    // Actions hold references to the test's local variables, so those not reached are dropped
    // here, before another Run could call them.
    actions.clear();
    return result;
  }

  // Returned by value, which lets a test use [] on the maps of the result. A time without a
  // snapshot fails the test and yields a blank one, in which every control reads as disabled.
  Snapshot At(DWORD t) {
    for (const Snapshot& s : seen)
      if (s.t == t) return s;
    ADD_FAILURE() << "no snapshot at " << t;
    return Snapshot{};
  }

  std::vector<std::string> Events(const std::string& event) const {
    std::vector<std::string> out;
    // Matches the text of the whole line, so the trace must write the field without spaces. The
    // lines keep the order in which they were written.
    for (const std::string& l : traceLines)
      if (l.find("\"event\":\"" + event + "\"") != std::string::npos) out.push_back(l);
    return out;
  }
  std::vector<std::string> BoxTexts() const {
    std::vector<std::string> out;
    for (const std::string& l : Events("message-box"))
      out.push_back(config_test::JsonString(l, "text"));
    return out;
  }

  std::string File() const {
    // A missing file reads as "", the same as an empty one.
    std::ifstream in(dir_ + "/control.ini");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  std::string dir_;
};

// The section line comes first and is 23 characters long with its line break; tests that need
// other keys ahead of the list cut it off with substr(23) and write their own.
std::string OneList(const std::vector<std::string>& paths, int list = 1) {
  std::string s = "[ScreenSaver.Bildsvep]\nNumEntries" + std::to_string(list) + "=" +
                  std::to_string(paths.size()) + "\n";
  for (size_t i = 0; i < paths.size(); ++i)
    s += "Entry" + std::to_string(list) + "_" + std::to_string(i + 1) + "=" + paths[i] + "\n";
  return s;
}

// --- the opening and the button states ---

TEST_F(ConfigDialogProbe, OpeningSetsTheControlsFromTheSettings) {
  std::string a = Picture("a.bmp");
  // PlaySounds=5 stands for any nonzero value: the box is simply checked. ActiveList=3 brings up
  // the third list box, 1004, and the other two must be disabled as well as out of view.
  Run("[ScreenSaver.Bildsvep]\nPWProtected=1\nFade=0\nNumFade=31\nDarken=0\nPlaySounds=5\n"
      "ActiveList=3\nNumEntries3=1\nEntry3_1=" +
          a + "\n",
      {"200 key escape"});
  Snapshot s = At(50);
  EXPECT_TRUE(s.checked[108]);
  EXPECT_FALSE(s.checked[1010]);
  EXPECT_FALSE(s.checked[1026]);
  EXPECT_TRUE(s.checked[1027]);
  EXPECT_TRUE(s.enabled[109]) << "password protection is on";
  EXPECT_FALSE(s.enabled[1025]) << "fading is off";
  EXPECT_EQ(s.shownList, 1004);
  EXPECT_TRUE(s.enabled[1004]);
  EXPECT_FALSE(s.enabled[1002]);
  EXPECT_FALSE(s.enabled[1003]);
  // Remove needs only a list with entries, while Info needs a selection.
  EXPECT_TRUE(s.enabled[1006]);
  EXPECT_FALSE(s.enabled[1007]);
  EXPECT_FALSE(s.enabled[110]);
  EXPECT_EQ(s.focus, 1024) << "the chooser is the first tab stop";
  EXPECT_EQ(s.entries, std::vector<std::string>{a});
}

TEST_F(ConfigDialogProbe, InfoAndRemoveFollowTheSelection) {
  std::string a = Picture("a.bmp"), b = Picture("b.bmp");
  // Tab reaches the list, Home selects a, Shift+End adds b, and Up goes back to a alone. Alt+T
  // then asks about a, and Alt+J agrees.
  Run(OneList({a, b}), {"100 key tab", "200 key home", "300 key shift+end", "400 key up",
                        "500 key alt+t", "600 key alt+j", "700 key escape"});
  EXPECT_FALSE(At(150).enabled[1007]) << "nothing selected yet";
  EXPECT_TRUE(At(150).enabled[1006]);
  EXPECT_TRUE(At(250).enabled[1007]);
  EXPECT_FALSE(At(350).enabled[1007]) << "two selected";
  EXPECT_TRUE(At(450).enabled[1007]);
  // The one entry removed: the other is left, unselected, so Info is off again.
  EXPECT_EQ(At(650).entries, std::vector<std::string>{b});
  EXPECT_FALSE(At(650).enabled[1007]);
  EXPECT_TRUE(At(650).enabled[1006]);
}

TEST_F(ConfigDialogProbe, EmptyingTheListDisablesRemoveAndTheFocusStaysInTheDialog) {
  std::string a = Picture("a.bmp");
  // With nothing selected, Remove asks about the whole list. Its button has the focus when the
  // list becomes empty and must be disabled, so the focus has to be moved to a control that still
  // takes keys.
  Run(OneList({a}), {"100 key alt+t", "200 key alt+j", "300 key shift+tab", "400 key escape"});
  EXPECT_EQ(At(250).entries.size(), 0u);
  EXPECT_FALSE(At(250).enabled[1006]);
  EXPECT_EQ(At(250).focus, 1002);
  EXPECT_NE(At(350).focus, 1002) << "the keyboard still moves the focus";
}

TEST_F(ConfigDialogProbe, CheckBoxesEnableTheirControlsLive) {
  // The first "&L" after the fade box is the password box's.
  Run("", {"100 key alt+o", "200 key space", "300 key alt+l", "400 key space", "500 key escape"});
  EXPECT_TRUE(At(50).enabled[1025]);
  EXPECT_FALSE(At(50).enabled[109]);
  EXPECT_FALSE(At(150).enabled[1025]);
  EXPECT_FALSE(At(150).checked[1010]);
  EXPECT_TRUE(At(250).enabled[1025]);
  EXPECT_EQ(At(350).focus, 108);
  EXPECT_TRUE(At(350).enabled[109]);
  EXPECT_TRUE(At(350).checked[108]);
  EXPECT_FALSE(At(450).enabled[109]);
  EXPECT_FALSE(At(450).checked[108]);
  // There was no settings file, and leaving with Esc must not create one.
  EXPECT_EQ(File(), "");
}

// --- the keyboard ---

TEST_F(ConfigDialogProbe, TabVisitsTheControlsInTemplateOrder) {
  std::string a = Picture("a.bmp");
  std::vector<std::string> script = {"60 key tab", "70 key space"};  // entry a selected
  // Everything enabled but Help: Info has its one entry, the password button its protection.
  const int order[] = {1005, 1009, 1007, 1006, 300, 1010, 1025, 1026,
                       1027, 108,  109,  1,    2,   112,  1024, 1002};
  // Tab k falls at 110 + 100k and is looked at 40 ms later: the first at 110 and 150, the
  // sixteenth at 1610 and 1650. The last three steps pass the end of the template and come round
  // to the chooser and the list.
  for (size_t k = 0; k < std::size(order); ++k)
    script.push_back(std::to_string(110 + 100 * k) + " key tab");
  script.push_back("1710 key shift+tab");
  script.push_back("1810 key shift+tab");
  script.push_back("1910 key escape");
  // The 23 characters cut off are the section line that OneList begins with, already written here
  // with the password key after it.
  Run("[ScreenSaver.Bildsvep]\nPWProtected=1\n" + OneList({a}).substr(23), script);
  ASSERT_TRUE(At(100).enabled[1007]);
  EXPECT_EQ(At(100).focus, 1002);
  for (size_t k = 0; k < std::size(order); ++k)
    EXPECT_EQ(At(static_cast<DWORD>(150 + 100 * k)).focus, order[k]) << "tab " << k + 1;
  EXPECT_EQ(At(1750).focus, 1024);
  EXPECT_EQ(At(1850).focus, 112);
}

// Each step at 100k + 10, a question answered at 100k + 60; looked at 100k + 50 and 100(k + 1).
TEST_F(ConfigDialogProbe, EveryControlAnswersItsMnemonic) {
  std::string a = Picture("a.bmp");
  // The order matters, because a mnemonic shared by two controls goes to the next one after the
  // focus. Alt+O at 810 comes from Remove and reaches the fade box; at 1510 it comes from the
  // password box and reaches About. The space at 860 turns fading on again so that Alt+N finds its
  // edit enabled, and the password button is used at 1210, before the Alt+L at 1410 disables it.
  Run("[ScreenSaver.Bildsvep]\nPWProtected=1\n" + OneList({a}).substr(23),
      // Lägg till, Sök bilder and Info open their dialogs, which Esc closes.
      {"110 key alt+f",   "210 key space",  "310 key alt+l",  "320 key escape",  "410 key alt+ö",
       "460 key escape",  "510 key alt+i",  "520 key escape", "610 key alt+a",   "660 key escape",
       "710 key alt+t",   "760 key alt+n",  "810 key alt+o",  "860 key space",   "910 key alt+n",
       "1010 key alt+m",  "1110 key alt+p", "1210 key alt+v", "1260 key escape", "1310 key alt+l",
       "1320 key escape", "1410 key alt+l", "1510 key alt+o", "1560 key return", "1610 key alt+h",
       "1710 key escape"});
  EXPECT_EQ(At(150).focus, 1002);  // "&Filer:" passes it to the list on view
  EXPECT_EQ(At(250).selected, std::vector<int>{0});
  EXPECT_EQ(At(350).focus, 1005);
  EXPECT_EQ(At(450).activeCaption, "Bildsvep - sök bilder");  // cancelled at 460
  EXPECT_EQ(At(500).focus, 1009);
  EXPECT_EQ(At(550).focus, 1007);
  EXPECT_EQ(At(650).activeCaption, "Visa nu");
  EXPECT_EQ(At(700).focus, 300);
  EXPECT_EQ(At(750).activeCaption, "Bildsvep");  // the question of Remove
  EXPECT_EQ(At(800).focus, 1006);
  EXPECT_EQ(At(850).focus, 1010);
  EXPECT_FALSE(At(850).checked[1010]);
  EXPECT_FALSE(At(850).enabled[1025]);
  EXPECT_TRUE(At(900).checked[1010]);
  EXPECT_EQ(At(950).focus, 1025);  // "A&ntal:" passes it to the edit
  EXPECT_EQ(At(1050).focus, 1026);
  EXPECT_FALSE(At(1050).checked[1026]);
  EXPECT_EQ(At(1150).focus, 1027);
  EXPECT_FALSE(At(1150).checked[1027]);
  EXPECT_EQ(At(1250).activeCaption, "Ändra lösenord");
  EXPECT_EQ(At(1300).focus, 1) << "after the password dialog, OK";
  EXPECT_EQ(At(1350).focus, 1005) << "the next &L after OK is the first one again";
  EXPECT_EQ(At(1450).focus, 108);
  EXPECT_FALSE(At(1450).checked[108]);
  EXPECT_FALSE(At(1450).enabled[109]);
  EXPECT_EQ(At(1550).activeCaption, "Om Bildsvep");
  EXPECT_EQ(At(1600).focus, 1) << "after the About box, OK";
  EXPECT_EQ(At(1650).focus, 1) << "Help is disabled";
  // The second "add" is the Alt+L at 1310. The one at 1410 starts from the Add button and only
  // toggles the password box, and Info is traced as an event of its own.
  const char* commands[] = {"add", "search", "show-now", "add"};
  auto got = Events("config-command");
  ASSERT_EQ(got.size(), 4u);
  for (size_t k = 0; k < 4; ++k) EXPECT_EQ(config_test::JsonString(got[k], "command"), commands[k]);
  ASSERT_EQ(Events("picture-info").size(), 1u);
  EXPECT_EQ(config_test::JsonString(Events("picture-info")[0], "path"), a);
  std::vector<std::string> boxes = BoxTexts();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], a + "\n\nÄr du säker på att du vill ta bort filen från listan?");
  EXPECT_EQ(File(), "[ScreenSaver.Bildsvep]\nPWProtected=1\n" + OneList({a}).substr(23));
}

TEST_F(ConfigDialogProbe, HelpButtonAndF1GiveTheNoHelpBox) {
  // The Help button is disabled, so no key or click gets to it; its command is sent straight to
  // the dialog. The call returns only when the Return at 200 closes the box.
  actions[100] = [] { SendMessage(configDialog, WM_COMMAND, 110, 0); };
  Run("", {"200 key return", "300 key f1", "400 key return", "500 key escape"});
  std::vector<std::string> boxes = BoxTexts();
  ASSERT_EQ(boxes.size(), 2u);
  for (const std::string& b : boxes) EXPECT_EQ(b, "Ingen hjälp tillgänglig.");
  EXPECT_EQ(At(350).activeCaption, "Bildsvep");
}

// --- Info and double-click ---

TEST_F(ConfigDialogProbe, InfoShowsTheFirstSelectedEntry) {
  std::string a = Picture("a.bmp"), b = Picture("b.bmp"), c = Picture("c.bmp");
  std::string third = config_test::ClickOnEntry(2) + " shift+left";
  // Each information dialog is closed with Esc.
  Run(OneList({a, b, c}),
      {"100 key tab", "110 key down", "200 key alt+i", "220 key escape", "250 key alt+f",
       // a double click on the third, shifted: the second and third chosen
       "300 " + third, "300 " + third, "400 key escape", "450 key escape"});
  EXPECT_TRUE(At(150).enabled[1007]);
  // Down at 110 selected b, and the shifted presses extend from there to c. Both information
  // dialogs must therefore show b, although the double click was on c.
  EXPECT_EQ(At(350).selected, (std::vector<int>{1, 2}));
  EXPECT_FALSE(At(350).enabled[1007]) << "Info wants one; the double click does not";
  auto shown = Events("picture-info");
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(config_test::JsonString(shown[0], "path"), b);
  EXPECT_EQ(config_test::JsonString(shown[1], "path"), b);
}

TEST_F(ConfigDialogProbe, InfoOnAFileGoneKeepsTheEntryAndOnAFileNoLongerAPictureDropsIt) {
  std::string a = Picture("a.bmp"), b = Picture("b.bmp");
  // Runs when a is already selected but before Info is pressed at 200, so the files change behind
  // a list that was checked at the opening.
  actions[150] = [&] {
    fs::remove(a);
    std::ofstream(b) << "no longer a picture";
  };
  Run(OneList({a, b}), {"100 key alt+f", "110 key home", "200 key alt+i", "300 key down",
                        "400 key alt+i", "500 key escape"});
  EXPECT_EQ(At(250).focus, 1002) << "back to the list";
  // A file that is gone may come back, so its entry stays; b exists but can no longer be read as a
  // picture, and at 450 it is out of the list. Neither case brings up a box.
  EXPECT_EQ(At(250).entries, (std::vector<std::string>{a, b}));
  EXPECT_EQ(At(450).entries, std::vector<std::string>{a});
  EXPECT_FALSE(At(450).enabled[1007]);
  EXPECT_TRUE(Events("picture-info").empty());
  EXPECT_TRUE(BoxTexts().empty());
}

// --- AddPictureFile ---

TEST_F(ConfigDialogProbe, AddPictureFileChecksInOrderAndTellsWhy) {
  std::string kept = Picture("Kept.bmp"), fresh = Picture("fresh.bmp");
  fs::create_directories(Pic("usb"));
  fs::create_directories(Pic("net"));
  fs::create_directories(Pic("odd"));
  std::string usb = Pic("usb/p.bmp"), usbText = Pic("usb/t.bmp"), net = Pic("net/p.bmp"),
              odd = Pic("odd/p.bmp");
  for (const std::string& p : {usb, net, odd}) testing_support::WriteTestBitmap(p, 2, 2);
  std::ofstream(usbText) << "text";
  std::ofstream(Pic("text.bmp")) << "text";
  // The three subdirectories lie inside a directory listed as a fixed disk, so their own lines
  // must win over it. Only the removable one is refused: remote and unknown drives are accepted.
  std::ofstream(dir_ + "/mounts") << dir_ << " fixed Disk\n"
                                  << Pic("usb") << " removable Sticka\n"
                                  << Pic("net") << " remote\n"
                                  << Pic("odd") << " unknown\n";
  std::string error;
  ASSERT_TRUE(seam::UseMountTable(dir_ + "/mounts", &error)) << error;
  const std::string caseOnly = Pic("KEPT.BMP");  // no such file: the same name in other letters
  // The file has to exist and be a picture, so that it gets through the earlier checks and is
  // refused only because its name equals Kept.bmp when case is ignored.
  testing_support::WriteTestBitmap(caseOnly, 2, 2);
  struct Case {
    std::string path;
    std::string box;  // "" for none
    bool added;
  } cases[] = {
      {Pic("gone.bmp"), "", false},
      {Pic("text.bmp"),
       Pic("text.bmp") + "\n\nFilen är ej en giltig bild.\n\nDen kommer ej att läggas till listan.",
       false},
      // Not a picture is said before the drive is looked at.
      {usbText,
       usbText + "\n\nFilen är ej en giltig bild.\n\nDen kommer ej att läggas till listan.", false},
      {usb, usb + "\n\nFilen finns ej på en fast disk.\n\nDen kommer ej att läggas till listan.",
       false},
      {kept, kept + "\n\nFilen finns redan i listan.\n\nDen kommer ej att läggas till listan.",
       false},
      {caseOnly,
       caseOnly + "\n\nFilen finns redan i listan.\n\nDen kommer ej att läggas till listan.",
       false},
      {net, "", true},
      {odd, "", true},
      {fresh, "", true},
  };
  // Each case has 100 ms: the call at t, and a Return at t + 20 if a box is expected. Nine cases
  // run from 100 to 900, and Esc follows at 1000. A Return for a case without a box would go to
  // the dialog itself.
  DWORD t = 100;
  std::vector<std::string> script;
  for (const Case& c : cases) {
    // Refers to the element of `cases`, which outlives Run.
    actions[t] = [&c] { AddPictureFile(configDialog, c.path); };
    if (!c.box.empty()) script.push_back(std::to_string(t + 20) + " key return");
    t += 100;
  }
  script.push_back(std::to_string(t) + " key escape");
  Run(OneList({kept}), script);
  std::vector<std::string> boxes = BoxTexts(), expected;
  for (const Case& c : cases)
    if (!c.box.empty()) expected.push_back(c.box);
  // Comparing the whole sequence also shows that the missing file and the three accepted ones
  // brought up no box.
  EXPECT_EQ(boxes, expected);
  for (const std::string& l : Events("message-box")) {
    EXPECT_EQ(config_test::JsonString(l, "caption"), "Bildsvep");
    EXPECT_EQ(testing_support::JsonInt(l, "type"), 0x10);  // MB_OK | MB_ICONHAND
  }
  // Each added file at its sorted place and selected with those added before it.
  Snapshot end = At(t - 50);
  // The sort ignores case: by plain character codes Kept.bmp would come before fresh.bmp. It was
  // in the list from the start, so index 1 is not among the selected.
  EXPECT_EQ(end.entries, (std::vector<std::string>{fresh, kept, net, odd}));
  EXPECT_EQ(end.selected, (std::vector<int>{0, 2, 3}));
  EXPECT_TRUE(end.enabled[1006]);
  EXPECT_FALSE(end.enabled[1007]) << "three are selected";
}

TEST_F(ConfigDialogProbe, AddPictureFileGoesToTheCurrentListAndOkWritesItThere) {
  std::string a = Picture("a.bmp"), b = Picture("b.bmp");
  actions[150] = [&] { AddPictureFile(configDialog, b); };
  // The chooser has the focus at the opening, so Down switches to list 2 before the picture is
  // added at 150. The entry must come out under Entry2, with list 1 as it was.
  Run(OneList({a}),
      {"100 key down", "300 " + config_test::ClickOn(config_test::ConfigurationLayout(), 1)});
  std::string ini = File();
  EXPECT_NE(ini.find("NumEntries2=1\n"), std::string::npos) << ini;
  EXPECT_NE(ini.find("Entry2_1=" + b + "\n"), std::string::npos) << ini;
  EXPECT_NE(ini.find("Entry1_1=" + a + "\n"), std::string::npos) << ini;
  EXPECT_NE(ini.find("ActiveList=2\n"), std::string::npos) << ini;
}

// --- the About box ---

// The About box lies over the configuration dialog: at 300,200 it is on top, at 100,330 only
// the configuration dialog is.
TEST_F(ConfigDialogProbe, TheAboutBoxClosesByEnterEscAndClose) {
  // Each ending has a round of 200 ms. In the first, the box is looked at at 150, F1 and the
  // owner's Close come at 160 and 170, the box must still be there at 250, the ending comes at
  // 260, and at 300 the configuration dialog is active again.
  const std::string endings[] = {"key return", "key escape", "key alt+f4", "key alt+space",
                                 "close 300 200"};
  std::vector<std::string> script;
  DWORD t = 100;
  for (const std::string& e : endings) {
    script.push_back(std::to_string(t + 10) + " key alt+o");
    script.push_back(std::to_string(t + 20) + " key alt+o");      // T&ona, then &Om...
    script.push_back(std::to_string(t + 60) + " key f1");         // nothing in the About box
    script.push_back(std::to_string(t + 70) + " close 100 330");  // the disabled owner stays
    script.push_back(std::to_string(t + 160) + " " + e);
    if (e == "key alt+space") script.push_back(std::to_string(t + 170) + " text s");  // Stäng
    t += 200;
  }
  // The same Close as in each round, but now the configuration dialog is enabled, so it ends with
  // the result 0.
  script.push_back(std::to_string(t + 10) + " close 100 330");
  EXPECT_EQ(Run("", script), 0) << "the window manager's Close cancels an enabled dialog";
  for (size_t k = 0; k < std::size(endings); ++k) {
    SCOPED_TRACE(endings[k]);
    DWORD at = 100 + 200 * static_cast<DWORD>(k);
    EXPECT_EQ(At(at + 50).activeCaption, "Om Bildsvep");
    EXPECT_EQ(At(at + 150).activeCaption, "Om Bildsvep") << "F1 and Close of the owner do nothing";
    EXPECT_EQ(At(at + 200).activeCaption, "Bildsvep - inställningar");
    EXPECT_EQ(At(at + 200).focus, 1);
  }
  // F1 brings up the no-help box in the configuration dialog, but must not do so from the About
  // box.
  EXPECT_TRUE(BoxTexts().empty());
  EXPECT_EQ(File(), "");
}

}  // namespace

namespace {

// Five lines that fit the box the template gives them, each within its width.
TEST(AboutBox, TheMakingTextHasFiveLinesThatFit) {
  // There is no fixture here, so the test starts a backend itself before it can create the dialog.
  testing_support::StartHeadless();
  // The small procedure only accepts the initialisation; the dialog is needed for its font and its
  // units, not for its behaviour.
  HWND about = CreateDialog(HINSTANCE(1), 2006, HWND(), [](HWND, UINT m, WPARAM, LPARAM) -> BOOL {
    return m == WM_INITDIALOG;
  });
  ASSERT_TRUE(about);
  const DialogTemplate* t = FindDialogTemplate(2006);
  const DialogItem& item = t->items[1];
  std::string text = item.text;
  EXPECT_EQ(text, "Bildsvep\ngjord 2026\nav\nBildsveps utvecklare\nför Linux");
  RECT box{item.x, item.y, item.x + item.cx, item.y + item.cy};
  // The template gives the item's place in dialog units, which depend on the dialog's font. They
  // must become pixels before they can be compared with measured text.
  MapDialogRect(about, &box);
  HDC dc = GetDC(about);
  // A device context does not start out with the dialog's font, so that font is selected for
  // measuring. The old one goes back before the context is released.
  HGDIOBJ old = SelectObject(dc, HandleFromParam<HFONT>(SendMessage(about, WM_GETFONT, 0, 0)));
  std::istringstream lines(text);
  int count = 0, height = 0;
  for (std::string line; std::getline(lines, line); ++count) {
    SIZE size;
    GetTextExtentPoint(dc, line.c_str(), static_cast<int>(line.size()), &size);
    EXPECT_LE(size.cx, box.right - box.left) << line;
    // The line heights are added up and compared with the height of the box at the end, so a text
    // that is too tall fails even when each line is narrow enough.
    height += size.cy;
  }
  SelectObject(dc, old);
  ReleaseDC(about, dc);
  DestroyWindow(about);
  EXPECT_EQ(count, 5);
  EXPECT_LE(height, box.bottom - box.top);
}

}  // namespace
