// The picture search on a generated tree of 10 000 directories and 100 000 files (1 000 of
// them bitmaps, some at depth 12) on the disk, warm in the page cache, against find(1) over
// the same tree in the same run: the search with automatic adding from its start to its end,
// and the same with a pattern that matches nothing. Reported as ratios to find per round (low
// and high over the rounds), with the search's peak memory above the dialog's own.
//
// The tree is made once under $TMPDIR (default /tmp) and kept for later runs;
// BILDSVEP_BENCH_ROUNDS sets the number of rounds (default 5).
#include "ui/search.h"

#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "host/startup.h"
#include "platform/backend/driver.h"
#include "platform/backend/headless/headless.h"
#include "platform/win.h"
#include "resources/resources.h"

using namespace win;
namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kDirectories = 10000;
constexpr int kFiles = 100000;
constexpr int kBitmaps = 1000;

void WriteBitmap(const std::string& path) {
  std::string b = "BM";
  auto put16 = [&](uint32_t v) { b.push_back(char(v & 255)), b.push_back(char((v >> 8) & 255)); };
  auto put32 = [&](uint32_t v) { put16(v & 0xFFFF), put16(v >> 16); };
  put32(54 + 64 * 64 * 3), put32(0), put32(54);
  put32(40), put32(64), put32(64), put16(1), put16(24);
  for (int k = 0; k < 6; ++k) put32(0);
  b.append(64 * 64 * 3, '\x40');
  std::ofstream(path, std::ios::binary) << b;
}

// Directories as a random tree with a chain reaching depth 12; ten files each, one in a
// hundred a bitmap, the deepest directories holding bitmaps of their own.
std::string MakeTree() {
  const char* tmp = getenv("TMPDIR");
  const std::string root = std::string(tmp && *tmp ? tmp : "/tmp") + "/bildsvep-bench-search";
  const std::string done = root + "/.complete";
  if (fs::exists(done)) return root + "/tree";
  fs::remove_all(root);
  std::mt19937 random(24);
  std::vector<std::string> dirs = {root + "/tree"};
  std::vector<int> depth = {0};
  fs::create_directories(dirs[0]);
  // A chain of depth 12 first, then the rest hung at random below shallower directories.
  for (int d = 1; d <= 12; ++d) {
    dirs.push_back(dirs.back() + "/djup" + std::to_string(d));
    depth.push_back(d);
    fs::create_directory(dirs.back());
  }
  while (static_cast<int>(dirs.size()) < kDirectories) {
    size_t parent = random() % dirs.size();
    if (depth[parent] >= 11) continue;
    dirs.push_back(dirs[parent] + "/Katalog " + std::to_string(dirs.size()));
    depth.push_back(depth[parent] + 1);
    fs::create_directory(dirs.back());
  }
  int bitmaps = 0;
  for (int f = 0; f < kFiles; ++f) {
    size_t d = static_cast<size_t>(f) % dirs.size();
    bool bitmap = f % (kFiles / kBitmaps) == 0 || (depth[d] == 12 && f < kDirectories);
    if (bitmap && bitmaps < kBitmaps) {
      const char* ext[] = {".bmp", ".BMP", ".dib", ".rle"};
      WriteBitmap(dirs[d] + "/bild" + std::to_string(f) + ext[bitmaps % 4]);
      ++bitmaps;
    } else {
      std::ofstream(dirs[d] + "/fil" + std::to_string(f) + (f % 3 ? ".txt" : ".dat")) << f;
    }
  }
  std::ofstream(done) << bitmaps << "\n";
  return dirs[0];
}

double FindSeconds(const std::string& root, long* lines) {
  int out[2];
  if (pipe(out) != 0) return 0;
  auto start = Clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], 1);
    close(out[0]);
    execlp("find", "find", root.c_str(), "-xdev", "-type", "f", "(", "-iname", "*.bmp", "-o",
           "-iname", "*.dib", "-o", "-iname", "*.rle", ")", nullptr);
    _exit(127);
  }
  close(out[1]);
  char buffer[65536];
  long count = 0;
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;)
    count += std::count(buffer, buffer + n, '\n');
  close(out[0]);
  int status;
  waitpid(pid, &status, 0);
  *lines = count;
  return std::chrono::duration<double>(Clock::now() - start).count();
}

