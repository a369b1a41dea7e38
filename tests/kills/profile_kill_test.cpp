// A thousand writers (eighty in the sanitizer build) killed with SIGKILL at random moments while
// they press the configuration dialog's OK with three lists of 2000 entries and change the
// password: after every kill the settings file holds one whole state, never a torn, empty or
// partial one, and the sections of other programs are untouched.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "helpers/settings_states.h"
#include "platform/kernel/profile_text.h"

namespace fs = std::filesystem;
using namespace settings_states;

namespace {

constexpr int kLanes = 8;
#if defined(__SANITIZE_ADDRESS__)
// The sanitizer build looks for memory errors, which a few kills show as well as a thousand; its
// writer is several times slower.
constexpr int kKillsPerLane = 10;
// Its timing is the sanitizer's: so few kills need not land inside a write-back.
constexpr bool kMustHitWriteBack = false;
#else
constexpr int kKillsPerLane = 125;
constexpr bool kMustHitWriteBack = true;
#endif
constexpr unsigned kSeed = 20261229;


std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Which state the file holds, or an explanation of what is wrong with it.
bool WholeState(const std::string& text, std::string* why) {
  using namespace win::profile;
  if (text.empty()) return *why = "empty", false;
  const std::string first = FirstFile();
  if (text.rfind(first.substr(0, first.find("[ScreenSaver.Bildsvep]")), 0) != 0)
    return *why = "the sections before the saver's changed", false;
  Document doc = ParseDocument(text);
  const std::string* other = FindValue(doc, "Other", "Key");
  if (!other || *other != "value") return *why = "[Other] lost its key", false;
  const std::string* password = FindValue(doc, kShared, "Password");
  bool knownPassword = false;
  for (int s = 0; s < kStates; ++s) knownPassword |= password && *password == StateOf(s).password;
  if (!knownPassword) return *why = "the password is none that was written", false;
  std::map<std::string, std::string> keys;
  for (int i = doc.head; i >= 0; i = doc.lines[i].next) {
    const Line& line = doc.lines[i];
    if (!line.isKey || line.section < 0) continue;
    const std::string& header = doc.lines[doc.sections[line.section].header].text;
    if (header != std::string("[") + kSection + "]") continue;
    std::string key = line.text.substr(0, line.text.find('='));
    for (char& c : key)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    if (!keys.emplace(key, line.value).second) return *why = "a key twice: " + key, false;
  }
  for (int s = 0; s < kStates; ++s)
    if (keys == SectionKeys(StateOf(s))) return true;
  return *why = "the saver's section is no state that was written (" +
                std::to_string(keys.size()) + " keys)",
         false;
}

struct LaneResult {
  int kills = 0, inWriteBack = 0, bad = 0;
  std::string firstProblem;
};

// Starts the writer on `dir`; its output is read from *out.
pid_t StartWriter(const std::string& dir, int* out) {
  static const std::string writer = std::string(BILDSVEP_BUILD_DIR) + "/settings-writer";
  int fds[2];
  if (pipe(fds) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  char* argv[] = {const_cast<char*>(writer.c_str()), const_cast<char*>(dir.c_str()), nullptr};
  pid_t child;
  int spawned = posix_spawn(&child, writer.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  if (spawned != 0) {
    close(fds[0]);
    return -1;
  }
  *out = fds[0];
  return child;
}

// How long the writer's first step takes on this machine and build, from its start.
int StepMicroseconds(const std::string& dir) {
  int out;
  pid_t child = StartWriter(dir, &out);
  if (child < 0) return 0;
  char c;
  int step = 0;
  if (read(out, &c, 1) == 1) {
    auto start = std::chrono::steady_clock::now();
    if (read(out, &c, 1) == 1)
      step = static_cast<int>(std::chrono::duration_cast<std::chrono::microseconds>(
                                  std::chrono::steady_clock::now() - start)
                                  .count());
  }
  close(out);
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  return step;
}

void RunLane(const std::string& dir, unsigned seed, LaneResult* result) {
  std::mt19937 random(seed);
  const int step = StepMicroseconds(dir);
  // Past the first step (its OK, its write-back and the password's), so the kills fall in every
  // phase of it.
  std::uniform_int_distribution<int> delay(0, step * 3 / 2);
  const std::string file = dir + "/control.ini";
  for (int k = 0; k < kKillsPerLane; ++k) {
    int out;
    pid_t child = StartWriter(dir, &out);
    if (child < 0) {
      result->firstProblem = "cannot start the writer";
      ++result->bad;
      return;
    }
    char ready;
    bool started = read(out, &ready, 1) == 1;
    close(out);
    if (started) usleep(static_cast<useconds_t>(delay(random)));
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    ++result->kills;
    if (fs::exists(file + ".tmp")) ++result->inWriteBack;
    std::string why;
    if (!WholeState(ReadAll(file), &why)) {
      if (result->firstProblem.empty())
        result->firstProblem = "kill " + std::to_string(k) + ": " + why;
      ++result->bad;
    }
  }
}

TEST(ProfileKillTest, AThousandKilledWritersLeaveAWholeFileEachTime) {
  char pattern[] = "/tmp/bildsvep-kills-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string root = pattern;
  std::vector<LaneResult> results(kLanes);
  std::vector<std::thread> lanes;
  for (int lane = 0; lane < kLanes; ++lane) {
    std::string dir = root + "/lane" + std::to_string(lane);
    fs::create_directories(dir);
    std::ofstream(dir + "/control.ini", std::ios::binary) << FirstFile();
    lanes.emplace_back(RunLane, dir, kSeed + lane, &results[lane]);
  }
  for (std::thread& t : lanes) t.join();
  LaneResult total;
  for (const LaneResult& r : results) {
    total.kills += r.kills;
    total.inWriteBack += r.inWriteBack;
    total.bad += r.bad;
    if (total.firstProblem.empty()) total.firstProblem = r.firstProblem;
  }
  RecordProperty("kills", total.kills);
  RecordProperty("killed_in_write_back", total.inWriteBack);
  std::printf("kills %d, of them inside a write-back %d, files not whole %d (seed %u)\n",
              total.kills, total.inWriteBack, total.bad, kSeed);
  EXPECT_EQ(total.kills, kLanes * kKillsPerLane);
  EXPECT_EQ(total.bad, 0) << total.firstProblem;
  // The kills must also have hit the moments that matter.
  if (kMustHitWriteBack) {
    EXPECT_GT(total.inWriteBack, 0);
  }
  fs::remove_all(root);
}

}  // namespace
