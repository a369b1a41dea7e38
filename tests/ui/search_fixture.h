// Picture searches run in-process on the headless backend against real trees on disk: a
// dialog of template 2003 holds the current list, the trace tells the check points, and the
// question about each file is answered by the test.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "support/platform_fixture.h"
#include "ui/search.h"
#include "ui/search_lists.h"

namespace search_test {

// A header-only bitmap file: the header reader needs no more.
inline void WriteBitmap(const std::string& path, int32_t width, int32_t height,
                        uint16_t bitCount = 24) {
  std::string b = "BM";
  auto put16 = [&](uint32_t v) { b.push_back(char(v & 255)), b.push_back(char((v >> 8) & 255)); };
  auto put32 = [&](uint32_t v) { put16(v & 0xFFFF), put16(v >> 16); };
  put32(54), put32(0), put32(54);
  put32(40), put32(uint32_t(width)), put32(uint32_t(height)), put16(1), put16(bitCount);
  for (int k = 0; k < 6; ++k) put32(0);
  std::ofstream(path, std::ios::binary) << b;
}

// A string value of a trace line ("key":"value"), without escapes.
inline std::string JsonText(const std::string& line, const std::string& key) {
  std::string tag = "\"" + key + "\":\"";
  size_t at = line.find(tag);
  if (at == std::string::npos) return {};
  at += tag.size();
  return line.substr(at, line.find('"', at) - at);
}

struct CheckPointSeen {
  std::string kind;  // "directory", "pattern" or "file"
  std::string path;
};

inline SearchCriteria Pattern(const std::string& pattern) {
  SearchCriteria c;
  c.pattern = pattern;
  return c;
}

class SearchTest : public testing_support::HeadlessTest {
 public:
  void SetUp() override;
  void TearDown() override;

  // Makes directories and files under the tree (paths relative to it).
  void Dirs(std::initializer_list<const char*> paths);
  void Bitmap(const std::string& path, int32_t width = 32, int32_t height = 32,
              uint16_t bitCount = 24);
  std::string At(const std::string& path) const { return tree_ + "/" + path; }

  // Runs SearchPictures from a dialog of template 2003 whose list 1 holds `existing`; returns
  // the list's entries afterwards, in order. `criteria.roots` default to the tree.
  std::vector<std::string> Search(SearchCriteria criteria,
                                  const std::vector<std::string>& existing = {});
  std::vector<std::string> Seen(const std::string& kind) const;

  std::string tree_;
  // What the search did: its check points, the files it asked about, the answers to give
  // (2, skip, when they run out), the selected entries afterwards, the working directory.
  std::vector<CheckPointSeen> checks_;
  std::vector<std::string> asked_;
  std::deque<int> answers_;
  std::vector<std::string> selected_;
  win::BOOL wasActive_ = -1;
  bool dialogEnabledDuringSearch_ = true;
  // Called at every check point before the window answers.
  std::function<void(const CheckPointSeen&)> atCheck_;
  PictureQuestion realQuestion_ = nullptr;
};

}  // namespace search_test
