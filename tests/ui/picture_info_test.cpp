// The picture information dialog: where the preview goes, the sound button's faces, colours and
// frame, and what the dialog shows and answers when the user works it.
#include "ui/picture_info.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "host/startup.h"
#include "platform/sound/wav_writer.h"
#include "support/bitmap_file.h"
#include "support/platform_fixture.h"
#include "ui/sound_button.h"

using namespace win;

namespace {

// A fresh headless screen whose user types `script` (headless input lines).
void Start(const std::vector<std::string>& script) {
  headless::Config config;
  config.runFor = 20000;
  for (const std::string& line : script) {
    std::string error;
    EXPECT_TRUE(headless::ParseScriptLine(line, &config.input, &error)) << error;
  }
  testing_support::StartHeadless(config);
  programInstance = HINSTANCE(1);
}

// --- preview geometry ---

TEST(PlacePreview, CentresWhatFitsAndScalesDownWhatDoesNot) {
  struct {
    int areaW, areaH, pictureW, pictureH;
    PreviewPlace want;
  } const cases[] = {
      {200, 180, 100, 50, {50, 65, 100, 50}},   // fits: unscaled, centred
      {200, 180, 640, 480, {0, 15, 200, 150}},  // too wide
      {200, 180, 300, 900, {70, 0, 60, 180}},   // too tall, after the width was fitted
      {200, 180, 200, 180, {0, 0, 200, 180}},   // exactly as large
      {200, 180, 150, 400, {66, 0, 68, 180}},   // only too tall: 150 * 180 / 400 = 67.5 rounds up
      {200, 180, 1, 1, {99, 89, 1, 1}},         // the halves round down
      {200, 180, 4000, 3, {0, 90, 200, 0}},     // a sliver keeps its aspect, down to nothing
  };
  for (const auto& c : cases) {
    PreviewPlace p = PlacePreview(c.areaW, c.areaH, c.pictureW, c.pictureH);
    EXPECT_EQ(p.x, c.want.x) << c.pictureW << "x" << c.pictureH;
    EXPECT_EQ(p.y, c.want.y) << c.pictureW << "x" << c.pictureH;
    EXPECT_EQ(p.width, c.want.width) << c.pictureW << "x" << c.pictureH;
    EXPECT_EQ(p.height, c.want.height) << c.pictureW << "x" << c.pictureH;
  }
}

class PreviewDrawing : public testing_support::HeadlessTest {
 protected:
  static constexpr uint32_t kBlank = 0x123456;
  // Draws a one-colour picture into a 200 x 180 area that starts at (10, 5) of a larger bitmap.
  void Draw(int pw, int ph) {
    HDC screen = GetDC(HWND());
    dc_ = CreateCompatibleDC(screen);
    ReleaseDC(HWND(), screen);
    target_ = CreateBitmapFromPixels(220, 190, std::vector<uint32_t>(220 * 190, kBlank));
    old_ = SelectObject(dc_, target_);
    HBITMAP picture = CreateBitmapFromPixels(pw, ph, std::vector<uint32_t>(pw * ph, 0xFF0000));
    SetStretchBltMode(dc_, WHITEONBLACK);
    DrawPreview(dc_, RECT{10, 5, 210, 185}, picture, HPALETTE(), pw, ph);
    EXPECT_EQ(GetStretchBltMode(dc_), WHITEONBLACK) << "the stretch mode is given back";
    DeleteObject(picture);
  }
  void TearDown() override {
    SelectObject(dc_, old_);
    DeleteObject(target_);
    DeleteDC(dc_);
    EXPECT_EQ(seam::Live().gdiObjects, 0);
    HeadlessTest::TearDown();
  }
  // Whether the area pixel (x, y) shows the picture.
  bool Drawn(int x, int y) { return GetPixel(dc_, 10 + x, 5 + y) == RGB(255, 0, 0); }
  // The drawn pixels are exactly the rectangle (x, y, w, h) of the area.
  void ExpectRectangle(int x, int y, int w, int h) {
    int wrong = 0;
    for (int j = -5; j < 185; ++j)
      for (int i = -10; i < 210; ++i) {
        bool inside = i >= x && i < x + w && j >= y && j < y + h;
        if (Drawn(i, j) != inside && ++wrong < 4) ADD_FAILURE() << "pixel " << i << "," << j;
      }
    EXPECT_EQ(wrong, 0);
  }
  HDC dc_;
  HBITMAP target_;
  HGDIOBJ old_;
};

TEST_F(PreviewDrawing, SmallPictureUnscaledInTheMiddle) {
  Draw(100, 50);
  ExpectRectangle(50, 65, 100, 50);
}
TEST_F(PreviewDrawing, WidePictureScaledToTheWidth) {
  Draw(640, 480);
  ExpectRectangle(0, 15, 200, 150);
}
TEST_F(PreviewDrawing, TallPictureScaledToTheHeight) {
  Draw(300, 900);
  ExpectRectangle(70, 0, 60, 180);
}
TEST_F(PreviewDrawing, PictureAsLargeAsTheAreaFillsIt) {
  Draw(200, 180);
  ExpectRectangle(0, 0, 200, 180);
}

// --- the sound button ---

TEST(SoundButtonFace, FollowsTheStateAndFallsBackToTheRaisedFace) {
  Start({});
  struct {
    UINT state;
    uintptr_t face;
  } const cases[] = {
      {0, 115},
      {ODS_SELECTED, 116},
      {ODS_SELECTED | ODS_FOCUS, 116},
      {ODS_FOCUS, 115},  // 117 is no resource of the module
      {ODS_DISABLED, 118},
      {ODS_DISABLED | ODS_FOCUS, 115},
  };
  for (const auto& c : cases) EXPECT_EQ(SoundButtonFace(c.state), c.face) << c.state;
}

TEST(MapFaceColors, ReplacesTheFourGreysOnceEach) {
  RGBQUAD table[16] = {};
  table[0] = {0, 0, 0, 0};        // black
  table[1] = {128, 128, 128, 0};  // dark grey
  table[2] = {192, 192, 192, 0};  // light grey
  table[3] = {255, 255, 255, 0};  // white
  table[4] = {0, 0, 128, 0};      // maroon stays
  table[5] = {128, 128, 0, 0};    // teal stays
  // A text colour of white must not go on to become the highlight colour.
  MapFaceColors(table, 16, RGB(255, 255, 255), RGB(1, 2, 3), RGB(10, 20, 30), RGB(40, 50, 60));
  auto rgb = [](const RGBQUAD& q) { return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue); };
  EXPECT_EQ(rgb(table[0]), RGB(255, 255, 255));
  EXPECT_EQ(rgb(table[1]), RGB(1, 2, 3));
  EXPECT_EQ(rgb(table[2]), RGB(10, 20, 30));
  EXPECT_EQ(rgb(table[3]), RGB(40, 50, 60));
  EXPECT_EQ(rgb(table[4]), RGB(128, 0, 0));
  EXPECT_EQ(rgb(table[5]), RGB(0, 128, 128));
  EXPECT_EQ(table[1].rgbBlue, 3) << "table order is blue, green, red";
}

