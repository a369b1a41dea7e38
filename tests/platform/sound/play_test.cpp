// sndPlaySound on the headless backend: what reaches the audio device, cut-offs, and the calls
// that must play nothing.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/backend/driver.h"
#include "platform/sound/wav_writer.h"
#include "support/memory_limit.h"
#include "support/platform_fixture.h"

using namespace win;
using testing_support::StartHeadless;

namespace {

// Runs sndPlaySound on the headless backend and checks the records that the backend keeps of the
// sounds it was given. The fixture writes two playable wave files into a directory of its own
// before each test; a test then calls sndPlaySound with one of these or with a file it makes
// itself. The returned value says whether the sound was accepted, and Sounds() shows what reached
// the device, in call order. Time moves through the driver's virtual clock, so no test waits for a
// sound to play out.
class SoundTest : public testing_support::HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    // The process id keeps test programs running side by side from sharing, and removing, each
    // other's files.
    dir_ = ::testing::TempDir() + "sound_test_" + std::to_string(getpid()) + "/";
    std::filesystem::create_directories(dir_);
    // One second at 22050 Hz mono: 44100 frames once converted.
    wav::WriteFile(Path("second.wav"), wav::Pcm16(1, 22050, std::vector<int16_t>(22050, 100)));
    // 8820 values over two channels are 4410 frames, a tenth of a second already at the output
    // rate, so the frame count stays 4410.
    wav::WriteFile(Path("tenth.wav"), wav::Pcm16(2, 44100, std::vector<int16_t>(8820, -5)));
  }
  void TearDown() override {
    std::filesystem::remove_all(dir_);
    HeadlessTest::TearDown();
  }
  std::string Path(const std::string& name) const { return dir_ + name; }
  const std::vector<headless::SoundRecord>& Sounds() const { return headless::Sounds(); }

  std::string dir_;
};

TEST_F(SoundTest, PlaysTheFileConvertedAndRecordsItsName) {
  EXPECT_TRUE(sndPlaySound(Path("second.wav").c_str(), SND_ASYNC | SND_NODEFAULT));
  ASSERT_EQ(Sounds().size(), 1u);
  EXPECT_EQ(Sounds()[0].name, Path("second.wav"));
  EXPECT_EQ(Sounds()[0].frames, 44100u);
  EXPECT_EQ(Sounds()[0].at, 0u);
  EXPECT_FALSE(Sounds()[0].cutOff);
}

TEST_F(SoundTest, ANewSoundCutsOffTheOnePlaying) {
  ASSERT_TRUE(sndPlaySound(Path("second.wav").c_str(), SND_ASYNC | SND_NODEFAULT));
  ASSERT_TRUE(sndPlaySound(Path("tenth.wav").c_str(), SND_ASYNC | SND_NODEFAULT));
  ASSERT_EQ(Sounds().size(), 2u);
  // The cut is marked on the earlier record after the fact; starting the second sound changes
  // entry 0 and adds entry 1.
  EXPECT_TRUE(Sounds()[0].cutOff);
  EXPECT_FALSE(Sounds()[1].cutOff);
  EXPECT_EQ(Sounds()[1].frames, 4410u);
}

TEST_F(SoundTest, NoStopKeepsTheSoundPlayingUntilItEnds) {
  ASSERT_TRUE(sndPlaySound(Path("second.wav").c_str(), SND_ASYNC));
  EXPECT_FALSE(sndPlaySound(Path("tenth.wav").c_str(), SND_ASYNC | SND_NOSTOP));
  ASSERT_EQ(Sounds().size(), 1u);
  EXPECT_FALSE(Sounds()[0].cutOff);
  // The virtual clock jumps when the program waits: the one second has played.
  backend::CurrentDriver().waitEvent(true, GetTickCount() + 999);
  // At 999 ms the 1000 ms sound still counts as playing and the call is refused; one millisecond
  // more ends it, and the same call succeeds. The pair of waits pins the end to the exact
  // millisecond.
  EXPECT_FALSE(sndPlaySound(Path("tenth.wav").c_str(), SND_ASYNC | SND_NOSTOP));
  backend::CurrentDriver().waitEvent(true, GetTickCount() + 1);
  EXPECT_TRUE(sndPlaySound(Path("tenth.wav").c_str(), SND_ASYNC | SND_NOSTOP));
  EXPECT_EQ(Sounds().size(), 2u);
}

TEST_F(SoundTest, ANullNameStopsTheSound) {
  ASSERT_TRUE(sndPlaySound(Path("second.wav").c_str(), SND_ASYNC));
  // SND_SYNC is 0, so these flags alone would be refused for a file name; the null name has to be
  // handled before the flags are judged.
  EXPECT_TRUE(sndPlaySound(nullptr, 0));
  EXPECT_TRUE(Sounds()[0].cutOff);
}

