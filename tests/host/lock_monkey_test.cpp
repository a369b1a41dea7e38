// The lock under random input (tools/monkey): a minute of virtual time for each of a few seeds,
// then its recorded input replayed through bildsvep-headless, which must end at the same moment.
// An hour is a run by hand: build/bildsvep-monkey --seed N --for 3600000.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "host/scramble.h"
#include "platform/win.h"
#include "support/run_headless.h"

using namespace testing_support;

namespace {

struct MonkeyRun {
  int status = -1;
  std::string summary;  // the last line of its output
  std::string script;
};

MonkeyRun RunMonkey(int seed, int forMs) {
  char pattern[] = "/tmp/bildsvep-monkey-test-XXXXXX";
  MonkeyRun r;
  const std::string dir = mkdtemp(pattern);
  RemoveAtExit(dir);
  const std::string command = std::string(BILDSVEP_BUILD_DIR "/bildsvep-monkey --seed ") +
                              std::to_string(seed) + " --for " + std::to_string(forMs) +
                              " --record " + dir + "/input.txt";
  FILE* out = popen(command.c_str(), "r");
  if (!out) return r;
  char line[4096];
  while (fgets(line, sizeof line, out)) r.summary = line;
  const int raw = pclose(out);
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  std::ifstream in(dir + "/input.txt");
  std::stringstream text;
  text << in.rdbuf();
  r.script = text.str();
  return r;
}

std::string ProtectedSettings() {
  std::string stored = win::AnsiFromUtf8("Lås7-Öppen!");
  ScramblePassword(stored);
  return "[ScreenSaver.Bildsvep]\nPWProtected=1\n[ScreenSaver]\nPassword=" + stored + "\n";
}

TEST(LockMonkey, RandomInputNeverUnlocksAndTheDialogCanStillBeAnswered) {
  for (int seed : {1, 2, 3, 4}) {
    SCOPED_TRACE("replay: build/bildsvep-monkey --seed " + std::to_string(seed) + " --for 60000");
    MonkeyRun m = RunMonkey(seed, 60000);
    EXPECT_EQ(m.status, 0) << m.summary;
    EXPECT_NE(m.summary.find("\"ok\":true"), std::string::npos) << m.summary;
    EXPECT_GT(JsonInt(m.summary, "events"), 300) << m.summary;
    EXPECT_GT(JsonInt(m.summary, "asking"), 0) << m.summary;
    const long long endedAt = JsonInt(m.summary, "endedAt");
    EXPECT_GE(endedAt, 60000);

    // The record is the whole input: the same run, replayed by the headless runner, ends when
    // the password is given and leaves nothing behind.
    HeadlessRun replay = RunHeadlessProgram({"--for", std::to_string(endedAt + 1000), "--", "/s"},
                                            ProtectedSettings(), m.script);
    auto exits = Events(replay, "exit");
    ASSERT_EQ(exits.size(), 1u) << replay.stderrText;
    EXPECT_EQ(JsonInt(exits[0], "t"), endedAt);
    EXPECT_EQ(JsonInt(exits[0], "code"), 0);
    auto live = Events(replay, "live");
    ASSERT_EQ(live.size(), 1u);
    EXPECT_NE(live[0].find("\"windows\":0,"), std::string::npos) << live[0];
    EXPECT_NE(live[0].find("\"gdiObjects\":0,"), std::string::npos) << live[0];
  }
}

TEST(LockMonkey, RefusesOptionsItCannotKeepTo) {
  for (const char* options : {"--seed x", "--for -5", "--screen 10x10", "--bogus 1", "--seed"}) {
    const std::string command =
        std::string(BILDSVEP_BUILD_DIR "/bildsvep-monkey ") + options + " 2>/dev/null";
    const int raw = std::system(command.c_str());
    EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 2) << options;
  }
}

}  // namespace