TEST(SoundButtonFrame, LinesOfEachState) {
  const RECT r{10, 20, 110, 60};  // 100 x 40
  constexpr int F = COLOR_WINDOWFRAME, S = COLOR_BTNSHADOW, H = COLOR_BTNHIGHLIGHT;
  const std::vector<FrameLine> outer = {
      {11, 20, 98, 1, F}, {11, 59, 98, 1, F}, {10, 21, 1, 38, F}, {109, 21, 1, 38, F}};
  const std::vector<FrameLine> inner = {
      {12, 21, 96, 1, F}, {12, 58, 96, 1, F}, {11, 21, 1, 38, F}, {108, 21, 1, 38, F}};
  auto join = [](std::vector<FrameLine> a, const std::vector<FrameLine>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  // Raised without focus: bevel area 11, 21, 98 x 38.
  EXPECT_EQ(SoundButtonFrame(r, false, false), join(outer, {{11, 21, 1, 37, H},
                                                            {11, 21, 97, 1, H},
                                                            {12, 22, 1, 36, H},
                                                            {12, 22, 96, 1, H},
                                                            {108, 21, 1, 38, S},
                                                            {11, 58, 98, 1, S},
                                                            {107, 22, 1, 36, S},
                                                            {12, 57, 96, 1, S}}));
  // Raised with focus: the inner border, bevel area 12, 22, 96 x 36.
  EXPECT_EQ(SoundButtonFrame(r, false, true), join(join(outer, inner), {{12, 22, 1, 35, H},
                                                                        {12, 22, 95, 1, H},
                                                                        {13, 23, 1, 34, H},
                                                                        {13, 23, 94, 1, H},
                                                                        {107, 22, 1, 36, S},
                                                                        {12, 57, 96, 1, S},
                                                                        {106, 23, 1, 34, S},
                                                                        {13, 56, 94, 1, S}}));
  // Pressed: the inner border and a shadow along the top and the left only.
  const std::vector<FrameLine> pressed =
      join(join(outer, inner), {{12, 22, 1, 36, S}, {12, 22, 96, 1, S}});
  EXPECT_EQ(SoundButtonFrame(r, true, false), pressed);
  EXPECT_EQ(SoundButtonFrame(r, true, true), pressed);
}

class SoundButtonDrawing : public testing_support::HeadlessTest {};

// The face in the system's button colours in the middle, the corners left out of the frame.
TEST_F(SoundButtonDrawing, FaceCentredInTheButtonColours) {
  HDC screen = GetDC(HWND());
  HDC dc = CreateCompatibleDC(screen);
  ReleaseDC(HWND(), screen);
  HBITMAP target = CreateBitmapFromPixels(100, 40, std::vector<uint32_t>(100 * 40, 0x123456));
  HGDIOBJ old = SelectObject(dc, target);
  DRAWITEMSTRUCT item;
  item.CtlType = ODT_BUTTON;
  item.CtlID = 1030;
  item.hDC = dc;
  item.rcItem = RECT{0, 0, 100, 40};
  DrawSoundButton(item);
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0x12, 0x34, 0x56)) << "corner left out";
  EXPECT_EQ(GetPixel(dc, 1, 0), GetSysColor(COLOR_WINDOWFRAME));
  EXPECT_EQ(GetPixel(dc, 1, 1), GetSysColor(COLOR_BTNHIGHLIGHT));
  EXPECT_EQ(GetPixel(dc, 98, 38), GetSysColor(COLOR_BTNSHADOW));
  // The 80 x 25 face sits at (10, 7): its light grey is the face colour, its corner too.
  EXPECT_EQ(GetPixel(dc, 10, 7), GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(GetPixel(dc, 4, 4), GetSysColor(COLOR_BTNFACE));
  int text = 0;
  for (int y = 7; y < 32; ++y)
    for (int x = 10; x < 90; ++x) text += GetPixel(dc, x, y) == GetSysColor(COLOR_BTNTEXT);
  EXPECT_GT(text, 40) << "the loudspeaker is drawn";
  SelectObject(dc, old);
  DeleteObject(target);
  DeleteDC(dc);
  EXPECT_EQ(seam::Live().gdiObjects, 0);
  EXPECT_EQ(seam::Live().memoryBlocks, 0) << "the face resource is given back";
}

