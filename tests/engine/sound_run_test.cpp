// The completion sound in the whole saver on the headless backend: a finished picture plays the
// wave file beside it when sounds are on, and nothing is asked to play when they are off.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "bitmap/dib_writer.h"
#include "platform/sound/wav_writer.h"
#include "support/run_headless.h"

using namespace testing_support;

namespace {

void WriteBmp(const std::string& path, int width, int height) {
  std::vector<uint32_t> rgb(static_cast<size_t>(width) * height, 0xC08040);
  dibtest::WriteFile(path, dibtest::BitmapFile(dibtest::InfoHeader(width, height, 24) +
                                                   dibtest::PackRgbRows(width, height, rgb),
                                               14 + 40));
}

class SoundRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = ::testing::TempDir() + "sound_run_" + std::to_string(getpid()) + "/";
    std::filesystem::create_directories(dir_);
    picture_ = dir_ + "sol.bmp";
    WriteBmp(picture_, 48, 32);
    wav::WriteFile(dir_ + "sol.wav", wav::Pcm16(1, 22050, std::vector<int16_t>(2205, 300)));
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string Settings(int playSounds) const {
    return "[ScreenSaver.Bildsvep]\nPlaySounds=" + std::to_string(playSounds) +
           "\nFade=0\nDarken=0\nActiveList=1\nNumEntries1=1\nEntry1_1=" + picture_ + "\n";
  }

  std::string dir_;
  std::string picture_;
};

TEST_F(SoundRunTest, AFinishedPicturePlaysItsSound) {
  HeadlessRun run = RunHeadlessProgram({"--for", "30000"}, Settings(1));
  std::vector<std::string> sounds = Events(run, "sound");
  ASSERT_FALSE(sounds.empty()) << run.stderrText;
  const std::string played = "\"path\":\"" + dir_ + "sol.wav\",\"played\":true";
  EXPECT_NE(sounds[0].find(played), std::string::npos) << sounds[0];
  // Every finished pass asks, and each is a pass's end.
  EXPECT_EQ(sounds.size(), Events(run, "pass-end").size());
}

TEST_F(SoundRunTest, SoundsOffAsksForNone) {
  HeadlessRun run = RunHeadlessProgram({"--for", "30000"}, Settings(0));
  EXPECT_FALSE(Events(run, "pass-end").empty()) << run.stderrText;
  EXPECT_TRUE(Events(run, "sound").empty());
}

}  // namespace
