// The choice of mode from the whole command line.
#include <gtest/gtest.h>
#include <sys/wait.h>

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
      {{"/S"}, true}, {{"-s"}, true}, {{"s"}, true}, {{"/c"}, false}, {{"/s", "x"}, false},
      {{}, false},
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
      // Configuration mode without its dialog yet ends at once with exit code 1.
      ASSERT_EQ(Events(run, "exit").size(), 1u);
      EXPECT_EQ(run.status, 1);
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
