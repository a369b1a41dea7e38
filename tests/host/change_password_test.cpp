// The change-password dialog, run in-process on the headless screen with scripted keys against a
// real settings file; a probe window looks at the dialog every 100 ms.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "host/password.h"
#include "host/startup.h"
#include "platform/backend/headless/headless.h"
#include "settings/settings.h"
#include "support/platform_fixture.h"
#include "support/run_headless.h"

using namespace win;
namespace fs = std::filesystem;

namespace {

// Stored forms worked out from the rules (see password_test.cpp).
const char kHemlig[] = "\xDD\x45\x4D\x4C\x49\xD7";  // "hemlig"
// Three bytes for three letters: ö is stored as one byte, although UTF-8 would need two.
const char kSot[] = "\xC6\xD6\xC3";                 // "söt"
const char kTwenty[] =                              // "abcdefghijklmnopqrst"
    "\xD4\x42\x43\x44\x45\x46\x47\x4F\x55\x4A\x4B\x4C\x4D\x4E\x55\x50\x51\x52\x53\xD2";

// The protection flag and the password sit in different sections. The section after them is there
// to show that writing a new password leaves the rest of the file alone.
const std::string kProtectedWithHemlig = std::string(
                                             "[ScreenSaver.Bildsvep]\nPWProtected=1\n"
                                             "[ScreenSaver]\nPassword=") +
                                         kHemlig + "\n[Other]\nKey=kept\n";
const std::string kProtectedWithoutPassword = "[ScreenSaver.Bildsvep]\nPWProtected=1\n";

// 104 takes the old password, 105 the new one and 106 its confirmation; 100 is enabled together
// with 104, and 101 and 102 together with 105 and 106. Look records exactly these ids, so a test
// that asks a snapshot for another one gets an exception from at().
constexpr int kIds[] = {100, 101, 102, 104, 105, 106, IDOK, 109, IDCANCEL};
constexpr int kMessageBoxIcon = 20;

// What the probe saw at one tick.
struct Snapshot {
  DWORD t = 0;
  std::map<int, bool> enabled;
  std::map<int, std::string> text;
  int focus = 0;  // id of the dialog's control that has the focus, 0 for none
  int defId = 0;
  bool helpOpen = false;
  bool dialogActive = false;
  std::string boxCaption;  // a message box over the dialog, when there is one
  std::string boxText;
  bool boxIcon = false;
};

// Set by RecordingChangeProc when the dialog is initialised and reset by Start. Until it names a
// living window, ProbeProc takes no snapshots.
HWND changeDialog;
std::vector<Snapshot> seen;
// Keyed by the exact time of a probe tick, so only multiples of 100 are ever found; an action
// under any other key would silently not run.
std::map<DWORD, std::function<void()>> actions;
std::vector<std::string> traceLines;

BOOL RecordingChangeProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // The handle is noted before the real procedure runs, because DialogBoxParam does not return it
  // and Run is blocked until the dialog closes.
  if (message == WM_INITDIALOG) changeDialog = dialog;
  return DLGCHANGEPASSWORD(dialog, message, wParam, lParam);
}

Snapshot Look() {
  Snapshot s;
  s.t = headless::Elapsed();
  for (int id : kIds) {
    HWND c = GetDlgItem(changeDialog, id);
    s.enabled[id] = IsWindowEnabled(c);
    GetWindowText(c, s.text[id], 64);
  }
  HWND focus = GetFocus();
  // Focus in a message box or in the help viewer is not in a child of the dialog and leaves the id
  // at 0.
  if (focus && GetParent(focus) == changeDialog) s.focus = GetDlgCtrlID(focus);
  // DM_GETDEFID answers with the id in the low word and a marker in the high word, so the high
  // word has to be cut off.
  s.defId = LOWORD(SendMessage(changeDialog, DM_GETDEFID, 0, 0));
  s.helpOpen = help::ViewerWindow() != HWND();
  HWND active = GetActiveWindow();
  s.dialogActive = active == changeDialog;
  // A message box is recognised as the active window that the dialog owns and that is not the help
  // viewer. With no such window the box fields stay empty, which the tests use to tell that a box
  // has closed.
  if (active && GetWindowOwner(active) == changeDialog && active != help::ViewerWindow()) {
    GetWindowText(active, s.boxCaption, 64);
    GetDlgItemText(active, -1, s.boxText, 256);
    s.boxIcon = GetDlgItem(active, kMessageBoxIcon) != HWND();
  }
  return s;
}

