// The saver run as the whole program on the headless backend: what the frames show, what the
// trace says of passes and moves, repeatability, and every failure that stops the animation.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "support/run_headless.h"

using namespace testing_support;

namespace {

// Tile sizes are in pixels, the rest in cells. The hole is the one the grid event reports;
// replayed moves do not update it here, since Arrangement keeps its own hole.
struct Grid {
  int tileWidth = 0, tileHeight = 0, columns = 0, rows = 0, holeColumn = 0, holeRow = 0;
};

// Exactly one grid event is required, so a run that built no grid, or built it twice, gives false.
// The sizes are written before the hole is parsed, so *g may be partly filled when the result is
// false.
bool ReadGrid(const HeadlessRun& run, Grid* g) {
  auto grids = Events(run, "grid");
  if (grids.size() != 1) return false;
  g->tileWidth = JsonInt(grids[0], "tileWidth");
  g->tileHeight = JsonInt(grids[0], "tileHeight");
  g->columns = JsonInt(grids[0], "columns");
  g->rows = JsonInt(grids[0], "rows");
  long long c, r;
  if (!JsonPair(grids[0], "hole", &c, &r)) return false;
  g->holeColumn = c;
  g->holeRow = r;
  return true;
}

// Returns the whole name up to its closing quote, so that "pass" and "pass-end" can be told apart
// by plain comparison. A line without an event gives an empty string, which matches none of the
// names tested for.
std::string EventName(const std::string& line) {
  std::string needle = "\"event\":\"";
  size_t at = line.find(needle);
  if (at == std::string::npos) return "";
  at += needle.size();
  return line.substr(at, line.find('"', at) - at);
}

// The tiles' places as the moves of the trace leave them: cells[c][r] is a tile number
// (0 the hole), numbered column by column around the first hole as the grid numbers them.
struct Arrangement {
  // n advances only on cells that get a tile. With 3 columns, 2 rows and the hole at (1,0), column
  // 0 gets 1 and 2, column 1 gets 0 and 3, column 2 gets 4 and 5.
  explicit Arrangement(const Grid& g) : grid(g), cells(g.columns, std::vector<int>(g.rows)) {
    int n = 1;
    for (int c = 0; c < g.columns; ++c)
      for (int r = 0; r < g.rows; ++r)
        cells[c][r] = (c == g.holeColumn && r == g.holeRow) ? 0 : n++;
    holeColumn = g.holeColumn;
    holeRow = g.holeRow;
  }
  Grid grid;
  std::vector<std::vector<int>> cells;
  int holeColumn, holeRow;
};

// Reduces one cell's pixels to a hash, so that a tile's image can be recognised in whatever cell
// it later stands. The multiplication after each pixel makes the order count, not just the set of
// colours; it wraps modulo 2^64. *black ignores the top byte of a pixel, while the hash takes it
// in.
uint64_t CellHash(const std::vector<uint32_t>& pixels, int width, const Grid& g, int c, int r,
                  bool* black) {
  uint64_t h = 1469598103934665603ull;
  *black = true;
  for (int y = r * g.tileHeight; y < (r + 1) * g.tileHeight; ++y) {
    for (int x = c * g.tileWidth; x < (c + 1) * g.tileWidth; ++x) {
      uint32_t p = pixels[static_cast<size_t>(y) * width + x];
      if (p & 0xFFFFFF) *black = false;
      h = (h ^ p) * 1099511628211ull;
    }
  }
  return h;
}

// Skips the six characters of "frame-" and reads eight digits as milliseconds: "frame-00001000"
// gives 1000. Searching from the end keeps a directory with the same text in its name from being
// taken instead.
long long FrameTime(const std::string& path) {
  size_t at = path.rfind("frame-");
  return std::stoll(path.substr(at + 6, 8));
}

// The extra options must come before the "--", because what follows it is the saver's own command
// line, here "/s".
std::vector<std::string> Options(const std::string& screen, int forMs, int everyMs,
                                 std::vector<std::string> extra = {}) {
  std::vector<std::string> o = {
      "--screen", screen, "--for", std::to_string(forMs), "--every", std::to_string(everyMs)};
  o.insert(o.end(), extra.begin(), extra.end());
  o.push_back("--");
  o.push_back("/s");
  return o;
}

// Each division truncates, in this order. A 10 by 10 grid gives n = 10 and a capacity of 1000;
// with fading and numFade 12 the factor is 12 / 6 + 1 = 3, so 3000 / 100 + 1 = 31 moves. With
// numFade 4 the factor is 1 and the result 11.
int MovesPerPass(const Grid& g, int fade, int numFade) {
  int n = (g.columns + g.rows) / 2;
  int capacity = n * n * n * (fade ? numFade / 6 + 1 : 1);
  return capacity / 100 + 1;
}

// Replays the trace's moves against the walk's rules and checks every frame against the tiles
// of the first frame, permuted as the moves up to the frame's time say.
void CheckRun(const HeadlessRun& run, int fade, int numFade, int width, int height) {
  Grid g;
  ASSERT_TRUE(ReadGrid(run, &g));
  // The tiles must cover the screen with no remainder. The cell loops further down rely on this
  // too: they index the frame's pixels by tile size without a bounds check.
  ASSERT_EQ(g.columns * g.tileWidth, width);
  ASSERT_EQ(g.rows * g.tileHeight, height);
  const int perPass = MovesPerPass(g, fade, numFade);

  Arrangement a(g);
  // The arrangement after each move, with the move's time.
  std::vector<std::pair<long long, std::vector<std::vector<int>>>> history;
  // The start gets time -1, earlier than any frame, so history[k] is the arrangement after exactly
  // k moves.
  history.push_back({-1, a.cells});
  int passes = 0, movesInPass = -1, plannedInPass = 0, previous = 0;
  long long stepsInPass = 0, plannedSteps = 0;
  bool passOpen = false;
  for (const std::string& line : run.traceLines) {
    std::string e = EventName(line);
    if (e == "pass") {
      ASSERT_FALSE(passOpen) << "a pass planned before the last one ended: " << line;
      EXPECT_NE(line.find("\"kind\":\"picture\""), std::string::npos) << line;
      plannedInPass = JsonInt(line, "moves");
      plannedSteps = JsonInt(line, "plannedSteps");
      EXPECT_EQ(plannedInPass, perPass) << line;
      passOpen = true;
      movesInPass = 0;
      stepsInPass = 0;
      // The rule against reversals holds within a pass only; the first move of a new pass may undo
      // the last one of the pass before.
      previous = 0;
      ++passes;
    } else if (e == "pass-end") {
      ASSERT_TRUE(passOpen) << line;
      EXPECT_EQ(movesInPass, plannedInPass);
      // One step is one pixel of sliding, so the planned steps must equal the summed widths and
      // heights of the tiles moved.
      EXPECT_EQ(stepsInPass, plannedSteps);
      passOpen = false;
    } else if (e == "move") {
      ASSERT_TRUE(passOpen) << line;
      int d = JsonInt(line, "direction"), tile = JsonInt(line, "tile");
      long long fc, fr, tc, tr;
      ASSERT_TRUE(JsonPair(line, "from", &fc, &fr) && JsonPair(line, "to", &tc, &tr)) << line;
      // Checked with ASSERT because d indexes the offset arrays below.
      ASSERT_TRUE(d >= 1 && d <= 4) << line;
      if (previous) {
        // Odd directions are horizontal and even ones vertical, so a different direction of the
        // same parity is the opposite one. 3 after 1 would slide the same tile straight back; 2
        // after 1 is a turn and allowed.
        EXPECT_FALSE(d != previous && d % 2 == previous % 2) << "reversal: " << line;
      }
      EXPECT_EQ(tc, a.holeColumn) << line;
      EXPECT_EQ(tr, a.holeRow) << line;
      // The offset from the hole to the tile that slides into it, by direction: 1 takes the tile
      // left of the hole, 2 the one above, 3 the one to the right, 4 the one below.
      int dc[] = {0, -1, 0, 1, 0}, dr[] = {0, 0, -1, 0, 1};
      EXPECT_EQ(fc, tc + dc[d]) << line;
      EXPECT_EQ(fr, tr + dr[d]) << line;
      // This has to stop the replay before the next line uses fc and fr as indexes.
      ASSERT_TRUE(fc >= 0 && fr >= 0 && fc < g.columns && fr < g.rows) << "outside: " << line;
      EXPECT_EQ(a.cells[fc][fr], tile) << line;
      a.cells[tc][tr] = tile;
      a.cells[fc][fr] = 0;
      a.holeColumn = fc;
      a.holeRow = fr;
      // With tiles of 64 by 48, a horizontal move adds 64 steps and a vertical one 48.
      stepsInPass += (d % 2) ? g.tileWidth : g.tileHeight;
      previous = d;
      ++movesInPass;
      history.push_back({JsonInt(line, "t"), a.cells});
    }
    // Later moves are judged against the replayed arrangement, so after one wrong move they would
    // all be reported as well. Stopping here leaves the first bad line as the message.
    ASSERT_FALSE(::testing::Test::HasFailure()) << line;
  }
  EXPECT_GT(passes, 2);

  // The copy matched the window at every frame and after every move.
  auto checks = Events(run, "copy-check");
  ASSERT_EQ(checks.size(), 1u);
  EXPECT_GT(JsonInt(checks[0], "checks"), 1000);
  EXPECT_EQ(JsonInt(checks[0], "mismatches"), 0)
      << (Events(run, "copy-mismatch").empty() ? "" : Events(run, "copy-mismatch")[0]);

  std::vector<std::string> frames = FrameFiles(run);
  ASSERT_GT(frames.size(), 10u);
  std::vector<uint32_t> pixels;
  int w, h;
  ASSERT_TRUE(ReadFrame(frames[0], &pixels, &w, &h));
  // The reference images are taken from this frame, so it must show the tiles before any move.
  ASSERT_EQ(FrameTime(frames[0]), 0);
  std::map<int, uint64_t> tileImage;  // tile number -> hash of its image at the start
  for (int c = 0; c < g.columns; ++c) {
    for (int r = 0; r < g.rows; ++r) {
      bool black;
      uint64_t hash = CellHash(pixels, w, g, c, r, &black);
      // Black must mean the hole and nothing else. A tile that was black at the start would make
      // the count of black cells below meaningless.
      EXPECT_EQ(black, history[0].second[c][r] == 0) << "first frame, cell " << c << "," << r;
      tileImage[history[0].second[c][r]] = hash;
    }
  }
  for (const std::string& f : frames) {
    // The comparison is strict: with moves at 50 and 100, the frame at 100 shows only the first of
    // them.
    long long t = FrameTime(f);
    // A frame shows the moves made before its time; the last, at the run's end, all of them.
    size_t k = 0;
    while (k + 1 < history.size() && (history[k + 1].first < t || f == frames.back())) ++k;
    ASSERT_TRUE(ReadFrame(f, &pixels, &w, &h)) << f;
    int blackCells = 0;
    for (int c = 0; c < g.columns; ++c) {
      for (int r = 0; r < g.rows; ++r) {
        bool black;
        uint64_t hash = CellHash(pixels, w, g, c, r, &black);
        blackCells += black;
        EXPECT_EQ(hash, tileImage[history[k].second[c][r]])
            << f << ": cell " << c << "," << r << " after move " << k;
      }
    }
    EXPECT_EQ(blackCells, 1) << f;
    ASSERT_FALSE(::testing::Test::HasFailure()) << f;
  }
}

class SaverRun : public ::testing::TestWithParam<const char*> {};

TEST_P(SaverRun, SixtySecondsOfMovesKeepTheTilesTheCopyAndTheWalksRules) {
  std::string screen = GetParam();
  // stoi stops at the 'x', so "1024x768" gives 1024, and the text after the 'x' gives 768.
  int width = std::stoi(screen), height = std::stoi(screen.substr(screen.find('x') + 1));
  // NumFade 12 triples the move list with fading on.
  std::string ini = "[ScreenSaver.Bildsvep]\nFade=1\nNumFade=12\n";
  // Wide screens write a frame only every two seconds, which halves the pixels to hash and still
  // leaves about 30 frames, well over the 10 that CheckRun asks for.
  HeadlessRun run = RunHeadlessProgram(
      Options(screen, 60000, width > 1024 ? 2000 : 1000, {"--clock", "4242", "--check-copy"}), ini);
  ASSERT_EQ(run.status, 0) << run.stderrText;
  CheckRun(run, 1, 12, width, height);
  auto moves = Events(run, "move");
  // At 50 ms a tick, 60 seconds hold 1200 ticks. With 31 moves a pass, every 32nd tick is a pass
  // end, which leaves about 1163 moves.
  EXPECT_GE(moves.size(), 1100u);  // a move a tick, less one tick per pass end
  auto live = Events(run, "live");
  ASSERT_EQ(live.size(), 1u);
  // Whatever the run created must be released by its end. The text stops after the timers, so any
  // later field of the event is not compared.
  EXPECT_NE(live[0].find("{\"gdiObjects\":0,\"deviceContexts\":0,\"memoryBlocks\":0,"
                         "\"windows\":0,\"timers\":0"),
            std::string::npos)
      << live[0];
}

INSTANTIATE_TEST_SUITE_P(Screens, SaverRun, ::testing::Values("640x480", "1024x768", "1920x1080"));

// No ini text is passed, so the 1 and 4 given to CheckRun are the fade and numFade expected as
// defaults.
TEST(SaverRunOnce, DefaultSettingsGiveAHundredthOfTheListPerPass) {
  HeadlessRun run = RunHeadlessProgram(Options("800x600", 20000, 1000, {"--check-copy"}));
  ASSERT_EQ(run.status, 0) << run.stderrText;
  CheckRun(run, 1, 4, 800, 600);
}

TEST(SaverRunOnce, TheSameClockGivesTheSameFramesAndTrace) {
  auto once = [] {
    return RunHeadlessProgram(Options("640x480", 8000, 400, {"--clock", "987654"}));
  };
  HeadlessRun a = once(), b = once();
  ASSERT_EQ(a.status, 0);
  ASSERT_EQ(b.status, 0);
  // Two runs that did nothing would also be equal, so this and the frame count below make sure
  // there is something to compare.
  EXPECT_GT(Events(a, "move").size(), 100u);
  EXPECT_EQ(a.traceLines, b.traceLines);
  std::vector<std::string> fa = FrameFiles(a), fb = FrameFiles(b);
  ASSERT_EQ(fa.size(), fb.size());
  ASSERT_GT(fa.size(), 10u);
  auto bytes = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  };
  for (size_t i = 0; i < fa.size(); ++i) {
    // Only the file names are compared, from the last slash on, so the two runs may write to
    // different directories.
    EXPECT_EQ(fa[i].substr(fa[i].rfind('/')), fb[i].substr(fb[i].rfind('/')));
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing both images' bytes into the log.
    EXPECT_TRUE(bytes(fa[i]) == bytes(fb[i])) << fa[i];
  }
  // Another clock seeds another game.
  HeadlessRun c = RunHeadlessProgram(Options("640x480", 8000, 400, {"--clock", "987655"}));
  EXPECT_NE(a.traceLines, c.traceLines);
}

