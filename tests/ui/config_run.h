// Runs `bildsvep /c` on the headless backend against a real control.ini that names real bitmap
// files, and reads what it left: the settings file, the message boxes it asked, its frames.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/types.h"
#include "support/run_headless.h"

namespace config_test {

// Where the controls of a dialog template lie on the 640x480 headless screen, as its dialog
// manager places them (worked out in-process, once).
struct Layout {
  std::map<int, win::RECT> controls;  // screen rectangles by id
  int itemHeight = 0;                 // of the picture list boxes
};
const Layout& ConfigurationLayout();
const Layout& AboutLayout();

// "click X Y" at the centre of control `id`.
std::string ClickOn(const Layout& layout, int id);
// "click X Y" on entry `index` of the picture list box.
std::string ClickOnEntry(int index);

// One message box the program asked.
struct Box {
  std::string caption, text;
  long long type = 0;
  long long result = 0;
};

struct ConfigRun {
  testing_support::HeadlessRun run;
  std::string before;  // control.ini as given
  std::string after;   // control.ini as left
  std::vector<Box> boxes;
  std::vector<std::string> infoPaths;  // what Info or a double-click asked to be shown
  bool ended = false;                  // the program ended (OK or Cancel) within the run
  int exitCode = -1;
};

// JSON string value of "key" in a trace line, with the escapes undone.
std::string JsonString(const std::string& line, const std::string& key);

// The pixels of one frame of a run, cut to a screen rectangle.
struct Region {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
  bool operator==(const Region& o) const {
    return width == o.width && height == o.height && pixels == o.pixels;
  }
  size_t CountOf(uint32_t colour) const;
};
// The frame taken at `ms` (the run must have written one then).
Region FrameRegion(const ConfigRun& run, uint32_t ms, const win::RECT& area);

// A temporary folder of pictures and the runs made against it.
class ConfigDialogTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The full path of a picture file in the folder (written by SetUp or by Picture()).
  std::string Pic(const std::string& name) const { return dir_ + "/" + name; }
  // Writes a small valid bitmap file under `name`.
  std::string Picture(const std::string& name);
  // Writes a file that is not a bitmap under `name`.
  std::string NotAPicture(const std::string& name);

  // Runs `/c` with the settings file `ini` and the input script; extra options go first.
  ConfigRun Run(const std::string& ini, const std::string& script,
                const std::vector<std::string>& options = {});

  std::string dir_;
};

// "[ScreenSaver.Bildsvep]" followed by the lines.
std::string Section(const std::string& lines);

}  // namespace config_test
