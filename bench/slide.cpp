// The cost of one move, not paced (the headless backend draws as fast as it can, as a slide
// time of 0 does): SlideNextTile with all its pixel steps and no picture, on the saver window of
// the headless backend, beside the floor of the same bytes moved with memcpy (two tile copies
// and two one-pixel wiping lines per pixel step), measured move by move in the same loop on the
// saver's own buffers (floor_us, floor_ratio) and on its own (BM_MemcpyFloor); and beside the
// slide as first written, which draws every pixel step (literal_us, literal_ratio: its time
// over the slide's), one move of each in turn.
// BM_PictureMove: the same with the picture revealed during the moves (default settings: 4 fade
// steps, darkening; a 480 x 320 picture, the largest the area budget lets whole), through the
// planned passes, the slide and the slide as first written taking the moves in turn, and after
// each pair a horizontal move of the memcpy floor on buffers of its own (floor_us, floor_ratio:
// the slide's time over the floor's). Each of the slide's moves thus starts with the caches as
// the other two leave them; with a fourth argument of 1 the slide makes every move, one after
// another, as in the saver (no literal or floor figures then).
//
// Arguments: screen width, screen height, tile width (the smallest and the largest that the
// width search can take at that width, and 128 at 1920), and for BM_Move 0 for horizontal moves
// (tile-width steps) or 1 for vertical moves (tile-height steps), for BM_PictureMove 1 for the
// slide alone.
#include "engine/slide.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/cycle.h"
#include "engine/grid.h"
#include "engine/planning.h"
#include "engine/picture.h"
#include "engine/reveal.h"
#include "host/startup.h"
#include "literal_slide.h"
#include "platform/backend/headless/headless.h"
#include "platform/gdi/internal.h"
#include "platform/win.h"
#include "support/bitmap_file.h"
#include "resources/resources.h"

using namespace win;

namespace {

// A clock start whose low 16 bits seed the generator so that the width search takes `tileWidth`.
uint32_t ClockFor(uint16_t screenWidth, uint16_t tileWidth) {
  for (uint32_t seed = 0; seed < 0x10000; ++seed) {
    SeedRandom(seed);
    if (ChooseTileWidth(screenWidth) == tileWidth) return seed;
  }
  return 0;
}

struct Saver {
  HWND window;
  bool Start(int width, int height, uint16_t tileWidth) {
    headless::Config config;
    config.width = width;
    config.height = height;
    config.clockStart = ClockFor(width, tileWidth);
    config.runFor = 0xFFFFFFFF;
    headless::Install(config);
    UseResources(bildsvep::Resources());
    programInstance = HINSTANCE(1);
    // The saver's own section, so that a settings file of the benchmark's is read.
    LoadString(programInstance, 1007, sectionName, 40);
    WNDCLASS wc;
    wc.lpfnWndProc = SCREENSAVERPROC;
    wc.lpszClassName = "BenchSaver";
    RegisterClass(&wc);
    window = CreateWindowEx(WS_EX_TOPMOST, "BenchSaver", "", WS_POPUP | WS_VISIBLE, 0, 0, width,
                            height, HWND(), HMENU(), HINSTANCE(), nullptr);
    // Let the first paint happen so the window shows the copy.
    MSG msg;
    while (PeekMessage(&msg, HWND(), 0, 0, PM_REMOVE)) {
      if (msg.message == WM_TIMER) continue;
      DispatchMessage(&msg);
    }
    return window && grid.tileWidth == tileWidth && screenCopy;
  }
  void Stop() { DestroyWindow(window); }
};

// One move along the chosen axis, towards the middle of the grid so every move is legal.
uint8_t NextMove(bool vertical) {
  if (vertical) return grid.tileRow[0] > 0 ? kHoleUp : kHoleDown;
  return grid.tileColumn[0] > 0 ? kHoleLeft : kHoleRight;
}

// The same bytes with memcpy: at every pixel step a black line on two screen-sized buffers
// and the tile copied into both at its new place; the tile goes back and forth by a cell. Beside
// the moves it works on the saver's own buffers (the window's pixels, screenCopy and the tile's
// bitmap), so both meet the same caches and pages and the ratio shows the calls' own cost.
struct MemcpyFloor {
  MemcpyFloor(int width, int height, int tw, int th, bool vertical)
      : owned(size_t(width) * height * 2 + size_t(tw) * th, 0x123456),
        width(width),
        tw(tw),
        th(th),
        vertical(vertical),
        window(owned.data()),
        copy(window + size_t(width) * height),
        tile(copy + size_t(width) * height),
        x0((width / tw / 2) * tw),
        y0((height / th / 2) * th) {}
  MemcpyFloor(int width, int height, int tw, int th, bool vertical, uint32_t* window,
              uint32_t* copy, const uint32_t* tile)
      : width(width),
        tw(tw),
        th(th),
        vertical(vertical),
        window(window),
        copy(copy),
        tile(tile),
        x0((width / tw / 2) * tw),
        y0((height / th / 2) * th) {}