// --- the dialog ---

struct Seen {
  std::string rows[6];
  bool compressionLabelShown = true;
  bool soundEnabled = false;
  int pressedAt = -1;
};
Seen seen;
std::function<void(HWND)> whileOpen;

// INFODLGPROC with a look at the dialog once it has opened.
BOOL WatchingProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  BOOL r = INFODLGPROC(dialog, message, wParam, lParam);
  if (message == WM_INITDIALOG) {
    for (int i = 0; i < 6; ++i) GetDlgItemText(dialog, 200 + i, seen.rows[i], 260);
    seen.compressionLabelShown = GetWindowLong(GetDlgItem(dialog, 206), GWL_STYLE) & WS_VISIBLE;
    seen.soundEnabled = IsWindowEnabled(GetDlgItem(dialog, 1030));
  }
  if (message == WM_COMMAND && whileOpen) whileOpen(dialog);
  return r;
}

class InfoDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = ::testing::TempDir() + "picture_info_" + std::to_string(getpid()) + "/";
    std::filesystem::create_directories(dir_);
    seen = Seen{};
    whileOpen = nullptr;
  }
  void TearDown() override {
    std::filesystem::remove_all(dir_);
    whileOpen = nullptr;
  }
  // Runs `templateId` for the picture with the keys typed; the dialog's result.
  int Run(uintptr_t templateId, const std::vector<std::string>& script) {
    Start(script);
    ok_ = ReadPictureHeader(path_, &info_);
    EXPECT_TRUE(ok_) << path_;
    info_.answer = 7;
    int result = DialogBoxParam(HINSTANCE(1), templateId, HWND(), WatchingProc,
                                reinterpret_cast<LPARAM>(&info_));
    EXPECT_EQ(seam::Live().windows, 0);
    EXPECT_EQ(seam::Live().gdiObjects, 0) << "picture and palette freed";
    return result;
  }
  void Picture(const std::string& name, int w, int h) {
    path_ = dir_ + name;
    testing_support::WriteTestBitmap(path_, w, h);
  }
  std::string dir_, path_;
  PictureInfo info_;
  bool ok_ = false;
};

