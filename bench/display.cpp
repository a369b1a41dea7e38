// The real binary under Xvfb: time from start to the first frame of tiles, and the CPU that
// `bildsvep /s` and the X server spend per second of wall time while it runs (tiles sliding,
// paced at the default slide time), and per move: cpu_per_move_us, with moves_per_s and
// frames_per_move as the binary counts them (BILDSVEP_FRAME_COUNTS). The third argument 1 runs
// bildsvep-literal instead, the binary with the slide as first written (every pixel step drawn),
// whose figures stand beside the real one's in the same run; 2 runs the floor, a minimal X
// client that shows the same moves at the same pace (each move's rectangle, the tile and the
// strip behind it, put from shared memory once a refresh) and does nothing else.
//
// Xlib is loaded at run time (this program links only the headless side of the tree). The
// binary is looked for next to this program; BILDSVEP_BENCH_SECONDS shortens the CPU runs.
//
// The CPU runs hold the saver's start clock with BILDSVEP_START_TICKS (read by the real
// backend: the tick count stands at that value until the program first waits), so its random
// seed, and with it the tile size, is the same on every run: a start at 14 gives 128-pixel wide
// tiles at 1920x1080 (15 columns of 128x120), and the start that the width search takes to 384
// at 3840x2160 (10 columns of 384x360) is found likewise. The tile width seen on the screen is
// reported.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/shm.h>
#include <time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// From the program (Xlib's macros keep its headers out): the width search and the generator
// that the saver seeds from its start clock.
uint16_t ChooseTileWidth(uint16_t screenWidth);
namespace win {
void SeedRandom(unsigned seed);
}

namespace {

using Clock = std::chrono::steady_clock;

struct Xlib {
  void* lib = nullptr;
  Display* (*open)(const char*);
  int (*close)(Display*);
  XImage* (*getImage)(Display*, Drawable, int, int, unsigned, unsigned, unsigned long, int);
  int (*setBackground)(Display*, Window, unsigned long);
  int (*clear)(Display*, Window);
  int (*sync)(Display*, Bool);

  bool Load() {
    lib = dlopen("libX11.so.6", RTLD_NOW);
    if (!lib) return false;
    open = reinterpret_cast<decltype(open)>(dlsym(lib, "XOpenDisplay"));
    close = reinterpret_cast<decltype(close)>(dlsym(lib, "XCloseDisplay"));
    getImage = reinterpret_cast<decltype(getImage)>(dlsym(lib, "XGetImage"));
    setBackground = reinterpret_cast<decltype(setBackground)>(dlsym(lib, "XSetWindowBackground"));
    clear = reinterpret_cast<decltype(clear)>(dlsym(lib, "XClearWindow"));
    sync = reinterpret_cast<decltype(sync)>(dlsym(lib, "XSync"));
    return open && close && getImage && setBackground && clear && sync;
  }
};
Xlib x;

// What the floor needs besides, loaded in its own process only.
struct FloorXlib {
  Window (*createWindow)(Display*, Window, int, int, unsigned, unsigned, unsigned, int, unsigned,
                         Visual*, unsigned long, XSetWindowAttributes*);
  int (*mapRaised)(Display*, Window);
  GC (*createGC)(Display*, Drawable, unsigned long, XGCValues*);
  int (*flush)(Display*);
  int (*eventsQueued)(Display*, int);
  int (*nextEvent)(Display*, XEvent*);
  XImage* (*shmCreateImage)(Display*, Visual*, unsigned, int, char*, XShmSegmentInfo*, unsigned,
                            unsigned);
  Bool (*shmAttach)(Display*, XShmSegmentInfo*);
  Bool (*shmPutImage)(Display*, Drawable, GC, XImage*, int, int, int, int, unsigned, unsigned,
                      Bool);

