// The cost of the picture's work during a move: the heaviest case, a 153600-pixel picture
// (480 x 320, shown whole) with 32 fade steps and then its darkening, at 1920 x 1080 with the
// smallest and the largest tile.
//
// BM_PictureMove: whole moves (SlideNextTile) one after another through the planned passes,
// timed move by move. Arguments: tile width; 0 reveal pass, 1 darkening pass; 1 to leave the
// reveal out (quota 0). A row with the reveal and its drawing-only twin make the same moves, so
// (move_us - the twin's move_us) / units_per_move is a unit's cost inside moves.
// The reveal's own share of a move is timed at the slide's calls of the step and of the painting
// of the units picked, which the slide does when it shows the tile (the link wraps both), so it
// is measured with the caches as the slide leaves them: reveal_unit_ns. Of that,
// clock_in_unit_ns is the clock's own: two readings per step, spread over the step's units (the
// painting's, once a frame, are left out).
// BM_StepSplit: inside moves, a step's fixed cost and what each further unit adds.
// BM_RevealStep: the reveal step alone on the saver's contexts, per unit, in each phase.
// BM_UnitFloor: the same memory traffic with plain pointers, the machine's floor at the time.
// Screen-sized blocks come in the real binary's 2 MiB pages (large_blocks.cpp is linked in).
#include "engine/reveal.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bitmap/loader.h"
#include "engine/cycle.h"
#include "engine/grid.h"
#include "engine/picture.h"
#include "engine/planning.h"
#include "engine/slide.h"
#include "host/startup.h"
#include "platform/backend/headless/headless.h"
#include "platform/win.h"
#include "support/bitmap_file.h"
#include "resources/resources.h"
#include "settings/settings.h"

using namespace win;

// The slide's calls of the faded step and of the painting of its units, timed. Linked in with
// --wrap; the real routines are called.
void RealPickRevealStepFaded(HDC screen, HDC copy, HDC picture) __asm__(
    "__real__Z19PickRevealStepFadedN3win6HandleINS_5DcTagEEES2_S2_");
void TimedPickRevealStepFaded(HDC screen, HDC copy, HDC picture) __asm__(
    "__wrap__Z19PickRevealStepFadedN3win6HandleINS_5DcTagEEES2_S2_");
void RealPaintPickedUnits(HDC screen, HDC copy, HDC picture) __asm__(
    "__real__Z16PaintPickedUnitsN3win6HandleINS_5DcTagEEES2_S2_");
void TimedPaintPickedUnits(HDC screen, HDC copy, HDC picture) __asm__(
    "__wrap__Z16PaintPickedUnitsN3win6HandleINS_5DcTagEEES2_S2_");

