// The choice of mode from the whole command line.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "host/startup.h"
#include "support/run_headless.h"

using testing_support::Events;
using testing_support::RunHeadlessProgram;

TEST(ModeFromCommandLine, OnlyAWholeModeWordCounts) {
  struct Case {
    const char* line;
    SaverMode mode;
  } cases[] = {
      {"/s", SaverMode::Run},
      {"-s", SaverMode::Run},
      {"s", SaverMode::Run},
      {"/S", SaverMode::Run},
      {"-S", SaverMode::Run},
      {"S", SaverMode::Run},
      {"/c", SaverMode::Configure},
      {"-c", SaverMode::Configure},
      {"c", SaverMode::Configure},
      {"/C", SaverMode::Configure},
      {"-C", SaverMode::Configure},
      {"C", SaverMode::Configure},
      {"", SaverMode::ConfigureUnowned},
      {" /s", SaverMode::ConfigureUnowned},
      {"/s ", SaverMode::ConfigureUnowned},
      {"/s 1234", SaverMode::ConfigureUnowned},
      {"/p 1234", SaverMode::ConfigureUnowned},
      {"/a", SaverMode::ConfigureUnowned},
      {"/c:1234", SaverMode::ConfigureUnowned},
      {"//s", SaverMode::ConfigureUnowned},
      {"x", SaverMode::ConfigureUnowned},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ModeFromCommandLine(c.line), c.mode) << "'" << c.line << "'";
  EXPECT_EQ(ModeFromCommandLine(nullptr), SaverMode::ConfigureUnowned);
}

TEST(StartUp, RunWordsStartTheSaverAndOthersConfigure) {
  struct Case {
    std::vector<std::string> command;
    bool saver;
  } cases[] = {
      {{"/S"}, true},  {{"-s"}, true},       {{"s"}, true},
      {{"/c"}, false}, {{"/s", "x"}, false}, {{}, false},
  };
  for (const Case& c : cases) {
    std::vector<std::string> options = {"--for", "0", "--"};
    options.insert(options.end(), c.command.begin(), c.command.end());
    auto run = RunHeadlessProgram(options);
    bool grid = !Events(run, "grid").empty();
    EXPECT_EQ(grid, c.saver) << run.stderrText;
    if (c.saver) {
      EXPECT_EQ(run.status, 0);
      EXPECT_EQ(Events(run, "stopped").size(), 1u);
    } else {
      // Configuration mode: its dialog ends with status 0, or is still open when time runs out.
      auto exits = Events(run, "exit");
      if (!exits.empty()) {
        EXPECT_EQ(run.status, 0);
      } else {
        EXPECT_EQ(Events(run, "stopped").size(), 1u);
      }
    }
  }
}

TEST(StartUp, ASecondInstanceExitsAtOnceWithoutAWindow) {
  auto first = RunHeadlessProgram({"--for", "0"});
  // Hold the lock as a running instance would, then start another.
  std::string lock = first.dir + "/held.lock";
  std::string command = "flock " + lock + " " BILDSVEP_HEADLESS_BINARY " --instance-lock " + lock +
                        " --for 1000 --trace " + first.dir + "/second.jsonl -- /s";
  int raw = std::system(command.c_str());
  EXPECT_EQ(WEXITSTATUS(raw), 0);
  std::ifstream trace(first.dir + "/second.jsonl");
  std::string all((std::istreambuf_iterator<char>(trace)), std::istreambuf_iterator<char>());
  EXPECT_EQ(all.find("\"grid\""), std::string::npos) << all;
  EXPECT_NE(all.find("\"event\":\"exit\",\"code\":0"), std::string::npos) << all;
}

// A lock that is not a plain file of our own (another user's in the shared /tmp, or a link)
// is held by nobody we know: the saver starts.
TEST(StartUp, ALockHeldThroughALinkOrByAnotherUserDoesNotStopTheSaver) {
  auto first = RunHeadlessProgram({"--for", "0"});
  const std::string held = first.dir + "/held.lock", link = first.dir + "/link.lock";
  std::ofstream(held).put('\n');
  ASSERT_EQ(symlink(held.c_str(), link.c_str()), 0);
  std::vector<std::string> paths = {link};
  if (chown(held.c_str(), 12345, 12345) == 0) paths.push_back(held);  // root only
  for (const std::string& lock : paths) {
    SCOPED_TRACE(lock);
    const std::string trace = lock + ".jsonl";
    std::string command = "flock " + held + " " BILDSVEP_HEADLESS_BINARY " --instance-lock " +
                          lock + " --for 1000 --trace " + trace + " -- /s";
    int raw = std::system(command.c_str());
    EXPECT_EQ(WEXITSTATUS(raw), 0);
    std::ifstream in(trace);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(all.find("\"grid\""), std::string::npos) << all;
  }
}

TEST(StartUp, FailuresOfThePlatformGiveTheExitCodesOfTheirMode) {
  struct Case {
    const char* failure;
    const char* mode;
    int status;
    bool grid;
  } cases[] = {
      {"RegisterClass:1", "/s", 0, false},         // no saver class: no window
      {"CreateWindowEx:1", "/s", 0, false},        // no saver window
      {"RegisterWindowMessage:1", "/s", 0, true},  // no help message: the saver runs without hook
      {"MakeProcInstance:1", "/s", 0, true},       // the hook's instance: the saver still runs
      {"MakeProcInstance:2", "/c", 1, false},      // the dialog's instance: no dialog
      {"RegisterClass:1", "/c", 0, false},         // the preview class: ignored
      {"CreateDialog:1", "/c", 1, false},          // the dialog cannot be made: it did not run
  };
  for (const Case& c : cases) {
    // Escape ends the saver, and cancels the configuration dialog where one opens.
    auto run = RunHeadlessProgram({"--for", "200", "--fail", c.failure, "--", c.mode}, "",
                                  "100 key Escape\n");
    EXPECT_EQ(run.status, c.status) << c.failure << " " << c.mode << run.stderrText;
    EXPECT_EQ(!Events(run, "grid").empty(), c.grid) << c.failure << " " << c.mode;
    auto live = Events(run, "live");
    ASSERT_EQ(live.size(), 1u);
    EXPECT_NE(live[0].find("\"windows\":0,\"timers\":0,\"procInstances\":0,\"hooks\":0"),
              std::string::npos)
        << c.failure << " " << live[0];
  }
}