  bool Load() {
    void* ext = dlopen("libXext.so.6", RTLD_NOW);
    if (!ext) return false;
    auto sym = [](void* lib, const char* name) { return dlsym(lib, name); };
    createWindow = reinterpret_cast<decltype(createWindow)>(sym(x.lib, "XCreateWindow"));
    mapRaised = reinterpret_cast<decltype(mapRaised)>(sym(x.lib, "XMapRaised"));
    createGC = reinterpret_cast<decltype(createGC)>(sym(x.lib, "XCreateGC"));
    flush = reinterpret_cast<decltype(flush)>(sym(x.lib, "XFlush"));
    eventsQueued = reinterpret_cast<decltype(eventsQueued)>(sym(x.lib, "XEventsQueued"));
    nextEvent = reinterpret_cast<decltype(nextEvent)>(sym(x.lib, "XNextEvent"));
    shmCreateImage = reinterpret_cast<decltype(shmCreateImage)>(sym(ext, "XShmCreateImage"));
    shmAttach = reinterpret_cast<decltype(shmAttach)>(sym(ext, "XShmAttach"));
    shmPutImage = reinterpret_cast<decltype(shmPutImage)>(sym(ext, "XShmPutImage"));
    return createWindow && mapRaised && createGC && flush && eventsQueued && nextEvent &&
           shmCreateImage && shmAttach && shmPutImage;
  }
};

// The floor: a full-screen window of grey tiles with a hole, and moves back to back, each
// `slideMs` long, a frame at every refresh (60 Hz) from the move's start and one at its end, as
// the saver paces them. A frame moves the tile in the image as far as its time says, blackens
// the strip behind it, and puts that one rectangle; the last frame's taking is read before the
// image is written again. Moves and frames are counted in `counts` as the saver counts them.
[[noreturn]] void RunFloor(const std::string& display, int width, int height, int tileWidth,
                           int tileHeight, const std::string& counts) {
  FloorXlib f;
  Display* d = x.open(display.c_str());
  if (!d || !f.Load()) _exit(2);
  struct Counts {
    uint64_t moves, frames;
  };
  Counts* c = nullptr;
  if (int fd = open(counts.c_str(), O_RDWR | O_CREAT, 0600); fd >= 0) {
    if (ftruncate(fd, sizeof(Counts)) == 0) {
      void* p = mmap(nullptr, sizeof(Counts), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
      if (p != MAP_FAILED) c = static_cast<Counts*>(p);
    }
    ::close(fd);
  }
  const int screen = DefaultScreen(d);
  XSetWindowAttributes a{};
  a.override_redirect = True;
  Window w = f.createWindow(d, RootWindow(d, screen), 0, 0, width, height, 0, CopyFromParent,
                            InputOutput, CopyFromParent, CWOverrideRedirect, &a);
  XShmSegmentInfo info{};
  XImage* img = f.shmCreateImage(d, DefaultVisual(d, screen), DefaultDepth(d, screen), ZPixmap,
                                 nullptr, &info, width, height);
  if (!img) _exit(3);
  info.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(img->bytes_per_line) * height,
                      IPC_CREAT | 0600);
  info.shmaddr = img->data = static_cast<char*>(shmat(info.shmid, nullptr, 0));
  shmctl(info.shmid, IPC_RMID, nullptr);
  info.readOnly = True;
  if (!f.shmAttach(d, &info)) _exit(4);
  GC gc = f.createGC(d, w, 0, nullptr);
  auto at = [&](int px, int py) {
    return reinterpret_cast<uint32_t*>(img->data + static_cast<size_t>(py) * img->bytes_per_line) +
           px;
  };
  const int columns = width / tileWidth, rows = height / tileHeight;
  for (int py = 0; py < height; ++py)
    for (int px = 0; px < width; ++px) {
      const int tx = px % tileWidth, ty = py % tileHeight;
      *at(px, py) = px >= columns * tileWidth || py >= rows * tileHeight ? 0
                    : tx == tileWidth - 1 || ty == tileHeight - 1        ? 0x808080
                    : tx == 0 || ty == 0                                 ? 0xFFFFFF
                                                                         : 0xC0C0C0;
    }
  int holeColumn = columns - 1, holeRow = rows - 1;
  for (int py = holeRow * tileHeight; py < (holeRow + 1) * tileHeight; ++py)
    std::memset(at(holeColumn * tileWidth, py), 0, static_cast<size_t>(tileWidth) * 4);
  f.mapRaised(d, w);
  x.sync(d, False);
  f.shmPutImage(d, w, gc, img, 0, 0, 0, 0, width, height, False);
  x.sync(d, False);
  unsigned long lastSent = 0;
  bool pending = false;
  auto awaitTaken = [&] {
    if (!pending) return;
    while (static_cast<long>(LastKnownRequestProcessed(d) - lastSent) < 0) {
      XEvent e;
      f.nextEvent(d, &e);
    }
    while (f.eventsQueued(d, QueuedAlready) > 0) {
      XEvent e;
      f.nextEvent(d, &e);
    }
    pending = false;
  };
  constexpr int kRate = 60, kSlideMs = 60;
  timespec next;
  clock_gettime(CLOCK_MONOTONIC, &next);
  unsigned seed = 1;
  int previous = 0;
  for (;;) {
    // A neighbour of the hole, never straight back.
    int dx = 0, dy = 0, dir = 0;
    do {
      seed = seed * 214013 + 2531011;
      dir = static_cast<int>((seed >> 16) % 4) + 1;
      dx = dir == 1 ? -1 : dir == 3 ? 1 : 0, dy = dir == 2 ? -1 : dir == 4 ? 1 : 0;
    } while (holeColumn + dx < 0 || holeColumn + dx >= columns || holeRow + dy < 0 ||
             holeRow + dy >= rows || (previous && dir != previous && dir % 2 == previous % 2));
    previous = dir;
    const int fromX = (holeColumn + dx) * tileWidth, fromY = (holeRow + dy) * tileHeight;
    const int toX = holeColumn * tileWidth, toY = holeRow * tileHeight;
    const int span = dx ? tileWidth : tileHeight;
    const timespec start = next;
    int done = 0;  // pixels moved
    if (c) ++c->moves;
    for (int frame = 1;; ++frame) {
      const long ms = std::min<long>(kSlideMs, frame * 1000L / kRate);
      long ns = start.tv_nsec + (frame * 1000000000L / kRate < kSlideMs * 1000000L
                                     ? frame * 1000000000L / kRate
                                     : kSlideMs * 1000000L);
      next.tv_sec = start.tv_sec + ns / 1000000000L, next.tv_nsec = ns % 1000000000L;
      clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
      const int to = static_cast<int>(span * ms / kSlideMs);
      awaitTaken();
      // The tile from `done` to `to` pixels of its way; rows in the order that keeps it whole.
      const int ox = fromX + (toX - fromX) * done / span, oy = fromY + (toY - fromY) * done / span;
      const int nx = fromX + (toX - fromX) * to / span, ny = fromY + (toY - fromY) * to / span;
      if (ny > oy)
        for (int r = tileHeight - 1; r >= 0; --r)
          std::memmove(at(nx, ny + r), at(ox, oy + r), static_cast<size_t>(tileWidth) * 4);
      else
        for (int r = 0; r < tileHeight; ++r)
          std::memmove(at(nx, ny + r), at(ox, oy + r), static_cast<size_t>(tileWidth) * 4);
      // The strip it uncovered, and the rectangle of both.
      const int left = std::min(ox, nx), top = std::min(oy, ny);
      const int right = std::max(ox, nx) + tileWidth, bottom = std::max(oy, ny) + tileHeight;
      const int stripX = nx > ox ? ox : nx + tileWidth, stripY = ny > oy ? oy : ny + tileHeight;
      if (nx != ox)
        for (int py = top; py < bottom; ++py)
          std::fill(at(stripX, py), at(stripX + std::abs(nx - ox), py), 0u);
      if (ny != oy)
        for (int py = stripY; py < stripY + std::abs(ny - oy); ++py)
          std::fill(at(left, py), at(right, py), 0u);
      f.shmPutImage(d, w, gc, img, left, top, left, top, right - left, bottom - top, True);
      lastSent = NextRequest(d) - 1;
      pending = true;
      f.flush(d);
      if (c) ++c->frames;
      done = to;
      if (ms >= kSlideMs) break;
    }
    holeColumn += dx, holeRow += dy;
  }
}

std::string BuildDir() {
  char path[4096];
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return ".";
  path[n] = 0;
  std::string s(path);
  return s.substr(0, s.rfind('/'));
}

pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
            int keepFd = -1) {
  pid_t pid = fork();
  if (pid != 0) return pid;
  for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
  int null = open("/dev/null", O_RDWR);
  dup2(null, 0), dup2(null, 1), dup2(null, 2);
  for (int fd = 3; fd < 1024; ++fd)
    if (fd != keepFd) ::close(fd);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  execvp(args[0], args.data());
  _exit(127);
}