namespace {
double revealSeconds = 0;
uint64_t revealCalls = 0;

// What a timed interval with nothing in it reads: the clock's own share of each timed step.
double EmptyIntervalSeconds() {
  std::vector<double> samples(20001);
  for (double& s : samples) {
    const auto t0 = std::chrono::steady_clock::now();
    s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  std::nth_element(samples.begin(), samples.begin() + samples.size() / 2, samples.end());
  return samples[samples.size() / 2];
}
}  // namespace

void TimedPickRevealStepFaded(HDC screen, HDC copy, HDC picture) {
  const auto t0 = std::chrono::steady_clock::now();
  RealPickRevealStepFaded(screen, copy, picture);
  revealSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  ++revealCalls;
}

void TimedPaintPickedUnits(HDC screen, HDC copy, HDC picture) {
  const auto t0 = std::chrono::steady_clock::now();
  RealPaintPickedUnits(screen, copy, picture);
  revealSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

namespace {

constexpr int kScreenWidth = 1920, kScreenHeight = 1080;
constexpr int kPictureWidth = 480, kPictureHeight = 320;

uint32_t ClockFor(uint16_t screenWidth, uint16_t tileWidth) {
  for (uint32_t seed = 0; seed < 0x10000; ++seed) {
    SeedRandom(seed);
    if (ChooseTileWidth(screenWidth) == tileWidth) return seed;
  }
  return 0;
}

// The saver window on a 1920 x 1080 headless screen with a list of one 480 x 320 picture,
// fading in 32 steps and darkening.
struct PictureSaver {
  HWND window;
  std::filesystem::path dir;

  bool Start(uint16_t tileWidth) {
    dir = std::filesystem::temp_directory_path() /
          ("bildsvep-bench-reveal-" + std::to_string(tileWidth));
    std::filesystem::create_directories(dir);
    const std::string bitmap = (dir / "bild.bmp").string();
    testing_support::WriteTestBitmap(bitmap, kPictureWidth, kPictureHeight);
    std::ofstream(dir / "control.ini")
        << "[ScreenSaver.Bildsvep]\nFade=1\nNumFade=32\nDarken=1\nActiveList=1\nNumEntries1=1\n"
        << "Entry1_1=" << bitmap << "\n";
    headless::Config config;
    config.width = kScreenWidth;
    config.height = kScreenHeight;
    config.clockStart = ClockFor(kScreenWidth, tileWidth);
    config.runFor = 0xFFFFFFFF;
    headless::Install(config);
    UseResources(bildsvep::Resources());
    SetProfileDirectory(dir.string());
    programInstance = HINSTANCE(1);
    LoadString(programInstance, 1007, sectionName, 40);
    WNDCLASS wc;
    wc.lpfnWndProc = SCREENSAVERPROC;
    wc.lpszClassName = "BenchRevealSaver";
    RegisterClass(&wc);
    window = CreateWindowEx(WS_EX_TOPMOST, "BenchRevealSaver", "", WS_POPUP | WS_VISIBLE, 0, 0,
                            kScreenWidth, kScreenHeight, HWND(), HMENU(), HINSTANCE(), nullptr);
    MSG msg;
    while (PeekMessage(&msg, HWND(), 0, 0, PM_REMOVE)) {
      if (msg.message == WM_TIMER) continue;
      DispatchMessage(&msg);
    }
    return window && grid.tileWidth == tileWidth && screenCopy && pictureBitmap &&
           uint32_t(pictureWidth) * pictureHeight == 153600;
  }

  void Plan(bool darkening) {
    PlanPicturePass(window);
    if (darkening) PlanDarkeningPass();
  }

  void Stop() {
    DestroyWindow(window);
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }
};

void BM_PictureMove(benchmark::State& state) {
  const bool darkening = state.range(1) != 0, drawingOnly = state.range(2) != 0;
  PictureSaver saver;
  if (!saver.Start(static_cast<uint16_t>(state.range(0)))) {
    state.SkipWithError("no saver with that tile and picture");
    return;
  }
  saver.Plan(darkening);
  const uint16_t quota = revealQuota;
  revealSeconds = 0;
  revealCalls = 0;
  using Clock = std::chrono::steady_clock;
  double seconds = 0, heaviestSeconds = 0;
  uint64_t units = 0, heaviestUnits = 0;
  for (auto _ : state) {
    if (movePlan.nextMove == movePlan.moveCount || revealPhase == 2 || revealPhase == 12) {
      state.PauseTiming();
      saver.Plan(darkening);
      state.ResumeTiming();
    }
    if (drawingOnly) revealQuota = 0;
    const uint32_t before = revealRemaining;
    Clock::time_point t0 = Clock::now();
    benchmark::DoNotOptimize(SlideNextTile(saver.window));
    double move = std::chrono::duration<double>(Clock::now() - t0).count();
    const uint32_t done = before - revealRemaining;
    seconds += move;
    units += done;
    if (done > heaviestUnits || (done == heaviestUnits && move > heaviestSeconds)) {
      heaviestUnits = done;
      heaviestSeconds = move;
    }
    state.SetIterationTime(move);
  }
  const double n = double(state.iterations());
  state.counters["move_us"] = seconds * 1e6 / n;
  state.counters["units_per_move"] = units / n;
  state.counters["heaviest_units"] = double(heaviestUnits);
  state.counters["heaviest_us"] = heaviestSeconds * 1e6;
  state.counters["quota"] = quota;
  state.counters["tick_share_pct"] = seconds / n / 0.050 * 100;
  // Inside the moves, at the slide's calls: the units with the step's own work around them.
  // The clock's share is left in: it is what a caller timing the step would see too.
  if (units) {
    state.counters["reveal_unit_ns"] = revealSeconds * 1e9 / double(units);
    state.counters["clock_in_unit_ns"] =
        EmptyIntervalSeconds() * double(revealCalls) * 1e9 / double(units);
  }
  state.SetLabel(std::to_string(grid.tileWidth) + "x" + std::to_string(grid.tileHeight) +
                 (darkening ? " darkening" : " reveal") + (drawingOnly ? ", drawing only" : ""));
  saver.Stop();
}

// What a step costs apart from its units, inside moves: the same pass with every other move's
// quota forced low and the others' high, so both quotas meet the same states and caches. A
// line through the two (time per step against units per step) splits the step into its fixed
// part (selecting the picture, the views, the drawn area, the caches the slide left cold) and
// the cost each further unit adds. The fixed part holds the clock's two readings
// (clock_in_step_ns). Arguments: tile width; 0 reveal pass, 1 darkening pass.
void BM_StepSplit(benchmark::State& state) {
  constexpr uint16_t kLow = 4, kHigh = 80;
  const bool darkening = state.range(1) != 0;
  PictureSaver saver;
  if (!saver.Start(static_cast<uint16_t>(state.range(0)))) {
    state.SkipWithError("no saver with that tile and picture");
    return;
  }
  saver.Plan(darkening);
  double seconds[2] = {}, steps[2] = {}, units[2] = {};
  bool high = false;
  for (auto _ : state) {
    if (movePlan.nextMove == movePlan.moveCount || revealPhase == 2 || revealPhase == 12) {
      state.PauseTiming();
      saver.Plan(darkening);
      state.ResumeTiming();
    }
    high = !high;
    revealQuota = high ? kHigh : kLow;
    const uint32_t before = revealRemaining;
    const double secondsBefore = revealSeconds;
    const uint64_t callsBefore = revealCalls;
    benchmark::DoNotOptimize(SlideNextTile(saver.window));
    seconds[high] += revealSeconds - secondsBefore;
    steps[high] += double(revealCalls - callsBefore);
    units[high] += before - revealRemaining;
  }
  if (steps[0] && steps[1] && units[1] / steps[1] > units[0] / steps[0]) {
    const double low = seconds[0] / steps[0], highStep = seconds[1] / steps[1];
    const double unit = (highStep - low) / (units[1] / steps[1] - units[0] / steps[0]);
    state.counters["unit_marginal_ns"] = unit * 1e9;
    state.counters["step_fixed_ns"] = (low - unit * units[0] / steps[0]) * 1e9;
    state.counters["clock_in_step_ns"] = EmptyIntervalSeconds() * 1e9;
  }
  state.SetLabel(std::to_string(grid.tileWidth) + "x" + std::to_string(grid.tileHeight) +
                 (darkening ? " darkening" : " reveal"));
  saver.Stop();
}

void MoveArgs(benchmark::internal::Benchmark* b) {
  for (int tile : {96, 192})
    for (int darkening : {0, 1})
      for (int drawingOnly : {0, 1}) b->Args({tile, darkening, drawingOnly});
}

// The step alone, per unit, on the contexts the slide hands it (the window's context, a memory
// context with the copy, a spare one, both with the black pen) while a tile next to the hole
// slides, with the quota the planning gave the pass. Arguments: the phase (0 and 10 probe at
// random, 1 takes the reveal's list of K = 181, 11 the darkening's) and, for probing, how far
// the phase has got in percent: early on every probe meets an unfinished pixel, late in the
// phase most probes scan on from a finished one.
void BM_RevealStep(benchmark::State& state) {
  const uint16_t phase = static_cast<uint16_t>(state.range(0));
  const int progress = static_cast<int>(state.range(1));
  PictureSaver saver;
  if (!saver.Start(96)) {
    state.SkipWithError("no saver");
    return;
  }
  saver.Plan(phase >= 10);
  HDC dc = GetDC(saver.window);
  HDC copy = CreateCompatibleDC(dc), spare = CreateCompatibleDC(dc);
  HGDIOBJ copyPen = SelectObject(copy, GetStockObject(BLACK_PEN));
  HGDIOBJ sparePen = SelectObject(spare, GetStockObject(BLACK_PEN));
  HGDIOBJ previous = SelectObject(copy, screenCopy);
  const int holeColumn = grid.tileColumn[0], holeRow = grid.tileRow[0];
  slidingTile = grid.cells[holeColumn > 0 ? holeColumn - 1 : holeColumn + 1][holeRow];
  const uint32_t total = revealTotal;
  const uint16_t quota = revealQuota;
  const uint16_t limit = phase >= 10 ? darkenSteps : saverSettings.numFade;
  const uint16_t start = phase >= 10 ? 10 : 0;
  auto step = [&] { RevealStepFaded(dc, copy, spare); };  // untimed: not wrapped

  // The states as probing leaves them `progress` percent into the phase.
  std::vector<std::vector<int8_t>> states(kBandCount);
  uint32_t remaining = total;
  if (phase % 10 == 0 && progress > 0) {
    const uint32_t target = total - uint32_t(uint64_t(total) * progress / 100);
    while (revealRemaining > target && revealPhase == start) {
      revealQuota = static_cast<uint16_t>(std::min<uint32_t>(revealRemaining - target, 60000));
      step();
    }
    remaining = revealRemaining;
  }
  for (int band = 0; band < kBandCount && bandData[band]; ++band)
    states[band].assign(bandData[band], bandData[band] + bandBytes[band]);

  uint64_t units = 0;
  for (auto _ : state) {
    state.PauseTiming();
    for (int band = 0; band < kBandCount && bandData[band]; ++band)
      std::memcpy(bandData[band], states[band].data(), bandBytes[band]);
    revealRemaining = remaining;
    SetRevealPhase(start);
    revealQuota = quota;
    if (phase % 10 == 1) {
      // 32761 units left, spread as probing leaves them: a few pixels evenly apart with every
      // step left and one with the rest, all others finished.
      for (int band = 0; band < kBandCount && bandData[band]; ++band)
        std::memset(bandData[band], limit, bandBytes[band]);
      const uint32_t whole = 32761 / limit, rest = 32761 % limit;
      const uint32_t apart = uint32_t(pictureWidth) * pictureHeight / (whole + 1);
      for (uint32_t j = 0; j <= whole; ++j) {
        const uint32_t pixel = j * apart;
        const uint16_t x = pixel % pictureWidth, y = pixel / pictureWidth;
        int band = 0;
        while (y >= bandFirstRow[band + 1]) ++band;
        bandData[band][(y - bandFirstRow[band]) * pictureWidth + x] =
            static_cast<int8_t>(j < whole ? 0 : limit - rest);
      }
      revealRemaining = 32761;
      // The switch comes after the steps that probing took for the units before it.
      movePlan.stepsDone = (total - 32761) / quota;
      BuildRevealList(limit, 181);
    }
    const uint32_t before = revealRemaining;
    state.ResumeTiming();
    for (int k = 0; k < 1000 && revealPhase % 10 == phase % 10; ++k) step();
    units += before - revealRemaining;
  }
  // Seconds per unit, shown by the rate's inverse: kIsRate divides by the timed seconds.
  state.counters["unit_ns"] = benchmark::Counter(
      double(units) * 1e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["quota"] = revealQuota;
  state.SetItemsProcessed(int64_t(units));
  slidingTile = 0;
  SelectObject(copy, previous);
  SelectObject(copy, copyPen);
  SelectObject(spare, sparePen);
  DeleteDC(copy);
  DeleteDC(spare);
  ReleaseDC(saver.window, dc);
  saver.Stop();
}

// The machine's floor for a unit inside a move, to tell its slow spells from the program's
// cost: the same accesses with plain pointers and no checks. Buffers of the saver's sizes, 86
// random picture pixels (the 192-pixel tile's quota) blended onto shuffled tiles of 192 x 180,
// and between steps the copies of a sliding tile into the window and its copy.
void BM_UnitFloor(benchmark::State& state) {
  constexpr int kTileW = 192, kTileH = 180, kQuota = 86;
  constexpr int kColumns = kScreenWidth / kTileW, kRows = kScreenHeight / kTileH;
  std::vector<uint32_t> window(size_t(kScreenWidth) * kScreenHeight, 1);
  std::vector<uint32_t> copy(window.size(), 2);
  std::vector<uint32_t> picture(size_t(kPictureWidth) * kPictureHeight, 3);
  std::vector<uint32_t> tile(size_t(kTileW) * kTileH, 4);
  int place[kColumns * kRows];
  for (int i = 0; i < kColumns * kRows; ++i) place[i] = i;
  uint32_t r = 12345;
  auto next = [&r] { return (r = r * 1103515245u + 12345u) >> 8; };
  for (int i = kColumns * kRows - 1; i > 0; --i) std::swap(place[i], place[next() % (i + 1)]);
  const int left = 700, top = 400;  // the picture on the screen
  uint32_t* at[kQuota];
  const uint32_t* from[kQuota];
  double seconds = 0;
  uint64_t units = 0;
  int step = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kQuota; ++i) {
      const int x = int(next() % kPictureWidth), y = int(next() % kPictureHeight);
      const int sx = left + x, sy = top + y;
      const int t = place[(sy / kTileH) * kColumns + sx / kTileW];
      at[i] = &copy[size_t((t / kColumns) * kTileH + sy % kTileH) * kScreenWidth +
                    (t % kColumns) * kTileW + sx % kTileW];
      from[i] = &picture[size_t(y) * kPictureWidth + x];
    }
    for (int i = 0; i < kQuota; ++i) {
      const uint32_t c = (*at[i] * 31 + *from[i]) / 32;
      *at[i] = c;
      window[size_t(at[i] - copy.data())] = c;
    }
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    units += kQuota;
    const int ox = (step * 7) % (kScreenWidth - kTileW), oy = (step * 3) % (kScreenHeight - kTileH);
    for (int y = 0; y < kTileH; ++y) {
      std::memcpy(&window[size_t(oy + y) * kScreenWidth + ox], &tile[size_t(y) * kTileW],
                  kTileW * 4);
      std::memcpy(&copy[size_t(oy + y) * kScreenWidth + ox], &tile[size_t(y) * kTileW], kTileW * 4);
    }
    ++step;
  }
  state.counters["floor_unit_ns"] = seconds * 1e9 / double(units);
}

// The calls alone: GetPixel and SetPixel over a 64 x 64 memory bitmap and over the saver
// window's context, in row order so the pixels stay in cache, through the context's handle or
// through a view of it; ns per call. Arguments: 1 for the window, 1 for a view.
void BM_PixelCall(benchmark::State& state) {
  const bool window = state.range(0) != 0, viewed = state.range(1) != 0;
  PictureSaver saver;
  if (!saver.Start(96)) {
    state.SkipWithError("no saver");
    return;
  }
  HDC screen = GetDC(saver.window);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 64, 64);
  HGDIOBJ previous = SelectObject(memory, bitmap);
  HDC dc = window ? screen : memory;
  const PixelView view = ViewPixels(dc);
  int64_t calls = 0;
  for (auto _ : state) {
    if (viewed) {
      for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) SetPixel(view, x, y, GetPixel(view, x, y) + 1);
    } else {
      for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) SetPixel(dc, x, y, GetPixel(dc, x, y) + 1);
    }
    calls += 2 * 64 * 64;
  }
  state.counters["call_ns"] = benchmark::Counter(
      double(calls) * 1e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.SetLabel(std::string(window ? "window context" : "memory context") +
                 (viewed ? ", through a view" : ""));
  SelectObject(memory, previous);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(saver.window, screen);
  saver.Stop();
}

