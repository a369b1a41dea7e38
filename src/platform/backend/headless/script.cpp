// Scripted input: one event a line, times in milliseconds since the run's start.
#include <cstdint>
#include <cstdlib>
#include <sstream>

#include "platform/backend/headless/headless.h"
#include "platform/user/constants.h"

namespace win::headless {
namespace {

// Turns lines of an input script into timed backend events. ParseScriptLine reads the time and the
// kind, then builds the events for that kind and appends them to the caller's list. For a key it
// first asks TypesCharacter, which accepts one letter outside ASCII, and only then
// KeyCodeFromName, which strips modifiers and looks the name up. The modifier prefixes of clicks
// and of such letters also go through KeyCodeFromName, so they are spelled the same everywhere. No
// state is kept between lines.
struct NamedKey {
  const char* name;
  uint32_t vk;
};
// Names must be in lower case here, since the lookup compares them with a lowered name. Several
// names may share one code.
constexpr NamedKey kKeys[] = {
    {"escape", VK_ESCAPE},   {"esc", VK_ESCAPE},
    {"return", VK_RETURN},   {"enter", VK_RETURN},
    {"tab", VK_TAB},         {"space", VK_SPACE},
    {"backspace", VK_BACK},  {"delete", VK_DELETE},
    {"insert", VK_INSERT},   {"home", VK_HOME},
    {"end", VK_END},         {"prior", VK_PRIOR},
    {"pageup", VK_PRIOR},    {"next", VK_NEXT},
    {"pagedown", VK_NEXT},   {"left", VK_LEFT},
    {"up", VK_UP},           {"right", VK_RIGHT},
    {"down", VK_DOWN},       {"shift", VK_SHIFT},
    {"control", VK_CONTROL}, {"ctrl", VK_CONTROL},
    {"alt", VK_MENU},        {"menu", VK_MENU},
    {"pause", VK_PAUSE},     {"capslock", VK_CAPITAL},
};

constexpr uint32_t kOemKey = 0xC0;  // a key of the punctuation row

// Changes ASCII letters only; the bytes of UTF-8 characters pass through as they are.
std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return s;
}

// "key alt+ö": a letter outside ASCII has no key code of its own here; it comes as the key of
// the keyboard's punctuation row that types it, with its character and the modifiers.
bool TypesCharacter(const std::string& name, std::vector<ScriptEvent>* out, uint32_t at) {
  size_t plus = name.rfind('+');
  std::string prefix = plus == std::string::npos ? "" : name.substr(0, plus + 1);
  std::string character = plus == std::string::npos ? name : name.substr(plus + 1);
  unsigned char c = character.empty() ? 0 : static_cast<unsigned char>(character[0]);
  // The lead byte tells how long the UTF-8 sequence is: "ö" is C3 B6, so 0xC3 gives 2. ASCII and
  // stray continuation bytes give 0 and are left to KeyCodeFromName.
  size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 0;
  if (length == 0 || character.size() != length) return false;
  backend::Event e;
  // The "a" stands in for the letter so that the prefix parses as a whole key name: "alt+" becomes
  // "alt+a", which sets the modifiers and is 0 only if the prefix is malformed.
  if (!prefix.empty() && !KeyCodeFromName(prefix + "a", &e.modifiers)) return false;
  e.vk = kOemKey;
  e.type = backend::EventType::KeyDown;
  out->push_back({at, e});
  // The text event keeps the modifiers but carries no key code, and falls between the press and
  // the release.
  backend::Event t = e;
  t.type = backend::EventType::Text;
  t.vk = 0;
  character.copy(t.text, length);
  out->push_back({at, t});
  e.type = backend::EventType::KeyUp;
  out->push_back({at, e});
  return true;
}

}  // namespace

// Peels modifiers off the front one by one, then tries a hex code, a single character, a function
// key and the table, in that order. The modifiers found so far stay set even when the result is 0.
uint32_t KeyCodeFromName(const std::string& text, uint8_t* modifiers) {
  *modifiers = 0;
  std::string name = text;
  for (;;) {
    size_t plus = name.find('+');
    // A plus at either end is not a separator, so the loop stops there and the rest is taken as
    // the key's name.
    if (plus == std::string::npos || plus == 0 || plus + 1 == name.size()) break;
    std::string mod = Lower(name.substr(0, plus));
    if (mod == "shift")
      *modifiers |= backend::ModShift;
    else if (mod == "ctrl" || mod == "control")
      *modifiers |= backend::ModControl;
    else if (mod == "alt")
      *modifiers |= backend::ModAlt;
    else
      return 0;
    name = name.substr(plus + 1);
  }
  // Only the low byte counts: "0x141" gives 0x41, and "0x100" gives 0, which callers take as
  // unknown.
  if (name.size() > 2 && name[0] == '0' && (name[1] == 'x' || name[1] == 'X'))
    return static_cast<uint32_t>(std::strtoul(name.c_str() + 2, nullptr, 16)) & 0xFF;
  if (name.size() == 1) {
    char c = name[0];
    // Letters give the code of their capital, so "a" and "A" are both 0x41; a capital does not add
    // Shift.
    if (c >= 'a' && c <= 'z') return static_cast<uint32_t>(c - 32);
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return static_cast<uint32_t>(c);
  }
  std::string low = Lower(name);
  if (low.size() >= 2 && low[0] == 'f') {
    int n = std::atoi(low.c_str() + 1);
    // Comparing the number's own spelling with the input rejects forms atoi would accept, such as
    // "f01" or "f1x".
    if (n >= 1 && n <= 12 && std::to_string(n) == low.substr(1)) return VK_F1 + n - 1;
  }
  for (const NamedKey& k : kKeys)
    if (low == k.name) return k.vk;
  return 0;
}