void Stop(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  for (int i = 0; i < 200; ++i) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

// CPU seconds the process (all its threads) has used so far: the scheduler's own count in
// nanoseconds, where user and system time come in clock ticks of 10 ms, too coarse for a process
// that uses a hundredth of a CPU.
double CpuSeconds(pid_t pid) {
  double total = 0;
  bool counted = false;
  const std::string dir = "/proc/" + std::to_string(pid) + "/task";
  if (DIR* tasks = opendir(dir.c_str())) {
    while (dirent* t = readdir(tasks)) {
      if (t->d_name[0] == '.') continue;
      std::ifstream f(dir + "/" + t->d_name + "/schedstat");
      unsigned long long ns = 0;
      if (f >> ns) total += static_cast<double>(ns) / 1e9, counted = true;
    }
    closedir(tasks);
  }
  if (counted) return total;
  std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(f, line);
  size_t close = line.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream rest(line.substr(close + 2));
  std::string field;
  unsigned long long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && rest >> field; ++i) {
    if (i == 14) utime = std::stoull(field);
    if (i == 15) stime = std::stoull(field);
  }
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// A private Xvfb with a plain teal desktop.
struct Server {
  pid_t pid = -1;
  std::string display;
  Display* dpy = nullptr;
  std::string runtime;

  bool Start(int width, int height) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    char geometry[64];
    snprintf(geometry, sizeof geometry, "%dx%dx24", width, height);
    pid = Spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", geometry, "-dpi",
                 "96", "-noreset", "-nolisten", "tcp"},
                {}, fds[1]);
    ::close(fds[1]);
    char buf[32] = {};
    ssize_t n = read(fds[0], buf, sizeof buf - 1);
    ::close(fds[0]);
    if (n <= 0) return false;
    display = ":" + std::string(buf, strcspn(buf, "\n"));
    dpy = x.open(display.c_str());
    if (!dpy) return false;
    x.setBackground(dpy, DefaultRootWindow(dpy), 0x008080);
    x.clear(dpy, DefaultRootWindow(dpy));
    x.sync(dpy, False);
    char dir[] = "/tmp/bildsvep-bench-XXXXXX";
    if (!mkdtemp(dir)) return false;
    runtime = dir;
    return true;
  }

  ~Server() {
    if (dpy) x.close(dpy);
    Stop(pid);
    if (!runtime.empty()) std::system(("rm -rf " + runtime).c_str());
  }

  // True once the top row shows a tile's light bevel (the desktop is plain teal).
  bool TilesShown(int width) {
    XImage* img = x.getImage(dpy, DefaultRootWindow(dpy), 0, 0, width, 1, 0xFFFFFF, ZPixmap);
    if (!img) return false;
    bool shown = false;
    for (int i = 0; i < width && !shown; ++i) {
      unsigned long p = XGetPixel(img, i, 0);
      shown = p == 0xC0C0C0 || p == 0xFFFFFF;
    }
    XDestroyImage(img);
    return shown;
  }

  // Width of the first tile of the top row: its light top edge runs to the dark corner pixel.
  // 0 when the row does not start with a tile (the hole is there).
  int FirstTileWidth(int width) {
    XImage* img = x.getImage(dpy, DefaultRootWindow(dpy), 0, 0, width, 1, 0xFFFFFF, ZPixmap);
    if (!img) return 0;
    auto light = [&](int i) {
      unsigned long p = XGetPixel(img, i, 0);
      return p == 0xC0C0C0 || p == 0xFFFFFF;
    };
    int w = 0;
    while (w < width && light(w)) ++w;
    XDestroyImage(img);
    return w ? w + 1 : 0;
  }

  // startTicks: the saver's clock at start (see above); 0 leaves it free. counts: the file the
  // binary counts its moves and frames in; empty for none.
  pid_t StartSaver(uint32_t startTicks = 0, const std::string& binary = "bildsvep",
                   const std::string& counts = "") {
    std::vector<std::string> env = {"DISPLAY=" + display, "XDG_RUNTIME_DIR=" + runtime,
                                    "XDG_CONFIG_HOME=" + runtime, "HOME=" + runtime};
    if (startTicks) env.push_back("BILDSVEP_START_TICKS=" + std::to_string(startTicks));
    if (!counts.empty()) env.push_back("BILDSVEP_FRAME_COUNTS=" + counts);
    return Spawn({BuildDir() + "/" + binary, "/s"}, env);
  }
};

