// The password scramble, and the password dialogs driven through the whole program.
#include "host/password.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/scramble.h"
#include "host/startup.h"
#include "platform/backend/headless/headless.h"
#include "settings/settings.h"
#include "support/platform_fixture.h"
#include "support/run_headless.h"
#include "support/settings_fixture.h"

using namespace win;
using namespace testing_support;
namespace fs = std::filesystem;

namespace {

std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s += static_cast<char>(v);
  return s;
}

std::string Hex(const std::string& s) {
  std::string out;
  char buf[4];
  for (unsigned char c : s) {
    snprintf(buf, sizeof buf, "%02X ", c);
    out += buf;
  }
  return out;
}

// --- the scramble ---

TEST(PasswordScramble, AcceptableCharactersAtTheEdgesOfEachRange) {
  const struct {
    int byte;
    bool acceptable;
  } cases[] = {
      {0x00, false}, {0x09, false}, {0x20, false}, {0x21, true},  {0x3C, true},  {0x3D, false},
      {0x3E, true},  {0x5A, true},  {0x5B, false}, {0x5C, true},  {0x5D, false}, {0x5E, true},
      {0x7E, true},  {0x7F, false}, {0x80, false}, {0x90, false}, {0x91, true},  {0x92, true},
      {0x93, false}, {0x9F, false}, {0xA0, true},  {0xC5, true},  {0xFF, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsAcceptablePasswordByte(static_cast<uint8_t>(c.byte)), c.acceptable) << c.byte;
  }
}

TEST(PasswordScramble, TryMixKeepsTheByteWhenTheMixIsNotAcceptable) {
  EXPECT_EQ(TryMix(0x41, 0x01), 0x40);   // "A" ^ 1 = "@"
  EXPECT_EQ(TryMix(0x41, 0x61), 0x41);   // would be a space
  EXPECT_EQ(TryMix(0x41, 0x7C), 0x41);   // would be "="
  EXPECT_EQ(TryMix(0x41, 0x141), 0x41);  // only the low 8 bits count: would be 0
  EXPECT_EQ(TryMix(0x41, 0xD0), 0x91);
  EXPECT_EQ(TryMix(0x20, 0x05), 0x25);  // a space can become acceptable
}

// Results worked out from the rules with the default constant 0x95. For "A" (length 1, one
// pass): 0x41 ^ 1 = 0x40, then 0x40 ^ 0x95 = 0xD5. For "AB": forward, position 0:
// 0x41 ^ 2 = 0x43, ^ 0x95 = 0xD6; position 1: 0x42 ^ 2 = 0x40, ^ 1 = 0x41, ^ 0xD6 = 0x97 is
// not acceptable, so 0x41. Backward, position 1: 0x41 ^ 2 = 0x43, ^ 0x95 = 0xD6; position 0:
// 0xD6 ^ 2 = 0xD4, ^ 0 = 0xD4, ^ 0xD6 = 0x02 is not acceptable, so 0xD4.
TEST(PasswordScramble, TableOfInputs) {
  const struct {
    const char* name;
    std::string input;  // ANSI bytes
    std::string expected;
  } cases[] = {
      {"empty", "", ""},
      {"one letter", "a", Bytes({0xD5})},
      {"one capital", "A", Bytes({0xD5})},
      {"two letters", "ab", Bytes({0xD4, 0xD6})},
      {"two capitals", "AB", Bytes({0xD4, 0xD6})},
      {"twenty digits", "12345678901234567890",
       Bytes({0xA4, 0x32, 0x33, 0x23, 0x35, 0x36, 0x37, 0x38, 0x39, 0x30,
              0x31, 0x32, 0x33, 0x2D, 0x35, 0x36, 0x37, 0x29, 0x39, 0xB6})},
      {"å ä ö", Bytes({0xE5, 0xE4, 0xF6}), Bytes({0x50, 0xC4, 0x41})},
      {"Å Ä Ö", Bytes({0xC5, 0xC4, 0xD6}), Bytes({0x50, 0xC4, 0x41})},
      {"two spaces", "  ", Bytes({0xB5, 0xB4})},
      {"space inside", "a b", Bytes({0xD4, 0x42, 0xB5})},
      {"characters never produced", "=[]", Bytes({0x60, 0xC8, 0x38})},
      {"a control character no mix can change", "\x01", "\x01"},
      {"a word", "hemlig", Bytes({0xDD, 0x45, 0x4D, 0x4C, 0x49, 0xD7})},
      {"the word in capitals", "HEMLIG", Bytes({0xDD, 0x45, 0x4D, 0x4C, 0x49, 0xD7})},
      {"ÿ upper-cased to Ÿ", Bytes({0xFF}), Bytes({0x9F})},
  };
  for (const auto& c : cases) {
    std::string text = c.input;
    ScramblePasswordWith(text, kDefaultPasswordMixing);
    EXPECT_EQ(Hex(text), Hex(c.expected)) << c.name;
  }
}

