// The settings a writer under test moves between: the configuration dialog's OK with three long
// lists (options, lists rewritten with the keys a shorter list no longer uses deleted, the
// active list) and the change of password. Shared by the writer and the tests that check what
// a kill left behind.
#pragma once

#include <cstdio>
#include <map>
#include <string>

#include "platform/kernel/kernel.h"

namespace settings_states {

constexpr const char* kSection = "ScreenSaver.Bildsvep";
constexpr const char* kShared = "ScreenSaver";
constexpr int kStates = 3;  // 0 is the file's first state; a writer alternates 1 and 2

struct State {
  unsigned options[5];  // PWProtected, Fade, NumFade, Darken, PlaySounds
  int counts[3];
  const char* folder;
  unsigned activeList;
  const char* password;
};

inline const State& StateOf(int which) {
  static const State states[kStates] = {
      {{0, 1, 4, 1, 1}, {2000, 2000, 2000}, "start", 1, "UVWXYZ"},
      {{1, 0, 8, 1, 0}, {2000, 1800, 2000}, "semester/sommaren", 2, "ABC"},
      {{0, 1, 32, 0, 1}, {1900, 2000, 0}, "jul", 3, "DEFGHIJKLMNOPQRSTU"},
  };
  return states[which];
}

inline const char* const kOptionKeys[5] = {"PWProtected", "Fade", "NumFade", "Darken",
                                           "PlaySounds"};

inline std::string CountKey(int list) {
  return "NumEntries" + std::to_string(list);
}
inline std::string EntryKey(int list, int entry) {
  return "Entry" + std::to_string(list) + "_" + std::to_string(entry);
}
inline std::string EntryPath(const State& s, int list, int entry) {
  char path[160];
  snprintf(path, sizeof path, "/home/anv\xC3\xA4ndare/Bilder/%s/lista%d/bild-%04d.bmp",
           s.folder, list, entry);
  return path;
}

// Every key of the saver's section in that state, by upper-cased name.
inline std::map<std::string, std::string> SectionKeys(const State& s) {
  std::map<std::string, std::string> keys;
  auto put = [&](std::string key, std::string value) {
    for (char& c : key)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    keys[key] = value;
  };
  for (int i = 0; i < 5; ++i) put(kOptionKeys[i], std::to_string(s.options[i]));
  for (int k = 1; k <= 3; ++k) {
    if (s.counts[k - 1] == 0) continue;
    put(CountKey(k), std::to_string(s.counts[k - 1]));
    for (int i = 1; i <= s.counts[k - 1]; ++i) put(EntryKey(k, i), EntryPath(s, k, i));
  }
  put("ActiveList", std::to_string(s.activeList));
  return keys;
}

// The file before any writer ran: the first state amid sections of other programs.
inline std::string FirstFile() {
  std::string text = "; kept by hand\n[Desktop]\nWallpaper=tiles.bmp\nTileWallpaper=1\n\n";
  text += std::string("[") + kSection + "]\n";
  const State& s = StateOf(0);
  for (int i = 0; i < 5; ++i)
    text += std::string(kOptionKeys[i]) + "=" + std::to_string(s.options[i]) + "\n";
  for (int k = 1; k <= 3; ++k) {
    text += CountKey(k) + "=" + std::to_string(s.counts[k - 1]) + "\n";
    for (int i = 1; i <= s.counts[k - 1]; ++i)
      text += EntryKey(k, i) + "=" + EntryPath(s, k, i) + "\n";
  }
  text += "ActiveList=1\n\n[" + std::string(kShared) + "]\nPassword=" + s.password +
          "\n\n[Other]\nKey=value\n";
  return text;
}

// The configuration dialog's OK in its order of writes; the writes stay pending.
inline void WriteOk(const State& s) {
  using namespace win;
  for (int i = 0; i < 5; ++i)
    WritePrivateProfileString(kSection, kOptionKeys[i], std::to_string(s.options[i]).c_str(),
                              "control.ini");
  for (int k = 1; k <= 3; ++k) {
    const int n = s.counts[k - 1];
    const int m = static_cast<int>(GetPrivateProfileInt(kSection, CountKey(k), 0, "control.ini"));
    if (n <= m)
      for (int i = n + 1; i <= m; ++i)
        WritePrivateProfileString(kSection, EntryKey(k, i), nullptr, "control.ini");
    if (n > 0)
      WritePrivateProfileString(kSection, CountKey(k), std::to_string(n).c_str(), "control.ini");
    else
      WritePrivateProfileString(kSection, CountKey(k), nullptr, "control.ini");
    for (int i = 1; i <= n; ++i)
      WritePrivateProfileString(kSection, EntryKey(k, i), EntryPath(s, k, i).c_str(),
                                "control.ini");
  }
  WritePrivateProfileString(kSection, "ActiveList", std::to_string(s.activeList).c_str(),
                            "control.ini");
}

inline bool WriteBack() {
  return win::WritePrivateProfileString(nullptr, nullptr, nullptr, "control.ini");
}

}  // namespace settings_states
