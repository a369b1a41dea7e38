// The headless runner's own input: options and scripts it must refuse, and virtual time at the
// end of its 32-bit range.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run_headless.h"

using testing_support::FrameFiles;
using testing_support::HeadlessRun;
using testing_support::RunHeadlessProgram;

namespace {

TEST(HeadlessRunner, RefusesOptionsAndScriptsItCannotKeepTo) {
  const struct {
    const char* name;
    std::vector<std::string> options;
    const char* script;
    const char* complaint;
  } cases[] = {
      // Fonts made from such a figure would be thousands of pixels high.
      {"dpi too high", {"--dpi", "30000,30000"}, "", "bad dpi"},
      {"dpi too low", {"--dpi", "96,10"}, "", "bad dpi"},
      // Past 32 bits the time would wrap to 100 ms; "-1" to the last millisecond.
      {"time past 32 bits", {}, "4294967396 move 1 1\n", "expected 'MS kind"},
      {"negative time", {}, "-1 key a\n", "expected 'MS kind"},
      // A name that is no operation would fail nothing, silently.
      {"no such operation", {"--fail", "bogus:1"}, "", "no operation bogus can be made to fail"},
      {"an operation's name in the wrong case", {"--fail", "globalalloc:1"}, "", "GlobalAlloc, "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> options = c.options;
    options.insert(options.end(), {"--for", "1000", "--", "/s"});
    HeadlessRun run = RunHeadlessProgram(options, "", c.script);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.stderrText.find(c.complaint), std::string::npos) << run.stderrText;
  }
  HeadlessRun fine = RunHeadlessProgram({"--dpi", "120,120", "--for", "100", "--", "/s"});
  EXPECT_EQ(fine.status, 0) << fine.stderrText;
}

// A frame period that reaches the clock's last value: the next frame lies past it, and the run
// goes on to its end instead of counting frames round the clock for ever.
TEST(HeadlessRunner, FramesAtTheEndOfTheClocksRange) {
  HeadlessRun run = RunHeadlessProgram({"--every", "4294967294", "--for", "4294967295", "--", "/c"},
                                       "", "4294967294 key Escape\n");
  EXPECT_EQ(run.status, 0) << run.stderrText;  // the configuration dialog ran
  std::vector<std::string> frames = FrameFiles(run);
  ASSERT_FALSE(frames.empty());
  EXPECT_NE(frames.back().find("frame-4294967294.png"), std::string::npos) << frames.back();
}

}  // namespace