TEST(SaverRunOnce, TheTickCountsWrapDoesNotStopTheMoves) {
  // The clock starts a second before 2^32: one move every 50 ms on either side of the wrap.
  HeadlessRun run = RunHeadlessProgram(Options("640x480", 4000, 1000, {"--clock", "4294966296"}));
  ASSERT_EQ(run.status, 0) << run.stderrText;
  auto moves = Events(run, "move");
  long long last = 0;
  int passEnds = 0;
  for (const std::string& line : run.traceLines) {
    std::string e = EventName(line);
    if (e == "pass-end") ++passEnds;
    if (e != "move" && e != "pass-end") continue;
    // Event times count from the start of the run, so the wrap falls at t = 1000. Moves and pass
    // ends each take one tick, and together they must follow each other without a gap: 4000 / 50 =
    // 80 of them.
    EXPECT_EQ(JsonInt(line, "t"), last + 50) << line;
    last = JsonInt(line, "t");
  }
  EXPECT_EQ(static_cast<int>(moves.size()) + passEnds, 80);
}

// CheckRun is not used here, since its rule against reversals cannot hold in one row: a hole that
// reaches an end has no other way to go.
TEST(SaverRunOnce, ASingleRowTurnsBackOnlyAtTheRowsEnds) {
  // A prime height gives one row of the full height; the walk turns back only where it must.
  HeadlessRun run = RunHeadlessProgram(Options("640x479", 30000, 5000, {"--check-copy"}));
  ASSERT_EQ(run.status, 0) << run.stderrText;
  Grid g;
  ASSERT_TRUE(ReadGrid(run, &g));
  ASSERT_EQ(g.rows, 1);
  auto passes = Events(run, "pass");
  ASSERT_GT(passes.size(), 10u);
  int direction = 0;
  for (const std::string& line : run.traceLines) {
    std::string e = EventName(line);
    // A new pass may start in either direction, so the last direction is forgotten.
    if (e == "pass") direction = 0;
    if (e != "move") continue;
    int d = JsonInt(line, "direction");
    EXPECT_TRUE(d == 1 || d == 3) << line;
    long long holeColumn = -1, holeRow = -1;  // where the hole was: the tile moves there
    ASSERT_TRUE(JsonPair(line, "to", &holeColumn, &holeRow)) << line;
    // Direction 1 moves the hole left. Once it stands in column 0 there is no tile to its left,
    // and only direction 3 remains; the last column is the mirror case.
    if (direction && d != direction) {
      EXPECT_TRUE(holeColumn == 0 || holeColumn == g.columns - 1)
          << "a walk along one row turns only at its ends: " << line;
    }
    direction = d;
  }
  auto checks = Events(run, "copy-check");
  ASSERT_EQ(checks.size(), 1u);
  EXPECT_EQ(JsonInt(checks[0], "mismatches"), 0);
  // 30 seconds are 600 ticks. Even passes of a single move, each followed by its pass end, would
  // use half of them for moves.
  EXPECT_GE(Events(run, "move").size(), 300u);
}

