// The password scramble, and the password dialogs driven through the whole program.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/scramble.h"
#include "host/startup.h"
#include "settings/settings.h"
#include "support/platform_fixture.h"

using namespace win;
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

class PasswordSettingsTest : public testing_support::HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    char pattern[] = "/tmp/bildsvep-password-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    SetProfileDirectory(dir_);
    programInstance = HINSTANCE(1);
    LoadString(programInstance, 1007, sectionName, 40);
    LoadCommonStrings();
  }
  void TearDown() override {
    SetProfileDirectory("");
    fs::remove_all(dir_);
    HeadlessTest::TearDown();
  }
  void Put(const std::string& text) { std::ofstream(dir_ + "/control.ini") << text; }

  std::string dir_;
};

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

}  // namespace
