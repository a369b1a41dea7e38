// The saver's settings in CONTROL.INI: the option values, the three picture lists and the
// common strings that the settings and password code share.
#pragma once

#include <cstdint>
#include <string>

#include "platform/win.h"

// The option values, read at the saver window's creation and the configuration dialog's
// opening; flags are on when nonzero.
struct SaverSettings {
  uint16_t pwProtected = 0;
  uint16_t fade = 1;
  uint16_t numFade = 4;  // 2..32
  uint16_t darken = 1;
  uint16_t playSounds = 1;
  // Milliseconds a move's slide is shown over; 0: as fast as the drawing goes.
  uint16_t slideTime = 60;
};
extern SaverSettings saverSettings;

// --- common strings, filled by LoadCommonStrings ---
extern std::string pwProtectedKey;           // "PWProtected"
extern std::string settingsFile;             // "control.ini"
extern std::string screenSaverSection;       // "ScreenSaver", shared by all savers
extern std::string passwordKey;              // "Password"
extern std::string passwordMismatchMessage;  // new password and confirmation differ
extern std::string passwordCaption;          // "Ändra lösenord"
extern std::string wrongPasswordMessage;     // the old password was wrong
extern std::string helpFile;                 // "control.hlp"
extern std::string helpMemoryMessage;        // help could not be started

constexpr int kPictureEntryBuffer = 256;  // an entry is read as at most 255 characters

void LoadCommonStrings();
void ReadSaverSettings();
// Writes value as unsigned decimal text under key in section of the settings file.
win::BOOL WriteSettingValue(const std::string& section, const std::string& key, uint16_t value);

// --- key names of the saver's section, loaded from the string table each time ---
constexpr win::UINT kActiveListKey = 1044;
constexpr win::UINT kFadeKey = 1045;
constexpr win::UINT kDarkenKey = 1050;
constexpr win::UINT kPlaySoundsKey = 1051;
constexpr win::UINT kNumFadeKey = 1052;
constexpr win::UINT kSlideTimeKey = 1056;
std::string KeyName(win::UINT id);
// "NumEntries%d" of list k and "Entry%d_%d" of entry i of list k.
std::string CountKey(uint16_t list);
std::string EntryKey(uint16_t list, uint16_t entry);

// --- the picture lists 1..3 in the saver's section ---
uint16_t ReadActiveList();  // no range check
uint16_t ReadEntryCount(uint16_t list);
// Entry `entry` of `list` (empty when absent); returns its length in characters.
int ReadPictureEntry(uint16_t list, uint16_t entry, std::string& buffer);
// Removes entry `entry` of a list of `count` entries by moving the last entry into its place;
// buffer then holds the moved entry's text (it is not touched when the list had one entry).
void RemovePictureEntry(uint16_t list, uint16_t entry, uint16_t count, std::string& buffer);
