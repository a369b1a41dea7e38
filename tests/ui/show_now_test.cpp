// The show-now preview in virtual time: the slots' phases, clicks, both scroll bars, the size
// and place of the picture windows and their pixels, lists that give nothing, and closing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

#include "platform/sound/wav_writer.h"
#include "platform/user/internal.h"
#include "support/bitmap_file.h"
#include "ui/show_now.h"
#include "ui/show_now_harness.h"

using namespace win;
using namespace shownowtest;
using testing_support::TestPictureColour;
using testing_support::WriteTestBitmap;

namespace {

// Gives a test its own directory, named after the process id, for pictures, sounds and broken
// files. The files stay until TearDown, so a test can run the preview twice on the same paths: a
// scout run finds when and where a picture comes up, and a second run acts on that time and place.
class ShowNow : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("bildsvep-shownow-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    // The overload with an error code does not throw, so a failed removal cannot stop the line
    // after it.
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
    // Failures are armed process-wide through the seam; one still armed here would otherwise hit a
    // platform call of the next test.
    seam::ClearFailures();
  }
  // The pixels follow TestPictureColour(x, y), so a test can tell from a screen pixel which part
  // of the picture lies there.
  std::string Picture(const std::string& name, int w, int h) {
    std::string path = (dir_ / name).string();
    WriteTestBitmap(path, w, h);
    return path;
  }
  std::string File(const std::string& name, const std::string& bytes) {
    std::string path = (dir_ / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  std::filesystem::path dir_;
};

// One stay of a picture on the screen, in trace times. The end remains -1 when the run stops with
// the picture still up, and callers must test for that before subtracting.
struct Phase {
  long long shown, gone;  // -1: not yet
};

// The showing phases of one slot, in order.
std::vector<Phase> Phases(const Result& r, int slot) {
  std::vector<Phase> out;
  for (const Event& e : r.events) {
    if (e.Int("slot") != slot) continue;
    if (e.name == "preview-shown") out.push_back({e.t, -1});
    // An end closes the phase opened last, which relies on the trace being in time order and on a
    // slot holding one picture at a time. An end without a beginning is dropped.
    if (e.name == "preview-gone" && !out.empty()) out.back().gone = e.t;
  }
  return out;
}

// Pictures up at time t, from the trace.
int UpAt(const Result& r, long long t) {
  // A phase counts from its first millisecond up to, but not including, its last: a picture shown
  // at 5000 and gone at 9000 is up at 5000 and no longer at 9000.
  int up = 0;
  for (int slot = 0; slot < kShowNowSlots; ++slot)
    for (const Phase& p : Phases(r, slot))
      if (p.shown <= t && (p.gone < 0 || p.gone > t)) ++up;
  return up;
}

Action Do(uint32_t at, std::function<void(HWND)> run) { return Action{at, std::move(run)}; }

// --- phases with the defaults (S = 4, N = 1) ---

class DefaultPhases : public ShowNow, public ::testing::WithParamInterface<uint32_t> {};

// With one picture wanted, slot 0 alternates between pause and picture. Pauses are 4, 5, 6 or 7 s
// and showings 3.5 to 6.5 s; the tick that notices the end adds up to 200 ms, hence the upper
// bounds 7200 and 6700.
TEST_P(DefaultPhases, FirstPictureAfterFourToSevenSecondsShownThreeAndAHalfToSixAndAHalf) {
  PreviewRun s;
  // Trace times count from the start of the run, so the same bounds hold whatever the tick count
  // begins at.
  s.clockStart = GetParam();
  s.runFor = 90000;
  s.entries = {Picture("bild.bmp", 50, 40)};
  Result r = RunPreview(s);
  for (const Event& e : r.Named("preview-shown")) EXPECT_EQ(e.Int("slot"), 0) << e.line;
  std::vector<Phase> phases = Phases(r, 0);
  // The slowest cycle is 7200 + 6700 = 13900 ms, so the fifth picture is up by 4 * 13900 + 7200 =
  // 62800 ms, well inside the 90 s.
  ASSERT_GE(phases.size(), 5u);
  // Pauses are whole seconds; a tick comes every 200 ms and takes a slot that is over time.
  EXPECT_GT(phases[0].shown, 4000);
  EXPECT_LE(phases[0].shown, 7200);
  // The last phase is left out: it has no successor to measure the pause to, and its end may still
  // be -1.
  for (size_t k = 0; k + 1 < phases.size(); ++k) {
    SCOPED_TRACE(k);
    ASSERT_GE(phases[k].gone, 0);
    EXPECT_GT(phases[k].gone - phases[k].shown, 3500);
    EXPECT_LE(phases[k].gone - phases[k].shown, 6700);
    EXPECT_GT(phases[k + 1].shown - phases[k].gone, 4000);
    EXPECT_LE(phases[k + 1].shown - phases[k].gone, 7200);
  }
}

// The last start is 15 s before the tick count wraps: phases that span the wrap last as long.
INSTANTIATE_TEST_SUITE_P(ClockStarts, DefaultPhases,
                         ::testing::Values(0u, 98765u, 0xFFFFFFFFu - 15000u, 0xFFFFFFFFu - 3000u));

// --- clicks ---

class Click : public ShowNow, public ::testing::WithParamInterface<const char*> {};

// The scout run tells where and when the first picture appears; the second run has the same setup
// plus the click. This works only because a run repeats exactly, which the check of
// phases[0].shown against the scout confirms.
TEST_P(Click, OnAPictureEndsItAtTheNextTickAndTheDialogKeepsTheKeyboard) {
  PreviewRun s;
  s.runFor = 25000;
  s.entries = {Picture("bild.bmp", 50, 40)};
  Result scout = RunPreview(s);
  ASSERT_FALSE(scout.Named("preview-shown").empty());
  const Event first = scout.Named("preview-shown")[0];
  // A picture stays at least 3500 ms, so an end just after 1050 ms can only come from the click.
  const long long clickAt = first.t + 1050;
  // The point 20, 15 from the window's corner lies inside the 50 by 40 picture.
  s.script = {std::to_string(clickAt) + " click " + std::to_string(first.Int("x") + 20) + " " +
              std::to_string(first.Int("y") + 15) + " " + GetParam()};
  // At most 200 ms pass before the tick that removes the picture, so this shot sees the state
  // after the removal.
  s.shotsAt = {static_cast<uint32_t>(clickAt + 250)};
  Result r = RunPreview(s);
  std::vector<Phase> phases = Phases(r, 0);
  ASSERT_GE(phases.size(), 2u);
  EXPECT_EQ(phases[0].shown, first.t);
  EXPECT_GT(phases[0].gone, clickAt);
  EXPECT_LE(phases[0].gone, clickAt + 200);
  EXPECT_GT(phases[1].shown - phases[0].gone, 4000);
  ASSERT_EQ(r.activeTexts.size(), 1u);
  // The dialog's title as the active window's text shows that the click did not leave a picture
  // window active.
  EXPECT_EQ(r.activeTexts[0], "Visa nu");
}

INSTANTIATE_TEST_SUITE_P(Buttons, Click, ::testing::Values("left", "right"));

// --- the count scroll bar ---

TEST_F(ShowNow, OnePageStepFromOneToSixRestaggersEmptySlotsTwoToFive) {
  PreviewRun s;
  s.runFor = 3000;
  // A page is 5 on this bar, so one step takes the count from 1 to 6 in a single change.
  s.actions = {Do(1050, [](HWND preview) {
    Scroll(preview, 1036, SB_PAGERIGHT);
    Scroll(preview, 1036, SB_ENDSCROLL);
  })};
  Result r = RunPreview(s);
  std::set<long long> slots;
  for (const Event& e : r.Named("preview-pause")) {
    // Pauses set when the preview opened are in the trace too; only those written by the action at
    // 1050 matter here.
    if (e.t != 1050) continue;
    long long i = e.Int("slot");
    slots.insert(i);
    // Adds back the head start that spreads the slots out, with the same truncating division. Slot
    // 3 gets 4000 * 2 / 6 = 1333 ms off, so a drawn pause of 5000 is traced as 3667, and the sum
    // is a whole second again.
    long long whole = e.Int("duration") + (4000 * (i - 1)) / 6;
    EXPECT_TRUE(whole == 4000 || whole == 5000 || whole == 6000 || whole == 7000) << e.line;
  }
  // Slots 0 and 1 must not appear: they keep the pauses they already had.
  EXPECT_EQ(slots, (std::set<long long>{2, 3, 4, 5}));
}

// Ends at the same count of 6 as the page step, but in changes of one, and then no slot may get a
// new pause. The two tests together pin down that the size of the single change decides.
TEST_F(ShowNow, SingleStepsFromOneToSixRestaggerNothing) {
  PreviewRun s;
  s.runFor = 3000;
  s.actions = {Do(1050, [](HWND preview) {
    for (int k = 0; k < 5; ++k) {
      Scroll(preview, 1036, SB_LINERIGHT);
      Scroll(preview, 1036, SB_ENDSCROLL);
    }
    // Checked inside the action, while the preview is running; it also proves that the five steps
    // arrived.
    EXPECT_EQ(showNowCount, 6);
  })};
  Result r = RunPreview(s);
  for (const Event& e : r.Named("preview-pause")) EXPECT_NE(e.t, 1050) << e.line;
}

// --- every scroll code of both bars ---

struct ScrollCase {
  // One scroll message and its result. The bar is first put at the starting value; the position
  // matters only for SB_THUMBPOSITION.
  int bar;
  int from;
  int code;
  int position;
  int expected;
};

// Bar 1034 holds the seconds, 2 to 300 with a page of 10; bar 1036 the count, 1 to 30 with a page
// of 5. The pairs sit at the limits: 12 - 10 lands exactly on 2, 290 + 10 on 300, and a single
// step at either end leaves the value where it is.
const ScrollCase kScrollCases[] = {
    {1034, 12, SB_PAGELEFT, 0, 2},      {1034, 13, SB_PAGELEFT, 0, 3},
    {1034, 290, SB_PAGERIGHT, 0, 300},  {1034, 289, SB_PAGERIGHT, 0, 299},
    {1034, 2, SB_LINELEFT, 0, 2},       {1034, 3, SB_LINELEFT, 0, 2},
    {1034, 300, SB_LINERIGHT, 0, 300},  {1034, 299, SB_LINERIGHT, 0, 300},
    {1034, 150, SB_TOP, 0, 2},          {1034, 150, SB_BOTTOM, 0, 300},
    {1034, 150, SB_THUMBPOSITION, 77, 77}, {1034, 150, SB_ENDSCROLL, 0, 150},
    {1036, 6, SB_PAGELEFT, 0, 1},       {1036, 7, SB_PAGELEFT, 0, 2},
    {1036, 25, SB_PAGERIGHT, 0, 30},    {1036, 24, SB_PAGERIGHT, 0, 29},
    {1036, 1, SB_LINELEFT, 0, 1},       {1036, 30, SB_LINERIGHT, 0, 30},
    {1036, 2, SB_LINELEFT, 0, 1},       {1036, 29, SB_LINERIGHT, 0, 30},
    {1036, 15, SB_TOP, 0, 1},           {1036, 15, SB_BOTTOM, 0, 30},
    {1036, 15, SB_THUMBPOSITION, 9, 9}, {1036, 15, SB_ENDSCROLL, 0, 15},
};

TEST_F(ShowNow, EveryScrollCodeSetsTheValueTheBarAndTheText) {
  PreviewRun s;
  s.runFor = 2000;
  s.actions = {Do(1050, [](HWND preview) {
    for (const ScrollCase& c : kScrollCases) {
      SCOPED_TRACE(::testing::Message() << c.bar << " from " << c.from << " code " << c.code);
      // Setting the start through the bar makes a case independent of where the one before it
      // ended.
      Scroll(preview, c.bar, SB_THUMBPOSITION, c.from);
      Scroll(preview, c.bar, c.code, c.position);
      int value = c.bar == 1034 ? showNowSeconds : showNowCount;
      EXPECT_EQ(value, c.expected);
      EXPECT_EQ(GetScrollPos(GetDlgItem(preview, c.bar), SB_CTL), c.expected);
      // The number beside a bar is the control whose id is one higher, 1035 or 1037.
      EXPECT_EQ(GetDlgItemInt(preview, c.bar + 1, nullptr, FALSE), UINT(c.expected));
    }
  })};
  RunPreview(s);
}

// While the thumb is dragged, only the number beside the bar follows it. The value, the bar's own
// position and the pauses wait for the thumb to be released.
TEST_F(ShowNow, TrackingShowsTheThumbsValueAndChangesNothingElse) {
  PreviewRun s;
  s.runFor = 2000;
  // The checks live in the action; without this flag the test would pass even if the action had
  // not run.
  bool ran = false;
  s.actions = {Do(1050, [&ran](HWND preview) {
    for (int bar : {1034, 1036}) {
      const int before = bar == 1034 ? showNowSeconds : showNowCount;
      // 17 lies in the range of both bars and differs from the defaults 4 and 1, so a wrongly
      // stored value would show.
      Scroll(preview, bar, SB_THUMBTRACK, 17);
      EXPECT_EQ(bar == 1034 ? showNowSeconds : showNowCount, before);
      EXPECT_EQ(GetScrollPos(GetDlgItem(preview, bar), SB_CTL), before);
      EXPECT_EQ(GetDlgItemInt(preview, bar + 1, nullptr, FALSE), 17u);
    }
    ran = true;
  })};
  Result r = RunPreview(s);
  EXPECT_TRUE(ran);
  for (const Event& e : r.Named("preview-pause")) EXPECT_NE(e.t, 1050) << e.line;
}

TEST_F(ShowNow, ANewPauseRestaggersEveryEmptySlot) {
  PreviewRun s;
  s.runFor = 2000;
  // No picture can come before 4000 ms, so at 1050 all the slots are empty and due for a new
  // pause.
  s.actions = {Do(1050, [](HWND preview) { Scroll(preview, 1034, SB_THUMBPOSITION, 10); })};
  Result r = RunPreview(s);
  std::set<long long> slots;
  for (const Event& e : r.Named("preview-pause")) {
    if (e.t != 1050) continue;
    long long i = e.Int("slot");
    slots.insert(i);
    // Here the head start is spread over 31 parts. Slot 3 gets 30000 / 31 = 967 ms off, so a drawn
    // pause of 12000 is traced as 11033.
    long long whole = e.Int("duration") + (10000 * i) / 31;
    EXPECT_TRUE(whole >= 10000 && whole <= 13000 && whole % 1000 == 0) << e.line;
  }
  // Slots beyond the wanted count of 1 are restaggered as well.
  EXPECT_EQ(slots.size(), 30u);
}

// --- the picture windows ---

TEST_F(ShowNow, AListOfOneEntryFillsEverySlotInsideTheScreenLatestOnTop) {
  PreviewRun s;
  s.runFor = 30000;
  const std::string path = Picture("bild.bmp", 40, 30);
  s.entries = {path};
  // The shortest pause and the highest count, set before the first pictures, make many pictures
  // overlap.
  s.actions = {Do(50, [](HWND preview) {
    Scroll(preview, 1034, SB_TOP);
    Scroll(preview, 1036, SB_BOTTOM);
  })};
  for (uint32_t t = 1150; t < 30000; t += 1000) s.shotsAt.push_back(t);
  Result r = RunPreview(s);
  for (int slot = 0; slot < kShowNowSlots; ++slot) EXPECT_FALSE(Phases(r, slot).empty()) << slot;
  int most = 0;
  for (const Event& e : r.Named("preview-shown")) {
    EXPECT_EQ(e.line.find(path) != std::string::npos, true) << e.line;
    EXPECT_GE(e.Int("x"), 0);
    EXPECT_GE(e.Int("y"), 0);
    // The window is the 40 by 30 picture plus a border of one pixel on either side, so 42 by 32.
    EXPECT_LE(e.Int("x") + 42, 640);
    EXPECT_LE(e.Int("y") + 32, 480);
    // The number up can only rise when a picture is shown, so looking at those moments finds the
    // peak.
    most = std::max(most, UpAt(r, e.t));
  }
  EXPECT_GE(most, 10);
  // In each shot the latest of the pictures up lies whole on top, inside its one-pixel border.
  const std::vector<Event> shown = r.Named("preview-shown");
  int checked = 0;
  for (const Shot& shot : r.shots) {
    // Points into the vector above, which must not change while this is in use.
    const Event* latest = nullptr;
    for (const Event& e : shown) {
      // Relies on the trace being in time order. A picture shown in the very millisecond of the
      // shot is left out, since the shot may not have it yet.
      if (e.t >= shot.at) break;
      // Finds the phase this event opened and accepts it only if the picture is still up at the
      // shot; later events overwrite earlier ones.
      for (const Phase& p : Phases(r, static_cast<int>(e.Int("slot"))))
        if (p.shown == e.t && (p.gone < 0 || p.gone > shot.at)) latest = &e;
    }
    if (!latest) continue;
    SCOPED_TRACE(shot.at);
    ++checked;
    const int x0 = static_cast<int>(latest->Int("x")), y0 = static_cast<int>(latest->Int("y"));
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 40; ++x)
        ASSERT_EQ(shot.Pixel(x0 + 1 + x, y0 + 1 + y), TestPictureColour(x, y)) << x << "," << y;
  }
  // There are 29 shots and those without a picture are skipped, so this keeps the pixel check from
  // passing on too few.
  EXPECT_GE(checked, 20);
}

TEST_F(ShowNow, APictureStaysAboveTheDialogWhenTheDialogIsActivatedAgain) {
  PreviewRun s;
  s.width = 320;
  s.height = 240;
  // The first picture is up by 7200, and a second would need at least 3500 + 4000 ms more, so
  // exactly one is shown.
  s.runFor = 7300;
  s.entries = {Picture("bild.bmp", 200, 150)};
  RECT dialog{};
  s.actions = {Do(50, [&dialog](HWND preview) { GetWindowRect(preview, &dialog); })};
  Result scout = RunPreview(s);
  std::vector<Event> shown = scout.Named("preview-shown");
  ASSERT_EQ(shown.size(), 1u);
  const int x0 = static_cast<int>(shown[0].Int("x")), y0 = static_cast<int>(shown[0].Int("y"));
  // A point of the dialog that the picture leaves free, and one that it covers.
  POINT free{-1, -1};
  // Takes the first dialog point left of or above the picture. A click there reaches the dialog,
  // not the picture window.
  for (int y = dialog.top + 1; y < dialog.bottom - 1 && free.x < 0; ++y)
    for (int x = dialog.left + 1; x < dialog.right - 1 && free.x < 0; ++x)
      if (x < x0 || y < y0) free = POINT{x, y};
  ASSERT_GE(free.x, 0);
  ASSERT_LT(x0 + 10, dialog.right);
  ASSERT_LT(y0 + 10, dialog.bottom);
  const long long t = shown[0].t;
  // Focus has to be lost first; otherwise the click would not activate the dialog anew, and that
  // activation is what could lift it over the picture.
  s.script = {std::to_string(t + 300) + " focus-lost",
              std::to_string(t + 400) + " click " + std::to_string(free.x) + " " +
                  std::to_string(free.y)};
  s.shotsAt = {static_cast<uint32_t>(t + 500)};
  Result r = RunPreview(s);
  ASSERT_EQ(r.shots.size(), 1u);
  EXPECT_EQ(r.activeTexts[0], "Visa nu");
  // Ten pixels from the window's corner is pixel 9 of the picture, because the border takes one.
  EXPECT_EQ(r.shots[0].Pixel(x0 + 10, y0 + 10), TestPictureColour(9, 9));
}

struct SizeCase {
  int pictureWidth, pictureHeight;
  int width, height;  // the part drawn
};

class PictureSize : public ShowNow, public ::testing::WithParamInterface<SizeCase> {};

// On a 320 by 240 screen the border leaves 318 by 238 for the picture, and each side is cut on its
// own: 30 by 500 becomes 30 by 238, while 100 by 60 stays whole.
TEST_P(PictureSize, TheWindowHoldsTheTopLeftPartThatFitsTheScreenLessItsBorder) {
  const SizeCase c = GetParam();
  PreviewRun s;
  s.width = 320;
  s.height = 240;
  s.runFor = 9000;
  s.entries = {Picture("bild.bmp", c.pictureWidth, c.pictureHeight)};
  BITMAP kept;
  // The first picture comes after 4000 and by 7200 and stays over 3500 ms, so at 7450 it is up
  // whatever pause and showing time were drawn.
  s.actions = {Do(7450, [&kept](HWND) {
    ASSERT_TRUE(showNowSlots[0].picture);
    GetObject(showNowSlots[0].picture, sizeof kept, &kept);
  })};
  s.shotsAt = {7450};
  Result r = RunPreview(s);
  std::vector<Event> shown = r.Named("preview-shown");
  ASSERT_EQ(shown.size(), 1u);
  ASSERT_LT(shown[0].t, 7450);
  EXPECT_EQ(shown[0].Int("width"), c.width);
  EXPECT_EQ(shown[0].Int("height"), c.height);
  // Nothing more of the picture is kept than the part drawn.
  EXPECT_EQ(kept.bmWidth, c.width);
  EXPECT_EQ(kept.bmHeight, c.height);
  const int x0 = static_cast<int>(shown[0].Int("x")), y0 = static_cast<int>(shown[0].Int("y"));
  // A part 318 wide makes a window as wide as the screen, so 0 is the only place left for it.
  if (c.width == 318) {
    EXPECT_EQ(x0, 0);
  }
  if (c.height == 238) {
    EXPECT_EQ(y0, 0);
  }
  EXPECT_LE(x0 + c.width + 2, 320);
  EXPECT_LE(y0 + c.height + 2, 240);
  ASSERT_EQ(r.shots.size(), 1u);
  const Shot& shot = r.shots[0];
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < c.width; ++x)
      ASSERT_EQ(shot.Pixel(x0 + 1 + x, y0 + 1 + y), TestPictureColour(x, y)) << x << "," << y;
  // The thin border around it.
  const uint32_t border = shot.Pixel(x0, y0);
  // The border's colour is not fixed by the test; the whole frame, corners included, must match
  // the top left pixel.
  for (int x = x0; x < x0 + c.width + 2; ++x) {
    EXPECT_EQ(shot.Pixel(x, y0), border);
    EXPECT_EQ(shot.Pixel(x, y0 + c.height + 1), border);
  }
  for (int y = y0; y < y0 + c.height + 2; ++y) {
    EXPECT_EQ(shot.Pixel(x0, y), border);
    EXPECT_EQ(shot.Pixel(x0 + c.width + 1, y), border);
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, PictureSize,
                         ::testing::Values(SizeCase{320, 240, 318, 238}, SizeCase{400, 300, 318, 238},
                                           SizeCase{318, 100, 318, 100},
                                           SizeCase{100, 60, 100, 60}, SizeCase{30, 500, 30, 238}));

// --- picture windows whose pixels the layer does not keep (the real display's way) ---

TEST_F(ShowNow, PictureWindowsWhosePixelsTheLayerDoesNotKeepLookAndBehaveTheSame) {
  PreviewRun s;
  s.runFor = 20000;
  // Closing before the run ends lets the final screen and the live counts be compared as well.
  s.script = {"19900 key Escape"};
  s.entries = {Picture("liten.bmp", 120, 90), Picture("stor.bmp", 700, 500),
               Picture("smal.bmp", 30, 300)};
  s.actions = {Do(50, [](HWND preview) {
    Scroll(preview, 1034, SB_TOP);
    Scroll(preview, 1036, SB_BOTTOM);
  })};
  for (uint32_t t = 2150; t < 19900; t += 1500) s.shotsAt.push_back(t);
  const Result kept = RunPreview(s);
  s.popupsKeepNoPixels = true;
  // While pictures are up, none of their windows holds pixels in the layer.
  int windowsUp = 0;
  // These looks come 25 ms after the shots and only read state, so the second run's trace can
  // still be compared line by line with the first.
  for (uint32_t t = 2175; t < 19900; t += 1500)
    s.actions.push_back(Do(t, [&windowsUp](HWND) {
      for (const ShowNowSlot& slot : showNowSlots) {
        if (!slot.picture) continue;
        ++windowsUp;
        EXPECT_TRUE(user::Find(slot.window)->surface->pixels.empty());
      }
    }));
  const Result notKept = RunPreview(s);
  // Twelve looks must find at least 30 windows in total, or the check for empty pixels would prove
  // little.
  EXPECT_GE(windowsUp, 30);
  ASSERT_EQ(notKept.events.size(), kept.events.size());
  for (size_t k = 0; k < kept.events.size(); ++k)
    ASSERT_EQ(notKept.events[k].line, kept.events[k].line) << k;
  ASSERT_EQ(notKept.shots.size(), kept.shots.size());
  for (size_t k = 0; k < kept.shots.size(); ++k)
    EXPECT_TRUE(notKept.shots[k].pixels == kept.shots[k].pixels) << "shot at " << kept.shots[k].at;
  EXPECT_TRUE(notKept.afterShot.pixels == kept.afterShot.pixels);
  // Holding no pixels must not change what is released at the end.
  EXPECT_EQ(notKept.liveAfter.Total(), notKept.liveBefore.Total());
}

TEST_F(ShowNow, APictureWindowWhoseShownPixelsWereLostPaintsItsPictureAgain) {
  PreviewRun s;
  s.width = 320;
  s.height = 240;
  s.runFor = 9000;
  s.popupsKeepNoPixels = true;
  s.entries = {Picture("bild.bmp", 400, 300)};
  s.actions = {Do(7450, [](HWND) {
    // Overwrites what the display shows of the window with a colour of the test's own; the shot 10
    // ms later must show the picture again.
    ASSERT_TRUE(showNowSlots[0].picture);
    headless::LoseShown(user::Find(showNowSlots[0].window)->surface->id, 0xFF00FF);
  })};
  s.shotsAt = {7460};
  Result r = RunPreview(s);
  std::vector<Event> display = r.Named("preview-display", 0);
  ASSERT_EQ(r.Named("preview-shown").size(), 1u);
  ASSERT_EQ(display.size(), 2u);  // the first paint, and the one after the loss
  EXPECT_EQ(display[1].t, 7450);
  ASSERT_EQ(r.shots.size(), 1u);
  for (int y = 0; y < 238; ++y)
    for (int x = 0; x < 318; ++x)
      ASSERT_EQ(r.shots[0].Pixel(1 + x, 1 + y), TestPictureColour(x, y)) << x << "," << y;
  EXPECT_EQ(r.shots[0].Pixel(0, 0), r.shots[0].Pixel(319, 239));  // the border
  // The picture is larger than the screen, so its window covers all of it and both corners are
  // border. Equal corners alone could still be the fill colour, hence this check.
  EXPECT_NE(r.shots[0].Pixel(0, 0), 0xFF00FFu);
}

// --- lists that give nothing ---

TEST_F(ShowNow, AnEmptyListIsAskedAgainAtEveryTick) {
  PreviewRun s;
  s.runFor = 10000;
  Result r = RunPreview(s);
  std::vector<Event> choices = r.Named("preview-choice", 0);
  // The first choice comes by 7200, which leaves at least 2800 ms, or about 14 ticks, before the
  // run ends.
  ASSERT_GE(choices.size(), 10u);
  EXPECT_GT(choices[0].t, 4000);
  EXPECT_LE(choices[0].t, 7200);
  for (size_t k = 0; k < choices.size(); ++k) {
    EXPECT_EQ(choices[k].Int("entries"), 0);
    if (k) {
      // With nothing to show, the slot stays over time and no new pause is drawn, so it asks again
      // 200 ms later.
      EXPECT_EQ(choices[k].t - choices[k - 1].t, 200);
    }
  }
  EXPECT_TRUE(r.Named("preview-shown").empty());
}

TEST_F(ShowNow, AnEntryThatCannotBeLoadedIsRetriedAtTheNextTickAndAGoodOneComes) {
  PreviewRun s;
  s.runFor = 20000;
  const std::string good = Picture("gut.bmp", 20, 20);
  const std::string text = File("brev.bmp", "inte en bild");
  const std::string shortFile = (dir_ / "kort.bmp").string();
  WriteTestBitmap(shortFile, 30, 30, 5);
  // Three entries fail in different ways: text under a bitmap's name, a bitmap file cut short, and
  // a path with no file. Only the last entry can be shown.
  s.entries = {text, shortFile, (dir_ / "borta.bmp").string(), good};
  Result r = RunPreview(s);
  std::vector<Event> choices = r.Named("preview-choice", 0);
  ASSERT_FALSE(choices.empty());
  bool sawFailure = false;
  for (size_t k = 0; k < choices.size(); ++k) {
    const bool isGood = choices[k].line.find(good) != std::string::npos;
    EXPECT_EQ(choices[k].Int("loaded") != -1, true);
    EXPECT_EQ(choices[k].line.find("\"loaded\":true") != std::string::npos, isGood)
        << choices[k].line;
    if (!isGood) {
      sawFailure = true;
      // The last choice in the trace has no successor to measure against.
      if (k + 1 < choices.size()) {
        EXPECT_EQ(choices[k + 1].t - choices[k].t, 200);
      }
    }
  }
  // Entries are picked by chance; a run that met only the good one would not have tested the
  // retry.
  EXPECT_TRUE(sawFailure);
  for (const Event& e : r.Named("preview-shown"))
    EXPECT_NE(e.line.find(good), std::string::npos) << e.line;
  EXPECT_FALSE(r.Named("preview-shown").empty());
}

TEST_F(ShowNow, APicturesSoundPlaysWhenItIsShown) {
  PreviewRun s;
  s.runFor = 9000;
  s.entries = {Picture("bild.bmp", 20, 20)};
  // 400 samples at 11025 a second last about 36 ms. The file shares the picture's base name, which
  // is how it is found.
  wav::Bytes wave = wav::Riff({wav::PcmFormat(1, 11025, 16),
                               wav::Chunk("data", wav::Samples16(std::vector<int16_t>(400, 1000)))});
  std::ofstream((dir_ / "bild.wav").string(), std::ios::binary)
      .write(reinterpret_cast<const char*>(wave.data()), static_cast<std::streamsize>(wave.size()));
  Result r = RunPreview(s);
  std::vector<Event> shown = r.Named("preview-shown");
  ASSERT_EQ(shown.size(), 1u);
  ASSERT_EQ(headless::Sounds().size(), 1u);
  // The sound starts in the same millisecond as the picture appears, not at a later tick.
  EXPECT_EQ(headless::Sounds()[0].at, static_cast<uint32_t>(shown[0].t));
  EXPECT_NE(headless::Sounds()[0].name.find("bild.wav"), std::string::npos);
}

// --- failures of the platform ---

TEST_F(ShowNow, WithoutItsTimerThePreviewEndsAtOnceAndTheDialogComesBack) {
  PreviewRun s;
  s.runFor = 3000;
  s.entries = {Picture("bild.bmp", 20, 20)};
  s.failures = {{"SetTimer", 1}};
  Result r = RunPreview(s);
  EXPECT_EQ(r.dialogResult, 1);
  // The preview ended at time 0, before any tick or input could have closed it.
  EXPECT_EQ(r.afterShot.at, 0u);
  EXPECT_TRUE(r.ownerVisibleAfter);
  EXPECT_EQ(r.liveAfter.Total(), r.liveBefore.Total());
}

TEST_F(ShowNow, APictureWhosePartCannotBeMadeLeavesTheSlotEmptyUntilTheNextTick) {
  PreviewRun s;
  s.width = 320;
  s.height = 240;
  s.runFor = 9000;
  // Larger than the screen, so a cut-out part has to be made, and that is the call set to fail.
  s.entries = {Picture("stor.bmp", 400, 300)};
  s.failures = {{"CreateDIBitmapPart", 1}};
  s.script = {"8950 key Escape"};
  Result r = RunPreview(s);
  std::vector<Event> choices = r.Named("preview-choice", 0);
  ASSERT_GE(choices.size(), 2u);
  // The file itself is readable; a failure while making the part is reported like a failed load,
  // and the slot tries again at the next tick.
  EXPECT_NE(choices[0].line.find("\"loaded\":false"), std::string::npos) << choices[0].line;
  EXPECT_NE(choices[1].line.find("\"loaded\":true"), std::string::npos) << choices[1].line;
  EXPECT_EQ(choices[1].t - choices[0].t, 200);
  EXPECT_EQ(r.Named("preview-shown").size(), 1u);
  // The failed attempt must not leave behind anything it had already created.
  EXPECT_EQ(r.liveAfter.Total(), r.liveBefore.Total());
}

// --- closing ---

class Closing : public ShowNow, public ::testing::WithParamInterface<bool> {};

// Runs once with Esc and once with the system menu's close command. A scout run looks for a moment
// with three pictures up, and the second run closes the preview then.
TEST_P(Closing, WithThreePicturesUpRemovesThemAtOnceAndBringsTheListsBack) {
  const bool byKey = GetParam();
  PreviewRun s;
  s.runFor = 40000;
  s.entries = {Picture("a.bmp", 60, 40), Picture("b.bmp", 40, 60), Picture("c.bmp", 50, 50)};
  s.actions = {Do(50, [](HWND preview) { Scroll(preview, 1036, SB_THUMBPOSITION, 3); })};
  Result scout = RunPreview(s);
  long long when = -1;
  // Asks for three pictures both now and 300 ms later, then closes halfway, so that no picture is
  // due to come or go right around the closing.
  for (const Event& e : scout.Named("preview-display"))
    if (UpAt(scout, e.t) == 3 && UpAt(scout, e.t + 300) == 3) {
      when = e.t + 150;
      break;
    }
  ASSERT_GT(when, 0);
  s.runFor = static_cast<uint32_t>(when + 2000);
  if (byKey) {
    s.script = {std::to_string(when) + " key Escape"};
  } else {
    s.actions.push_back(Do(static_cast<uint32_t>(when), [](HWND preview) {
      // Posted rather than sent, so the command waits in the queue and is handled by the preview's
      // own message loop after the action has returned.
      PostMessage(preview, WM_SYSCOMMAND, SC_CLOSE, 0);
    }));
  }
  s.shotsAt = {static_cast<uint32_t>(when - 20)};
  Result r = RunPreview(s);
  EXPECT_EQ(r.dialogResult, 1);
  EXPECT_TRUE(r.ownerVisibleAfter);
  EXPECT_EQ(r.listAfter, s.entries);
  EXPECT_EQ(UpAt(r, when - 20), 3);
  ASSERT_EQ(r.shots.size(), 1u);
  // The preview ends in the millisecond of the input, without waiting for the next tick.
  EXPECT_EQ(r.afterShot.at, static_cast<uint32_t>(when));
  // Before: three pictures over the desktop; after: none of their pixels.
  auto pictures = [](const Shot& shot, const Result& run) {
    int found = 0;
    for (const Event& e : run.Named("preview-shown")) {
      int x = static_cast<int>(e.Int("x")) + 1, y = static_cast<int>(e.Int("y")) + 1;
      // Adds one when both sample points match, which makes a chance match with the background
      // less likely. Both points lie inside even the smallest sides used, 40 by 40.
      found += shot.Pixel(x + 7, y + 9) == TestPictureColour(7, 9) &&
               shot.Pixel(x + 13, y + 3) == TestPictureColour(13, 3);
    }
    return found;
  };
  // One is enough, since the pictures may cover each other's sample points.
  EXPECT_GE(pictures(r.shots[0], r), 1);
  EXPECT_EQ(pictures(r.afterShot, r), 0);
  // Windows, bitmaps, palettes and the timer are all gone with the preview.
  EXPECT_EQ(r.liveAfter.windows, r.liveBefore.windows);
  // Compared kind by kind, so a failure names what was left over.
  EXPECT_EQ(r.liveAfter.gdiObjects, r.liveBefore.gdiObjects);
  EXPECT_EQ(r.liveAfter.deviceContexts, r.liveBefore.deviceContexts);
  EXPECT_EQ(r.liveAfter.timers, r.liveBefore.timers);
  EXPECT_EQ(r.liveAfter.procInstances, r.liveBefore.procInstances);
}

INSTANTIATE_TEST_SUITE_P(EscAndClose, Closing, ::testing::Values(true, false));

TEST_F(ShowNow, OpensAtTheScreensTopLeftWhileTheConfigurationDialogIsHiddenAndKeepsItsLists) {
  PreviewRun s;
  s.runFor = 3000;
  // Given in reverse order on purpose: the list box sorts its entries, so they come back with
  // a.bmp first.
  s.entries = {Picture("b.bmp", 20, 20), Picture("a.bmp", 20, 20)};
  s.chosenList = 2;
  // The owner's visibility during the preview is judged at shot times, so the test needs at least
  // one shot before Esc.
  s.shotsAt = {1050};
  s.script = {"2000 key Escape"};
  // Starts off the screen, so that 0, 0 can only come from the running preview's window.
  RECT place{-1, -1, -1, -1};
  s.actions = {Do(1070, [&place](HWND preview) { GetWindowRect(preview, &place); })};
  Result r = RunPreview(s);
  EXPECT_EQ(place.left, 0);
  EXPECT_EQ(place.top, 0);
  EXPECT_FALSE(r.ownerVisibleDuring);
  EXPECT_TRUE(r.ownerVisibleAfter);
  EXPECT_EQ(r.listAfter, (std::vector<std::string>{s.entries[1], s.entries[0]}));
  EXPECT_EQ(r.dialogResult, 1);
}

}  // namespace
