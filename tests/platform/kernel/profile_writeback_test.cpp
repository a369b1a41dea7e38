// Writes kept in memory and written back together: what reads see before the write-back, what
// another writer's changes meanwhile become, when the layer writes back, and what a kill loses.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "platform/kernel/kernel.h"
#include "platform/kernel/profile_fixture.h"
#include "platform/resources.h"
#include "platform/seams.h"
#include "platform/win.h"
#include "support/platform_fixture.h"

using namespace win;
using namespace profile_testing;

namespace {

// Another process's write: a whole new file put in place by rename, as every writer does.
void ReplaceFromOutside(const std::string& path, const std::string& text) {
  std::string temp = path + ".outside";
  std::ofstream(temp, std::ios::binary) << text;
  ASSERT_EQ(rename(temp.c_str(), path.c_str()), 0);
}

TEST_F(ProfileTest, PendingWritesAreReadAtOnceAndReachTheDiskTogether) {
  Put(kRichFile);
  ASSERT_TRUE(WritePrivateProfileString("Other", "Key", "changed", "control.ini"));
  ASSERT_TRUE(WritePrivateProfileString("ScreenSaver.Bildsvep", "NumFade", nullptr, "control.ini"));
  ASSERT_TRUE(WritePrivateProfileString("New", "k", "v", "control.ini"));
  EXPECT_EQ(Read("other", "KEY"), "changed");
  EXPECT_EQ(Read("ScreenSaver.Bildsvep", "NumFade"), "<none>");
  EXPECT_EQ(Read("New", "k"), "v");
  std::ifstream disk(Path(), std::ios::binary);
  std::stringstream onDisk;
  onDisk << disk.rdbuf();
  EXPECT_EQ(onDisk.str(), kRichFile);  // nothing written yet

  // One replace for the whole burst: the rename after it is the second one.
  seam::FailCall("WritePrivateProfileString.rename", 2);
  ASSERT_TRUE(WriteBack());
  EXPECT_EQ(File(),
            "; written by hand\n[Desktop]\nWallpaper = tiles.bmp\n\n[screensaver.BILDSVEP]\n"
            "; comment=inside\nFade=0\n\n[Other]\nKey=changed\n\n[New]\nk=v\n");
  ASSERT_TRUE(WritePrivateProfileString("New", "k", "w", "control.ini"));
  EXPECT_FALSE(WriteBack());
}

// Changes of another process between this one's writes and their write-back are kept, and
// this one's writes still win over the old values.
TEST_F(ProfileTest, AnotherWritersChangesAreSeenAndKeptUnderPendingWrites) {
  Put("[S]\na=1\nb=2\n");
  EXPECT_EQ(Read("S", "a"), "1");
  ASSERT_TRUE(WritePrivateProfileString("S", "a", "mine", "control.ini"));
  ASSERT_TRUE(WritePrivateProfileString("S", "b", nullptr, "control.ini"));
  ReplaceFromOutside(Path(), "[S]\na=1\nb=2\nc=theirs\n[T]\nx=9\n");
  EXPECT_EQ(Read("S", "c"), "theirs");
  EXPECT_EQ(Read("T", "x"), "9");
  EXPECT_EQ(Read("S", "a"), "mine");
  EXPECT_EQ(Read("S", "b"), "<none>");
  ASSERT_TRUE(WriteBack());
  EXPECT_EQ(File(), "[S]\na=mine\nc=theirs\n[T]\nx=9\n");
}

// A copy is never served once the file changed: neither after a rename nor after a rewrite in
// place of the same size right after the read, within the resolution of the file's times.
TEST_F(ProfileTest, ReadsFollowEveryChangeOnDisk) {
  struct Change {
    bool inPlace;
    const char* text;
  } changes[] = {
      {false, "[S]\nk=2\n"}, {true, "[S]\nk=3\n"}, {true, "[S]\nk=4\n"},
      {false, "[S]\nk=5\n"}, {true, "[S]\nk=6\n"},
  };
  Put("[S]\nk=1\n");
  EXPECT_EQ(Read("S", "k"), "1");
  for (const Change& c : changes) {
    if (c.inPlace)
      std::ofstream(Path(), std::ios::binary) << c.text;
    else
      ReplaceFromOutside(Path(), c.text);
    EXPECT_EQ(Read("S", "k"), std::string(1, c.text[6])) << c.text;
  }
  fs::remove(Path());
  EXPECT_EQ(Read("S", "k"), "<none>");
}

// Between two messages the layer writes back; a write made while a message is handled is
// still only in memory until the program asks for the next one.
TEST_F(ProfileTest, TheMessageLoopWritesBackBeforeTheNextMessage) {
  testing_support::StartHeadless();
  Put(kRichFile);
  auto onDisk = [&] {
    std::ifstream in(Path(), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  };
  ASSERT_TRUE(WritePrivateProfileString("Other", "Key", "peeked", "control.ini"));
  EXPECT_EQ(onDisk(), kRichFile);
  MSG msg;
  PeekMessage(&msg, HWND(), 0, 0, PM_NOREMOVE);
  EXPECT_NE(onDisk().find("Key=peeked\n"), std::string::npos);

  ASSERT_TRUE(WritePrivateProfileString("Other", "Key", "got", "control.ini"));
  PostQuitMessage(0);
  EXPECT_FALSE(GetMessage(&msg, HWND(), 0, 0));
  EXPECT_NE(onDisk().find("Key=got\n"), std::string::npos);
}

// A writer killed while it handles a message loses that message's writes and nothing else:
// the file holds every write of the messages before, and none of the one under way.
TEST_F(ProfileTest, AKillLosesOnlyTheWritesOfTheMessageBeingHandled) {
  Put(kRichFile);
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    testing_support::StartHeadless();
    MSG msg;
    for (int i = 0; i < 500; ++i)
      WritePrivateProfileString("Done", "K" + std::to_string(i), "1", "control.ini");
    PeekMessage(&msg, HWND(), 0, 0, PM_NOREMOVE);  // the first message is over
    for (int i = 0; i < 500; ++i)
      WritePrivateProfileString("UnderWay", "K" + std::to_string(i), "1", "control.ini");
    WritePrivateProfileString("Other", "Key", nullptr, "control.ini");
    (void)!write(ready[1], "x", 1);
    pause();
    _exit(0);
  }
  close(ready[1]);
  char c;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  close(ready[0]);
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  std::string file = File();
  EXPECT_EQ(file.rfind(kRichFile, 0), 0u);
  int done = 0;
  for (int i = 0; i < 500; ++i) done += Read("Done", "K" + std::to_string(i)) == "1";
  EXPECT_EQ(done, 500);
  EXPECT_EQ(file.find("[UnderWay]"), std::string::npos);
  EXPECT_EQ(Read("Other", "Key"), "value ; not a comment");
}

// The module's end writes back what its last message wrote.
TEST_F(ProfileTest, TheModulesEndWritesBack) {
  testing_support::StartHeadless();
  Put(kRichFile);
  static const ModuleResources& resources = CurrentResources();
  RunOptions options;
  int code = RunModule(
      resources,
      [](HINSTANCE, HINSTANCE, const char*, int) {
        return WritePrivateProfileString("Other", "Key", "at end", "control.ini") ? 7 : 0;
      },
      options);
  EXPECT_EQ(code, 7);
  std::ifstream in(Path(), std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  EXPECT_NE(s.str().find("Key=at end\n"), std::string::npos);
}

}  // namespace
