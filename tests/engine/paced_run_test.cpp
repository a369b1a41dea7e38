// The headless runner with --pace: a move takes the time it would on a 60 Hz display, so frames
// taken every 5 ms catch the tile part of the way into the hole with the strip behind it black;
// and the run makes the same moves, ends them on the same frames and traces the same events as
// a run without --pace, only later.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "support/bitmap_file.h"
#include "support/run_headless.h"

using namespace testing_support;

namespace {

struct Frame {
  long long t;
  std::string path;
};

std::vector<Frame> Frames(const HeadlessRun& run) {
  std::vector<Frame> out;
  for (const std::string& f : FrameFiles(run))
    out.push_back({std::stoll(f.substr(f.rfind("frame-") + 6, 8)), f});
  return out;
}

// The first frame taken after `t`: a move traced at t is on it (the frame at t itself was taken
// before the move's last frame was shown).
const Frame* FrameAfter(const std::vector<Frame>& frames, long long t) {
  for (const Frame& f : frames)
    if (f.t > t) return &f;
  return nullptr;
}

std::string WithoutTime(const std::string& line) {
  return line.substr(line.find(','));
}

struct Image {
  std::vector<uint32_t> pixels;
  int width = 0, height = 0;
  uint32_t At(int x, int y) const { return pixels[size_t(y) * width + x]; }
};

Image Read(const std::string& path) {
  Image image;
  EXPECT_TRUE(ReadFrame(path, &image.pixels, &image.width, &image.height)) << path;
  return image;
}

// The tile's offset from its old cell towards the hole in `shot`, when the tile stands whole
// there (as it stands in `after` in the hole's cell) and the rest of both cells is black; -1
// otherwise.
int TileOffset(const Image& shot, const Image& after, int tw, int th, long long fc, long long fr,
               long long tc, long long tr) {
  const int dx = int(tc - fc), dy = int(tr - fr);
  const int span = dx ? tw : th;
  const int x0 = std::min(fc, tc) * tw, y0 = std::min(fr, tr) * th;
  const int w = dx ? 2 * tw : tw, h = dy ? 2 * th : th;
  for (int k = 0; k <= span; ++k) {
    // The tile's top-left in the shot.
    const int left = int(fc) * tw + dx * k, top = int(fr) * th + dy * k;
    bool fits = true;
    for (int y = y0; y < y0 + h && fits; ++y)
      for (int x = x0; x < x0 + w && fits; ++x) {
        const bool onTile = x >= left && x < left + tw && y >= top && y < top + th;
        const uint32_t want =
            onTile ? after.At(int(tc) * tw + (x - left), int(tr) * th + (y - top)) : 0;
        fits = (shot.At(x, y) & 0xFFFFFF) == want;
      }
    if (fits) return k;
  }
  return -1;
}

TEST(PacedRun, FramesCatchTheTilePartOfTheWayWithTheStripBehindItBlack) {
  HeadlessRun run = RunHeadlessProgram(
      {"--screen", "640x480", "--for", "1500", "--every", "5", "--pace", "--clock", "77"});
  ASSERT_EQ(run.status, 0) << run.stderrText;
  auto grids = Events(run, "grid");
  ASSERT_EQ(grids.size(), 1u);
  const int tw = JsonInt(grids[0], "tileWidth"), th = JsonInt(grids[0], "tileHeight");
  const std::vector<Frame> frames = Frames(run);
  auto moves = Events(run, "move");
  ASSERT_GE(moves.size(), 15u);
  int seenPartWay = 0;
  for (const std::string& move : moves) {
    const long long end = JsonInt(move, "t"), start = end - 60;  // the default slide time
    if (end > 1500 - 60) continue;  // the run's end cuts it short
    long long fc, fr, tc, tr;
    ASSERT_TRUE(JsonPair(move, "from", &fc, &fr) && JsonPair(move, "to", &tc, &tr));
    const Frame* last = FrameAfter(frames, end);
    ASSERT_NE(last, nullptr);
    const Image after = Read(last->path);
    const int span = fc != tc ? tw : th;
    std::vector<int> offsets;
    for (const Frame& f : frames) {
      if (f.t <= start || f.t > end) continue;
      const int k = TileOffset(Read(f.path), after, tw, th, fc, fr, tc, tr);
      ASSERT_GE(k, 0) << f.path << " during " << move;
      offsets.push_back(k);
    }
    // Frames a refresh apart: 17, 34 and 50 ms into the move, each a third further on.
    std::vector<int> distinct;
    for (int k : offsets) {
      if (!distinct.empty()) {
        ASSERT_GE(k, distinct.back()) << move;
      }
      if (distinct.empty() || k != distinct.back()) distinct.push_back(k);
    }
    ASSERT_EQ(distinct.size(), 4u) << move;
    EXPECT_EQ(distinct[0], 0) << move;
    for (int i = 1; i < 4; ++i) EXPECT_EQ(distinct[i], span * 50 * i / 3 / 60) << move;
    ++seenPartWay;
  }
  EXPECT_GE(seenPartWay, 15);
}

TEST(PacedRun, InputDuringAMoveFinishesItAtOnceAndIsHandledThen) {
  // The first move runs from 50 to 110 ms; a key at 75 ends the saver.
  HeadlessRun run = RunHeadlessProgram(
      {"--screen", "640x480", "--for", "1000", "--pace", "--clock", "77"}, "", "75 key space\n");
  ASSERT_EQ(run.status, 0) << run.stderrText;
  auto moves = Events(run, "move");
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(JsonInt(moves[0], "t"), 75);
  auto exits = Events(run, "exit");
  ASSERT_EQ(exits.size(), 1u);
  EXPECT_EQ(JsonInt(exits[0], "t"), 75);
}

TEST(PacedRun, MakesTheSameMovesEndingOnTheSameFramesAsARunThatIsNotPaced) {
  std::string dir = ::testing::TempDir() + "/bildsvep-paced-" + std::to_string(::getpid());
  std::filesystem::create_directories(dir);
  RemoveAtExit(dir);
  WriteTestBitmap(dir + "/a.bmp", 40, 30);
  const std::string ini = "[ScreenSaver.Bildsvep]\nFade=1\nNumFade=2\nDarken=1\nPlaySounds=0\n"
                          "NumEntries1=1\nEntry1_1=" + dir + "/a.bmp\n";
  auto once = [&](bool paced) {
    std::vector<std::string> o = {"--screen", "320x240", "--for",       "6000",
                                  "--every",  "5",       "--check-copy", "--clock", "4242"};
    if (paced) o.push_back("--pace");
    return RunHeadlessProgram(o, ini);
  };
  const HeadlessRun paced = once(true), plain = once(false);
  ASSERT_EQ(paced.status, 0) << paced.stderrText;
  ASSERT_EQ(plain.status, 0) << plain.stderrText;
  // The copy matched the window at every frame away from the moving tile, and everywhere at the
  // end of every move.
  for (const HeadlessRun* run : {&paced, &plain}) {
    auto checks = Events(*run, "copy-check");
    ASSERT_EQ(checks.size(), 1u);
    EXPECT_GT(JsonInt(checks[0], "checks"), 100);
    EXPECT_EQ(JsonInt(checks[0], "mismatches"), 0)
        << (Events(*run, "copy-mismatch").empty() ? "" : Events(*run, "copy-mismatch")[0]);
  }
  // The same events in the same order, as far as the paced run got.
  std::vector<std::string> a, b;
  for (const std::string& l : paced.traceLines) a.push_back(WithoutTime(l));
  for (const std::string& l : plain.traceLines) b.push_back(WithoutTime(l));
  while (!a.empty() && a.back().find("\"event\":\"move\"") == std::string::npos) a.pop_back();
  ASSERT_LE(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) ASSERT_EQ(a[i], b[i]) << "event " << i;
  auto count = [&](const char* event) {
    return std::count_if(a.begin(), a.end(), [&](const std::string& l) {
      return l.find(std::string("\"event\":\"") + event + "\"") != std::string::npos;
    });
  };
  EXPECT_GE(count("pause"), 1) << "a picture shown whole";
  EXPECT_GE(count("pass"), 3) << "and darkened, and the next begun";
  // Every move ends on the same frame.
  const std::vector<Frame> pacedFrames = Frames(paced), plainFrames = Frames(plain);
  auto pacedMoves = Events(paced, "move"), plainMoves = Events(plain, "move");
  ASSERT_GE(pacedMoves.size(), 40u);
  for (size_t m = 0; m < pacedMoves.size(); ++m) {
    if (JsonInt(pacedMoves[m], "t") > 6000 - 60) break;  // the run's end cut it short
    const Frame* p = FrameAfter(pacedFrames, JsonInt(pacedMoves[m], "t"));
    const Frame* q = FrameAfter(plainFrames, JsonInt(plainMoves[m], "t"));
    ASSERT_TRUE(p && q) << pacedMoves[m];
    ASSERT_TRUE(Read(p->path).pixels == Read(q->path).pixels)
        << "after move " << m << ": " << p->path << " and " << q->path;
  }
}

}  // namespace
