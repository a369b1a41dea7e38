// The layer's test seams themselves: the names that can be made to fail, and the trace's JSON.
#include "platform/seams.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/bitmap_file.h"
#include "support/run_headless.h"

using namespace testing_support;

namespace {

// Every name the layer passes to ShouldFail is one the runner's --fail accepts, and no other.
TEST(Seams, TheFailableOperationsAreTheNamesTheLayerAsksAbout) {
  std::set<std::string> asked;
  const std::string call = "ShouldFail(\"";
  for (const auto& entry :
       std::filesystem::recursive_directory_iterator(BILDSVEP_SOURCE_DIR "/src/platform")) {
    if (entry.path().extension() != ".cpp") continue;
    std::ifstream in(entry.path());
    std::stringstream text;
    text << in.rdbuf();
    const std::string s = text.str();
    // A plain scan: std::regex trips the sanitizer build's warnings.
    for (size_t at = s.find(call); at != std::string::npos; at = s.find(call, at + 1)) {
      size_t first = at + call.size(), last = first;
      while (last < s.size() &&
             (std::isalpha(static_cast<unsigned char>(s[last])) || s[last] == '_'))
        ++last;
      if (last > first && s.compare(last, 2, "\")") == 0)
        asked.insert(s.substr(first, last - first));
    }
  }
  std::set<std::string> listed;
  for (std::string_view name : win::seam::FailableOperations()) listed.insert(std::string(name));
  EXPECT_EQ(asked, listed);
  EXPECT_TRUE(win::seam::IsFailableOperation("GlobalAlloc"));
  EXPECT_FALSE(win::seam::IsFailableOperation("bogus"));
  EXPECT_FALSE(win::seam::IsFailableOperation("globalalloc"));
}

std::vector<std::string> traced;
void Keep(const std::string& line) {
  traced.push_back(line);
}

TEST(Seams, TraceStringsAreJsonWhateverTheirBytes) {
  const struct {
    const char* name;
    std::string value;
    std::string json;
  } cases[] = {
      {"plain", "c:/bilder/sol.bmp", "\"c:/bilder/sol.bmp\""},
      {"quote and backslash", "a\"b\\c", "\"a\\\"b\\\\c\""},
      {"control character", "a\tb", "\"a\\u0009b\""},
      {"UTF-8 stays as it is", "s\xc3\xb6t \xe2\x82\xac \xf0\x9f\x98\x80",
       "\"s\xc3\xb6t \xe2\x82\xac \xf0\x9f\x98\x80\""},
      {"a Windows-1252 byte", "sj\xf6.bmp", "\"sj\\u00f6.bmp\""},
      {"a stray continuation byte", "\x80x", "\"\\u0080x\""},
      {"an overlong slash", "\xc0\xaf", "\"\\u00c0\\u00af\""},
      {"a surrogate", "\xed\xa0\x80", "\"\\u00ed\\u00a0\\u0080\""},
      {"past U+10FFFF", "\xf4\x90\x80\x80", "\"\\u00f4\\u0090\\u0080\\u0080\""},
      {"cut short at the end", "a\xe2\x82", "\"a\\u00e2\\u0082\""},
      {"cut short by another character", "\xe2\x82x", "\"\\u00e2\\u0082x\""},
  };
  win::seam::SetTraceSink(Keep);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    traced.clear();
    win::seam::TraceEvent("picture").Str("path", c.value).Emit();
    ASSERT_EQ(traced.size(), 1u);
    const std::string prefix = "\"path\":";
    size_t at = traced[0].find(prefix);
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(traced[0].substr(at + prefix.size()), c.json + "}");
  }
  win::seam::SetTraceSink(nullptr);
}

// A picture list edited by hand in another code page names a file whose name is not UTF-8: the
// picture is shown, and every line of the trace is JSON that a strict reader takes.
TEST(Seams, APictureWhoseNameIsNotUtf8LeavesEveryTraceLineReadable) {
  char pattern[] = "/tmp/bildsvep-bytes-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string dir = pattern;
  RemoveAtExit(dir);
  const std::string picture = dir + "/sj\xf6.bmp";
  WriteTestBitmap(picture, 40, 30);
  HeadlessRun run = RunHeadlessProgram(
      {"--screen", "160x120", "--for", "3000", "--", "/s"},
      "[ScreenSaver.Bildsvep]\nActiveList=1\nNumEntries1=1\nEntry1_1=" + picture + "\n");
  auto pictures = Events(run, "picture");
  ASSERT_FALSE(pictures.empty()) << run.stderrText;
  EXPECT_NE(pictures[0].find("sj\\u00f6.bmp"), std::string::npos) << pictures[0];
  const std::string check =
      "python3 -c 'import json,sys\nfor l in open(sys.argv[1], encoding=\"utf-8\"): "
      "json.loads(l)' " +
      run.dir + "/trace.jsonl";
  EXPECT_EQ(std::system(check.c_str()), 0);
}

}  // namespace
