// The sdl backend's audio slots on SDL's disk driver, which writes what the device plays into a
// file, in real time.
#ifdef BILDSVEP_SDL_AUDIO_TEST

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

#include "platform/backend/sdl/audio.h"
#include "platform/backend/sdl/internal.h"

namespace {

class SdlAudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    file_ = ::testing::TempDir() + "sdl_audio_" + std::to_string(getpid()) + ".raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file_.c_str(), 1);
    win::sdl::CloseAudio();
  }
  void TearDown() override {
    win::sdl::CloseAudio();
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
    unlink(file_.c_str());
  }
  // Lets the device play for a while, closes it and gives what it played.
  std::vector<int16_t> Played(int milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    win::sdl::CloseAudio();
    std::ifstream in(file_, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int16_t> samples(bytes.size() / 2);
    if (!samples.empty()) memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
  }
  std::string file_;
};

// Frames (i, -i) for i = 1..n: nothing else the device plays looks like them.
std::vector<int16_t> Ramp(int frames) {
  std::vector<int16_t> out;
  for (int i = 1; i <= frames; ++i)
    out.insert(out.end(), {static_cast<int16_t>(i), static_cast<int16_t>(-i)});
  return out;
}

constexpr long kHalfSecond = 44100;  // samples of both channels

bool Contains(const std::vector<int16_t>& played, const std::vector<int16_t>& sound) {
  return std::search(played.begin(), played.end(), sound.begin(), sound.end()) != played.end();
}

TEST_F(SdlAudioTest, PlaysTheSamplesAsGiven) {
  std::vector<int16_t> ramp = Ramp(4410);
  ASSERT_TRUE(win::sdl::PlayPcm(ramp.data(), 4410, "ramp"));
  EXPECT_TRUE(Contains(Played(1000), ramp));  // the tail too
}

TEST_F(SdlAudioTest, ANewSoundCutsOffTheOnePlaying) {
  std::vector<int16_t> tone(2 * 88200, 1000);  // two seconds
  ASSERT_TRUE(win::sdl::PlayPcm(tone.data(), 88200, "tone"));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  std::vector<int16_t> ramp = Ramp(4410);
  ASSERT_TRUE(win::sdl::PlayPcm(ramp.data(), 4410, "ramp"));
  std::vector<int16_t> played = Played(1000);
  EXPECT_TRUE(Contains(played, ramp));
  // What had played before the cut and what the device had taken already: well under the
  // 1.1 s that would have played on.
  EXPECT_LT(std::count(played.begin(), played.end(), int16_t{1000}), kHalfSecond);
}

TEST_F(SdlAudioTest, StopEndsTheSound) {
  std::vector<int16_t> tone(2 * 88200, 1000);
  ASSERT_TRUE(win::sdl::PlayPcm(tone.data(), 88200, "tone"));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  win::sdl::StopPcm();
  std::vector<int16_t> played = Played(1000);
  EXPECT_LT(std::count(played.begin(), played.end(), int16_t{1000}), kHalfSecond);
}

TEST_F(SdlAudioTest, NoDeviceMeansNoSoundForTheRun) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  int16_t frame[2] = {1, 1};
  EXPECT_FALSE(win::sdl::PlayPcm(frame, 1, "beep"));
  setenv("SDL_AUDIODRIVER", "disk", 1);
  EXPECT_FALSE(win::sdl::PlayPcm(frame, 1, "beep"));  // the device is not tried again
}

// A machine without a sound card: the sound library's own complaints stay off the terminal.
TEST_F(SdlAudioTest, NoCardPrintsNothing) {
  setenv("SDL_AUDIODRIVER", "alsa", 1);
  setenv("ALSA_CONFIG_PATH", "/nonexistent/alsa.conf", 1);  // no card, whatever the machine has
  std::string err = ::testing::TempDir() + "sdl_audio_err_" + std::to_string(getpid());
  fflush(stderr);
  int saved = dup(2);
  FILE* sink = fopen(err.c_str(), "w");
  ASSERT_NE(sink, nullptr);
  dup2(fileno(sink), 2);
  int16_t frame[2] = {1, 1};
  bool played = win::sdl::PlayPcm(frame, 1, "beep");
  fflush(stderr);
  dup2(saved, 2);
  close(saved);
  fclose(sink);
  unsetenv("ALSA_CONFIG_PATH");
  std::ifstream in(err);
  std::string printed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  unlink(err.c_str());
  EXPECT_FALSE(played);
  EXPECT_EQ(printed, "");
}

}  // namespace

#endif