bool Ready(benchmark::State& state) {
  if (!x.lib && !x.Load()) {
    state.SkipWithError("libX11.so.6 not found");
    return false;
  }
  if (access((BuildDir() + "/bildsvep").c_str(), X_OK) != 0) {
    state.SkipWithError("no bildsvep binary next to this program");
    return false;
  }
  return true;
}

void FirstFrame(benchmark::State& state) {
  if (!Ready(state)) return;
  int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
  Server server;
  if (!server.Start(width, height)) {
    state.SkipWithError("Xvfb did not start");
    return;
  }
  for (auto _ : state) {
    auto start = Clock::now();
    pid_t saver = server.StartSaver();
    bool shown = false;
    while (!shown && Clock::now() - start < std::chrono::seconds(10)) {
      shown = server.TilesShown(width);
      if (!shown) std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    auto seconds = std::chrono::duration<double>(Clock::now() - start).count();
    Stop(saver);
    if (!shown) {
      state.SkipWithError("no tiles within 10 s");
      return;
    }
    state.SetIterationTime(seconds);
    // Let the server forget the window before the next start.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
}

void RunningCpu(benchmark::State& state) {
  if (!Ready(state)) return;
  int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
  double seconds = 30;
  if (const char* s = std::getenv("BILDSVEP_BENCH_SECONDS")) seconds = std::atof(s);
  Server server;
  if (!server.Start(width, height)) {
    state.SkipWithError("Xvfb did not start");
    return;
  }
  const bool literal = state.range(2) == 1, floor = state.range(2) == 2;
  const std::string binary = literal ? "bildsvep-literal" : "bildsvep";
  if (!floor && access((BuildDir() + "/" + binary).c_str(), X_OK) != 0) {
    state.SkipWithError(("no " + binary + " next to this program").c_str());
    return;
  }
  // 128-pixel tiles at 1920, 384 at 3840.
  const uint16_t wanted = width == 1920 ? 128 : static_cast<uint16_t>(width / 10);
  uint32_t startTicks = 0;
  for (uint32_t seed = 1; seed < 0x10000 && !startTicks; ++seed) {
    win::SeedRandom(seed);
    if (ChooseTileWidth(static_cast<uint16_t>(width)) == wanted) startTicks = seed;
  }
  const std::string countsPath = server.runtime + "/frame-counts";
  for (auto _ : state) {
    pid_t saver = -1;
    if (floor) {
      saver = fork();
      if (saver == 0)
        RunFloor(server.display, width, height, wanted, static_cast<int>(width == 1920 ? 120 : 360),
                 countsPath);
    } else {
      saver = server.StartSaver(startTicks, binary, countsPath);
    }
    auto start = Clock::now();
    while (!server.TilesShown(width) && Clock::now() - start < std::chrono::seconds(10))
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Read before the first move (a timer tick later) can cross the top row.
    int tileWidth = server.FirstTileWidth(width);
    // Start-up is over; measure the saver running on its own.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    struct Counts {
      uint64_t moves, frames;
    };
    const Counts* counts = nullptr;
    if (int fd = open(countsPath.c_str(), O_RDONLY); fd >= 0) {
      void* p = mmap(nullptr, sizeof(Counts), PROT_READ, MAP_SHARED, fd, 0);
      ::close(fd);
      if (p != MAP_FAILED) counts = static_cast<const Counts*>(p);
    }
    const Counts before = counts ? *counts : Counts{};
    double saver0 = CpuSeconds(saver), server0 = CpuSeconds(server.pid);
    auto t0 = Clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    double wall = std::chrono::duration<double>(Clock::now() - t0).count();
    double saverCpu = CpuSeconds(saver) - saver0, serverCpu = CpuSeconds(server.pid) - server0;
    const Counts after = counts ? *counts : Counts{};
    Stop(saver);
    if (counts) munmap(const_cast<Counts*>(counts), sizeof(Counts));
    const double moves = double(after.moves - before.moves);
    if (moves > 0) {
      state.counters["moves_per_s"] = moves / wall;
      state.counters["frames_per_move"] = double(after.frames - before.frames) / moves;
      state.counters["cpu_per_move_us"] = (saverCpu + serverCpu) / moves * 1e6;
    }
    state.SetIterationTime(wall);
    state.counters["saver_cpu_per_s"] = saverCpu / wall;
    state.counters["xserver_cpu_per_s"] = serverCpu / wall;
    state.counters["together_cpu_per_s"] = (saverCpu + serverCpu) / wall;
    state.counters["tile_width"] = tileWidth;
  }
}

}  // namespace

BENCHMARK(FirstFrame)
    ->Args({1920, 1080})
    ->Args({3840, 2160})
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(RunningCpu)
    ->Args({1920, 1080, 2})
    ->Args({1920, 1080, 0})
    ->Args({1920, 1080, 1})
    ->Args({3840, 2160, 2})
    ->Args({3840, 2160, 0})
    ->Args({3840, 2160, 1})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