long StatusKb(const char* key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + strlen(key));
  return 0;
}

// --- one search from a dialog of template 2003, as the configuration dialog runs it ---
SearchCriteria criteria;
double searchSeconds = 0;
long entries = 0;
long peakAboveDialogKb = 0;

BOOL HostProc(HWND dialog, UINT message, WPARAM, LPARAM) {
  if (message == WM_INITDIALOG) {
    SendDlgItemMessage(dialog, 1024, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Fillista 1"));
    SendDlgItemMessage(dialog, 1024, CB_SETCURSEL, 0, 0);
    PostMessage(dialog, WM_USER + 1, 0, 0);
    return TRUE;
  }
  if (message == WM_USER + 1) {
    std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts from here
    const long before = StatusKb("VmRSS:");
    BOOL wasActive;
    auto start = Clock::now();
    EnableWindow(dialog, FALSE);
    SearchPictures(&criteria, dialog, &wasActive);
    EnableWindow(dialog, TRUE);
    searchSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    peakAboveDialogKb = StatusKb("VmHWM:") - before;
    entries = static_cast<long>(SendDlgItemMessage(dialog, 1002, LB_GETCOUNT, 0, 0));
    EndDialog(dialog, 1);
    return TRUE;
  }
  return FALSE;
}

uint32_t MachineTicks() {
  using namespace std::chrono;
  return static_cast<uint32_t>(
      duration_cast<milliseconds>(Clock::now().time_since_epoch()).count());
}

double SearchFor(const std::string& root, const char* pattern) {
  headless::Install(headless::Config{});
  UseResources(bildsvep::Resources());
  backend::Driver d = backend::CurrentDriver();
  d.ticks = MachineTicks;  // the machine's time, and a screen of 60 Hz to present to
  d.refreshRate = [] { return 60; };
  backend::SetDriver(d);
  programInstance = HINSTANCE(1);
  criteria = SearchCriteria();
  criteria.pattern = pattern;
  criteria.addAutomatically = 1;
  criteria.roots = {{root, ""}};
  DialogBox(HINSTANCE(1), 2003, HWND(), HostProc);
  return searchSeconds;
}

void BM_SearchAgainstFind(benchmark::State& state) {
  const std::string root = MakeTree();
  const char* roundsText = getenv("BILDSVEP_BENCH_ROUNDS");
  const int rounds = roundsText ? std::max(1, atoi(roundsText)) : 5;
  long found = 0;
  FindSeconds(root, &found);  // warms the page cache
  SearchFor(root, "*.bmp;*.dib;*.rle");
  std::vector<double> automatic, nothing, findTimes;
  long peakKb = 0, added = 0;
  for (auto _ : state) {
    for (int r = 0; r < rounds; ++r) {
      const double f = FindSeconds(root, &found);
      const double a = SearchFor(root, "*.bmp;*.dib;*.rle");
      added = entries;
      peakKb = std::max(peakKb, peakAboveDialogKb);
      const double f2 = FindSeconds(root, &found);
      const double n = SearchFor(root, "*.nomatch");
      peakKb = std::max(peakKb, peakAboveDialogKb);
      findTimes.push_back((f + f2) / 2);
      automatic.push_back(a / ((f + f2) / 2));
      nothing.push_back(n / ((f + f2) / 2));
    }
  }
  auto low = [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); };
  auto high = [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); };
  state.counters["find_ms"] = 1000 * low(findTimes);
  state.counters["auto_vs_find_low"] = low(automatic);
  state.counters["auto_vs_find_high"] = high(automatic);
  state.counters["none_vs_find_low"] = low(nothing);
  state.counters["none_vs_find_high"] = high(nothing);
  state.counters["peak_MB_above_dialog"] = peakKb / 1024.0;
  state.counters["found_by_find"] = static_cast<double>(found);
  state.counters["added_by_search"] = static_cast<double>(added);
}
BENCHMARK(BM_SearchAgainstFind)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
