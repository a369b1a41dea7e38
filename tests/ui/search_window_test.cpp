// The search's windows: the progress window in its two phases with its bar, the information
// dialog's answers typed by the user, and a busy search presenting no more often than the
// screen refreshes.
#include <gtest/gtest.h>

#include <chrono>

#include "platform/backend/driver.h"
#include "ui/search_fixture.h"

using namespace win;
using namespace search_test;
namespace fs = std::filesystem;

namespace {

using SearchWindowTest = SearchTest;

HWND ProgressWindow() {
  HWND focus = GetFocus();  // Avbryt
  return focus ? GetParent(focus) : HWND();
}

std::string Text(HWND dialog, int id) {
  std::string text;
  GetDlgItemText(dialog, id, text, 300);
  return text;
}

bool Shown(HWND dialog, int id) {
  return IsWindowVisible(GetDlgItem(dialog, id)) != FALSE;
}

// The bar as drawn: where its filled part ends, read along its second row.
int FilledWidth(HWND progress, int* width) {
  HWND bar = GetDlgItem(progress, kProgressBar);
  UpdateWindow(bar);
  RECT r;
  GetClientRect(bar, &r);
  *width = r.right;
  HDC dc = GetDC(bar);
  int caption = 0;  // the frame covers the filled part's first pixel
  while (caption + 1 < r.right - 1 &&
         GetPixel(dc, caption + 1, 1) == GetSysColor(COLOR_ACTIVECAPTION))
    ++caption;
  ReleaseDC(bar, dc);
  return caption ? caption + 1 : 0;
}

TEST_F(SearchWindowTest, TheProgressWindowShowsBothPhasesAndTheBarCountsDirectories) {
  Dirs({"A", "B"});
  Bitmap("A/a.bmp");
  Bitmap("B/b.bmp");
  struct Look {
    std::string kind, path, root, directory, file;
    bool reading, fileLabel, fileName;
    int filled, width;
    uint32_t shown;  // the screen at the bar's left end, as presented at the last check point
  };
  std::vector<Look> looks;
  HWND progress = HWND();
  atCheck_ = [&](const CheckPointSeen& at) {
    progress = ProgressWindow();
    ASSERT_TRUE(progress);
    Look l{at.kind,
           at.path,
           Text(progress, kProgressRoot),
           Text(progress, kProgressDirectory),
           Text(progress, kProgressFile),
           Shown(progress, kProgressReading),
           Shown(progress, kProgressFileLabel),
           Shown(progress, kProgressFile),
           0,
           0,
           0};
    RECT bar;
    GetWindowRect(GetDlgItem(progress, kProgressBar), &bar);
    int w, h;
    std::vector<uint32_t> shot = headless::Screenshot(&w, &h);
    l.shown = shot[static_cast<size_t>(bar.top + 2) * w + bar.left + 3];
    l.filled = FilledWidth(progress, &l.width);
    looks.push_back(l);
    // What the screen showed after the last check point, for a look at it.
    if (const char* frames = getenv("SEARCH_FRAMES")) {
      int w, h;
      std::vector<uint32_t> shot = headless::Screenshot(&w, &h);
      headless::WritePng(std::string(frames) + "/progress-" + std::to_string(looks.size()) + "-" +
                             at.kind + ".png",
                         shot, w, h);
    }
  };
  SearchCriteria c = Pattern("*.bmp");
  c.roots = {{tree_, "Hem"}};
  c.addAutomatically = 1;
  Search(c);
  EXPECT_FALSE(IsWindow(progress));
  ASSERT_EQ(looks.size(), 3u + 3u + 2u);  // 3 directories, 3 patterns, 2 files
  for (const Look& l : looks) {
    SCOPED_TRACE(l.kind + " " + l.path);
    EXPECT_EQ(l.root, tree_ + " (Hem)");
    if (l.kind == "directory") {
      EXPECT_EQ(l.directory, l.path);
      EXPECT_TRUE(l.reading);
      EXPECT_FALSE(l.fileLabel);
      EXPECT_FALSE(l.fileName);
      EXPECT_EQ(l.filled, 0);  // 0 % all through the first phase
      if (&l != &looks[0]) {
        EXPECT_EQ(l.shown, 0xFFFFFFu) << "the bar on the screen, empty";
      }
    } else {
      EXPECT_FALSE(l.reading);
      EXPECT_TRUE(l.fileLabel);
      EXPECT_TRUE(l.fileName);
    }
    if (l.kind == "file") {
      EXPECT_EQ(l.file, fs::path(l.path).filename().string());
    }
  }
  EXPECT_EQ(looks[4].shown, 0x000080u) << "the bar on the screen, begun";
  // The second phase: 33, 66 and 100 % for its three directories.
  const int width = looks[3].width;
  EXPECT_EQ(looks[3].filled, MulDiv(width, 33, 100));
  std::vector<int> fills;
  for (const Look& l : looks)
    if (l.kind == "pattern") fills.push_back(l.filled);
  EXPECT_EQ(fills, (std::vector<int>{MulDiv(width, 33, 100), MulDiv(width, 66, 100), width - 1}));
}

TEST_F(SearchWindowTest, TheBarIsFramedAndCentresItsFigure) {
  HWND host = CreateWindowEx(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, HWND(), HMENU(),
                             HINSTANCE(1), nullptr);
  HWND progress = CreateDialog(HINSTANCE(1), 104, host, SearchProgressProc);
  ASSERT_TRUE(progress);
  const struct { int percent; } cases[] = {{0}, {12}, {50}, {100}};
  for (const auto& c : cases) {
    SendMessage(progress, kSetProgressPercent, static_cast<WPARAM>(c.percent), 0);
    HWND bar = GetDlgItem(progress, kProgressBar);
    RECT r;
    GetClientRect(bar, &r);
    HDC dc = GetDC(bar);
    const COLORREF frame = GetSysColor(COLOR_WINDOWFRAME);
    EXPECT_EQ(GetPixel(dc, 0, 0), frame);
    EXPECT_EQ(GetPixel(dc, r.right - 1, r.bottom - 1), frame);
    const int filled = MulDiv(r.right, c.percent, 100);
    if (filled > 2 && filled < r.right) {
      EXPECT_EQ(GetPixel(dc, filled - 1, 1), GetSysColor(COLOR_ACTIVECAPTION));
    }
    if (filled < r.right - 2) {
      EXPECT_EQ(GetPixel(dc, filled + 1, 1), GetSysColor(COLOR_WINDOW));
    }
    // The figure: something other than the two fills near the middle, nothing at the ends.
    int marks = 0, leftMost = r.right, rightMost = 0;
    for (int y = 1; y < r.bottom - 1; ++y)
      for (int x = 1; x < r.right - 1; ++x) {
        COLORREF p = GetPixel(dc, x, y);
        if (p != GetSysColor(COLOR_ACTIVECAPTION) && p != GetSysColor(COLOR_WINDOW)) {
          ++marks;
          leftMost = std::min(leftMost, x);
          rightMost = std::max(rightMost, x);
        }
      }
    ReleaseDC(bar, dc);
    EXPECT_GT(marks, 10) << c.percent;
    EXPECT_LE(std::abs((leftMost + rightMost) / 2 - r.right / 2), 3) << c.percent;
  }
  DestroyWindow(progress);
  DestroyWindow(host);
}

TEST_F(SearchWindowTest, TheUserAnswersInTheInformationDialog) {
  Dirs({"d"});
  for (const char* f : {"d/1.bmp", "d/2.bmp", "d/3.bmp", "d/4.bmp"}) Bitmap(f, 40, 30);
  // Skip with Enter (the default button), add with its mnemonic, stop with Esc.
  headless::Config config;
  config.framesDir = getenv("SEARCH_FRAMES") ? getenv("SEARCH_FRAMES") : tree_ + "/frames";
  fs::create_directories(config.framesDir);
  config.frameEvery = 100;
  for (const char* line : {"150 key Return", "250 key alt+l", "350 key Escape"})
    ASSERT_TRUE(headless::ParseScriptLine(line, &config.input, nullptr));
  testing_support::StartHeadless(config);
  SetPictureQuestion(realQuestion_);
  std::vector<std::string> files;
  atCheck_ = [&](const CheckPointSeen& at) {
    if (at.kind == "file") files.push_back(at.path);
  };
  std::vector<std::string> entries = Search(Pattern("*.bmp"));
  ASSERT_EQ(files.size(), 2u);  // the third question stopped the search before its check
  EXPECT_EQ(entries, (std::vector<std::string>{files[1]}));
  EXPECT_EQ(selected_, entries);
  EXPECT_GE(headless::Elapsed(), 350u);
}

// Presents counted on the headless screen, with the machine's clock and a 60 Hz display.
int presents = 0;
void (*headlessPresent)(backend::SurfaceId, const uint32_t*, int, int, int,
                        const backend::PresentRect*, int) = nullptr;
void CountPresent(backend::SurfaceId id, const uint32_t* pixels, int stride, int w, int h,
                  const backend::PresentRect* rects, int count) {
  ++presents;
  headlessPresent(id, pixels, stride, w, h, rects, count);
}
uint32_t MachineTicks() {
  using namespace std::chrono;
  return static_cast<uint32_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

TEST_F(SearchWindowTest, ABusySearchPresentsAtMostOncePerRefresh) {
  // 2000 directories, thousands of check points; in memory where it can be, for speed.
  const std::string base = fs::is_directory("/dev/shm") ? "/dev/shm" : ::testing::TempDir();
  const std::string root = base + "/search_busy_" + std::to_string(getpid());
  for (int a = 0; a < 40; ++a)
    for (int b = 0; b < 50; ++b)
      fs::create_directories(root + "/d" + std::to_string(a) + "/e" + std::to_string(b));
  WriteBitmap(root + "/d1/e1/p.bmp", 32, 32);
  backend::Driver d = backend::CurrentDriver();
  headlessPresent = d.presentSurface;
  d.presentSurface = CountPresent;
  d.ticks = MachineTicks;
  d.refreshRate = [] { return 60; };
  backend::SetDriver(d);
  SearchCriteria c = Pattern("*.bmp");
  c.addAutomatically = 1;
  c.roots = {{root, ""}};
  presents = 0;
  const uint32_t start = MachineTicks();
  std::vector<std::string> entries = Search(c);
  const uint32_t elapsed = MachineTicks() - start;
  fs::remove_all(root);
  EXPECT_EQ(entries, (std::vector<std::string>{root + "/d1/e1/p.bmp"}));
  EXPECT_GT(checks_.size(), 4000u);
  // The host dialog's own idle presents, and one per 16 ms of searching.
  EXPECT_LE(presents, 8 + static_cast<int>(elapsed / 16)) << elapsed << " ms";
  EXPECT_LT(presents, static_cast<int>(checks_.size()) / 20);
}

}  // namespace