// --- failures ---

struct FailureCase {
  // The name of a platform call and which call of it fails, counted from 1. movesShown is the
  // number of moves traced before that, and gridBuilt tells whether the grid event came first.
  const char* failure;
  int movesShown;
  bool gridBuilt;
};

class SaverFailure : public ::testing::TestWithParam<FailureCase> {};

// An unreadable frame counts as not black, so it fails the test instead of passing unnoticed.
bool AllBlack(const std::string& frame) {
  std::vector<uint32_t> pixels;
  int w, h;
  if (!ReadFrame(frame, &pixels, &w, &h)) return false;
  for (uint32_t p : pixels)
    if (p & 0xFFFFFF) return false;
  return true;
}

TEST_P(SaverFailure, TurnsTheWindowBlackStopsTheTimerAndStillEndsOnInput) {
  const FailureCase& c = GetParam();
  // Without input the program has nothing left to wait for once the timer is gone.
  HeadlessRun idle = RunHeadlessProgram(Options("640x480", 5000, 250, {"--fail", c.failure}));
  ASSERT_EQ(idle.status, 0) << idle.stderrText;
  auto stopped = Events(idle, "stopped");
  ASSERT_EQ(stopped.size(), 1u);
  EXPECT_NE(stopped[0].find("\"reason\":\"idle\""), std::string::npos) << stopped[0];
  // The run was allowed 5000 ms. The latest failures listed hit the fourth move, around 200 ms at
  // 50 ms a tick, so the program must go idle soon after.
  EXPECT_LT(JsonInt(stopped[0], "t"), 1000);
  EXPECT_EQ(Events(idle, "grid").size(), c.gridBuilt ? 1u : 0u);
  EXPECT_EQ(static_cast<int>(Events(idle, "move").size()), c.movesShown);
  std::vector<std::string> frames = FrameFiles(idle);
  ASSERT_FALSE(frames.empty());
  EXPECT_TRUE(AllBlack(frames.back())) << frames.back();

  // The second run has a key press at 2000 ms. It keeps the program waiting after the timer is
  // gone, and the exit must come at that moment with code 0.
  HeadlessRun ended =
      RunHeadlessProgram(Options("640x480", 5000, 250, {"--fail", c.failure}), "", "2000 key a\n");
  auto exits = Events(ended, "exit");
  ASSERT_EQ(exits.size(), 1u) << ended.stderrText;
  EXPECT_EQ(JsonInt(exits[0], "t"), 2000);
  EXPECT_EQ(JsonInt(exits[0], "code"), 0);
  frames = FrameFiles(ended);
  ASSERT_FALSE(frames.empty());
  EXPECT_TRUE(AllBlack(frames.back())) << frames.back();
  // What was created before the failing call has to be released as well, at whichever step the
  // start or the move broke off.
  auto live = Events(ended, "live");
  ASSERT_EQ(live.size(), 1u);
  EXPECT_NE(live[0].find("{\"gdiObjects\":0,\"deviceContexts\":0,\"memoryBlocks\":0,"
                         "\"windows\":0,\"timers\":0"),
            std::string::npos)
      << live[0];
}