TEST(PasswordScramble, TheSameTextAlwaysGivesTheSameResultAndNoNewLowBytes) {
  srand(7);
  for (int round = 0; round < 2000; ++round) {
    std::string text;
    int length = 1 + rand() % 20;
    for (int k = 0; k < length; ++k) text += static_cast<char>(rand() % 256);
    std::string once = text, twice = text;
    ScramblePasswordWith(once, kDefaultPasswordMixing);
    ScramblePasswordWith(twice, kDefaultPasswordMixing);
    ASSERT_EQ(once, twice);
    ASSERT_EQ(once.size(), text.size());
    for (size_t k = 0; k < text.size(); ++k) {
      if (static_cast<uint8_t>(once[k]) < 0x21) {
        ASSERT_EQ(once[k], text[k]) << "position " << k << " of " << Hex(text);
      }
    }
  }
}

// --- the mixing constant is a setting ---

class PasswordSettingsTest : public testing_support::SettingsFileTest {};

TEST_F(PasswordSettingsTest, MixingConstantHasAFixedDefaultAndCanBeSet) {
  EXPECT_EQ(PasswordMixing(), kDefaultPasswordMixing);
  std::string text = "a";
  ScramblePassword(text);
  EXPECT_EQ(Hex(text), Hex(Bytes({0xD5})));

  Put("[ScreenSaver]\nPasswordMix=0\n");
  EXPECT_EQ(PasswordMixing(), 0);
  text = "a";
  ScramblePassword(text);
  EXPECT_EQ(Hex(text), Hex(Bytes({0x40})));  // 0x40 ^ 0 = 0x40

  Put("[ScreenSaver]\nPasswordMix=257\n");
  EXPECT_EQ(PasswordMixing(), 1);  // the low 8 bits
}

// --- the lock of the running saver, run as the whole program ---

// The stored forms of the passwords below, worked out from the rules as in TableOfInputs.
const char kHemlig[] = "\xDD\x45\x4D\x4C\x49\xD7";  // "hemlig"
const char kSot[] = "\xC6\xD6\xC3";                 // "söt"
const char kNineteen[] =                            // "abcdefghijklmnopqrs"
    "\xD4\x42\x43\x44\x45\x46\x47\x5C\x49\x4A\x4B\x4C\x4D\x50\x4F\x50\x51\x52\xD4";

constexpr uint32_t kDesktop = 0x306090;
constexpr uint32_t kExclamationYellow = 0xFFFF00;  // the ask-password dialog's icon
constexpr uint32_t kStopRed = 0xFF0000;            // the notice's icon

std::string ProtectedIni(const std::string& password) {
  return "[ScreenSaver.Bildsvep]\nPWProtected=1\n[ScreenSaver]\nPassword=" + password + "\n";
}

// A plain desktop, so that only the dialogs' icons have their colours.
const std::string& PlainDesktop() {
  static std::string path;
  if (path.empty()) {
    char pattern[] = "/tmp/bildsvep-desktop-XXXXXX";
    std::string dir = mkdtemp(pattern);
    RemoveAtExit(dir);
    path = dir + "/plain.png";
    headless::WritePng(path, std::vector<uint32_t>(640 * 480, kDesktop), 640, 480);
  }
  return path;
}

struct LockRun {
  HeadlessRun run;
  long long exitAt = -1;  // -1: the saver was still running when the time was up

  // Whether the frame of time t shows a pixel of that colour.
  bool Shows(int t, uint32_t colour) const {
    char name[64];
    snprintf(name, sizeof name, "/frames/frame-%08d.png", t);
    std::vector<uint32_t> pixels;
    int w, h;
    if (!ReadFrame(run.dir + name, &pixels, &w, &h)) {
      ADD_FAILURE() << "no frame at " << t;
      return false;
    }
    for (uint32_t p : pixels)
      if ((p & 0xFFFFFF) == colour) return true;
    return false;
  }
  // Where the frame of time t shows that colour: the middle of its pixels.
  bool Where(int t, uint32_t colour, long* x, long* y) const {
    char name[64];
    snprintf(name, sizeof name, "/frames/frame-%08d.png", t);
    std::vector<uint32_t> pixels;
    int w, h;
    if (!ReadFrame(run.dir + name, &pixels, &w, &h)) return false;
    long n = 0, sx = 0, sy = 0;
    for (int i = 0; i < w * h; ++i) {
      if ((pixels[i] & 0xFFFFFF) != colour) continue;
      ++n, sx += i % w, sy += i / w;
    }
    if (n == 0) return false;
    *x = sx / n, *y = sy / n;
    return true;
  }
  bool AskShown(int t) const { return Shows(t, kExclamationYellow); }
  bool NoticeShown(int t) const { return Shows(t, kStopRed); }
};

