// "&Lägg till..." of `bildsvep /c` on the headless backend: files chosen in the open-file
// dialog by keyboard reach the current list, each with its own checks, and OK stores them.
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "ui/config_run.h"

using namespace config_test;

namespace {

const std::string& Ok() {
  static const std::string click = ClickOn(ConfigurationLayout(), 1);
  return click;
}
const std::string& Add() {
  static const std::string click = ClickOn(ConfigurationLayout(), 1005);
  return click;
}

std::string Entries(const std::vector<std::string>& paths) {
  std::string s = "NumEntries1=" + std::to_string(paths.size()) + "\n";
  for (size_t i = 0; i < paths.size(); ++i)
    s += "Entry1_" + std::to_string(i + 1) + "=" + paths[i] + "\n";
  return s;
}

// Whether list 1 of the settings holds exactly these entries, in order.
bool Lists(const std::string& ini, const std::vector<std::string>& paths) {
  std::istringstream in(ini);
  std::map<std::string, std::string> keys;
  std::string line;
  while (std::getline(in, line))
    if (size_t eq = line.find('='); eq != std::string::npos)
      keys[line.substr(0, eq)] = line.substr(eq + 1);
  if (keys["NumEntries1"] != std::to_string(paths.size())) return false;
  for (size_t i = 0; i < paths.size(); ++i)
    if (keys["Entry1_" + std::to_string(i + 1)] != paths[i]) return false;
  return keys.count("Entry1_" + std::to_string(paths.size() + 1)) == 0;
}

class AddPicturesRun : public ConfigDialogTest {};

// Three files whose names hold spaces, chosen with Shift and the arrows in the file list.
TEST_F(AddPicturesRun, SeveralFilesWithSpacesBecomeSeveralEntries) {
  std::string a = Picture("a b.bmp"), c = Picture("c d.bmp"), e = Picture("e f.bmp");
  Picture("g h.bmp");
  ConfigRun r = Run("", "100 key alt+l\n200 text " + dir_ + "\n300 key return\n" +
                            "400 key tab\n410 key home\n420 key shift+down\n430 key shift+down\n" +
                            "500 key return\n700 " + Ok() + "\n");
  ASSERT_TRUE(r.ended);
  EXPECT_TRUE(Lists(r.after, {a, c, e})) << r.after;
  EXPECT_TRUE(r.boxes.empty());
}

TEST_F(AddPicturesRun, TypedNameGetsItsExtensionAndAMissingOneIsRefused) {
  std::string saw = Picture("Såg.bmp");
  ConfigRun r = Run("",
                    "100 key alt+l\n200 text " + dir_ +
                        "/Såg\n300 key return\n"  // added
                        "400 " +
                        Add() + "\n500 text " + dir_ +
                        "/saknas\n600 key return\n"
                        "700 key return\n"  // the box closes, the dialog stays
                        "800 key escape\n"  // and is cancelled
                        "900 " +
                        Ok() + "\n");
  ASSERT_TRUE(r.ended);
  EXPECT_TRUE(Lists(r.after, {saw})) << r.after;
  ASSERT_EQ(r.boxes.size(), 1u);
  EXPECT_EQ(r.boxes[0].caption, "Öppna");
  EXPECT_EQ(r.boxes[0].text,
            dir_ + "/saknas.bmp\nFilen finns inte.\nKontrollera att filnamnet är rätt.");
}

// Each refused file has its own message; the others are still added, and end up selected.
TEST_F(AddPicturesRun, RefusedFilesOfASelectionDoNotStopTheOthers) {
  std::string a = Picture("a.bmp"), b = Picture("b.bmp");
  NotAPicture("c.bmp");
  std::string d = Picture("d.bmp");
  ConfigRun r = Run(Section(Entries({a})),
                    "100 key alt+l\n200 text " + dir_ +
                        "\n300 key return\n"
                        "400 key tab\n410 key home\n420 key shift+end\n"
                        "500 key return\n"  // a.bmp is listed already
                        "600 key return\n"  // c.bmp is no picture
                        "700 key return\n"
                        "800 " +
                        Ok() + "\n");
  ASSERT_TRUE(r.ended);
  ASSERT_EQ(r.boxes.size(), 2u);
  EXPECT_EQ(r.boxes[0].text,
            a + "\n\nFilen finns redan i listan.\n\nDen kommer ej att läggas till listan.");
  EXPECT_EQ(
      r.boxes[1].text,
      dir_ + "/c.bmp\n\nFilen är ej en giltig bild.\n\nDen kommer ej att läggas till listan.");
  EXPECT_TRUE(Lists(r.after, {a, b, d})) << r.after;
}

TEST_F(AddPicturesRun, CancelAddsNothing) {
  std::string a = Picture("a.bmp");
  ConfigRun r = Run("", "100 key alt+l\n200 text " + a + "\n300 key escape\n400 " + Ok() + "\n");
  ASSERT_TRUE(r.ended);
  EXPECT_EQ(r.after.find("Entry1_1"), std::string::npos) << r.after;
}

}  // namespace