  void Move() {
    const uint32_t black = 0;
    int x = x0, y = y0;
    for (int s = 0, steps = vertical ? th : tw; s < steps; ++s) {
      for (uint32_t* p : {window, copy}) {
        if (vertical) {
          for (int i = 0; i < tw; ++i) std::memcpy(p + size_t(y) * width + x + i, &black, 4);
        } else {
          for (int j = 0; j < th; ++j) std::memcpy(p + size_t(y + j) * width + x, &black, 4);
        }
      }
      if (vertical)
        y += direction;
      else
        x += direction;
      for (uint32_t* p : {window, copy}) {
        for (int j = 0; j < th; ++j)
          std::memcpy(p + size_t(y + j) * width + x, tile + size_t(j) * tw, size_t(tw) * 4);
      }
    }
    if (vertical)
      y0 += direction * th;
    else
      x0 += direction * tw;
    direction = -direction;
    benchmark::DoNotOptimize(window);
    benchmark::DoNotOptimize(copy);
    benchmark::ClobberMemory();
  }

  int64_t Bytes() const {
    return int64_t(vertical ? th : tw) * (2 * tw * th + 2 * (vertical ? tw : th)) * 4;
  }

  std::vector<uint32_t> owned;  // the standalone floor's buffers
  int width, tw, th;
  bool vertical;
  uint32_t* window;
  uint32_t* copy;
  const uint32_t* tile;
  int x0, y0, direction = 1;
};

std::string Label(int tw, int th, bool vertical) {
  return std::to_string(tw) + "x" + std::to_string(th) + (vertical ? " vertical" : " horizontal");
}

// Each iteration is one move, timed alone; the floor runs right after it under the same
// conditions, and "floor_ratio" is the moves' time over the floor's.
void BM_Move(benchmark::State& state) {
  const int width = state.range(0), height = state.range(1);
  const bool vertical = state.range(3) != 0;
  // The default settings, whatever the machine's own file says.
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "bildsvep-bench-move";
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "control.ini") << "";
  SetProfileDirectory(dir.string());
  Saver saver;
  if (!saver.Start(width, height, static_cast<uint16_t>(state.range(2)))) {
    state.SkipWithError("no saver window with that tile");
    return;
  }
  gdi::Target windowPixels;
  gdi::Bitmap* copyBitmap = gdi::FindBitmap(screenCopy);
  gdi::Bitmap* tileBitmap = gdi::FindBitmap(slidingTileBitmap);
  if (!user::WindowTarget(saver.window, true, &windowPixels) || !copyBitmap || !tileBitmap ||
      windowPixels.stride != width) {
    state.SkipWithError("the saver's buffers are not as expected");
    return;
  }
  MemcpyFloor floor(width, height, grid.tileWidth, grid.tileHeight, vertical, windowPixels.pixels,
                    copyBitmap->pixels.data(), tileBitmap->pixels.data());
  using Clock = std::chrono::steady_clock;
  double moveSeconds = 0, floorSeconds = 0, literalSeconds = 0;
  for (auto _ : state) {
    movePlan.moveList[0] = NextMove(vertical);
    movePlan.moveCount = 1;
    movePlan.nextMove = 0;
    Clock::time_point t0 = Clock::now();
    benchmark::DoNotOptimize(SlideNextTile(saver.window));
    Clock::time_point t1 = Clock::now();
    floor.Move();
    Clock::time_point t2 = Clock::now();
    movePlan.moveList[0] = NextMove(vertical);
    movePlan.moveCount = 1;
    movePlan.nextMove = 0;
    Clock::time_point t3 = Clock::now();
    benchmark::DoNotOptimize(LiteralSlideNextTile(saver.window));
    Clock::time_point t4 = Clock::now();
    double move = std::chrono::duration<double>(t1 - t0).count();
    moveSeconds += move;
    floorSeconds += std::chrono::duration<double>(t2 - t1).count();
    literalSeconds += std::chrono::duration<double>(t4 - t3).count();
    state.SetIterationTime(move);
  }
  state.SetBytesProcessed(state.iterations() * floor.Bytes());
  state.counters["floor_us"] = benchmark::Counter(floorSeconds * 1e6 / state.iterations());
  state.counters["floor_ratio"] = benchmark::Counter(moveSeconds / floorSeconds);
  state.counters["literal_us"] = benchmark::Counter(literalSeconds * 1e6 / state.iterations());
  state.counters["literal_ratio"] = benchmark::Counter(literalSeconds / moveSeconds);
  state.SetLabel(Label(grid.tileWidth, grid.tileHeight, vertical));
  saver.Stop();
}