TEST_F(InfoDialog, AnswersOfTheAddTemplate) {
  Picture("sol.bmp", 40, 30);
  struct {
    const char* key;
    uint16_t answer;
  } const cases[] = {
      {"return", 2},  // the default button skips
      {"escape", 0},  // stops the search
      {"alt+l", 1},   // "&Lägg till"
      {"alt+o", 2},   // "H&oppa över"
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Run(2009, {std::string("100 key ") + c.key}), 1) << c.key;
    EXPECT_EQ(info_.answer, c.answer) << c.key;
  }
}

TEST_F(InfoDialog, OkOfTheInformationTemplateAnswersZero) {
  Picture("sol.bmp", 40, 30);
  for (const char* key : {"return", "escape"}) {
    EXPECT_EQ(Run(2007, {std::string("100 key ") + key}), 1);
    EXPECT_EQ(info_.answer, 0);
  }
}

TEST_F(InfoDialog, RowsShowTheHeader) {
  Picture("sol.bmp", 640, 3);
  Run(2007, {"100 key return"});
  EXPECT_EQ(seen.rows[0], path_);
  EXPECT_EQ(seen.rows[1], "Windows Bitmap");
  EXPECT_EQ(seen.rows[2], "640");
  EXPECT_EQ(seen.rows[3], "3");
  EXPECT_EQ(seen.rows[4], "16777216");
  EXPECT_EQ(seen.rows[5], "RGB");
  EXPECT_TRUE(seen.compressionLabelShown);
}

// A file stored top down has a negative height; the row shows how high the picture is.
TEST_F(InfoDialog, TopDownPictureShowsItsHeight) {
  Picture("ned.bmp", 20, 10);
  std::fstream f(path_, std::ios::in | std::ios::out | std::ios::binary);
  int32_t negative = -10;
  f.seekp(22);
  f.write(reinterpret_cast<const char*>(&negative), 4);
  f.close();
  Run(2007, {"100 key return"});
  EXPECT_EQ(seen.rows[3], "10");
}

// An OS/2 header names no compression: the row is gone.
TEST_F(InfoDialog, Os2PictureHasNoCompressionRow) {
  path_ = dir_ + "pm.bmp";
  std::string file = "BM";
  auto put = [&](uint32_t v, int bytes) { file.append(reinterpret_cast<const char*>(&v), bytes); };
  put(26 + 6 + 4, 4), put(0, 4), put(26 + 6, 4);
  put(12, 4), put(2, 2), put(2, 2), put(1, 2), put(1, 2);  // 2 x 2, 1 bit
  put(0, 3), put(0xFFFFFF, 3);
  put(0x40, 4), put(0x80, 4);
  std::ofstream(path_, std::ios::binary) << file;
  Run(2007, {"100 key return"});
  EXPECT_EQ(seen.rows[1], "PM Bitmap");
  EXPECT_EQ(seen.rows[5], "");
  EXPECT_FALSE(seen.compressionLabelShown);
}

TEST_F(InfoDialog, SoundPlaysAtOnceAndAgainOnAClick) {
  Picture("sol.bmp", 40, 30);
  wav::WriteFile(dir_ + "sol.wav", wav::Pcm16(1, 22050, std::vector<int16_t>(22050, 9)));
  // The sound button has the focus first: Space presses it; Esc closes.
  EXPECT_EQ(Run(2007, {"100 key space", "5000 key escape"}), 1);
  EXPECT_TRUE(seen.soundEnabled);
  const auto& sounds = headless::Sounds();
  ASSERT_EQ(sounds.size(), 2u);
  EXPECT_EQ(sounds[0].at, 0u) << "starts as the dialog opens";
  EXPECT_EQ(sounds[0].name, dir_ + "sol.wav");
  EXPECT_TRUE(sounds[0].cutOff) << "the click starts it again";
  EXPECT_GE(sounds[1].at, 100u);
  EXPECT_EQ(info_.answer, 0);
}

TEST_F(InfoDialog, NoSoundFileDisablesTheButton) {
  Picture("sol.bmp", 40, 30);
  Run(2007, {"100 key return"});
  EXPECT_FALSE(seen.soundEnabled);
  EXPECT_TRUE(headless::Sounds().empty());
}

}  // namespace