// Runs inside the dialog's own modal loop, which also dispatches the messages of the probe window.
// That is how the dialog can be watched while Run waits in DialogBoxParam.
LRESULT ProbeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_TIMER && IsWindow(changeDialog)) {
    auto action = actions.find(headless::Elapsed());
    // The action comes before the snapshot, so a snapshot shows what the action of the same tick
    // has done.
    if (action != actions.end()) action->second();
    seen.push_back(Look());
    return 0;
  }
  return DefWindowProc(window, message, wParam, lParam);
}

void CollectTrace(const std::string& line) {
  traceLines.push_back(line);
}

// A test calls Start once with the settings file and the key script, then Run, and only afterwards
// reads the snapshots, the file and the help events. Script times lie between the probe's ticks: a
// key at 150 shows in the snapshot of 200.
class ChangePasswordTest : public ::testing::Test {
 protected:
  void Start(const std::string& ini, const std::vector<std::string>& script) {
    headless::Config config;
    for (const std::string& line : script) {
      std::string why;
      ASSERT_TRUE(headless::ParseScriptLine(line, &config.input, &why)) << why;
    }
    testing_support::StartHeadless(config);
    // mkdtemp writes the finished name into its argument, so this has to be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/bildsvep-change-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    SetProfileDirectory(dir_);
    // The unnamed stream closes at the end of the statement, so the text is in the file before the
    // dialog reads it.
    if (!ini.empty()) std::ofstream(dir_ + "/control.ini") << ini;
    programInstance = HINSTANCE(1);
    LoadString(programInstance, 1007, sectionName, 40);
    // Needs the section name loaded just above, and comes before the hook that sends this message.
    helpMessage = RegisterWindowMessage(sectionName.c_str());
    InstallHelpHook(programInstance);
    LoadCommonStrings();
    seen.clear();
    actions.clear();
    traceLines.clear();
    changeDialog = HWND();
    seam::SetTraceSink(CollectTrace);
    // Taken last, so that what the help hook holds belongs to the baseline and does not look like
    // a leak in Run.
    before_ = seam::Live();
  }
  void TearDown() override {
    seam::SetTraceSink(nullptr);
    WinHelp(HWND(), "control.hlp", HELP_QUIT, 0);
    RemoveHelpHook();
    SetProfileDirectory("");
    // dir_ is still empty if Start stopped at a bad script line, before the directory was made.
    if (!dir_.empty()) fs::remove_all(dir_);
    // A failure that was armed but never used up must not strike in the next test.
    seam::ClearFailures();
  }

  // Shows the dialog as the configuration dialog does; its result.
  int Run() {
    WNDCLASS wc;
    wc.lpfnWndProc = ProbeProc;
    wc.hInstance = programInstance;
    wc.lpszClassName = "PasswordProbe";
    RegisterClass(&wc);
    HWND probe = CreateWindowEx(0, "PasswordProbe", "", WS_POPUP, 0, 0, 1, 1, HWND(), HMENU(),
                                programInstance, nullptr);
    // The ticks give the snapshots their times, 100, 200 and so on, which At looks up exactly.
    SetTimer(probe, 1, 100, nullptr);
    DLGPROC proc = MakeProcInstance(RecordingChangeProc, programInstance);
    int result = DialogBoxParam(programInstance, kChangePasswordDialog, HWND(), proc, 0);
    // Only after DialogBoxParam has returned, since the dialog calls through this instance for as
    // long as it lives.
    FreeProcInstance(proc);
    KillTimer(probe, 1);
    DestroyWindow(probe);
    // Counted once the probe is gone too, so the numbers must be back at those from Start; a help
    // viewer or box left behind would show here.
    seam::LiveCounts now = seam::Live();
    EXPECT_EQ(now.windows, before_.windows);
    EXPECT_EQ(now.procInstances, before_.procInstances);
    EXPECT_EQ(now.gdiObjects, before_.gdiObjects);
    return result;
  }

  // The snapshot of time t.
  const Snapshot& At(DWORD t) {
    for (const Snapshot& s : seen)
      if (s.t == t) return s;
    // The test is marked failed but goes on with an empty snapshot. It is static because At
    // returns a reference, and its maps are empty, so at() on them throws.
    ADD_FAILURE() << "no snapshot at " << t;
    static Snapshot none;
    return none;
  }