LockRun RunLocked(const std::string& controlIni, const std::string& script,
                  const std::vector<std::string>& extra = {}) {
  std::vector<std::string> options = {"--for", "3000",      "--every",
                                      "100",   "--desktop", PlainDesktop()};
  options.insert(options.end(), extra.begin(), extra.end());
  options.push_back("--");
  options.push_back("/s");
  LockRun r;
  r.run = RunHeadlessProgram(options, controlIni, script);
  auto exits = Events(r.run, "exit");
  if (!exits.empty()) {
    r.exitAt = JsonInt(exits[0], "t");
    EXPECT_EQ(JsonInt(exits[0], "code"), 0);
    EXPECT_EQ(r.run.status, 0);
    auto live = Events(r.run, "live");
    EXPECT_FALSE(live.empty());
    if (!live.empty()) {
      EXPECT_NE(live[0].find("\"windows\":0,"), std::string::npos) << live[0];
      EXPECT_NE(live[0].find("\"procInstances\":0,"), std::string::npos) << live[0];
    }
  }
  return r;
}

TEST(PasswordLock, WithProtectionOffTheFirstKeyCloses) {
  for (const char* ini :
       {"[ScreenSaver.Bildsvep]\nPWProtected=0\n[ScreenSaver]\nPassword=x\n",
        "[ScreenSaver.Bildsvep]\nPWProtected=nej\n", "[ScreenSaver]\nPassword=x\n"}) {
    LockRun r = RunLocked(ini, "500 key a\n");
    EXPECT_EQ(r.exitAt, 500) << ini;
    EXPECT_FALSE(r.AskShown(400)) << ini;
  }
}

TEST(PasswordLock, WithoutAStoredPasswordOnlyAnEmptyEntryUnlocks) {
  for (const std::string& ini :
       {std::string("[ScreenSaver.Bildsvep]\nPWProtected=1\n"), ProtectedIni("")}) {
    LockRun empty = RunLocked(ini, "500 key a\n700 key Return\n");
    EXPECT_TRUE(empty.AskShown(600)) << ini;
    EXPECT_EQ(empty.exitAt, 700) << ini;

    // Anything typed gives the notice; once it is dismissed the dialog has gone too, and the
    // next key opens a fresh one with an empty field.
    LockRun typed = RunLocked(
        ini,
        "500 key a\n600 text x\n700 key Return\n900 key Return\n1100 key b\n1300 key Return\n");
    EXPECT_FALSE(typed.NoticeShown(600));
    EXPECT_TRUE(typed.NoticeShown(800)) << ini;
    EXPECT_FALSE(typed.NoticeShown(1000));
    EXPECT_FALSE(typed.AskShown(1000));
    EXPECT_TRUE(typed.AskShown(1200));
    EXPECT_EQ(typed.exitAt, 1300) << ini;
  }
}

TEST(PasswordLock, TheStoredPasswordUnlocksInAnyLetterCase) {
  const struct {
    const char* stored;
    const char* typed;
    bool unlocks;
  } cases[] = {
      {kHemlig, "hemlig", true},  {kHemlig, "HEMLIG", true}, {kHemlig, "HeMlIg", true},
      {kHemlig, "hemlis", false}, {kHemlig, "hemli", false}, {kHemlig, "", false},
      {kSot, "söt", true},        {kSot, "SÖT", true},       {kSot, "sot", false},
  };
  for (const auto& c : cases) {
    std::string script = "500 key a\n";
    if (*c.typed) script += std::string("600 text ") + c.typed + "\n";
    script += "700 key Return\n";
    LockRun r = RunLocked(ProtectedIni(c.stored), script);
    EXPECT_EQ(r.exitAt, c.unlocks ? 700 : -1) << c.typed;
    if (!c.unlocks) {
      EXPECT_TRUE(r.NoticeShown(800)) << c.typed;
    }
  }
}

TEST(PasswordLock, TheFieldRefusesATwentyFirstCharacter) {
  // With the limit the field holds 20 characters, and a backspace leaves the stored 19.
  LockRun r = RunLocked(ProtectedIni(kNineteen),
                        "500 key a\n600 text abcdefghijklmnopqrstu\n650 key BackSpace\n"
                        "700 key Return\n");
  EXPECT_EQ(r.exitAt, 700);
}

