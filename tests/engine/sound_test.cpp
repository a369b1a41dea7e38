// The completion sound: which file a picture's sound is, and that it plays only when it exists.
#include "engine/sound.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/sound/wav_writer.h"
#include "support/platform_fixture.h"

using namespace win;

namespace {

// Derives sound paths from picture paths with PictureSoundPath, then plays sounds through
// PlayPictureSound on the headless backend. The path test is a plain table and needs no files. The
// playing tests share a fixture that writes small wave files into a directory of its own, and they
// judge the outcome by the return value, the sounds the backend lists and the trace lines that
// Collect gathers in traced.
TEST(PictureSoundPath, IsThePicturePathWithTheExtensionReplaced) {
  struct {
    const char* picture;
    const char* sound;
  } const cases[] = {
      {"/bilder/sol.bmp", "/bilder/sol.wav"},
      {"/bilder/sol", "/bilder/sol.wav"},                // no extension: appended
      {"/bilder/sol.nedg.bmp", "/bilder/sol.nedg.wav"},  // only the last dot
      {"/bil.der/sol", "/bil.der/sol.wav"},              // a dot in a directory
      {"/bil.der/sol.dib", "/bil.der/sol.wav"},
      {"/bilder/Sol.BMP", "/bilder/Sol.wav"},  // letter case is kept
      {"/bilder/sol.", "/bilder/sol.wav"},     // a bare dot is an extension
      {"sol.rle", "sol.wav"},                  // no directory
      {"./sol", "./sol.wav"},                  // a dot that starts the directory
      {"/bilder/my pictures/sol.bmp", "/bilder/my pictures/sol.wav"},
      {"/bilder/sjö\\strand.bmp", "/bilder/sjö\\strand.wav"},  // a backslash is no separator
      {"", ""},                                                // no picture: no sound
  };
  for (const auto& c : cases) EXPECT_EQ(PictureSoundPath(c.picture), c.sound) << c.picture;
}

// Global because the trace sink is a plain function that cannot reach the fixture; SetUp clears it
// so that no lines carry over from an earlier test.
std::vector<std::string> traced;
void Collect(const std::string& line) {
  traced.push_back(line);
}

class PictureSoundTest : public testing_support::HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    dir_ = ::testing::TempDir() + "picture_sound_" + std::to_string(getpid()) + "/";
    std::filesystem::create_directories(dir_);
    // Half a second of mono: 11025 samples at 22050 a second. Half a second at 44100 a second is
    // 22050 frames, the count APictureWithASoundPlaysIt expects.
    wav::WriteFile(dir_ + "sol.wav", wav::Pcm16(1, 22050, std::vector<int16_t>(11025, 9)));
    wav::WriteFile(dir_ + "hav.wav", wav::Pcm16(2, 44100, std::vector<int16_t>(200, 9)));
    // Twelve bytes of RIFF header with no chunks after it: the file exists but has neither format
    // nor samples, so it must be refused.
    wav::WriteFile(dir_ + "trasig.wav", {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'});
    traced.clear();
    seam::SetTraceSink(Collect);
  }
  void TearDown() override {
    seam::SetTraceSink(nullptr);
    std::filesystem::remove_all(dir_);
    HeadlessTest::TearDown();
  }
  std::string dir_;
};

TEST_F(PictureSoundTest, APictureWithASoundPlaysIt) {
  const std::string picture = dir_ + "sol.bmp";
  EXPECT_TRUE(PlayPictureSound(picture));
  EXPECT_EQ(picture, dir_ + "sol.bmp");
  ASSERT_EQ(headless::Sounds().size(), 1u);
  EXPECT_EQ(headless::Sounds()[0].name, dir_ + "sol.wav");
  EXPECT_EQ(headless::Sounds()[0].frames, 22050u);
  ASSERT_EQ(traced.size(), 1u);
  EXPECT_NE(traced[0].find("\"event\":\"sound\",\"path\":\"" + dir_ + "sol.wav\",\"played\":true"),
            std::string::npos)
      << traced[0];
}

TEST_F(PictureSoundTest, PicturesWithoutAPlayableSoundPlayNothing) {
  for (const std::string& picture : {dir_ + "regn.bmp", dir_ + "trasig.bmp", std::string()}) {
    SCOPED_TRACE(picture);
    EXPECT_FALSE(PlayPictureSound(picture));
  }
  EXPECT_TRUE(headless::Sounds().empty());
  // A refusal is traced as well, so three calls give three lines, even the one with an empty path.
  ASSERT_EQ(traced.size(), 3u);
  EXPECT_NE(traced[0].find("\"path\":\"" + dir_ + "regn.wav\",\"played\":false"), std::string::npos)
      << traced[0];
}

TEST_F(PictureSoundTest, TheSecondPictureCutsOffTheFirstSound) {
  ASSERT_TRUE(PlayPictureSound(dir_ + "sol.bmp"));
  ASSERT_TRUE(PlayPictureSound(dir_ + "hav.dib"));
  ASSERT_EQ(headless::Sounds().size(), 2u);
  EXPECT_TRUE(headless::Sounds()[0].cutOff);
  EXPECT_EQ(headless::Sounds()[1].name, dir_ + "hav.wav");
}

TEST_F(PictureSoundTest, NoAudioDeviceMeansNoSound) {
  headless::Config config;
  config.audioDevice = false;
  // Starts the backend again after SetUp did, now without an audio device; the sink set there must
  // still receive the line.
  testing_support::StartHeadless(config);
  EXPECT_FALSE(PlayPictureSound(dir_ + "sol.bmp"));
  ASSERT_EQ(traced.size(), 1u);
  EXPECT_NE(traced[0].find("\"played\":false"), std::string::npos);
}

}  // namespace
