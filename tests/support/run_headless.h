// Runs build/bildsvep-headless as a separate process (fresh program state each time) and reads
// what it wrote: trace events and frames.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace testing_support {

struct HeadlessRun {
  int status = -1;
  std::string dir;                      // the run's own directory (config, frames, trace)
  std::vector<std::string> traceLines;  // one JSON object each
  std::string stderrText;
};

// Runs the headless binary with `options` (each one argument) in a fresh temporary directory
// that holds config/ (control.ini, passed as --config), frames/ and trace.jsonl.
// `controlIni` is written to config/control.ini first when not empty; `inputScript` to input.txt.
HeadlessRun RunHeadlessProgram(const std::vector<std::string>& options,
                               const std::string& controlIni = "",
                               const std::string& inputScript = "");

// Has `dir` removed when the test program ends, unless a test failed. Every run's directory is.
void RemoveAtExit(const std::string& dir);

// Trace lines whose "event" is `event`.
std::vector<std::string> Events(const HeadlessRun& run, const std::string& event);
// The integer value of "key" in a JSON line (first occurrence); fallback when absent.
long long JsonInt(const std::string& line, const std::string& key, long long fallback = -1);
// The two integers of an array value "key":[a,b].
bool JsonPair(const std::string& line, const std::string& key, long long* a, long long* b);

// Reads a PNG written by the runner.
bool ReadFrame(const std::string& path, std::vector<uint32_t>* pixels, int* width, int* height);
// The frame files of a run, sorted by name.
std::vector<std::string> FrameFiles(const HeadlessRun& run);

}  // namespace testing_support
