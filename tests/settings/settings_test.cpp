// The saver's settings and picture lists against a real settings file in a temporary directory.
#include "settings/settings.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/startup.h"
#include "platform/seams.h"
#include "support/platform_fixture.h"
#include "support/settings_fixture.h"

using namespace win;
namespace fs = std::filesystem;

namespace {

// Each test writes a settings file text with Put, calls the settings functions, and checks either
// what they return and leave in the global saverSettings or the whole file text from File().
// ReadSaverSettings fills that global, which outlives a single test, so it is zeroed before each
// one.
class SettingsTest : public testing_support::SettingsFileTest {
 protected:
  // This override replaces the base's SetUp, so the base has to be called explicitly or its
  // preparation of the settings file would be skipped.
  void SetUp() override {
    SettingsFileTest::SetUp();
    saverSettings = SaverSettings{0, 0, 0, 0, 0, 0};  // nothing left over from another test
  }
};

// The comparison is exact: spelling and line breaks here must match the string table as it stands.
TEST_F(SettingsTest, CommonStringsAreLoadedFromTheStringTable) {
  EXPECT_EQ(pwProtectedKey, "PWProtected");
  EXPECT_EQ(settingsFile, "control.ini");
  EXPECT_EQ(screenSaverSection, "ScreenSaver");
  EXPECT_EQ(passwordKey, "Password");
  EXPECT_EQ(passwordCaption, "Ändra lösenord");
  EXPECT_EQ(helpFile, "control.hlp");
  EXPECT_EQ(passwordMismatchMessage,
            "Det nya lösenordet överensstämmer inte med bekräftelsen.\n\n"
            "Ange det nya lösenordet igen.");
  EXPECT_EQ(wrongPasswordMessage,
            "Det angivna gamla lösenordet var felaktigt.\n\n"
            "Kontrollera att du angav rätt lösenord och försök igen.");
  EXPECT_EQ(helpMemoryMessage,
            "Inte tillräckligt minne för att starta hjälp.\n\n"
            "Avsluta en eller flera appilikationer för att frigöra minne och försök igen.");
}

TEST_F(SettingsTest, EmptyOrMissingFileGivesTheDefaults) {
  // The missing file has to come first, since Put creates the file for the second pass.
  for (bool empty : {false, true}) {
    SCOPED_TRACE(empty ? "empty file" : "no file");
    if (empty) Put("");
    // Nine differs from every default checked below, so a field the read left alone would show.
    saverSettings = SaverSettings{9, 9, 9, 9, 9, 9};
    ReadSaverSettings();
    EXPECT_EQ(saverSettings.pwProtected, 0);
    EXPECT_EQ(saverSettings.fade, 1);
    EXPECT_EQ(saverSettings.numFade, 4);
    EXPECT_EQ(saverSettings.darken, 1);
    EXPECT_EQ(saverSettings.playSounds, 1);
    EXPECT_EQ(saverSettings.slideTime, 60);
    EXPECT_EQ(ReadActiveList(), 1);
    EXPECT_EQ(ReadEntryCount(1), 0);
  }
}

TEST_F(SettingsTest, ValuesAreReadFromTheSaversOwnSection) {
  // The saver's section and its first key are in lower case and must still be found.
  // ReadActiveList takes 9 as it stands.
  Put("[ScreenSaver]\nPWProtected=1\nFade=0\n"
      "[screensaver.bildsvep]\npwprotected=1\nFade=0\nNumFade=16\nDarken=0\nPlaySounds=7\n"
      "ActiveList=9\n");
  ReadSaverSettings();
  EXPECT_EQ(saverSettings.pwProtected, 1);
  EXPECT_EQ(saverSettings.fade, 0);
  EXPECT_EQ(saverSettings.numFade, 16);
  EXPECT_EQ(saverSettings.darken, 0);
  EXPECT_EQ(saverSettings.playSounds, 7);  // on, and kept as it stands
  EXPECT_EQ(ReadActiveList(), 9);          // no range check
}

TEST_F(SettingsTest, FadeStepsOutsideTwoToThirtyTwoReadAsFour) {
  // The range is checked after the value is cut to 16 bits: 65538 is 65536 + 2, becomes 2 and is
  // accepted, while -1 becomes 65535 and falls back to 4. Text without digits also ends at 4.
  const struct {
    const char* text;
    uint16_t numFade;
  } cases[] = {{"0", 4},  {"1", 4},  {"2", 2},     {"3", 3},   {"32", 32},
               {"33", 4}, {"-1", 4}, {"65538", 2}, {"abc", 4}, {"", 4}};
  for (const auto& c : cases) {
    Put(std::string("[ScreenSaver.Bildsvep]\nNumFade=") + c.text + "\n");
    ReadSaverSettings();
    EXPECT_EQ(saverSettings.numFade, c.numFade) << "NumFade=" << c.text;
  }
}

TEST_F(SettingsTest, SlideTimeIsKeptToASecond) {
  // Too large a value is lowered to 1000 here, not replaced by the default as with NumFade. As 16
  // bits -1 is 65535, so it gives 1000 too. "abc" reads as 0, not as the 60 of a missing key,
  // because the key is present.
  const struct {
    const char* text;
    uint16_t slideTime;
  } cases[] = {{"0", 0},      {"1", 1},       {"60", 60}, {"1000", 1000},
               {"1001", 1000}, {"65535", 1000}, {"-1", 1000}, {"abc", 0}};
  for (const auto& c : cases) {
    Put(std::string("[ScreenSaver.Bildsvep]\nSlideTime=") + c.text + "\n");
    ReadSaverSettings();
    EXPECT_EQ(saverSettings.slideTime, c.slideTime) << "SlideTime=" << c.text;
  }
}

TEST_F(SettingsTest, CountOfZeroHidesStrayEntries) {
  Put("[ScreenSaver.Bildsvep]\nNumEntries1=0\nEntry1_1=/p/a.bmp\nEntry1_2=/p/b.bmp\n"
      "NumEntries2=2\nEntry2_1=/q/a.bmp\nEntry2_2=/q/b.bmp\n");
  // The count alone decides how long a list is: list 1 has two entry keys but counts none, and
  // list 3 has no count key at all.
  EXPECT_EQ(ReadEntryCount(1), 0);
  EXPECT_EQ(ReadEntryCount(2), 2);
  EXPECT_EQ(ReadEntryCount(3), 0);
  std::string path;
  // The result is the length of the path, 8 characters for "/q/b.bmp".
  EXPECT_EQ(ReadPictureEntry(2, 2, path), 8);
  EXPECT_EQ(path, "/q/b.bmp");
  // A missing entry empties the string, which still held the path of the read before.
  EXPECT_EQ(ReadPictureEntry(2, 3, path), 0);
  EXPECT_EQ(path, "");
}

// The limit counts characters, not bytes. The slash and 254 two-byte letters make 255 characters
// in 509 bytes; a limit of 255 bytes would stop after 127 letters.
TEST_F(SettingsTest, LongEntryIsReadAsItsFirst255Characters) {
  std::string longPath = "/", first255 = "/";
  for (int i = 0; i < 300; ++i) longPath += "ä";
  for (int i = 0; i < 254; ++i) first255 += "ä";
  Put("[ScreenSaver.Bildsvep]\nNumEntries1=1\nEntry1_1=" + longPath + "\n");
  std::string path;
  EXPECT_EQ(ReadPictureEntry(1, 1, path), 255);
  EXPECT_EQ(path, first255);
}

TEST_F(SettingsTest, WriteSettingValueStoresUnsignedDecimalAndKeepsTheRest) {
  Put("[ScreenSaver]\nPassword=AB\n\n[ScreenSaver.Bildsvep]\n; mine\nFade=1\n");
  EXPECT_TRUE(WriteSettingValue(sectionName, "Fade", 0));
  // 65535 is the largest 16-bit value and would come out as -1 if it were written as signed. The
  // key is new, so it is added at the end of its section, while Fade is replaced in place.
  EXPECT_TRUE(WriteSettingValue(sectionName, "NumEntries3", 65535));
  EXPECT_EQ(File(),
            "[ScreenSaver]\nPassword=AB\n\n[ScreenSaver.Bildsvep]\n; mine\nFade=0\n"
            "NumEntries3=65535\n");
  EXPECT_EQ(ReadEntryCount(3), 65535);
}

// Both removal tests start from this text. The comment, the blank lines and the sections around
// the saver's own are there so that a comparison of the whole file shows any stray change.
const char kLists[] =
    "; settings\n"
    "[ScreenSaver]\n"
    "Password=XY\n"
    "\n"
    "[ScreenSaver.Bildsvep]\n"
    "Fade=0\n"
    "NumEntries1=3\n"
    "Entry1_1=/p/a.bmp\n"
    "Entry1_2=/p/b.bmp\n"
    "Entry1_3=/p/c.bmp\n"
    "NumEntries2=1\n"
    "Entry2_1=/q/only.bmp\n"
    "\n"
    "[Other]\n"
    "Key=1\n";

// The gap is filled by the last entry, not by moving all later ones down, so order is not kept:
// removing the first of a, b, c leaves c, b. The count drops by one and the last key goes. When
// the only entry is removed, its count key goes as well.
TEST_F(SettingsTest, RemovingAnEntryKeepsTheListWithoutGaps) {
  const struct {
    const char* name;
    uint16_t list, entry, count;
    // The buffer ends up holding the last entry's path, even when that is the entry removed. It
    // stays untouched when the list has one entry or the entry number is outside it.
    const char* buffer;  // afterwards
    const char* file;    // afterwards
  } cases[] = {
      {"middle of three", 1, 2, 3, "/p/c.bmp",
       "; settings\n[ScreenSaver]\nPassword=XY\n\n[ScreenSaver.Bildsvep]\nFade=0\n"
       "NumEntries1=2\nEntry1_1=/p/a.bmp\nEntry1_2=/p/c.bmp\nNumEntries2=1\n"
       "Entry2_1=/q/only.bmp\n\n[Other]\nKey=1\n"},
      {"last of three", 1, 3, 3, "/p/c.bmp",
       "; settings\n[ScreenSaver]\nPassword=XY\n\n[ScreenSaver.Bildsvep]\nFade=0\n"
       "NumEntries1=2\nEntry1_1=/p/a.bmp\nEntry1_2=/p/b.bmp\nNumEntries2=1\n"
       "Entry2_1=/q/only.bmp\n\n[Other]\nKey=1\n"},
      {"first of three", 1, 1, 3, "/p/c.bmp",
       "; settings\n[ScreenSaver]\nPassword=XY\n\n[ScreenSaver.Bildsvep]\nFade=0\n"
       "NumEntries1=2\nEntry1_1=/p/c.bmp\nEntry1_2=/p/b.bmp\nNumEntries2=1\n"
       "Entry2_1=/q/only.bmp\n\n[Other]\nKey=1\n"},
      {"the only one", 2, 1, 1, "untouched",
       "; settings\n[ScreenSaver]\nPassword=XY\n\n[ScreenSaver.Bildsvep]\nFade=0\n"
       "NumEntries1=3\nEntry1_1=/p/a.bmp\nEntry1_2=/p/b.bmp\nEntry1_3=/p/c.bmp\n"
       "\n[Other]\nKey=1\n"},
      {"outside the list", 1, 4, 3, "untouched", kLists},
      {"of an empty list", 3, 1, 0, "untouched", kLists},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Put(kLists);
    std::string buffer = "untouched";
    RemovePictureEntry(c.list, c.entry, c.count, buffer);
    EXPECT_EQ(buffer, c.buffer);
    EXPECT_EQ(File(), c.file);
  }
}

// Whichever of the removal's writes fails (a full disk), every good entry is still listed and
// no empty entry is counted.
TEST_F(SettingsTest, AFailedWriteWhileRemovingLosesNoOtherEntry) {
  const struct {
    uint16_t list, entry, count;
    // The entries that must survive, without the removed one. That one may still be listed after a
    // failed write, so its presence is not checked.
    std::vector<std::string> good;
  } removals[] = {
      {1, 2, 3, {"/p/a.bmp", "/p/c.bmp"}}, {1, 3, 3, {"/p/a.bmp", "/p/b.bmp"}}, {2, 1, 1, {}}};
  for (const auto& r : removals) {
    // Each write is made to fail in turn, every time from a fresh copy of the lists.
    for (int failing = 1; failing <= 3; ++failing) {
      SCOPED_TRACE(testing::Message() << "entry " << r.entry << " of " << r.count << ", write "
                                      << failing << " fails");
      Put(kLists);
      std::string buffer;
      seam::FailCall("WritePrivateProfileString", failing);
      RemovePictureEntry(r.list, r.entry, r.count, buffer);
      // Failures are cleared before the next Put and removal, so that none carries over into the
      // following case.
      seam::ClearFailures();
      std::vector<std::string> listed;
      // The count comes from the file, not from r.count, because a failed write may have left the
      // old one in place.
      for (uint16_t i = 1; i <= ReadEntryCount(r.list); ++i) {
        ReadPictureEntry(r.list, i, buffer);
        // This catches a removal that deletes the last key although the count could not be
        // lowered.
        EXPECT_FALSE(buffer.empty()) << "entry " << i << " is counted but empty";
        listed.push_back(buffer);
      }
      // Only membership is checked, as the order may change and an entry may be listed twice: a,
      // c, c is accepted when c was moved but the count stayed at 3.
      for (const std::string& good : r.good)
        EXPECT_NE(std::find(listed.begin(), listed.end(), good), listed.end()) << good;
    }
  }
}

}  // namespace