TEST_F(SoundTest, FilesThatCannotPlayGiveFalseAndNoSound) {
  wav::WriteFile(Path("text.wav"), {'h', 'e', 'j', '\n', 0, 0, 0, 0, 0, 0, 0, 0});
  wav::WriteFile(Path("empty.wav"), {});
  wav::Bytes cut = wav::Pcm16(1, 44100, {1, 2, 3});
  // The RIFF header takes 12 bytes and the chunk header 8, so 30 bytes leave 10 of the 16 format
  // bytes.
  cut.resize(30);  // inside the format chunk
  wav::WriteFile(Path("cut.wav"), cut);
  std::filesystem::create_directories(Path("folder.wav"));
  // Opening a pipe for reading normally waits for a writer, and none ever comes here, so a plain
  // open would hang the test instead of failing it.
  ASSERT_EQ(mkfifo(Path("pipe.wav").c_str(), 0600), 0);  // must not block
  for (const char* name :
       {"missing.wav", "text.wav", "empty.wav", "cut.wav", "folder.wav", "pipe.wav"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(sndPlaySound(Path(name).c_str(), SND_ASYNC | SND_NODEFAULT));
  }
  EXPECT_FALSE(sndPlaySound("", SND_ASYNC | SND_NODEFAULT));
  EXPECT_TRUE(Sounds().empty());
}

TEST_F(SoundTest, AFileThatCannotPlayLeavesTheSoundPlaying) {
  ASSERT_TRUE(sndPlaySound(Path("second.wav").c_str(), SND_ASYNC | SND_NODEFAULT));
  // The new file has to prove playable before the current sound is stopped; stopping first would
  // set cutOff here.
  EXPECT_FALSE(sndPlaySound(Path("missing.wav").c_str(), SND_ASYNC | SND_NODEFAULT));
  ASSERT_EQ(Sounds().size(), 1u);
  EXPECT_FALSE(Sounds()[0].cutOff);
}

TEST_F(SoundTest, FormsNotOfferedPlayNothing) {
  EXPECT_FALSE(sndPlaySound(Path("second.wav").c_str(), SND_SYNC));
  EXPECT_FALSE(sndPlaySound(Path("second.wav").c_str(), SND_ASYNC | SND_LOOP));
  EXPECT_FALSE(sndPlaySound(Path("second.wav").c_str(), SND_ASYNC | SND_MEMORY));
  EXPECT_TRUE(Sounds().empty());
}

TEST_F(SoundTest, TheNamedCallCanBeMadeToFail) {
  // The 2 picks the second call from here on: the first plays, the second fails without leaving a
  // record, and the third plays again.
  seam::FailCall("sndPlaySound", 2);
  EXPECT_TRUE(sndPlaySound(Path("second.wav").c_str(), SND_ASYNC));
  EXPECT_FALSE(sndPlaySound(Path("tenth.wav").c_str(), SND_ASYNC));
  EXPECT_TRUE(sndPlaySound(Path("tenth.wav").c_str(), SND_ASYNC));
  EXPECT_EQ(Sounds().size(), 2u);
}

TEST_F(SoundTest, ASoundTooLongForTheMemoryLeftGivesFalse) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's allocator ends the program when memory is refused";
#else
  // Ten minutes of 8-bit mono at 1000 Hz: 600 kB that play as 100 MiB of samples.
  wav::WriteFile(Path("long.wav"),
                 wav::Riff({wav::PcmFormat(1, 1000, 8),
                            wav::Chunk("data", wav::Bytes(10 * 60 * 1000, 0x90))}));
  // The limit is set in the child process that EXPECT_EXIT starts, so later tests keep their
  // memory. The child reports through its exit code: 0 only if the call gave false and no sound
  // was recorded.
  EXPECT_EXIT(
      {
        testing_support::LimitMemoryToWhatIsUsedPlus(48 << 20);
        const bool played = sndPlaySound(Path("long.wav").c_str(), SND_ASYNC | SND_NODEFAULT);
        _exit(!played && Sounds().empty() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
#endif
}

TEST_F(SoundTest, NoAudioDeviceGivesFalse) {
  headless::Config config;
  config.audioDevice = false;
  StartHeadless(config);
  // The same file plays in the other tests, so the refusal comes from the missing device and not
  // from the file.
  EXPECT_FALSE(sndPlaySound(Path("second.wav").c_str(), SND_ASYNC | SND_NODEFAULT));
  EXPECT_TRUE(Sounds().empty());
}

}  // namespace