// Calls in order: at creation GetDC 1; GlobalAlloc/GlobalLock 1 and 2 (the reveal lists), 3
// (the move list); CreateCompatibleBitmap 1 (bevels), 2 (screen copy), 3 (sliding tile);
// CreateCompatibleDC 1 (bevels), 2 (capture), 3 (bevelled copy), 4 (the first repaint);
// SetTimer 1. Each move then takes a GetDC and two CreateCompatibleDC: the fourth move's are
// GetDC 5 and CreateCompatibleDC 11 and 12.
INSTANTIATE_TEST_SUITE_P(
    Failures, SaverFailure,
    ::testing::Values(
        FailureCase{"GetDC:1", 0, false}, FailureCase{"GlobalAlloc:1", 0, false},
        FailureCase{"GlobalLock:1", 0, false}, FailureCase{"GlobalAlloc:2", 0, false},
        FailureCase{"GlobalLock:2", 0, false}, FailureCase{"CreateCompatibleBitmap:1", 0, false},
        FailureCase{"CreateCompatibleDC:1", 0, false}, FailureCase{"GlobalAlloc:3", 0, true},
        FailureCase{"GlobalLock:3", 0, true}, FailureCase{"CreateCompatibleBitmap:2", 0, true},
        FailureCase{"CreateCompatibleBitmap:3", 0, true},
        FailureCase{"CreateCompatibleDC:2", 0, true}, FailureCase{"CreateCompatibleDC:3", 0, true},
        FailureCase{"SetTimer:1", 0, true}, FailureCase{"GetDC:5", 3, true},
        FailureCase{"CreateCompatibleDC:11", 3, true},
        FailureCase{"CreateCompatibleDC:12", 3, true}),
    [](const ::testing::TestParamInfo<FailureCase>& info) {
      std::string name = info.param.failure;
      for (char& ch : name)
        if (ch == ':') ch = '_';
      return name;
    });

}  // namespace