// Events are appended only once the whole line has been accepted, so a false return leaves the
// list as it was. Events stay in the order given; nothing is sorted by time here.
bool ParseScriptLine(const std::string& line, std::vector<ScriptEvent>* out, std::string* error) {
  std::istringstream in(line);
  std::string timeText, kind;
  if (!(in >> timeText)) return true;  // blank line
  if (timeText[0] == '#') return true;
  // strtoul would take "-1" and wrap times past 32 bits; only plain digits in range count.
  char* end = nullptr;
  unsigned long long at = std::strtoull(timeText.c_str(), &end, 10);
  if (*end || timeText[0] < '0' || timeText[0] > '9' || at > UINT32_MAX || !(in >> kind)) {
    *error = "expected 'MS kind ...': " + line;
    return false;
  }
  backend::Event e;
  if (kind == "key") {
    std::string name;
    in >> name;
    if (TypesCharacter(name, out, at)) return true;
    e.vk = KeyCodeFromName(name, &e.modifiers);
    if (!e.vk) {
      *error = "unknown key: " + name;
      return false;
    }
    e.type = backend::EventType::KeyDown;
    out->push_back({static_cast<uint32_t>(at), e});
    // Press and release share one time, so their order in the list is what keeps the press first.
    e.type = backend::EventType::KeyUp;
    out->push_back({static_cast<uint32_t>(at), e});
    return true;
  }
  if (kind == "text") {
    std::string rest;
    std::getline(in, rest);
    // Only the space that separates the kind from the text goes; further leading spaces are typed.
    if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
    // One event per character, each with its UTF-8 bytes.
    for (size_t i = 0; i < rest.size();) {
      unsigned char c = static_cast<unsigned char>(rest[i]);
      size_t len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
      backend::Event t;
      t.type = backend::EventType::Text;
      // The length is capped at what is left, as a sequence cut short at the line's end would
      // claim more bytes than there are.
      rest.copy(t.text, std::min(len, rest.size() - i), i);
      out->push_back({static_cast<uint32_t>(at), t});
      i += len;
    }
    return true;
  }
  if (kind == "move" || kind == "click") {
    if (!(in >> e.x >> e.y)) {
      *error = "expected X Y: " + line;
      return false;
    }
    if (kind == "move") {
      e.type = backend::EventType::MouseMove;
      out->push_back({static_cast<uint32_t>(at), e});
      return true;
    }
    std::string button = "left";
    in >> button;
    // "shift+left", "ctrl+left": the modifiers held with the click.
    if (size_t plus = button.rfind('+'); plus != std::string::npos) {
      if (!KeyCodeFromName(button.substr(0, plus + 1) + "a", &e.modifiers)) {
        *error = "unknown modifier: " + button;
        return false;
      }
      button = button.substr(plus + 1);
    }
    // Left is also the fallback for an unknown name, which the check below then rejects.
    e.button = button == "right"    ? backend::ButtonRight
               : button == "middle" ? backend::ButtonMiddle
                                    : backend::ButtonLeft;
    if (button != "left" && button != "right" && button != "middle") {
      *error = "unknown button: " + button;
      return false;
    }
    // The pointer is placed at X Y with the press, without a movement of its own.
    e.type = backend::EventType::ButtonDown;
    out->push_back({static_cast<uint32_t>(at), e});
    e.type = backend::EventType::ButtonUp;
    out->push_back({static_cast<uint32_t>(at), e});
    return true;
  }
  if (kind == "close") {
    // The window manager's Close for the window shown at X Y.
    if (!(in >> e.x >> e.y)) {
      *error = "expected X Y: " + line;
      return false;
    }
    e.type = backend::EventType::Close;
    out->push_back({static_cast<uint32_t>(at), e});
    return true;
  }
  if (kind == "focus-lost" || kind == "focus-gained") {
    e.type = kind == "focus-lost" ? backend::EventType::FocusLost : backend::EventType::FocusGained;
    out->push_back({static_cast<uint32_t>(at), e});
    return true;
  }
  *error = "unknown input kind: " + kind;
  return false;
}

}  // namespace win::headless
