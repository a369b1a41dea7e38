/*
 * Builds a shell command for the headless binary, waits for it to finish and loads its exit
 * status, stderr and trace into a HeadlessRun, which the query functions then search as plain
 * text. Each run gets a new directory, registered for removal at exit, so its frame files can be
 * read as long as the test program lives. The JSON helpers look for the exact spelling "key": with
 * no space after the colon and do no real parsing.
 */
#include "support/run_headless.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/backend/headless/headless.h"

namespace testing_support {
namespace fs = std::filesystem;

namespace {

// Single quotes stop the shell from interpreting the text. A quote inside it closes the string,
// adds an escaped quote and opens the string again, so a'b becomes 'a'\''b'.
std::string Quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) {
    if (c == '\'')
      out += "'\\''";
    else
      out += c;
  }
  return out + "'";
}

// Runs' directories (full-screen frames add up) go when the test program ends, unless a test
// failed: then they are what there is to look at.
struct Leftovers {
  std::vector<std::string> dirs;
  ~Leftovers() {
    if (::testing::UnitTest::GetInstance()->Failed()) {
      if (!dirs.empty())
        std::fprintf(stderr, "kept %zu run directories for a look; the last is %s\n", dirs.size(),
                     dirs.back().c_str());
      return;
    }
    // The error_code overload keeps a failed removal from throwing out of a destructor, which
    // would terminate the process.
    std::error_code ignored;
    for (const std::string& d : dirs) fs::remove_all(d, ignored);
  }
};

Leftovers& LeftoverDirectories() {
  // Built on first use and destroyed at normal program exit; after a crash the directories stay.
  static Leftovers leftovers;
  return leftovers;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace

HeadlessRun RunHeadlessProgram(const std::vector<std::string>& options,
                               const std::string& controlIni, const std::string& inputScript) {
  HeadlessRun run;
  char pattern[] = "/tmp/bildsvep-test-XXXXXX";
  run.dir = mkdtemp(pattern);
  RemoveAtExit(run.dir);
  fs::create_directories(run.dir + "/config");
  fs::create_directories(run.dir + "/frames");
  if (!controlIni.empty()) std::ofstream(run.dir + "/config/control.ini") << controlIni;
  std::string command = Quote(BILDSVEP_HEADLESS_BINARY) + " --config " +
                        Quote(run.dir + "/config") + " --trace " + Quote(run.dir + "/trace.jsonl");
  if (!inputScript.empty()) {
    std::ofstream(run.dir + "/input.txt") << inputScript;
    command += " --input " + Quote(run.dir + "/input.txt");
  }
  // FrameFiles lists only the run's own frames directory, so a caller that passes --frames must
  // look in that directory itself.
  bool hasFrames = std::find(options.begin(), options.end(), "--frames") != options.end();
  if (!hasFrames) command += " --frames " + Quote(run.dir + "/frames");
  // The caller's options come last because the runner takes everything after a "--" as the
  // program's command line.
  for (const std::string& o : options) command += " " + Quote(o);
  command += " 2>" + Quote(run.dir + "/stderr.txt");
  int raw = std::system(command.c_str());
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  run.stderrText = ReadAll(run.dir + "/stderr.txt");
  std::ifstream trace(run.dir + "/trace.jsonl");
  for (std::string line; std::getline(trace, line);)
    if (!line.empty()) run.traceLines.push_back(line);
  return run;
}

void RemoveAtExit(const std::string& dir) {
  LeftoverDirectories().dirs.push_back(dir);
}

std::vector<std::string> Events(const HeadlessRun& run, const std::string& event) {
  std::vector<std::string> out;
  std::string needle = "\"event\":\"" + event + "\"";
  for (const std::string& l : run.traceLines)
    if (l.find(needle) != std::string::npos) out.push_back(l);
  return out;
}

// Reads digits up to the first other character. A key whose value is not a number gives 0, not the
// fallback.
long long JsonInt(const std::string& line, const std::string& key, long long fallback) {
  std::string needle = "\"" + key + "\":";
  size_t at = line.find(needle);
  if (at == std::string::npos) return fallback;
  return std::strtoll(line.c_str() + at + needle.size(), nullptr, 10);
}

// When the comma is missing, *a has already been overwritten although the result is false.
bool JsonPair(const std::string& line, const std::string& key, long long* a, long long* b) {
  std::string needle = "\"" + key + "\":[";
  size_t at = line.find(needle);
  if (at == std::string::npos) return false;
  char* end = nullptr;
  *a = std::strtoll(line.c_str() + at + needle.size(), &end, 10);
  if (*end != ',') return false;
  *b = std::strtoll(end + 1, nullptr, 10);
  return true;
}

bool ReadFrame(const std::string& path, std::vector<uint32_t>* pixels, int* width, int* height) {
  return win::headless::ReadPng(path, pixels, width, height);
}

std::vector<std::string> FrameFiles(const HeadlessRun& run) {
  std::vector<std::string> files;
  for (const auto& e : fs::directory_iterator(run.dir + "/frames"))
    if (e.path().extension() == ".png") files.push_back(e.path().string());
  // Directory iteration has no defined order.
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace testing_support
