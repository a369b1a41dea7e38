// The settings store at the configuration dialog's scale: three lists of 2000 real picture
// files. "Open" is the dialog's opening (the options, each list's count and entries, the active
// list, through the program's own readers) on a file not read before; "Ok" is its OK (options,
// lists rewritten with the keys of a shortened list deleted, the active list) and the write-back
// that ends the message. Each runs on the disk the tests use (/tmp) and on tmpfs (/dev/shm).
//
// Beside each, in the same loop, the cost without the store's copy and write-back: for Open a
// whole read of the file per key (reference_s, from 200 such reads), for Ok one synced replace of
// the file per key (reference_s, from 100 such replaces), each scaled to the operation's number
// of keys; speedup = reference_s / time.
//
// "HeadlessConfig" is the whole program: bildsvep-headless -- /c on that file, the dialog filled
// (each of the 6000 files checked), OK pressed by a scripted Enter, the settings written back;
// beside it (empty_s) the same run on a file without lists, and lists_s the difference.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "host/startup.h"
#include "platform/backend/headless/headless.h"
#include "platform/win.h"
#include "resources/resources.h"
#include "settings/settings.h"
#include "settings_reference.h"

using namespace win;
namespace fs = std::filesystem;

namespace {

constexpr int kEntries = 2000;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from) {
  return std::chrono::duration<double>(Clock::now() - from).count();
}

std::string CountKey(int list) {
  return "NumEntries" + std::to_string(list);
}
std::string EntryKey(int list, int entry) {
  return "Entry" + std::to_string(list) + "_" + std::to_string(entry);
}

// A 2 x 2 24-bit bitmap: a real picture file for every entry.
void WritePicture(const std::string& path) {
  static const unsigned char bmp[] = {
      'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0,
      1, 0, 24, 0, 0, 0, 0, 0, 16, 0, 0, 0, 0x13, 0x0B, 0, 0, 0x13, 0x0B, 0, 0, 0, 0, 0, 0,
      0, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 0, 0, 255, 255, 255, 255, 0, 0};
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bmp), sizeof bmp);
}

struct Medium {
  std::string root, config;
  int writes = 0;  // keys the last OK wrote or deleted

  explicit Medium(const char* base) {
    std::string pattern = std::string(base) + "/bildsvep-bench-XXXXXX";
    root = mkdtemp(pattern.data());
    config = root + "/config";
    fs::create_directories(config);
    for (int k = 1; k <= 3; ++k) {
      fs::create_directories(Folder(k));
      for (int i = 1; i <= kEntries; ++i) WritePicture(Picture(k, i));
    }
    SetProfileDirectory(config);
    Ok(0);  // the lists in the file
    ReplaceFromOutside();
  }
  ~Medium() {
    SetProfileDirectory("");
    fs::remove_all(root);
  }
  std::string Folder(int list) const { return root + "/Bilder/lista " + std::to_string(list); }
  std::string Picture(int list, int i) const {
    char name[32];
    snprintf(name, sizeof name, "/bild-%04d.bmp", i);
    return Folder(list) + name;
  }

  static std::string Text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  // The same text put in place by another writer, so the next opening finds no copy.
  void ReplaceFromOutside() {
    const std::string path = config + "/control.ini", temp = path + ".copy";
    fs::copy_file(path, temp, fs::copy_options::overwrite_existing);
    rename(temp.c_str(), path.c_str());
    // Not changed in the last moments, as a file the dialog opens is.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
  }

  int Open() {
    LoadCommonStrings();
    ReadSaverSettings();
    int reads = 6;
    std::string entry;
    for (uint16_t k = 1; k <= 3; ++k) {
      const uint16_t count = ReadEntryCount(k);
      for (uint16_t i = 1; i <= count; ++i) ReadPictureEntry(k, i, entry);
      reads += 1 + count;
    }
    benchmark::DoNotOptimize(ReadActiveList());
    return reads;
  }

  // The dialog's OK; `variant` 1 has ten pictures fewer in list 1 and other options.
  void Ok(int variant) {
    writes = 0;
    const uint16_t options[5] = {uint16_t(variant), 1, uint16_t(4 + variant), 1, 1};
    const char* const keys[5] = {"PWProtected", "Fade", "NumFade", "Darken", "PlaySounds"};
    for (int i = 0; i < 5; ++i) WriteSettingValue(sectionName, keys[i], options[i]);
    writes += 5;
    for (uint16_t k = 1; k <= 3; ++k) {
      const int n = kEntries - (k == 1 && variant == 1 ? 10 : 0);
      const int m = ReadEntryCount(k);
      for (int i = n + 1; i <= m; ++i)
        WritePrivateProfileString(sectionName, EntryKey(k, i), nullptr, settingsFile);
      writes += std::max(0, m - n);
      WriteSettingValue(sectionName, CountKey(k), static_cast<uint16_t>(n));
      for (int i = 1; i <= n; ++i)
        WritePrivateProfileString(sectionName, EntryKey(k, i), Picture(k, i).c_str(),
                                  settingsFile);
      writes += 1 + n;
    }
    WriteSettingValue(sectionName, "ActiveList", static_cast<uint16_t>(1 + variant));
    writes += 1;
    WritePrivateProfileString(nullptr, nullptr, nullptr, settingsFile);
  }