// ChoosePicture with a 4000 x 3000 24-bit file on the 1920 x 1080 screen: loading dominates.
void BM_ChooseLargePicture(benchmark::State& state) {
  PictureSaver saver;
  if (!saver.Start(96)) {
    state.SkipWithError("no saver");
    return;
  }
  const std::string large = (saver.dir / "gross.bmp").string();
  testing_support::WriteTestBitmap(large, 4000, 3000);
  std::ofstream(saver.dir / "control.ini")
      << "[ScreenSaver.Bildsvep]\nFade=1\nNumFade=32\nActiveList=1\nNumEntries1=1\nEntry1_1="
      << large << "\n";
  for (auto _ : state) {
    ChoosePicture();
    if (!pictureBitmap) {
      state.SkipWithError("the large picture was not loaded");
      break;
    }
  }
  saver.Stop();
}

BENCHMARK(BM_PictureMove)
    ->Apply(MoveArgs)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(3000);
BENCHMARK(BM_StepSplit)
    ->Args({96, 0})
    ->Args({96, 1})
    ->Args({192, 0})
    ->Args({192, 1})
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(3000);
BENCHMARK(BM_RevealStep)
    ->Args({0, 0})
    ->Args({0, 90})
    ->Args({1, 0})
    ->Args({10, 0})
    ->Args({10, 90})
    ->Args({11, 0})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UnitFloor)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PixelCall)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ChooseLargePicture)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
