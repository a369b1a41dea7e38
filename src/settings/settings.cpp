// The saver's settings: option values with their defaults, the picture lists and the shared
// strings. Nothing is cached: every read goes to the file, so a change made by the configuration
// dialog takes effect at the saver's next start.
#include "settings/settings.h"

#include <algorithm>
#include <cstdio>

#include "host/startup.h"

using namespace win;

// --- module state ---
SaverSettings saverSettings;
std::string pwProtectedKey;
std::string settingsFile;
std::string screenSaverSection;
std::string passwordKey;
std::string passwordMismatchMessage;
std::string passwordCaption;
std::string wrongPasswordMessage;
std::string helpFile;
std::string helpMemoryMessage;

namespace {

// String numbers of the key names that are loaded each time they are needed.
constexpr UINT kCountKeyFormat = 1041;  // "NumEntries%d"
constexpr UINT kEntryKeyFormat = 1042;  // "Entry%d_%d"
constexpr int kKeyNameBuffer = 127;
constexpr int kFormattedKeyBuffer = 128;
constexpr int kValueBuffer = 42;

constexpr uint16_t kDefaultNumFade = 4;
constexpr uint16_t kFewestFadeSteps = 2;
constexpr uint16_t kMostFadeSteps = 32;
constexpr uint16_t kDefaultSlideTime = 60;
// Input waits for the move under way to end: a second is as long as that may take.
constexpr uint16_t kLongestSlideTime = 1000;

// In the order they are loaded.
const struct {
  UINT id;
  std::string* text;
  int buffer;
} kCommonStrings[] = {
    {1000, &pwProtectedKey, 22},           {1001, &settingsFile, 13},
    {1002, &screenSaverSection, 22},       {1003, &passwordKey, 16},
    {1004, &passwordMismatchMessage, 255}, {1005, &passwordCaption, 30},
    {1006, &wrongPasswordMessage, 255},    {1009, &helpFile, 13},
    {1008, &helpMemoryMessage, 255},
};

uint16_t ReadValue(UINT keyId, uint16_t defaultValue) {
  return static_cast<uint16_t>(
      GetPrivateProfileInt(sectionName, KeyName(keyId), defaultValue, settingsFile));
}

}  // namespace

std::string KeyName(UINT id) {
  std::string name;
  LoadString(programInstance, id, name, kKeyNameBuffer);
  return name;
}

std::string CountKey(uint16_t list) {
  char key[kFormattedKeyBuffer];
  snprintf(key, sizeof key, KeyName(kCountKeyFormat).c_str(), list);
  return key;
}

std::string EntryKey(uint16_t list, uint16_t entry) {
  char key[kFormattedKeyBuffer];
  snprintf(key, sizeof key, KeyName(kEntryKeyFormat).c_str(), list, entry);
  return key;
}

void LoadCommonStrings() {
  for (const auto& s : kCommonStrings) LoadString(programInstance, s.id, *s.text, s.buffer);
}

void ReadSaverSettings() {
  saverSettings.pwProtected =
      static_cast<uint16_t>(GetPrivateProfileInt(sectionName, pwProtectedKey, 0, settingsFile));
  saverSettings.fade = ReadValue(kFadeKey, 1);
  saverSettings.numFade = ReadValue(kNumFadeKey, kDefaultNumFade);
  if (saverSettings.numFade < kFewestFadeSteps || saverSettings.numFade > kMostFadeSteps)
    saverSettings.numFade = kDefaultNumFade;
  saverSettings.darken = ReadValue(kDarkenKey, 1);
  saverSettings.playSounds = ReadValue(kPlaySoundsKey, 1);
  saverSettings.slideTime =
      std::min(ReadValue(kSlideTimeKey, kDefaultSlideTime), kLongestSlideTime);
}

BOOL WriteSettingValue(const std::string& section, const std::string& key, uint16_t value) {
  char text[kValueBuffer];
  snprintf(text, sizeof text, "%u", static_cast<unsigned>(value));
  return WritePrivateProfileString(section, key, text, settingsFile);
}

uint16_t ReadActiveList() {
  return ReadValue(kActiveListKey, 1);
}

uint16_t ReadEntryCount(uint16_t list) {
  return static_cast<uint16_t>(GetPrivateProfileInt(sectionName, CountKey(list), 0, settingsFile));
}

int ReadPictureEntry(uint16_t list, uint16_t entry, std::string& buffer) {
  return GetPrivateProfileString(sectionName, EntryKey(list, entry), "", buffer,
                                 kPictureEntryBuffer, settingsFile);
}

void RemovePictureEntry(uint16_t list, uint16_t entry, uint16_t count, std::string& buffer) {
  // An entry outside the list would leave a key beyond its count.
  if (entry < 1 || entry > count) return;
  // Each write waits for the one before it: one that fails then leaves an entry twice or a key
  // beyond the count, never a lost entry or an empty one inside the count.
  if (count == 1) {
    if (!WritePrivateProfileString(sectionName, CountKey(list), nullptr, settingsFile)) return;
    WritePrivateProfileString(sectionName, EntryKey(list, 1), nullptr, settingsFile);
    return;
  }
  // The last entry takes the removed one's place before the count drops and its own key goes.
  ReadPictureEntry(list, count, buffer);
  if (entry != count &&
      !WritePrivateProfileString(sectionName, EntryKey(list, entry), buffer.c_str(), settingsFile))
    return;
  if (!WriteSettingValue(sectionName, CountKey(list), static_cast<uint16_t>(count - 1))) return;
  WritePrivateProfileString(sectionName, EntryKey(list, count), nullptr, settingsFile);
}
