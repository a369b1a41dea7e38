// `bildsvep /c` on the headless backend, driven by scripted keys and clicks, against real
// settings files and real bitmap files: what OK writes, what Cancel leaves, what is asked.
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "ui/config_run.h"

using namespace config_test;

namespace {

constexpr uint32_t kHighlight = 0x000080;  // selected entries
constexpr long long kYesNoStop = 0x14;     // MB_YESNO | MB_ICONHAND

// The keys of one section of an INI text, by name as written.
std::map<std::string, std::string> Keys(const std::string& ini,
                                        const std::string& section = "ScreenSaver.Bildsvep") {
  std::map<std::string, std::string> keys;
  std::istringstream in(ini);
  std::string line;
  bool inside = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line[0] == '[') {
      inside = line == "[" + section + "]";
      continue;
    }
    size_t eq = line.find('=');
    if (inside && eq != std::string::npos) keys[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return keys;
}

// The keys OK writes besides the lists, with the values of an untouched default dialog.
std::map<std::string, std::string> DefaultOptions() {
  return {{"PWProtected", "0"}, {"Fade", "1"},       {"NumFade", "4"},
          {"Darken", "1"},      {"PlaySounds", "1"}, {"ActiveList", "1"}};
}

std::string Lines(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\n";
  return s;
}

const std::string& Ok() {
  static const std::string click = ClickOn(ConfigurationLayout(), 1);
  return click;
}

class ConfigDialogRun : public ConfigDialogTest {};

TEST_F(ConfigDialogRun, OpeningDropsEntriesThatFailAndOkWritesTheRestInOrder) {
  std::string a = Picture("a.bmp"), upper = Picture("A.BMP"), b = Picture("Berg.bmp");
  std::string text = NotAPicture("text.bmp");
  std::string ini = Section(Lines({"NumEntries1=6", "Entry1_1=" + b, "Entry1_2=" + Pic("gone.bmp"),
                                   "Entry1_3=" + text, "Entry1_4=" + a, "Entry1_5=" + upper,
                                   "Entry1_6=", "Fade=7"})) +
                    "[Other]\nKey=kept\n";
  ConfigRun r = Run(ini, "100 " + Ok() + "\n");
  ASSERT_TRUE(r.ended) << r.run.stderrText;
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.run.status, 0);
  EXPECT_TRUE(r.boxes.empty()) << "entries are dropped without a word";
  auto expected = DefaultOptions();
  expected["NumEntries1"] = "2";
  expected["Entry1_1"] = a;  // the case-insensitive sort puts a.bmp before Berg.bmp
  expected["Entry1_2"] = b;
  EXPECT_EQ(Keys(r.after), expected) << r.after;
  EXPECT_EQ(Keys(r.after, "Other").at("Key"), "kept");
}

