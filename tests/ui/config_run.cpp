/*
 * Drives the configuration dialog from outside and gathers what a run leaves behind. Measure
 * builds a dialog in-process to learn its control rectangles, and the click helpers turn those
 * into input script lines. ConfigDialogTest::Run passes such a script to the headless program,
 * then fills a ConfigRun from control.ini and the trace lines. FrameRegion later reads frames from
 * that run's folder, so it needs a finished run whose folder still exists.
 */
#include "ui/config_run.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/bitmap_file.h"
#include "support/platform_fixture.h"

using namespace win;
namespace fs = std::filesystem;

namespace config_test {
namespace {

BOOL PlainProc(HWND, UINT message, WPARAM, LPARAM) {
  return message == WM_INITDIALOG ? TRUE : FALSE;
}

Layout Measure(uintptr_t templateId) {
  testing_support::StartHeadless();
  Layout layout;
  HWND dialog = CreateDialog(HINSTANCE(1), templateId, HWND(), PlainProc);
  if (!dialog) return layout;
  const DialogTemplate* t = FindDialogTemplate(templateId);
  for (size_t i = 0; i < t->itemCount; ++i) {
    // Items with a negative id are skipped, since GetDlgItem could not tell apart several that
    // share one.
    if (t->items[i].id < 0) continue;
    RECT r;
    GetWindowRect(GetDlgItem(dialog, t->items[i].id), &r);
    layout.controls[t->items[i].id] = r;
  }
  // A template without control 1002 leaves itemHeight at 0.
  if (HWND list = GetDlgItem(dialog, 1002))
    layout.itemHeight = static_cast<int>(SendMessage(list, LB_GETITEMHEIGHT, 0, 0));
  DestroyWindow(dialog);
  return layout;
}

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

const Layout& ConfigurationLayout() {
  // The static keeps the first measurement, so later calls do not start the headless screen again.
  static Layout layout = Measure(2003);
  return layout;
}

const Layout& AboutLayout() {
  static Layout layout = Measure(2006);
  return layout;
}

std::string ClickOn(const Layout& layout, int id) {
  // at() throws for an id that was not measured, which includes every id when the dialog could not
  // be created.
  const RECT& r = layout.controls.at(id);
  return "click " + std::to_string((r.left + r.right) / 2) + " " +
         std::to_string((r.top + r.bottom) / 2);
}

std::string ClickOnEntry(int index) {
  const Layout& l = ConfigurationLayout();
  const RECT& r = l.controls.at(1002);
  // With top 100 and itemHeight 16, entry 2 gives 100 + 1 + 32 + 8 = 141, the middle of the third
  // row from the top of the box.
  int y = r.top + 1 + index * l.itemHeight + l.itemHeight / 2;  // inside the border
  return "click " + std::to_string(r.left + 20) + " " + std::to_string(y);
}

std::string JsonString(const std::string& line, const std::string& key) {
  std::string needle = "\"" + key + "\":\"";
  size_t at = line.find(needle);
  if (at == std::string::npos) return "";
  std::string out;
  for (size_t i = at + needle.size(); i < line.size() && line[i] != '"'; ++i) {
    if (line[i] != '\\' || i + 1 >= line.size()) {
      out += line[i];
      continue;
    }
    char e = line[++i];
    if (e == 'u' && i + 4 < line.size()) {
      out += static_cast<char>(std::stoi(line.substr(i + 1, 4), nullptr, 16));
      i += 4;
    } else {
      out += e;
    }
  }
  return out;
}

size_t Region::CountOf(uint32_t colour) const {
  size_t n = 0;
  // The top byte of the pixel is masked off, so colour must have a zero top byte to match.
  for (uint32_t p : pixels) n += (p & 0xFFFFFF) == colour;
  return n;
}

Region FrameRegion(const ConfigRun& run, uint32_t ms, const RECT& area) {
  Region region;
  char name[32];
  // Frame names carry the time padded to eight digits: 1500 ms is frame-00001500.png.
  snprintf(name, sizeof name, "/frame-%08u.png", ms);
  std::vector<uint32_t> pixels;
  int w = 0, h = 0;
  if (!testing_support::ReadFrame(run.run.dir + "/frames" + name, &pixels, &w, &h)) {
    ADD_FAILURE() << "no frame at " << ms << " ms in " << run.run.dir;
    return region;
  }
  // The area is clipped to the frame, with right and bottom exclusive.
  for (int y = std::max(0, static_cast<int>(area.top));
       y < std::min(h, static_cast<int>(area.bottom)); ++y)
    for (int x = std::max(0, static_cast<int>(area.left));
         x < std::min(w, static_cast<int>(area.right)); ++x)
      region.pixels.push_back(pixels[static_cast<size_t>(y) * w + x] & 0xFFFFFF);
  region.width =
      std::min(w, static_cast<int>(area.right)) - std::max(0, static_cast<int>(area.left));
  region.height =
      std::min(h, static_cast<int>(area.bottom)) - std::max(0, static_cast<int>(area.top));
  return region;
}

void ConfigDialogTest::SetUp() {
  // Measured before any run, on a screen of its own.
  ConfigurationLayout();
  AboutLayout();
  // mkdtemp writes the final name over the X's, so this must be a writable array.
  char pattern[] = "/tmp/bildsvep-pictures-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  dir_ = pattern;
}

void ConfigDialogTest::TearDown() {
  if (!::testing::Test::HasFailure()) fs::remove_all(dir_);
}

std::string ConfigDialogTest::Picture(const std::string& name) {
  testing_support::WriteTestBitmap(Pic(name), 4, 3);
  return Pic(name);
}

std::string ConfigDialogTest::NotAPicture(const std::string& name) {
  std::ofstream(Pic(name)) << "not a picture\n";
  return Pic(name);
}

ConfigRun ConfigDialogTest::Run(const std::string& ini, const std::string& script,
                                const std::vector<std::string>& options) {
  ConfigRun r;
  r.before = ini;
  std::vector<std::string> all = options;
  bool hasFor = false, hasEvery = false;
  for (const std::string& o : options) {
    hasFor = hasFor || o == "--for";
    hasEvery = hasEvery || o == "--every";
  }
  // Defaults are added just for options the caller did not give, and before "--", which ends the
  // options.
  if (!hasFor) all.insert(all.end(), {"--for", "20000"});
  if (!hasEvery) all.insert(all.end(), {"--every", "50"});
  all.insert(all.end(), {"--", "/c"});
  r.run = testing_support::RunHeadlessProgram(all, ini, script);
  r.after = ReadAll(r.run.dir + "/config/control.ini");
  // Points at the box still waiting for its result. A push_back may move the vector's elements, so
  // the pointer is taken afresh after each one.
  Box* open = nullptr;
  for (const std::string& line : r.run.traceLines) {
    // The closing quote in the pattern keeps message-box-ended lines from matching here.
    if (line.find("\"event\":\"message-box\"") != std::string::npos) {
      r.boxes.push_back(Box{JsonString(line, "caption"), JsonString(line, "text"),
                            testing_support::JsonInt(line, "type"), 0});
      open = &r.boxes.back();
    } else if (line.find("\"event\":\"message-box-ended\"") != std::string::npos && open) {
      open->result = testing_support::JsonInt(line, "result");
      open = nullptr;
    } else if (line.find("\"event\":\"picture-info\"") != std::string::npos) {
      r.infoPaths.push_back(JsonString(line, "path"));
    } else if (line.find("\"event\":\"exit\"") != std::string::npos) {
      r.ended = true;
      r.exitCode = static_cast<int>(testing_support::JsonInt(line, "code"));
    }
  }
  return r;
}

std::string Section(const std::string& lines) {
  return "[ScreenSaver.Bildsvep]\n" + lines;
}

}  // namespace config_test
