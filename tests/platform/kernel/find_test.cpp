// Find-first/find-next: which entries a pattern and an attribute mask list, and that links,
// devices and pipes never are.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "platform/win.h"

using namespace win;
namespace fs = std::filesystem;

namespace {

// Builds a small directory tree for each FindTest case and checks the directory search against it:
// which names a pattern and mask give, how a search ends, and what the entry data tells. List runs
// a whole search, FindFirst and then FindNext on the same FindData until a result other than 0,
// and returns sorted names to compare with a table. The wildcard test at the end needs no files
// and matches plain strings.
class FindTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Tests run in one process share this path, so leftovers are removed first; the process id
    // keeps parallel runs apart.
    dir_ = ::testing::TempDir() + "find_test_" + std::to_string(getpid());
    fs::remove_all(dir_);
    fs::create_directories(dir_ + "/Sub");
    fs::create_directories(dir_ + "/.hid");
    for (const char* f : {"a.BMP", "b.bmp", ".h.bmp", "noext", "x.b.rle", "Åsa.bmp", "ab"})
      std::ofstream(dir_ + "/" + f) << "12345";
    // These names fit *.bmp or *.* below, so a link or pipe that slipped through would show up in
    // the lists.
    fs::create_symlink(dir_ + "/b.bmp", dir_ + "/link.bmp");
    fs::create_directory_symlink(dir_ + "/Sub", dir_ + "/linkdir");
    mkfifo((dir_ + "/pipe.bmp").c_str(), 0600);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::vector<std::string> List(const std::string& pattern, UINT attributes) {
    std::vector<std::string> names;
    FindData data;
    // The suffixes carry the attributes into the compared text: the hidden directory .hid becomes
    // .hid/h, and .h.bmp becomes .h.bmph.
    for (UINT r = FindFirst(dir_ + "/" + pattern, attributes, &data); r == 0; r = FindNext(&data))
      names.push_back(data.name + ((data.attrib & A_SUBDIR) ? "/" : "") +
                      ((data.attrib & A_HIDDEN) ? "h" : ""));
    EXPECT_EQ(data.listing, 0);
    // Directory order is not fixed. Byte order puts the dot first, then capitals, small letters
    // and the UTF-8 Å, which is how the tables are written.
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string dir_;
};

TEST_F(FindTest, PatternsAndMasksChooseTheEntries) {
  const struct {
    const char* pattern;
    UINT attributes;
    std::vector<std::string> names;
  } cases[] = {
      {"*.bmp", A_RDONLY, {"a.BMP", "b.bmp", "Åsa.bmp"}},
      {"*.bmp", A_RDONLY | A_HIDDEN, {".h.bmph", "a.BMP", "b.bmp", "Åsa.bmp"}},
      {"*.*", A_RDONLY | A_SUBDIR, {"Sub/", "a.BMP", "ab", "b.bmp", "noext", "x.b.rle", "Åsa.bmp"}},
      {"*.*",
       A_RDONLY | A_SUBDIR | A_HIDDEN,
       {".h.bmph", ".hid/h", "Sub/", "a.BMP", "ab", "b.bmp", "noext", "x.b.rle", "Åsa.bmp"}},
      {"?.bmp", A_RDONLY, {"a.BMP", "b.bmp"}},
      {"åSA.*", A_RDONLY, {"Åsa.bmp"}},
      {"*.rle", A_RDONLY, {"x.b.rle"}},
      {"a*", A_RDONLY, {"a.BMP", "ab"}},
      {"*.dib", A_RDONLY, {}},
      {"sub", A_RDONLY, {}},  // a directory only with A_SUBDIR
      {"sub", A_SUBDIR, {"Sub/"}},
  };
  for (const auto& c : cases) EXPECT_EQ(List(c.pattern, c.attributes), c.names) << c.pattern;
}

TEST_F(FindTest, AMissingDirectoryOrAnEmptyPatternFindsNothingAndLeavesNothingOpen) {
  const int before = seam::Live().files;
  FindData data;
  EXPECT_EQ(FindFirst(dir_ + "/none/*.*", A_SUBDIR, &data), FIND_PATH_NOT_FOUND);
  EXPECT_EQ(FindFirst(dir_ + "/", A_SUBDIR, &data), FIND_NO_MORE_FILES);
  EXPECT_EQ(FindFirst(dir_ + "/b.bmp/*.*", A_SUBDIR, &data), FIND_PATH_NOT_FOUND);
  // An open search holds one file until it is closed; the second close must not lower the count
  // again.
  EXPECT_EQ(FindFirst(dir_ + "/*.*", A_SUBDIR, &data), 0u);
  EXPECT_EQ(seam::Live().files, before + 1);
  FindClose(&data);
  FindClose(&data);
  EXPECT_EQ(seam::Live().files, before);
  EXPECT_EQ(FindNext(&data), FIND_NO_MORE_FILES);
}

TEST_F(FindTest, DirectoriesTellTheirFileSystem) {
  FindData data;
  ASSERT_EQ(FindFirst(dir_ + "/Sub", A_SUBDIR, &data), 0u);
  EXPECT_EQ(data.attrib, A_SUBDIR);
  EXPECT_EQ(data.volume, GetVolumeId(dir_));
  EXPECT_NE(data.volume, 0u);
  EXPECT_EQ(FindNext(&data), FIND_NO_MORE_FILES);
  // A mask of A_NORMAL still finds a plain file, which then reports A_ARCH.
  ASSERT_EQ(FindFirst(dir_ + "/b.bmp", A_NORMAL, &data), 0u);
  EXPECT_EQ(data.attrib, A_ARCH);
  FindClose(&data);
}

TEST(WildcardTest, StarsQuestionMarksAndCase) {
  const struct {
    const char* name;
    const char* pattern;
    bool matches;
  } cases[] = {
      {"bild.bmp", "*.bmp", true},  {"BILD.BMP", "*.bmp", true}, {"bild.bmp.txt", "*.bmp", false},
      {"bild", "*.*", true},        {"bild", "*.bmp", false},    {".bmp", "*.bmp", true},
      {"ärt.bmp", "ÄRT.BMP", true}, {"ab", "?", false},          {"å", "?", true},
      {"a.b.c", "*.c", true},       {"abc", "a*c*", true},       {"abc", "", false},
      {"x.bmp ", "*.bmp", false},   {"x.bmp", " *.bmp", false},  {"aXbXc", "a*b*c", true},
  };
  // A name without a dot fits *.*, å is two bytes in UTF-8 but fits one question mark, an empty
  // pattern fits nothing, and blanks count as characters.
  for (const auto& c : cases)
    EXPECT_EQ(MatchesWildcard(c.name, c.pattern), c.matches) << c.name << " " << c.pattern;
}

}  // namespace