TEST_F(ConfigDialogRun, ActiveListChoosesTheListShownAndIsWrittenBack) {
  std::string a = Picture("a.bmp"), b = Picture("b.bmp");
  struct Case {
    const char* stored;
    const char* written;
  } cases[] = {{"ActiveList=2\n", "2"},
               {"ActiveList=3\n", "3"},
               {"ActiveList=7\n", "1"},
               {"ActiveList=0\n", "1"},
               {"", "1"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    std::string ini = Section("NumEntries1=1\nEntry1_1=" + a + "\nNumEntries2=1\nEntry2_1=" + b +
                              "\n" + c.stored);
    ConfigRun r = Run(ini, "100 " + Ok() + "\n");
    ASSERT_TRUE(r.ended);
    auto keys = Keys(r.after);
    EXPECT_EQ(keys["ActiveList"], c.written);
    EXPECT_EQ(keys["Entry1_1"], a);
    EXPECT_EQ(keys["Entry2_1"], b);
  }
}

// List 2 shown at the opening looks as list 1 does when it holds list 2's entries; only the
// chooser's name differs.
TEST_F(ConfigDialogRun, ActiveListTwoShowsTheSecondListAndItsName) {
  std::string a = Picture("a.bmp"), b = Picture("bbbbbbbbbbbbbbbbbbbb.bmp");
  ConfigRun second = Run(Section("NumEntries1=1\nEntry1_1=" + a + "\nNumEntries2=1\nEntry2_1=" + b +
                                 "\nActiveList=2\n"),
                         "100 key escape\n");
  ConfigRun first = Run(Section("NumEntries1=1\nEntry1_1=" + b + "\n"), "100 key escape\n");
  const Layout& l = ConfigurationLayout();
  EXPECT_EQ(FrameRegion(second, 50, l.controls.at(1003)),
            FrameRegion(first, 50, l.controls.at(1002)));
  EXPECT_FALSE(FrameRegion(second, 50, l.controls.at(1024)) ==
               FrameRegion(first, 50, l.controls.at(1024)));
}

TEST_F(ConfigDialogRun, CancelEscAndCloseWriteNothing) {
  std::string a = Picture("a.bmp");
  // Odd spacing, a comment, other sections, a key the dialog would rewrite, an entry it drops.
  std::string ini =
      "; hand-made\n[Other]\nx = 1\n\n[ScreenSaver.Bildsvep]\nFade = 1\n"
      "NumEntries1=2\nEntry1_1=" +
      a + "\nEntry1_2=" + Pic("gone.bmp") + "\nNumFade=99\n[ScreenSaver]\nPassword=\n";
  // Fading off, the whole list removed, list 2 chosen: then the dialog is left without OK.
  const std::string changes =
      "100 key alt+o\n200 key alt+t\n300 key alt+j\n"
      "400 key shift+tab\n500 key down\n";
  const std::string endings[] = {"1000 key escape\n",
                                 "1000 " + ClickOn(ConfigurationLayout(), 2) + "\n",
                                 "1000 key alt+space\n1100 text s\n", "1000 key alt+f4\n"};
  for (const std::string& ending : endings) {
    SCOPED_TRACE(ending);
    ConfigRun r = Run(ini, changes + ending);
    ASSERT_TRUE(r.ended) << r.run.stderrText;
    EXPECT_EQ(r.exitCode, 0);
    ASSERT_EQ(r.boxes.size(), 1u);
    EXPECT_EQ(r.boxes[0].result, 6);  // the list was emptied
    EXPECT_EQ(r.after, r.before);
  }
}

TEST_F(ConfigDialogRun, FadeCountOutsideTheRangeIsCorrectedOrTakenBackToTheEdit) {
  struct Case {
    const char* typed;
    const char* answers;  // the script after the question
    const char* stored;
    size_t questions;
  } cases[] = {
      {"", "key alt+j", "2", 1},
      {"-5", "key alt+j", "2", 1},
      {"abc", "key alt+j", "2", 1},
      {"70000", "key alt+j", "2", 1},
      {"65536", "key return", "2", 1},
      {"1", "key alt+j", "2", 1},
      {"33", "key alt+j", "32", 1},
      {"2", "", "2", 0},
      {"32", "", "32", 0},
      {" 12 ", "", "12", 0},
      // No: the edit has the focus with its text selected, so typing replaces it.
      {"33", "key alt+n\n300 text 7\n400 key return", "7", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("'") + c.typed + "' " + c.answers);
    std::string script = "100 key alt+n\n110 text " + std::string(c.typed) + "\n";
    if (!*c.typed) script = "100 key alt+n\n110 key delete\n";
    script += "150 key return\n";
    if (*c.answers) script += "200 " + std::string(c.answers) + "\n";
    ConfigRun r = Run(Section("NumFade=8\n"), script);
    ASSERT_TRUE(r.ended);
    EXPECT_EQ(Keys(r.after)["NumFade"], c.stored) << r.after;
    ASSERT_EQ(r.boxes.size(), c.questions);
    if (c.questions) {
      EXPECT_EQ(r.boxes[0].caption, "Bildsvep");
      EXPECT_EQ(r.boxes[0].text,
                "Du har valt ett antal toningar som ligger utanför det tillåtna intervallet "
                "(2 - 32).\n\nSkall det rättas till automatiskt?");
      EXPECT_EQ(r.boxes[0].type, kYesNoStop);
    }
  }
}

// A No leaves the dialog open with nothing written.
TEST_F(ConfigDialogRun, NoToTheFadeQuestionWritesNothing) {
  std::string ini = Section("NumFade=8\n");
  ConfigRun r =
      Run(ini, "100 key alt+n\n110 text 40\n150 key return\n200 key alt+n\n", {"--for", "1000"});
  EXPECT_FALSE(r.ended);
  EXPECT_EQ(r.after, r.before);
}

struct RemoveCase {
  const char* name;
  std::vector<std::string> answers;  // script keys for the questions, in turn
  std::vector<int> kept;             // of the entries 0, 1, 2
};

TEST_F(ConfigDialogRun, RemoveAsksForEachSelectedEntryInTurn) {
  std::string p[] = {Picture("p0.bmp"), Picture("p1.bmp"), Picture("p2.bmp")};
  RemoveCase cases[] = {
      {"yes no yes", {"alt+j", "alt+n", "alt+j"}, {1}},
      {"yes then cancel", {"alt+j", "escape"}, {1, 2}},
      {"no no no", {"alt+n", "alt+n", "alt+n"}, {0, 1, 2}},
      {"return is no", {"return", "return", "return"}, {0, 1, 2}},
  };
  for (const RemoveCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string ini = Section("NumEntries1=3\nEntry1_1=" + p[2] + "\nEntry1_2=" + p[0] +
                              "\nEntry1_3=" + p[1] + "\n");
    // All three selected from the keyboard, then Remove.
    std::string script = "100 key tab\n110 key home\n120 key shift+end\n200 key alt+t\n";
    int t = 300;
    for (const std::string& a : c.answers) script += std::to_string(t += 100) + " key " + a + "\n";
    script += std::to_string(t + 100) + " " + Ok() + "\n";
    ConfigRun r = Run(ini, script);
    ASSERT_TRUE(r.ended);
    ASSERT_EQ(r.boxes.size(), c.answers.size());
    // Asked in list order, each entry that is still there once.
    std::vector<int> asked = {0, 1, 2};
    if (c.answers.size() == 2) asked = {0, 1};
    for (size_t k = 0; k < r.boxes.size(); ++k) {
      EXPECT_EQ(r.boxes[k].text,
                p[asked[k]] + "\n\nÄr du säker på att du vill ta bort filen från listan?");
      EXPECT_EQ(r.boxes[k].type, 0x0113);  // MB_YESNOCANCEL | MB_ICONHAND | MB_DEFBUTTON2
    }
    auto keys = Keys(r.after);
    EXPECT_EQ(keys["NumEntries1"], std::to_string(c.kept.size()));
    for (size_t k = 0; k < 3; ++k) {
      std::string key = "Entry1_" + std::to_string(k + 1);
      if (k < c.kept.size())
        EXPECT_EQ(keys[key], p[c.kept[k]]) << key;
      else
        EXPECT_EQ(keys.count(key), 0u) << key;
    }
  }
}

TEST_F(ConfigDialogRun, RemoveAllEmptiesTheListAndOkDeletesItsKeys) {
  std::string a = Picture("a.bmp"), b = Picture("b.bmp");
  std::string ini = Section("NumEntries1=2\nEntry1_1=" + a + "\nEntry1_2=" + b +
                            "\nNumEntries2=1\nEntry2_1=" + b + "\n");
  // Esc does not answer a question that has no Cancel.
  for (const char* answer : {"alt+j", "alt+n", "escape\n250 key alt+n"}) {
    SCOPED_TRACE(answer);
    ConfigRun r =
        Run(ini, "100 key alt+t\n200 key " + std::string(answer) + "\n300 " + Ok() + "\n");
    ASSERT_TRUE(r.ended);
    ASSERT_GE(r.boxes.size(), 1u);
    EXPECT_EQ(r.boxes[0].text, "Är du säker på att du vill ta bort alla filer från listan?");
    EXPECT_EQ(r.boxes[0].type, 0x0114);  // MB_YESNO | MB_ICONHAND | MB_DEFBUTTON2
    auto keys = Keys(r.after);
    if (std::string(answer) == "alt+j") {
      EXPECT_EQ(keys.count("NumEntries1"), 0u);
      EXPECT_EQ(keys.count("Entry1_1"), 0u);
      EXPECT_EQ(keys.count("Entry1_2"), 0u);
    } else {
      EXPECT_EQ(keys["NumEntries1"], "2");
    }
    EXPECT_EQ(keys["NumEntries2"], "1");
    EXPECT_EQ(keys["Entry2_1"], b);
  }
}

TEST_F(ConfigDialogRun, AListShrunkFromTenToFourKeepsNoKeysBeyondIt) {
  std::string lines = "NumEntries1=10\n";
  std::vector<std::string> paths;
  for (int i = 0; i < 10; ++i) {
    paths.push_back(Picture("bild" + std::to_string(i) + ".bmp"));
    lines += "Entry1_" + std::to_string(10 - i) + "=" + paths.back() + "\n";
  }
  // The first six selected, each removal agreed to.
  std::string script = "100 key tab\n110 key home\n";
  for (int k = 0; k < 5; ++k) script += std::to_string(120 + k) + " key shift+down\n";
  script += "200 key alt+t\n";
  for (int k = 0; k < 6; ++k) script += std::to_string(300 + 100 * k) + " key alt+j\n";
  script += "1000 " + Ok() + "\n";
  ConfigRun r = Run(Section(lines), script);
  ASSERT_TRUE(r.ended);
  EXPECT_EQ(r.boxes.size(), 6u);
  auto expected = DefaultOptions();
  expected["NumEntries1"] = "4";
  for (int i = 0; i < 4; ++i) expected["Entry1_" + std::to_string(i + 1)] = paths[6 + i];
  EXPECT_EQ(Keys(r.after), expected) << r.after;
}

TEST_F(ConfigDialogRun, SwitchingListsClearsTheSelection) {
  std::string a = Picture("a.bmp"), b = Picture("b.bmp"), c = Picture("c.bmp");
  std::string ini = Section("NumEntries1=2\nEntry1_1=" + a + "\nEntry1_2=" + b +
                            "\nNumEntries2=1\nEntry2_1=" + c + "\n");
  // Entry a selected, then list 2 and back to list 1 from the chooser, then OK.
  ConfigRun r = Run(ini, "100 " + ClickOnEntry(0) +
                             "\n200 key shift+tab\n300 key down\n"
                             "400 key up\n500 " +
                             Ok() + "\n");
  ASSERT_TRUE(r.ended);
  const Layout& l = ConfigurationLayout();
  EXPECT_GT(FrameRegion(r, 150, l.controls.at(1002)).CountOf(kHighlight), 0u);
  EXPECT_EQ(FrameRegion(r, 350, l.controls.at(1003)).CountOf(kHighlight), 0u);
  EXPECT_EQ(FrameRegion(r, 450, l.controls.at(1002)).CountOf(kHighlight), 0u);
  EXPECT_EQ(Keys(r.after)["ActiveList"], "1");
}

TEST_F(ConfigDialogRun, CheckBoxesAreWrittenAtOk) {
  struct Case {
    const char* keys;
    std::map<std::string, std::string> changed;
  } cases[] = {
      {"100 key alt+o\n", {{"Fade", "0"}}},
      {"100 key alt+m\n", {{"Darken", "0"}}},
      {"100 key alt+p\n", {{"PlaySounds", "0"}}},
      {"100 key alt+o\n110 key space\n", {}},
      // "&Lägg till..." comes first and opens the add-pictures dialog, which Esc closes; the
      // second Alt+L reaches the box.
      {"100 key alt+l\n200 key escape\n300 key alt+l\n", {{"PWProtected", "1"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    ConfigRun r = Run("", std::string(c.keys) + "500 " + Ok() + "\n");
    ASSERT_TRUE(r.ended);
    auto expected = DefaultOptions();
    for (const auto& [k, v] : c.changed) expected[k] = v;
    EXPECT_EQ(Keys(r.after), expected) << r.after;
  }
}

TEST_F(ConfigDialogRun, F1AsksForNoHelpThatExists) {
  ConfigRun r = Run("", "100 key f1\n200 key return\n300 key escape\n");
  ASSERT_TRUE(r.ended);
  ASSERT_EQ(r.boxes.size(), 1u);
  EXPECT_EQ(r.boxes[0].text, "Ingen hjälp tillgänglig.");
  EXPECT_EQ(r.boxes[0].caption, "Bildsvep");
  EXPECT_EQ(r.boxes[0].type, 0);  // MB_OK, no icon
  EXPECT_EQ(r.after, "");
}

}  // namespace

namespace {

// A settings file that cannot be replaced is said at OK, and the dialog stays for another try.
TEST_F(ConfigDialogRun, OkThatCannotSaveSaysSoAndStaysOpen) {
  std::string ini = Section("NumFade=8\n");
  ConfigRun r = Run(ini, "100 key alt+o\n200 " + Ok() + "\n300 key return\n400 " + Ok() + "\n",
                    {"--fail", "WritePrivateProfileString:1"});
  ASSERT_TRUE(r.ended);
  ASSERT_EQ(r.boxes.size(), 1u);
  EXPECT_EQ(r.boxes[0].text,
            "Inställningarna kunde inte sparas.\n\nKontrollera att inställningsfilen går att "
            "skriva och försök igen.");
  EXPECT_EQ(r.boxes[0].type, 0x10);
  auto expected = DefaultOptions();
  expected["Fade"] = "0";
  expected["NumFade"] = "8";
  EXPECT_EQ(Keys(r.after), expected) << "the second OK wrote everything";
}

}  // namespace

namespace {

// Info and a double click show the first selected entry; a double click with several selected
// (the press held with Shift keeps them) shows the first of them, not the one clicked.
TEST_F(ConfigDialogRun, InfoAndDoubleClickShowTheFirstSelectedEntry) {
  std::string a = Picture("a.bmp"), b = Picture("b.bmp"), c = Picture("c.bmp");
  std::string ini =
      Section("NumEntries1=3\nEntry1_1=" + c + "\nEntry1_2=" + b + "\nEntry1_3=" + a + "\n");
  std::string third = ClickOnEntry(2) + " shift+left";
  // The information dialogs of 200 and 300 are closed with Esc; the one of 400 cannot be made
  // (the fourth dialog of the run), so that the third press there reaches the list.
  ConfigRun r = Run(ini,
                    "100 " + ClickOnEntry(1) + "\n200 key alt+i\n250 key escape\n300 " + third +
                        "\n300 " + third + "\n350 key escape\n400 " + ClickOnEntry(0) + "\n400 " +
                        ClickOnEntry(0) + "\n400 " + ClickOnEntry(0) + "\n500 key escape\n",
                    {"--fail", "CreateDialog:4"});
  ASSERT_TRUE(r.ended);
  // The third press at 400 is a single click again: two shown there would be a fault.
  EXPECT_EQ(r.infoPaths, (std::vector<std::string>{b, b, a}));
  EXPECT_EQ(r.after, r.before);
}

}  // namespace