TEST(PasswordLock, CancelKeepsTheSaverRunningAndF1DoesNothing) {
  LockRun r = RunLocked(ProtectedIni(kHemlig),
                        "450 key a\n600 key Escape\n800 key b\n900 key F1\n1000 text hemlig\n"
                        "1100 key Return\n");
  EXPECT_TRUE(r.AskShown(500));
  EXPECT_FALSE(r.AskShown(700));
  EXPECT_TRUE(r.AskShown(1000));
  EXPECT_TRUE(Events(r.run, "help").empty());
  EXPECT_EQ(r.exitAt, 1100);
}

// The pointer moves without a message (a click on the disabled saver while the dialog is up);
// when the session then ends, the saver's last activation sees the move and would ask again.
TEST(PasswordLock, TheSessionsEndIsNotHeldUpByAPasswordQuestion) {
  LockRun r = RunLocked(ProtectedIni(kHemlig), "450 key a\n550 click 10 10\n600 key Escape\n");
  EXPECT_TRUE(r.AskShown(500));
  EXPECT_FALSE(r.AskShown(800));
  EXPECT_EQ(r.exitAt, -1);
  EXPECT_EQ(r.run.status, 0);
}

// Another program takes the focus and the saver gets it back: the keys go to the dialog.
TEST(PasswordLock, TheDialogGetsTheKeysWhenTheSaverGetsTheFocusBack) {
  const struct {
    const char* name;
    const char* script;
    int exitAt;
  } cases[] = {
      {"while asking",
       "500 key a\n600 text hem\n700 focus-lost\n800 focus-gained\n"
       "900 text lig\n1000 key Return\n",
       1000},
      {"while the notice is up",
       "500 key a\n600 text x\n650 key Return\n700 focus-lost\n"
       "800 focus-gained\n900 key Return\n1000 key b\n"
       "1100 text hemlig\n1200 key Return\n",
       1200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RunLocked(ProtectedIni(kHemlig), c.script).exitAt, c.exitAt);
  }
}

// Two presses of OK read in one burst (the program was busy): the second must not reach the
// dialog that the first one's notice has disabled, or a second notice is left up over nothing.
TEST(PasswordLock, ASecondPressOfOkInTheSameBurstDoesNothing) {
  const struct {
    const char* name;
    const char* presses;
  } cases[] = {
      {"two clicks", "700 click 274 298\n700 click 274 298\n"},
      {"two spaces", "650 key Tab\n700 key space\n700 key space\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LockRun r = RunLocked(ProtectedIni(kHemlig),
                          std::string("500 key a\n600 text x\n") + c.presses +
                              "900 key Return\n1000 key b\n1100 text hemlig\n1200 key Return\n");
    EXPECT_TRUE(r.NoticeShown(800));
    EXPECT_FALSE(r.NoticeShown(1000));
    EXPECT_EQ(r.exitAt, 1200);
  }
}

// The notice's place is given in the ask-password dialog's client area, so on a large screen
// it still opens over that dialog, which is in the middle, and not in the screen's corner.
TEST(PasswordLock, TheNoticeOpensOverTheAskPasswordDialog) {
  LockRun r = RunLocked(ProtectedIni(kHemlig), "500 key a\n600 text fel\n700 key Return\n",
                        {"--screen", "1920x1080"});
  long askX = 0, askY = 0, noticeX = 0, noticeY = 0;
  ASSERT_TRUE(r.Where(600, kExclamationYellow, &askX, &askY));
  ASSERT_TRUE(r.Where(800, kStopRed, &noticeX, &noticeY));
  EXPECT_LT(std::abs(noticeX - askX), 150) << noticeX << "," << noticeY;
  EXPECT_LT(std::abs(noticeY - askY), 150) << noticeX << "," << noticeY;
}

TEST(PasswordLock, TheAnimationGoesOnWhileTheDialogIsOpen) {
  LockRun r = RunLocked(ProtectedIni(kHemlig), "500 key a\n1600 text hemlig\n1700 key Return\n");
  int during = 0;
  for (const std::string& move : Events(r.run, "move")) {
    long long t = JsonInt(move, "t");
    if (t > 500 && t < 1700) ++during;
  }
  EXPECT_GE(during, 15);  // a move a tick of 50 ms, less the pause after a finished pass
  EXPECT_TRUE(r.AskShown(1000));
  EXPECT_EQ(r.exitAt, 1700);
}

TEST(PasswordLock, ADialogThatCannotBeShownKeepsTheSaverRunning) {
  // The first procedure instance is the F1 hook's; the second would be the dialog's.
  for (const char* failure : {"MakeProcInstance:2", "CreateDialog:1"}) {
    LockRun r =
        RunLocked(ProtectedIni(""), "500 key a\n700 key b\n900 key Return\n", {"--fail", failure});
    EXPECT_FALSE(r.AskShown(600)) << failure;
    EXPECT_TRUE(r.AskShown(800)) << failure;
    EXPECT_EQ(r.exitAt, 900) << failure;
  }
}

}  // namespace
