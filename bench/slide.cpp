// The cost of one move: SlideNextTile with all its pixel steps and no picture, on the saver
// window of the headless backend, beside the floor of the same bytes moved with memcpy (two
// tile copies and two one-pixel wiping lines per pixel step), measured move by move in the
// same loop on the saver's own buffers (floor_us, floor_ratio) and on its own (BM_MemcpyFloor).
//
// Arguments: screen width, screen height, tile width (the smallest and the largest that the
// width search can take at that width), and 0 for horizontal moves (tile-width steps) or 1 for
// vertical moves (tile-height steps).
#include "engine/slide.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "engine/cycle.h"
#include "engine/grid.h"
#include "engine/planning.h"
#include "host/startup.h"
#include "platform/backend/headless/headless.h"
#include "platform/gdi/internal.h"
#include "platform/win.h"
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
  double moveSeconds = 0, floorSeconds = 0;
  for (auto _ : state) {
    movePlan.moveList[0] = NextMove(vertical);
    movePlan.moveCount = 1;
    movePlan.nextMove = 0;
    Clock::time_point t0 = Clock::now();
    benchmark::DoNotOptimize(SlideNextTile(saver.window));
    Clock::time_point t1 = Clock::now();
    floor.Move();
    Clock::time_point t2 = Clock::now();
    double move = std::chrono::duration<double>(t1 - t0).count();
    moveSeconds += move;
    floorSeconds += std::chrono::duration<double>(t2 - t1).count();
    state.SetIterationTime(move);
  }
  state.SetBytesProcessed(state.iterations() * floor.Bytes());
  state.counters["floor_us"] = benchmark::Counter(floorSeconds * 1e6 / state.iterations());
  state.counters["floor_ratio"] = benchmark::Counter(moveSeconds / floorSeconds);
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

// Smallest and largest tile widths of the search at each width.
void Sizes(benchmark::internal::Benchmark* b) {
  const int sizes[][4] = {{640, 480, 32, 64}, {1920, 1080, 96, 192}, {3840, 2160, 192, 384}};
  for (const auto& s : sizes)
    for (int tile : {s[2], s[3]})
      for (int vertical : {0, 1}) b->Args({s[0], s[1], tile, vertical});
}

BENCHMARK(BM_Move)->Apply(Sizes)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MemcpyFloor)->Apply(Sizes)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
