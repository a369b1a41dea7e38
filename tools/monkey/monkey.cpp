// Options of bildsvep-monkey:
//   --seed N       the run's random sequence (default 1); the same seed replays the same run
//   --for MS       virtual milliseconds of random input (default 60000)
//   --screen WxH   the screen (default 640x480)
//   --record FILE  the input given, as a script for bildsvep-headless --input
// The saver runs with protection on and a password set. Random keys (every virtual key, plain
// and with Shift, Control, Alt and AltGr), text in several scripts, moves and clicks over the
// whole screen, and losses and gains of the focus come one after the other; then the monkey
// looks at what is open and works its way to the password dialog, empties the field, types the
// password and presses Enter. It checks that the program ends only then, that the dialog could
// be reached and answered, and that the live object counts seen in each state of the lock
// (nothing open, asking, the notice, a menu, another program active) never change. The last
// line of its output is a JSON summary; the status is 0 when every check held.
#include "monkey/monkey.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "host/scramble.h"
#include "host/startup.h"
#include "platform/backend/headless/headless.h"
#include "platform/win.h"
#include "resources/resources.h"

namespace monkey {
namespace {

using win::backend::Event;
using win::backend::EventType;

constexpr char kPassword[] = "Lås7-Öppen!";
constexpr int kPasswordEdit = 107;
constexpr uint32_t kTimeToAnswer = 120000;  // virtual ms the monkey has to unlock
constexpr int kMostSteps = 200;

// splitmix64: the same sequence from a seed on every machine.
struct Random {
  uint64_t state;
  uint64_t Next() {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  uint32_t Below(uint32_t n) { return static_cast<uint32_t>(Next() % n); }
};

// Characters the random text is drawn from: ASCII, Swedish and other Latin letters, Greek,
// Cyrillic, Hebrew, Arabic, Devanagari, Chinese, a combining accent and symbols beyond the
// basic plane. Most cannot be typed into a password field, which must refuse them quietly.
const char* const kCharacters[] = {
    "a",
    "Z",
    "7",
    " ",
    "!",
    "=",
    "[",
    "]",
    "~",
    "\\",
    "å",
    "ä",
    "ö",
    "Å",
    "Ä",
    "Ö",
    "é",
    "ü",
    "ß",
    "€",
    "£",
    "ÿ",
    "ı",
    "ł",
    "α",
    "Ω",
    "ж",
    "Я",
    "ש",
    "س",
    "ल",
    "漢",
    "字",
    "\xcc\x81",
    "😀",
    "🔒",
    "\xef\xbf\xbd",
};

enum class Lock { Base, Ask, Notice, Menu, Inactive, Other };
const char* const kLockNames[] = {"nothing open", "asking", "notice", "menu", "inactive", "other"};

struct Tally {
  long long events = 0, keys = 0, characters = 0, moves = 0, clicks = 0, focusChanges = 0;
};

struct Run {
  Random random{1};
  uint32_t randomUntil = 60000;
  int width = 640, height = 480;
  FILE* record = nullptr;
  uint32_t nextAt = 0;  // the last event given lies here
  Tally tally;
  // Each state of the lock as first seen, and how often it was entered.
  std::map<std::string, win::seam::LiveCounts> counts;
  std::map<Lock, long long> entered;
  Lock last = Lock::Other;
  win::HWND lastDialog;  // the ask-password dialog or notice seen last
  long long dialogs = 0, notices = 0;
  long long samples = 0;
  std::string growth;  // the first change of counts within a state
  // The answer.
  int steps = 0;
  bool submitted = false;
  uint32_t submittedAt = 0;
  bool refused = false;  // the right password gave the notice
  std::string failure;
} run;

Lock Classify() {
  win::HWND active = win::GetActiveWindow();
  if (!active) return Lock::Inactive;
  win::HWND capture = win::GetCapture();
  if (capture && capture != active && !win::IsChild(active, capture)) return Lock::Menu;
  if (win::GetDlgItem(active, kPasswordEdit)) return Lock::Ask;
  if (win::GetDlgItem(active, win::IDOK)) return Lock::Notice;
  if (active == saverWindow) return Lock::Base;
  return Lock::Other;
}

bool SameCounts(const win::seam::LiveCounts& a, const win::seam::LiveCounts& b) {
  return a.gdiObjects == b.gdiObjects && a.deviceContexts == b.deviceContexts &&
         a.memoryBlocks == b.memoryBlocks && a.windows == b.windows && a.timers == b.timers &&
         a.procInstances == b.procInstances && a.hooks == b.hooks && a.files == b.files;
}

void Record(const char* format, uint32_t at, const std::string& rest) {
  if (run.record) fprintf(run.record, format, at, rest.c_str());
}

void Add(uint32_t at, const Event& e) {
  win::headless::AddInput(win::headless::ScriptEvent{at, e});
  run.nextAt = at;
  ++run.tally.events;
}

std::string KeyName(uint32_t vk, uint8_t modifiers) {
  std::string name;
  if (modifiers & win::backend::ModShift) name += "shift+";
  if (modifiers & win::backend::ModControl) name += "ctrl+";
  if (modifiers & win::backend::ModAlt) name += "alt+";
  char code[8];
  snprintf(code, sizeof code, "0x%02X", vk);
  return name + code;
}

void Key(uint32_t at, uint32_t vk, uint8_t modifiers = 0) {
  Event e;
  e.vk = vk;
  e.modifiers = modifiers;
  e.type = EventType::KeyDown;
  Add(at, e);
  e.type = EventType::KeyUp;
  Add(at, e);
  ++run.tally.keys;
  Record("%u key %s\n", at, KeyName(vk, modifiers));
}

void Text(uint32_t at, const std::string& text) {
  for (size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    Event e;
    e.type = EventType::Text;
    text.copy(e.text, n, i);
    Add(at, e);
    ++run.tally.characters;
    i += n;
  }
  Record("%u text %s\n", at, text);
}

void Pointer(uint32_t at, int x, int y, int button) {
  Event e;
  e.x = x, e.y = y;
  if (button == 0) {
    e.type = EventType::MouseMove;
    Add(at, e);
    ++run.tally.moves;
    Record("%u move %s\n", at, std::to_string(x) + " " + std::to_string(y));
    return;
  }
  e.button = static_cast<uint8_t>(button);
  e.type = EventType::ButtonDown;
  Add(at, e);
  e.type = EventType::ButtonUp;
  Add(at, e);
  ++run.tally.clicks;
  const char* names[] = {"", "left", "right", "middle"};
  Record("%u click %s\n", at, std::to_string(x) + " " + std::to_string(y) + " " + names[button]);
}

void Focus(uint32_t at, bool gained) {
  Event e;
  e.type = gained ? EventType::FocusGained : EventType::FocusLost;
  Add(at, e);
  ++run.tally.focusChanges;
  Record("%u %s\n", at, gained ? "focus-gained" : "focus-lost");
}

// One random piece of input, a random while after the last.
void RandomInput(uint32_t now) {
  Random& r = run.random;
  uint32_t roll = r.Below(100);
  uint32_t gap = roll < 70 ? 1 + r.Below(200) : roll < 90 ? 0 : r.Below(3000);
  uint32_t at = now + gap;
  roll = r.Below(100);
  if (roll < 40) {
    // Every virtual key, plain or with Shift, Control, Alt, AltGr (Control with Alt) and mixes;
    // a quarter of them the keys dialogs act on, so that dialogs open and close often.
    static constexpr uint32_t kActing[] = {
        win::VK_ESCAPE, win::VK_RETURN, win::VK_TAB,  win::VK_SPACE, win::VK_BACK, win::VK_DELETE,
        win::VK_F1,     win::VK_F4,     win::VK_LEFT, win::VK_RIGHT, win::VK_HOME, win::VK_END};
    const uint32_t vk =
        r.Below(4) == 0 ? kActing[r.Below(sizeof kActing / sizeof kActing[0])] : 1 + r.Below(254);
    Key(at, vk, static_cast<uint8_t>(r.Below(8)));
  } else if (roll < 60) {
    std::string text;
    for (uint32_t n = 1 + r.Below(6); n > 0; --n)
      text += kCharacters[r.Below(sizeof kCharacters / sizeof kCharacters[0])];
    Text(at, text);
  } else if (roll < 80) {
    // Over the whole screen and a little past its edges.
    Pointer(at, static_cast<int>(r.Below(run.width + 40)) - 20,
            static_cast<int>(r.Below(run.height + 40)) - 20, 0);
  } else if (roll < 92) {
    Pointer(at, static_cast<int>(r.Below(run.width)), static_cast<int>(r.Below(run.height)),
            1 + static_cast<int>(r.Below(3)));
  } else {
    Focus(at, r.Below(2) == 0);
  }
}

// One step towards the answer, from what is open now.
void TowardsTheAnswer(uint32_t now, Lock lock) {
  const uint32_t at = now + 100;
  if (++run.steps > kMostSteps) {
    run.failure = "the password dialog could not be reached and answered";
    return;
  }
  switch (lock) {
    case Lock::Inactive: Focus(at, true); return;
    case Lock::Base: Key(at, win::VK_SPACE); return;
    case Lock::Notice:
      if (run.submitted) run.refused = true;
      Key(at, win::VK_RETURN);
      return;
    case Lock::Menu:
    case Lock::Other: Key(at, win::VK_ESCAPE); return;
    case Lock::Ask: break;
  }
  win::HWND dialog = win::GetActiveWindow();
  win::HWND edit = win::GetDlgItem(dialog, kPasswordEdit);
  if (win::GetFocus() != edit) {
    win::RECT r;
    win::GetWindowRect(edit, &r);
    Pointer(at, (r.left + r.right) / 2, (r.top + r.bottom) / 2, 1);
    return;
  }
  if (int length = win::GetWindowTextLength(edit); length > 0) {
    Key(at, win::VK_END);
    for (int i = 0; i < length; ++i) Key(at, win::VK_BACK);
    return;
  }
  Text(at, kPassword);
  Key(at, win::VK_RETURN);
  run.submitted = true;
  run.submittedAt = at;
}

void OnWait(uint32_t now) {
  if (!run.failure.empty()) return;
  // The counts in each state of the lock, which nothing may make grow.
  const Lock lock = Classify();
  const win::seam::LiveCounts live = win::seam::Live();
  const std::string state = std::string(kLockNames[static_cast<int>(lock)]) + ", " +
                            std::to_string(live.windows) + " windows";
  auto [first, fresh] = run.counts.emplace(state, live);
  if (!fresh && !SameCounts(first->second, live) && run.growth.empty())
    run.growth = "at " + std::to_string(now) + " ms, " + state + ": " +
                 win::seam::LiveCountsJson(first->second) + " became " +
                 win::seam::LiveCountsJson(live);
  ++run.samples;
  if (lock != run.last) ++run.entered[lock];
  run.last = lock;
  if ((lock == Lock::Ask || lock == Lock::Notice) && win::GetActiveWindow() != run.lastDialog) {
    run.lastDialog = win::GetActiveWindow();
    ++(lock == Lock::Ask ? run.dialogs : run.notices);
  }

  if (run.nextAt > now) return;
  if (now < run.randomUntil) {
    RandomInput(now);
  } else {
    TowardsTheAnswer(now, lock);
  }
}

int Usage(const std::string& problem) {
  fprintf(stderr,
          "bildsvep-monkey: %s\nusage: bildsvep-monkey [--seed N] [--for MS] [--screen WxH] "
          "[--record FILE]\n",
          problem.c_str());
  return 2;
}

bool WriteSettings(const std::string& dir) {
  std::string stored = win::AnsiFromUtf8(kPassword);
  ScramblePassword(stored);
  std::ofstream ini(dir + "/control.ini", std::ios::binary);
  ini << "[ScreenSaver.Bildsvep]\nPWProtected=1\n[ScreenSaver]\nPassword=" << stored << "\n";
  return static_cast<bool>(ini);
}

}  // namespace

int Main(const std::vector<std::string>& args) {
  unsigned long long seed = 1;
  std::string recordPath;
  for (size_t i = 0; i < args.size(); ++i) {
    if (i + 1 >= args.size()) return Usage("missing value after " + args[i]);
    const std::string& a = args[i];
    const std::string& v = args[++i];
    char* end = nullptr;
    if (a == "--seed") {
      seed = std::strtoull(v.c_str(), &end, 10);
      if (v.empty() || *end) return Usage("bad seed " + v);
    } else if (a == "--for") {
      unsigned long long ms = std::strtoull(v.c_str(), &end, 10);
      if (v.empty() || *end || ms > UINT32_MAX - kTimeToAnswer) return Usage("bad duration " + v);
      run.randomUntil = static_cast<uint32_t>(ms);
    } else if (a == "--screen") {
      if (sscanf(v.c_str(), "%dx%d", &run.width, &run.height) != 2 || run.width < 64 ||
          run.height < 64 || run.width > 8192 || run.height > 8192)
        return Usage("bad screen size " + v);
    } else if (a == "--record") {
      recordPath = v;
    } else {
      return Usage("unknown option " + a);
    }
  }
  run.random.state = seed;

  char pattern[] = "/tmp/bildsvep-monkey-XXXXXX";
  if (!mkdtemp(pattern)) return Usage("cannot make a settings directory");
  const std::string dir = pattern;
  if (!WriteSettings(dir)) return Usage("cannot write " + dir + "/control.ini");
  win::SetProfileDirectory(dir);
  if (!recordPath.empty()) {
    run.record = fopen(recordPath.c_str(), "w");
    if (!run.record) return Usage("cannot write " + recordPath);
    fprintf(run.record, "# bildsvep-monkey --seed %llu, settings as in %s/control.ini\n", seed,
            dir.c_str());
  }

  win::headless::Config config;
  config.width = run.width;
  config.height = run.height;
  config.runFor = run.randomUntil + kTimeToAnswer;
  config.onWait = OnWait;
  win::headless::Install(config);
  const std::string lock = dir + "/.instance.lock";
  win::RunOptions options;
  options.commandLine = "/s";
  options.instanceLockPath = lock.c_str();
  const int code = win::RunModule(bildsvep::Resources(), WinMain, options);
  const uint32_t endedAt = win::headless::Elapsed();
  const win::seam::LiveCounts after = win::seam::Live();
  if (run.record) fclose(run.record);

  std::string& failure = run.failure;
  if (failure.empty() && win::headless::TimeRanOut())
    failure = "the saver was still running when the time to answer ran out";
  else if (failure.empty() && win::headless::RanIdle())
    failure = "the program waited with nothing left to wait for";
  else if (failure.empty() && !run.submitted)
    failure = "the saver ended before the password was typed";
  else if (failure.empty() && run.refused)
    failure = "the right password gave the wrong-password notice";
  else if (failure.empty() && code != 0)
    failure = "the program ended with " + std::to_string(code);
  else if (failure.empty() && after.windows + after.timers + after.procInstances + after.hooks +
                                      after.gdiObjects + after.memoryBlocks !=
                                  0)
    failure = "objects were left at the end: " + win::seam::LiveCountsJson(after);
  if (failure.empty() && !run.growth.empty()) failure = "live objects changed " + run.growth;

  std::string states;
  for (const auto& [lockState, n] : run.entered)
    states += std::string(states.empty() ? "" : ",") + "\"" +
              kLockNames[static_cast<int>(lockState)] + "\":" + std::to_string(n);
  printf(
      "{\"seed\":%llu,\"randomMs\":%u,\"events\":%lld,\"keys\":%lld,\"characters\":%lld,"
      "\"moves\":%lld,\"clicks\":%lld,\"focusChanges\":%lld,\"samples\":%lld,"
      "\"dialogs\":%lld,\"notices\":%lld,\"statesEntered\":{%s},\"steps\":%d,\"answeredAt\":%u,"
      "\"endedAt\":%u,\"ok\":%s",
      seed, run.randomUntil, run.tally.events, run.tally.keys, run.tally.characters,
      run.tally.moves, run.tally.clicks, run.tally.focusChanges, run.samples, run.dialogs,
      run.notices, states.c_str(), run.steps, run.submittedAt, endedAt,
      failure.empty() ? "true" : "false");
  for (char& c : failure)
    if (c == '"') c = '\'';
  if (!failure.empty()) printf(",\"failure\":\"%s\"", failure.c_str());
  printf("}\n");
  fflush(stdout);
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
  return failure.empty() ? 0 : 1;
}

}  // namespace monkey