void BM_MemcpyFloor(benchmark::State& state) {
  const int width = state.range(0), height = state.range(1), tw = state.range(2);
  const bool vertical = state.range(3) != 0;
  const int th = FitTileHeight(tw, 96, 96, height);
  MemcpyFloor floor(width, height, tw, th, vertical);
  for (auto _ : state) floor.Move();
  state.SetBytesProcessed(state.iterations() * floor.Bytes());
  state.SetLabel(Label(tw, th, vertical));
}

// The planned moves with the picture revealed (and darkened) on the way; each iteration is a
// move of the slide and the next move by the slide as first written.
void BM_PictureMove(benchmark::State& state) {
  const int width = state.range(0), height = state.range(1);
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("bildsvep-bench-slide-" + std::to_string(width));
  std::filesystem::create_directories(dir);
  const std::string bitmap = (dir / "bild.bmp").string();
  testing_support::WriteTestBitmap(bitmap, 480, 320);
  std::ofstream(dir / "control.ini") << "[ScreenSaver.Bildsvep]\nActiveList=1\nNumEntries1=1\n"
                                     << "Entry1_1=" << bitmap << "\n";
  SetProfileDirectory(dir.string());
  Saver saver;
  if (!saver.Start(width, height, static_cast<uint16_t>(state.range(2))) || !pictureBitmap) {
    state.SkipWithError("no saver window with that tile and picture");
    return;
  }
  const bool alone = state.range(3) != 0;
  // The floor on buffers of its own, so that the saver's pictures stay as the moves leave them.
  MemcpyFloor floor(alone ? 0 : width, alone ? 0 : height, grid.tileWidth, grid.tileHeight, false);
  using Clock = std::chrono::steady_clock;
  double moveSeconds = 0, literalSeconds = 0, floorSeconds = 0;
  uint64_t units = 0, moves = 0;
  bool darkening = false;
  auto next = [&] {
    if (movePlan.nextMove < movePlan.moveCount && revealPhase != 2 && revealPhase != 12) return;
    state.PauseTiming();
    if (darkening) {
      SyncPlannedCells();
      PlanPicturePass(saver.window);
    } else {
      PlanDarkeningPass();
    }
    darkening = !darkening;
    state.ResumeTiming();
  };
  for (auto _ : state) {
    next();
    uint32_t before = revealRemaining;
    Clock::time_point t0 = Clock::now();
    benchmark::DoNotOptimize(SlideNextTile(saver.window));
    Clock::time_point t1 = Clock::now();
    units += before - revealRemaining;
    ++moves;
    const double move = std::chrono::duration<double>(t1 - t0).count();
    moveSeconds += move;
    state.SetIterationTime(move);
    if (alone) continue;
    next();
    before = revealRemaining;
    Clock::time_point t2 = Clock::now();
    benchmark::DoNotOptimize(LiteralSlideNextTile(saver.window));
    Clock::time_point t3 = Clock::now();
    units += before - revealRemaining;
    ++moves;
    floor.Move();
    Clock::time_point t4 = Clock::now();
    literalSeconds += std::chrono::duration<double>(t3 - t2).count();
    floorSeconds += std::chrono::duration<double>(t4 - t3).count();
  }
  const double n = double(state.iterations());
  state.counters["move_us"] = benchmark::Counter(moveSeconds * 1e6 / n);
  state.counters["units_per_move"] = benchmark::Counter(double(units) / double(moves));
  if (!alone) {
    state.counters["literal_us"] = benchmark::Counter(literalSeconds * 1e6 / n);
    state.counters["literal_ratio"] = benchmark::Counter(literalSeconds / moveSeconds);
    state.counters["floor_us"] = benchmark::Counter(floorSeconds * 1e6 / n);
    state.counters["floor_ratio"] = benchmark::Counter(moveSeconds / floorSeconds);
  }
  state.SetLabel(std::to_string(grid.tileWidth) + "x" + std::to_string(grid.tileHeight) +
                 ", picture 480x320, 4 fade steps, darkening" +
                 (alone ? ", the slide alone" : ""));
  saver.Stop();
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
}

// Smallest and largest tile widths of the search at each width, and 128 at 1920.
void Sizes(benchmark::internal::Benchmark* b) {
  const int sizes[][5] = {{640, 480, 32, 64, 0}, {1920, 1080, 96, 192, 128},
                          {3840, 2160, 192, 384, 0}};
  for (const auto& s : sizes)
    for (int tile : {s[2], s[3], s[4]})
      if (tile)
        for (int vertical : {0, 1}) b->Args({s[0], s[1], tile, vertical});
}

BENCHMARK(BM_Move)->Apply(Sizes)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MemcpyFloor)->Apply(Sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PictureMove)
    ->Args({1920, 1080, 128, 0})
    ->Args({3840, 2160, 384, 0})
    ->Args({640, 480, 64, 0})
    ->Args({1920, 1080, 128, 1})
    ->Args({3840, 2160, 384, 1})
    ->Args({640, 480, 64, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