  std::string File() const {
    std::ifstream in(dir_ + "/control.ini");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  std::vector<std::string> HelpEvents() const {
    std::vector<std::string> out;
    for (const std::string& l : traceLines)
      if (l.find("\"event\":\"help\"") != std::string::npos) out.push_back(l);
    return out;
  }

  std::string dir_;
  seam::LiveCounts before_;
};

void ExpectNewFieldsEnabled(const Snapshot& s, bool enabled) {
  for (int id : {101, 102, 105, 106}) EXPECT_EQ(s.enabled.at(id), enabled) << id << " at " << s.t;
}

TEST_F(ChangePasswordTest, WithAPasswordTheNewFieldsWaitForTheOldOne) {
  // The one letter typed at 150 enables the new fields by 200, though it is not the password;
  // deleting it at 250 disables them again by 300. What is typed is judged only when OK is
  // pressed.
  Start(kProtectedWithHemlig, {"150 text h", "250 key BackSpace", "350 key Escape"});
  EXPECT_EQ(Run(), 0);
  const Snapshot& opened = At(100);
  EXPECT_TRUE(opened.enabled.at(104));
  EXPECT_TRUE(opened.enabled.at(100));
  ExpectNewFieldsEnabled(opened, false);
  EXPECT_TRUE(opened.enabled.at(IDOK));
  EXPECT_EQ(opened.defId, IDOK);
  EXPECT_EQ(opened.focus, 104);
  ExpectNewFieldsEnabled(At(200), true);
  ExpectNewFieldsEnabled(At(300), false);
  EXPECT_EQ(File(), kProtectedWithHemlig);
}

TEST_F(ChangePasswordTest, WithoutAPasswordOkWaitsForTheNewOne) {
  Start(kProtectedWithoutPassword, {"150 text x", "250 key BackSpace", "350 key Return"});
  EXPECT_EQ(Run(), 0);  // Enter pressed Cancel
  const Snapshot& opened = At(100);
  EXPECT_FALSE(opened.enabled.at(104));
  EXPECT_FALSE(opened.enabled.at(100));
  ExpectNewFieldsEnabled(opened, true);
  EXPECT_FALSE(opened.enabled.at(IDOK));
  EXPECT_EQ(opened.defId, IDCANCEL);
  EXPECT_EQ(opened.focus, 105);
  // OK and the default button change together: with text in 105 Enter means OK, without it Enter
  // means Cancel. That is why Return at 350, after the BackSpace, ends the dialog with 0.
  EXPECT_TRUE(At(200).enabled.at(IDOK));
  EXPECT_EQ(At(200).defId, IDOK);
  EXPECT_FALSE(At(300).enabled.at(IDOK));
  EXPECT_EQ(At(300).defId, IDCANCEL);
  EXPECT_EQ(File(), kProtectedWithoutPassword);
}

TEST_F(ChangePasswordTest, AWrongOldPasswordGivesItsMessageAndEmptiesAllThreeFields) {
  // The first Return, at 350, presses OK and brings up the box seen at 400. The second, at 450,
  // closes the box, so 500 shows the dialog as the error left it.
  Start(kProtectedWithHemlig, {"150 text fel", "250 key Tab", "260 text a", "270 key Tab",
                               "280 text a", "350 key Return", "450 key Return", "550 key Escape"});
  EXPECT_EQ(Run(), 0);
  const Snapshot& box = At(400);
  EXPECT_EQ(box.boxCaption, "Ändra lösenord");
  EXPECT_EQ(box.boxText, wrongPasswordMessage);
  EXPECT_TRUE(box.boxIcon);
  const Snapshot& after = At(500);
  EXPECT_EQ(after.boxCaption, "");
  for (int id : {104, 105, 106}) EXPECT_EQ(after.text.at(id), "") << id;
  EXPECT_EQ(after.focus, 104);
  ExpectNewFieldsEnabled(after, false);
  EXPECT_EQ(File(), kProtectedWithHemlig);
}

TEST_F(ChangePasswordTest, AnEmptyOldPasswordIsWrongEvenWhenNewAndConfirmationAgree) {
  // Nothing is typed, so the new password and its confirmation are both empty and agree; the old
  // password must still be found wrong for the stored one to survive.
  Start(kProtectedWithHemlig, {"150 key Return", "250 key Return", "350 key Escape"});
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(At(200).boxText, wrongPasswordMessage);
  EXPECT_EQ(File(), kProtectedWithHemlig);
}

TEST_F(ChangePasswordTest, NewAndConfirmationThatDifferGiveTheirMessage) {
  Start(kProtectedWithHemlig,
        {"150 text hemlig", "250 key Tab", "260 text abc", "270 key Tab", "280 text abd",
         "350 key Return", "450 key Return", "550 key Escape"});
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(At(400).boxCaption, "Ändra lösenord");
  EXPECT_EQ(At(400).boxText, passwordMismatchMessage);
  EXPECT_TRUE(At(400).boxIcon);
  const Snapshot& after = At(500);
  // Unlike after a wrong old password, the accepted one is kept and only the two new fields are
  // emptied.
  EXPECT_EQ(after.text.at(104), "hemlig");  // the field is masked on screen, not in its text
  EXPECT_EQ(after.text.at(105), "");
  EXPECT_EQ(after.text.at(106), "");
  EXPECT_EQ(after.focus, 105);
  EXPECT_EQ(File(), kProtectedWithHemlig);
}

TEST_F(ChangePasswordTest, WithoutAPasswordEmptyingTheNewFieldAfterAMismatchDisablesOk) {
  Start(kProtectedWithoutPassword, {"150 text abc", "250 key Tab", "260 text abd", "350 key Return",
                                    "450 key Return", "550 key Escape"});
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(At(400).boxText, passwordMismatchMessage);
  // There is no old password here, so OK depends on the new field, and emptying that field by
  // program must disable OK just as deleting by hand does.
  EXPECT_FALSE(At(500).enabled.at(IDOK));
  EXPECT_EQ(At(500).defId, IDCANCEL);
  EXPECT_EQ(At(500).focus, 105);
}

TEST_F(ChangePasswordTest, TheNewPasswordIsStoredScrambledAtOnce) {
  // Letter case counts neither in the old password nor between new and confirmation.
  Start(kProtectedWithHemlig, {"150 text HEMLIG", "250 key Tab", "260 text Söt", "270 key Tab",
                               "280 text sÖT", "350 key Return"});
  EXPECT_EQ(Run(), 1);
  // Only the value after Password= differs from the starting file; the flag and the last section
  // keep their text and order.
  EXPECT_EQ(File(), std::string("[ScreenSaver.Bildsvep]\nPWProtected=1\n[ScreenSaver]\nPassword=") +
                        kSot + "\n[Other]\nKey=kept\n");
  EXPECT_EQ(File().find("Söt"), std::string::npos);
  EXPECT_EQ(File().find("SÖT"), std::string::npos);
}

TEST_F(ChangePasswordTest, AnEmptyNewPasswordRemovesItAndAnEmptyEntryThenUnlocks) {
  // With the right old password, two empty new fields agree and are accepted. The key stays in the
  // file with nothing after it.
  Start(kProtectedWithHemlig, {"150 text hemlig", "350 key Return"});
  EXPECT_EQ(Run(), 1);
  std::string changed = File();
  EXPECT_EQ(changed,
            "[ScreenSaver.Bildsvep]\nPWProtected=1\n[ScreenSaver]\nPassword=\n[Other]\nKey=kept\n");
  // The changed file is handed to a run of the whole saver. It exits at 700, the time of the
  // Return, so an entry with nothing typed was enough.
  auto run = testing_support::RunHeadlessProgram({"--for", "3000", "--", "/s"}, changed,
                                                 "500 key a\n700 key Return\n");
  auto exits = testing_support::Events(run, "exit");
  ASSERT_EQ(exits.size(), 1u);
  EXPECT_EQ(testing_support::JsonInt(exits[0], "t"), 700);
}

TEST_F(ChangePasswordTest, EachFieldRefusesATwentyFirstCharacter) {
  Start(kProtectedWithoutPassword, {"150 text abcdefghijklmnopqrstu", "250 key Tab",
                                    "260 text abcdefghijklmnopqrstu", "450 key Return"});
  EXPECT_EQ(Run(), 1);
  // The twenty-first letter, u, is dropped in both fields. They therefore still agree, and the
  // stored form has twenty bytes.
  EXPECT_EQ(At(300).text.at(105), "abcdefghijklmnopqrst");
  EXPECT_EQ(At(300).text.at(106), "abcdefghijklmnopqrst");
  EXPECT_NE(File().find(std::string("Password=") + kTwenty + "\n"), std::string::npos);
}

TEST_F(ChangePasswordTest, HelpOpensAtContext9000AndClosesWithTheDialog) {
  Start(kProtectedWithoutPassword, {"150 key F1", "250 key Escape", "350 key Tab", "360 key Tab",
                                    "370 key space", "550 key Escape"});
  // The user clicks the dialog again, so that Esc is the dialog's.
  actions[500] = [] { SetActiveWindow(changeDialog); };
  EXPECT_EQ(Run(), 0);
  EXPECT_TRUE(At(200).helpOpen);       // F1
  EXPECT_FALSE(At(200).dialogActive);  // the viewer is in front
  EXPECT_FALSE(At(300).helpOpen);      // Esc closed the viewer
  EXPECT_TRUE(At(300).dialogActive);
  EXPECT_TRUE(At(400).helpOpen);  // the Help button
  // The action of this tick has already made the dialog active, and the viewer stays open behind
  // it until Escape at 550 cancels the dialog.
  EXPECT_TRUE(At(500).helpOpen);
  EXPECT_FALSE(help::ViewerWindow());  // Cancel closed it
  std::vector<std::string> events = HelpEvents();
  ASSERT_EQ(events.size(), 3u);
  // The first two events come from F1 and from the Help button, which must ask for the same page;
  // the third is the dialog closing help as it ends.
  for (int k : {0, 1}) {
    EXPECT_NE(events[k].find("\"command\":\"context\",\"file\":\"control.hlp\",\"context\":9000,"
                             "\"shown\":true"),
              std::string::npos)
        << events[k];
  }
  EXPECT_NE(events[2].find("\"command\":\"quit\",\"closed\":true"), std::string::npos) << events[2];
}

TEST_F(ChangePasswordTest, HelpThatCannotStartSaysSoAndTheDialogStays) {
  Start(kProtectedWithoutPassword, {"250 key F1", "350 key Return", "450 key Escape"});
  // Armed at 200, when the dialog's own windows already exist, so the call that fails is the one
  // F1 causes at 250.
  actions[200] = [] { seam::FailCall("CreateWindowEx", 1); };  // the viewer's window
  EXPECT_EQ(Run(), 0);
  const Snapshot& box = At(300);
  EXPECT_EQ(box.boxCaption, "Bildsvep");
  EXPECT_EQ(box.boxText, helpMemoryMessage);
  EXPECT_FALSE(box.boxIcon);
  EXPECT_TRUE(At(400).dialogActive);
  std::vector<std::string> events = HelpEvents();
  ASSERT_EQ(events.size(), 1u);  // no quit for help that never started
  EXPECT_NE(events[0].find("\"shown\":false"), std::string::npos);
}

// After a message box over the dialog the focus is back in the field it was in, and what is
// typed next goes there instead of replacing another field's text.
TEST_F(ChangePasswordTest, AfterAMessageTheFocusIsBackWhereItWas) {
  Start(kProtectedWithHemlig, {"150 text hemlig", "200 key Tab", "250 text ab", "350 key F1",
                               "450 key Return", "550 text cd", "650 key Escape"});
  actions[300] = [] { seam::FailCall("CreateWindowEx", 1); };  // help cannot start: a box
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(At(400).boxText, helpMemoryMessage);
  const Snapshot& after = At(600);
  EXPECT_EQ(after.focus, 105);
  EXPECT_EQ(after.text.at(104), "hemlig");
  // Looks only for the newly typed part, so it holds whether ab is still there or was selected and
  // replaced.
  EXPECT_NE(after.text.at(105).find("cd"), std::string::npos);
}

TEST_F(ChangePasswordTest, AFailedWriteIsReportedAndTheDialogStays) {
  Start(kProtectedWithoutPassword, {"150 text nytt", "250 key Tab", "260 text nytt",
                                    "350 key Return", "450 key Return", "550 key Escape"});
  // Armed after the typing and before Return at 350, so it is the saving of the password that
  // fails. The dialog then stays until Escape, which is why Run gives 0.
  actions[300] = [] { seam::FailCall("WritePrivateProfileString", 1); };
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(At(400).boxCaption, "Ändra lösenord");
  EXPECT_EQ(At(400).boxText,
            "Det nya lösenordet kunde inte sparas.\n\n"
            "Kontrollera att inställningsfilen går att skriva och försök igen.");
  EXPECT_TRUE(At(500).dialogActive);
  EXPECT_EQ(File(), kProtectedWithoutPassword);
}

}  // namespace
