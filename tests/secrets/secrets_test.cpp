// Passwords in memory and on disk. The allocator seam of this program (freed_memory.cpp) reads
// every block as it is freed: none may still hold a password, in any of the forms the layer and
// the program keep it (UTF-8, the edit's characters, ANSI bytes, upper-cased ANSI), nor five
// characters of one in a row. Nor may the trace, the settings directory or the runner's output.
#include <gtest/gtest.h>
#include <string.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/password.h"
#include "host/scramble.h"
#include "host/startup.h"
#include "platform/backend/headless/headless.h"
#include "secrets/freed_memory.h"
#include "settings/settings.h"
#include "support/platform_fixture.h"
#include "support/run_headless.h"

using namespace win;
namespace fs = std::filesystem;

namespace {

// Two passwords that the password fields take: every character is in the ANSI code page.
const char kPassword[] = "Qzx9Vw7Kjåä";
const char kNewPassword[] = "Hx3mPq8Wzöé";

std::u32string Characters(const std::string& utf8) {
  std::u32string out;
  for (size_t i = 0; i < utf8.size();) {
    unsigned char c = static_cast<unsigned char>(utf8[i]);
    size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    char32_t v = n == 1 ? c : c & (0x7F >> n);
    for (size_t k = 1; k < n; ++k) v = v << 6 | (utf8[i + k] & 0x3F);
    out += v;
    i += n;
  }
  return out;
}

// Every run of five characters of the password, in each form it is kept in.
std::vector<std::string> Forms(const std::string& password) {
  std::u32string chars = Characters(password);
  std::string ansi = AnsiFromUtf8(password);
  std::string upper = ansi;
  AnsiUpper(upper);
  std::vector<std::string> out;
  for (size_t i = 0; i + 5 <= chars.size(); ++i) {
    std::string utf8, utf32;
    for (size_t k = i; k < i + 5; ++k) {
      char32_t c = chars[k];
      utf32.append(reinterpret_cast<const char*>(&c), 4);
      if (c < 0x80) {
        utf8 += static_cast<char>(c);
      } else {
        utf8 += static_cast<char>(0xC0 | (c >> 6));
        utf8 += static_cast<char>(0x80 | (c & 0x3F));
      }
    }
    out.insert(out.end(), {utf8, utf32, ansi.substr(i, 5), upper.substr(i, 5)});
  }
  return out;
}

std::vector<std::string> AllForms() {
  std::vector<std::string> a = Forms(kPassword), b = Forms(kNewPassword);
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Empties a string of the test's own, so that its own copies are not what the seam finds.
void WipeOwn(std::string& s) {
  s.resize(s.capacity());
  explicit_bzero(s.data(), s.size());
  s.clear();
}

std::string Describe(const std::vector<freed_memory::Hit>& hits) {
  std::string out;
  const std::vector<std::string> forms = AllForms();
  for (const freed_memory::Hit& h : hits)
    out += "a block of " + std::to_string(h.blockSize) + " bytes held form " +
           std::to_string(h.needle % 4) + " of run " + std::to_string(h.needle / 4) + "\n";
  return out;
}

bool HoldsAForm(const std::string& text) {
  for (const std::string& f : AllForms())
    if (text.find(f) != std::string::npos) return true;
  return false;
}

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs the message loop until the script's last event has been handled.
void Pump(DWORD until) {
  HWND timer =
      CreateWindowEx(0, "STATIC", "", WS_POPUP, 0, 0, 1, 1, HWND(), HMENU(), HINSTANCE(1), nullptr);
  SetTimer(timer, 1, 50, nullptr);
  MSG msg;
  while (headless::Elapsed() < until && GetMessage(&msg, HWND(), 0, 0)) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  KillTimer(timer, 1);
  DestroyWindow(timer);
}

headless::Config Scripted(const std::vector<std::string>& lines) {
  headless::Config config;
  for (const std::string& line : lines) {
    std::string why;
    EXPECT_TRUE(headless::ParseScriptLine(line, &config.input, &why)) << why;
  }
  return config;
}

}  // namespace

// Typed with edits on the way (in the middle, deleted and typed again), read back through
// GetWindowText and GetDlgItemText, and every way of copying and cutting tried: nothing reaches
// the clipboard, and nothing of it is left in a block when the field goes.
TEST(Secrets, APasswordFieldAndTheLayersCopiesAreWipedBeforeTheirMemoryIsFreed) {
  testing_support::StartHeadless(
      Scripted({std::string("100 text ") + kPassword, "150 key Home", "160 text X", "170 key Home",
                "180 key Delete", "190 key End", "200 key BackSpace", "210 key BackSpace",
                "220 text åä", "300 key ctrl+c", "310 key ctrl+x", "320 key ctrl+Insert",
                "330 key shift+Delete", "400 key Return"}));
  HWND parent = CreateWindowEx(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 300, 100, HWND(),
                               HMENU(), HINSTANCE(1), nullptr);
  HWND field = CreateWindowEx(0, "EDIT", "", WS_CHILD | WS_VISIBLE | ES_PASSWORD | ES_AUTOHSCROLL,
                              10, 10, 200, 20, parent, HMENU(5), HINSTANCE(1), nullptr);
  HWND plain = CreateWindowEx(0, "EDIT", "", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 10, 40, 200,
                              20, parent, HMENU(6), HINSTANCE(1), nullptr);
  ASSERT_TRUE(field && plain);
  SetFocus(field);
  const std::vector<std::string> forms = AllForms();  // alive until the watch ends
  freed_memory::Watch(forms);
  Pump(250);
  SendMessage(field, EM_SETSEL, 0, -1);
  Pump(350);
  SendMessage(field, WM_COPY, 0, 0);
  SendMessage(field, WM_CUT, 0, 0);
  std::string text;
  EXPECT_EQ(GetWindowText(field, text, 21), 11);
  EXPECT_TRUE(text == kPassword) << "the field holds what was typed, cuts took nothing";
  WipeOwn(text);
  EXPECT_EQ(GetDlgItemText(parent, 5, text, 21), 11);
  WipeOwn(text);
  SendMessage(plain, WM_PASTE, 0, 0);
  EXPECT_EQ(GetWindowTextLength(plain), 0) << "nothing of the password reached the clipboard";
  DestroyWindow(parent);
  long long searched = 0;
  std::vector<freed_memory::Hit> hits = freed_memory::Stop(&searched);
  EXPECT_TRUE(hits.empty()) << Describe(hits);
  EXPECT_GT(searched, 100);
}

// The program's dialogs: a wrong and a right answer to the ask-password dialog, then the change
// of password. Only the scrambled forms reach the settings file, and none reaches the trace.
TEST(Secrets, ThePasswordDialogsLeaveNoCopyInFreedMemoryOrOnDisk) {
  testing_support::StartHeadless(Scripted(
      {std::string("100 text ") + kPassword + "x",  // wrong: one character too many
       "200 key Return", "300 key Return",          // the notice
       std::string("400 text ") + kPassword, "500 key Return",
       // The change-password dialog: the old password, the new one twice.
       std::string("600 text ") + kPassword, "650 key Tab", std::string("700 text ") + kNewPassword,
       "750 key Tab", std::string("800 text ") + kNewPassword, "900 key Return"}));
  char pattern[] = "/tmp/bildsvep-secrets-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string dir = pattern;
  testing_support::RemoveAtExit(dir);
  SetProfileDirectory(dir);
  std::string stored = AnsiFromUtf8(kPassword);
  ScramblePassword(stored);
  std::ofstream(dir + "/control.ini")
      << "[ScreenSaver.Bildsvep]\nPWProtected=1\n[ScreenSaver]\nPassword=" << stored << "\n";
  programInstance = HINSTANCE(1);
  LoadString(programInstance, 1007, sectionName, 40);
  LoadCommonStrings();
  static std::vector<std::string> trace;
  seam::SetTraceSink([](const std::string& line) { trace.push_back(line); });

  const std::vector<std::string> forms = AllForms();  // alive until the watch ends
  freed_memory::Watch(forms);
  HWND owner = CreateWindowEx(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, HWND(),
                              HMENU(), HINSTANCE(1), nullptr);
  EXPECT_EQ(AskPassword(owner), 0);
  EXPECT_EQ(AskPassword(owner), 1);
  DLGPROC proc = MakeProcInstance(DLGCHANGEPASSWORD, programInstance);
  EXPECT_EQ(DialogBoxParam(programInstance, kChangePasswordDialog, owner, proc, 0), 1);
  FreeProcInstance(proc);
  DestroyWindow(owner);
  std::vector<freed_memory::Hit> hits = freed_memory::Stop();
  EXPECT_TRUE(hits.empty()) << Describe(hits);
  seam::SetTraceSink(nullptr);
  SetProfileDirectory("");

  std::string changed = AnsiFromUtf8(kNewPassword);
  ScramblePassword(changed);
  const std::string file = ReadAll(dir + "/control.ini");
  EXPECT_NE(file.find("Password=" + changed), std::string::npos) << file;
  for (const auto& entry : fs::recursive_directory_iterator(dir))
    EXPECT_FALSE(HoldsAForm(ReadAll(entry.path()))) << entry.path();
  for (const std::string& line : trace) EXPECT_FALSE(HoldsAForm(line)) << line;
  WipeOwn(stored);
  WipeOwn(changed);
}

// The whole program: passwords typed into the lock, wrong and right, appear in none of the
// files of the run (trace, settings, frames) nor in what it writes to the terminal.
TEST(Secrets, ARunOfTheLockWritesNoPasswordAnywhere) {
  std::string stored = AnsiFromUtf8(kPassword);
  ScramblePassword(stored);
  testing_support::HeadlessRun run = testing_support::RunHeadlessProgram(
      {"--for", "3000", "--every", "250", "--", "/s"},
      "[ScreenSaver.Bildsvep]\nPWProtected=1\n[ScreenSaver]\nPassword=" + stored + "\n",
      std::string("500 key a\n600 text ") + kNewPassword + "\n700 key Return\n900 key Return\n" +
          "1100 key b\n1200 text " + kPassword + "\n1300 key Return\n");
  ASSERT_EQ(testing_support::Events(run, "exit").size(), 1u) << run.stderrText;
  EXPECT_EQ(testing_support::JsonInt(testing_support::Events(run, "exit")[0], "t"), 1300);
  int files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(run.dir)) {
    if (!entry.is_regular_file() || entry.path().filename() == "input.txt") continue;
    ++files;
    EXPECT_FALSE(HoldsAForm(ReadAll(entry.path()))) << entry.path();
  }
  EXPECT_GT(files, 5);
  WipeOwn(stored);
}