  // A read as it was without the copy: the whole file, split and searched, for each key.
  double ReadPerKey(int reads) {
    const std::string path = config + "/control.ini";
    auto start = Clock::now();
    for (int r = 0; r < reads; ++r) {
      std::ifstream in(path, std::ios::binary);
      std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      std::string value;
      reference::FindValue(reference::SplitLines(text), sectionName, EntryKey(3, 1 + r), &value);
      benchmark::DoNotOptimize(value);
    }
    return Seconds(start);
  }

  // A write as it was without the write-back: one synced replace of the file per key.
  double ReplacePerKey(int count) {
    auto start = Clock::now();
    for (int r = 0; r < count; ++r) {
      WritePrivateProfileString(sectionName, EntryKey(2, 1 + r),
                                (Picture(2, 1 + r) + (r % 2 ? "" : ".x")).c_str(), settingsFile);
      WritePrivateProfileString(nullptr, nullptr, nullptr, settingsFile);
    }
    double seconds = Seconds(start);
    for (int r = 0; r < count; ++r)
      WritePrivateProfileString(sectionName, EntryKey(2, 1 + r), Picture(2, 1 + r).c_str(),
                                settingsFile);
    WritePrivateProfileString(nullptr, nullptr, nullptr, settingsFile);
    return seconds;
  }
};

// One run of the whole program in configuration mode whose OK is pressed at once.
double HeadlessOk(const std::string& config, const std::string& script) {
  static const std::string runner = fs::read_symlink("/proc/self/exe").parent_path() /
                                    "bildsvep-headless";
  std::vector<std::string> args = {runner,  "--config", config, "--input",
                                   script,  "--",       "/c"};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  auto start = Clock::now();
  pid_t child;
  if (posix_spawn(&child, runner.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  waitpid(child, &status, 0);
  double seconds = Seconds(start);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
}

void Start() {
  static bool started = [] {
    headless::Install(headless::Config{});
    UseResources(bildsvep::Resources());
    programInstance = HINSTANCE(1);
    LoadString(programInstance, 1007, sectionName, 40);
    LoadCommonStrings();
    return true;
  }();
  (void)started;
}

const char* Base(int medium) {
  return medium == 0 ? "/tmp" : "/dev/shm";
}

void BM_Open(benchmark::State& state) {
  Start();
  Medium m(Base(static_cast<int>(state.range(0))));
  constexpr int kSample = 200;
  double total = 0, reference = 0;
  for (auto _ : state) {
    m.ReplaceFromOutside();
    auto start = Clock::now();
    const int reads = m.Open();
    const double seconds = Seconds(start);
    state.SetIterationTime(seconds);
    total += seconds;
    reference += m.ReadPerKey(kSample) / kSample * reads;
    state.counters["reads"] = reads;
  }
  state.counters["reference_s"] = reference / state.iterations();
  state.counters["speedup"] = reference / total;
}

void BM_Ok(benchmark::State& state) {
  Start();
  Medium m(Base(static_cast<int>(state.range(0))));
  constexpr int kSample = 100;
  double total = 0, reference = 0;
  int variant = 0;
  for (auto _ : state) {
    variant = 1 - variant;
    auto start = Clock::now();
    m.Ok(variant);
    const double seconds = Seconds(start);
    state.SetIterationTime(seconds);
    total += seconds;
    reference += m.ReplacePerKey(kSample) / kSample * m.writes;
    state.counters["writes"] = m.writes;
  }
  state.counters["reference_s"] = reference / state.iterations();
  state.counters["speedup"] = reference / total;
}

void BM_HeadlessConfig(benchmark::State& state) {
  Start();
  Medium m(Base(static_cast<int>(state.range(0))));
  const std::string script = m.root + "/ok.script", empty = m.root + "/empty";
  std::ofstream(script) << "300 key enter\n";
  fs::create_directories(empty);
  const std::string path = m.config + "/control.ini";
  double total = 0, baseline = 0;
  for (auto _ : state) {
    // An entry whose file is gone: the opening drops it, so OK has a key to delete and a count
    // to write, and replaces the file.
    m.Ok(0);
    WriteSettingValue(sectionName, CountKey(1), kEntries + 1);
    WritePrivateProfileString(sectionName, EntryKey(1, kEntries + 1), "/gone.bmp", settingsFile);
    WritePrivateProfileString(nullptr, nullptr, nullptr, settingsFile);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    const std::string before = Medium::Text(path);
    double seconds = HeadlessOk(m.config, script);
    fs::remove(empty + "/control.ini");
    double bare = HeadlessOk(empty, script);
    if (seconds < 0 || bare < 0 || Medium::Text(path) == before) {
      state.SkipWithError("the run failed or OK wrote nothing");
      break;
    }
    state.SetIterationTime(seconds);
    total += seconds;
    baseline += bare;
  }
  if (state.iterations() == 0) return;
  state.counters["empty_s"] = baseline / state.iterations();
  state.counters["lists_s"] = (total - baseline) / state.iterations();
}

}  // namespace

// Argument: 0 the disk of the tests (/tmp), 1 tmpfs (/dev/shm).
BENCHMARK(BM_Open)->Arg(0)->Arg(1)->Iterations(4)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ok)->Arg(0)->Arg(1)->Iterations(4)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HeadlessConfig)->Arg(0)->Arg(1)->Iterations(3)->UseManualTime()->Unit(
    benchmark::kMillisecond);

BENCHMARK_MAIN();
