// Runs the show-now preview in-process on a fresh headless screen, over a stand-in for the
// configuration dialog that holds the list chooser and the three list boxes. Records the trace,
// takes screenshots and performs actions at chosen times.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "support/platform_fixture.h"

namespace shownowtest {

struct Event {
  long long t;
  std::string line;
  std::string name;
  long long Int(const std::string& key) const;
};

struct Shot {
  uint32_t at;
  std::vector<uint32_t> pixels;
  int width = 0, height = 0;
  uint32_t Pixel(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// Something the test does at a time of the run (ms since its start), inside the modal loop.
struct Action {
  uint32_t at;
  std::function<void(win::HWND preview)> run;
};

struct PreviewRun {
  int width = 640, height = 480;
  uint32_t clockStart = 0;
  uint32_t runFor = 30000;
  std::vector<std::string> entries;  // the current list's paths
  int chosenList = 0;                // selection of combo box 1024
  std::vector<std::string> script;   // headless input lines
  std::vector<uint32_t> shotsAt;
  std::vector<Action> actions;
  std::vector<std::pair<std::string, int>> failures;  // platform calls made to fail, as they open
  // The layer keeps no pixels of the picture windows, as on the real display.
  bool popupsKeepNoPixels = false;
};

struct Result {
  int dialogResult = -2;
  std::vector<Event> events;
  std::vector<Shot> shots;
  Shot afterShot;  // the screen at the moment the preview has ended
  bool ownerVisibleDuring = true;       // the stand-in was visible at some shot time
  bool ownerVisibleAfter = false;       // right after the preview ended
  std::vector<std::string> listAfter;   // the current list box's entries afterwards
  std::vector<std::string> activeTexts;  // the active window's text at each shot
  win::seam::LiveCounts liveBefore, liveAfter;

  std::vector<Event> Named(const std::string& name, long long slot = -1) const;
};

Result RunPreview(const PreviewRun& setup);

// The preview dialog while it runs (0 otherwise).
win::HWND Preview();
// Sends a scroll code for bar 1034 or 1036 to the preview dialog.
void Scroll(win::HWND preview, int bar, int code, int position = 0);

}  // namespace shownowtest
