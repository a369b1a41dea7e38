// The whole program (`bildsvep /c` on the headless backend) searching from the configuration
// dialog, keyboard only, against a fake mount table: the found pictures reach control.ini at
// OK; Avbryt in the question dialog keeps what was added before it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ui/config_run.h"

using namespace config_test;
namespace fs = std::filesystem;

namespace {

class SearchRunTest : public ConfigDialogTest {
 protected:
  void SetUp() override {
    ConfigDialogTest::SetUp();
    fs::create_directories(dir_ + "/Semester");
    Picture("Semester/Strand.bmp");
    Picture("Semester/hav.bmp");
    Picture("Topp.BMP");
    NotAPicture("Semester/trasig.bmp");
    std::ofstream(dir_ + "/mounts") << dir_ << " fixed Bilder\n";
  }
  // Sök bilder, the only root, the pattern typed over the default, automatic adding or not, and
  // the start: each step 100 ms after the last, from `at`.
  std::vector<std::string> Search(uint32_t at, const std::string& pattern, bool automatic) {
    std::vector<std::string> steps = {"key alt+ö", "key alt+e", "key space"};
    for (int k = 0; k < 6; ++k) steps.push_back("key tab");  // to the pattern's edit
    steps.push_back("text " + pattern);
    steps.push_back("key tab");  // "Lägg till automatiskt"
    if (automatic) steps.push_back("key space");
    steps.push_back("key return");
    std::vector<std::string> script;
    for (const std::string& s : steps) script.push_back(std::to_string(at += 100) + " " + s);
    return script;
  }
  static std::string Joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines) s += l + "\n";
    return s;
  }
};

TEST_F(SearchRunTest, FoundPicturesReachTheSettingsFileAtOk) {
  std::vector<std::string> script = Search(0, "*.bmp", true);
  // "&Filer:" puts the focus on the list, so Return is OK.
  script.push_back("1500 key alt+f");
  script.push_back("1600 key return");
  ConfigRun r = Run("", Joined(script), {"--mounts", dir_ + "/mounts"});
  ASSERT_TRUE(r.ended) << r.run.stderrText;
  EXPECT_TRUE(r.boxes.empty());
  // Every picture under the root, sorted without regard to case, their case kept.
  const std::string expected = "NumEntries1=3\nEntry1_1=" + Pic("Semester/hav.bmp") +
                               "\nEntry1_2=" + Pic("Semester/Strand.bmp") +
                               "\nEntry1_3=" + Pic("Topp.BMP") + "\n";
  EXPECT_NE(r.after.find(expected), std::string::npos) << r.after;
}

TEST_F(SearchRunTest, AvbrytInTheQuestionEndsTheSearchKeepingWhatWasAdded) {
  // The questions come in the walk's order; the first is added, the second ends the search.
  std::vector<std::string> script = Search(0, "*.bmp", false);
  script.push_back("1500 key alt+l");
  script.push_back("1600 key escape");
  script.push_back("1700 key alt+f");
  script.push_back("1800 key return");
  ConfigRun r = Run("", Joined(script), {"--mounts", dir_ + "/mounts"});
  ASSERT_TRUE(r.ended) << r.run.stderrText;
  EXPECT_NE(r.after.find("NumEntries1=1\n"), std::string::npos) << r.after;
  EXPECT_EQ(r.after.find("Entry1_2"), std::string::npos) << r.after;
}

TEST_F(SearchRunTest, CancelInTheCriteriaDialogChangesNothing) {
  std::string ini = Section("NumEntries1=1\nEntry1_1=" + Pic("Semester/hav.bmp") + "\n");
  ConfigRun r = Run(ini, "100 key alt+ö\n200 key escape\n300 key alt+f\n400 key return\n",
                    {"--mounts", dir_ + "/mounts"});
  ASSERT_TRUE(r.ended) << r.run.stderrText;
  EXPECT_NE(r.after.find("NumEntries1=1\nEntry1_1=" + Pic("Semester/hav.bmp") + "\n"),
            std::string::npos)
      << r.after;
}

}  // namespace
