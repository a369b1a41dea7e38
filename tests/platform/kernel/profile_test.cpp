// The settings file against a real file in a temporary directory: what is read, what a write
// keeps, what it refuses, and what two processes or a failed write leave behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/kernel/kernel.h"
#include "platform/kernel/profile_fixture.h"
#include "platform/seams.h"

using namespace win;
using namespace profile_testing;
namespace fs = std::filesystem;

namespace {

// Runs the profile calls against the temporary directory that ProfileTest sets up, and compares
// both what they return and the bytes they leave on disk. A write may stay pending until
// WriteBack; File and Put call that first, while Read asks the profile calls directly and so also
// sees pending values. Later tests arm failures, change file modes, put a link or a FIFO at the
// file's name, and fork writers that compete or are killed. The last test leaves the fixture out
// and checks how the directory is chosen from the environment.
TEST_F(ProfileTest, AbsentFileGivesDefaultsAndReadsCreateNothing) {
  EXPECT_EQ(Read("ScreenSaver.Bildsvep", "Fade", "dflt"), "dflt");
  EXPECT_EQ(GetPrivateProfileInt("ScreenSaver.Bildsvep", "Fade", 7, "control.ini"), 7u);
  EXPECT_FALSE(fs::exists(root_ + "/config"));
}

TEST_F(ProfileTest, FirstWriteCreatesPrivateDirectoryAndFile) {
  ASSERT_TRUE(WritePrivateProfileString("ScreenSaver.Bildsvep", "Fade", "1", "CONTROL.INI"));
  // The write alone may still be pending, so the file is only looked at after the write-back. Both
  // directory levels were missing and both must come out private.
  ASSERT_TRUE(WriteBack());
  struct stat st;
  ASSERT_EQ(stat(Path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(stat(dir_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(stat((root_ + "/config").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(File(), "[ScreenSaver.Bildsvep]\nFade=1\n");
}

// A rewrite does not take over the mode it finds: 0644 before, 0600 afterwards.
TEST_F(ProfileTest, RewriteKeepsPrivateModeOfAFileMadeElsewhere) {
  Put("[S]\nK=1\n");
  chmod(Path().c_str(), 0644);
  ASSERT_TRUE(WritePrivateProfileString("S", "K", "2", "control.ini"));
  ASSERT_TRUE(WriteBack());
  struct stat st;
  ASSERT_EQ(stat(Path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(ProfileTest, NamesMatchWithoutRegardToCase) {
  Put(kRichFile);
  EXPECT_EQ(Read("ScreenSaver.Bildsvep", "numfade"), "8");
  EXPECT_EQ(Read("SCREENSAVER.bildsvep", "FADE"), "0");
  EXPECT_EQ(Read("other", "key"), "value ; not a comment");
  // The line "; comment=inside" has an equals sign but is a comment, so it must not be found as a
  // key.
  EXPECT_EQ(Read("ScreenSaver.Bildsvep", "; comment"), "<none>");
  std::string out;
  // The count is the length of "tiles.bmp", 9; the blanks around the equals sign are not part of
  // the value.
  EXPECT_EQ(GetPrivateProfileString("Desktop", "Wallpaper", "", out, kLarge, "Control.Ini"), 9);
  EXPECT_EQ(out, "tiles.bmp");
}

// Each write is checked against the whole file: nothing else may move or change.
TEST_F(ProfileTest, WritesKeepOtherSectionsKeysCommentsAndOrder) {
  struct Step {
    const char* section;
    const char* key;
    const char* value;  // null deletes
    const char* file;   // the whole file afterwards
  };
  // The steps build on each other, so each expected file holds the changes of those before it. A
  // changed value keeps the line's indent, spelling and blanks, a new key goes before the blank
  // line that ends its section, and a new section is appended after a blank line.
  const Step steps[] = {
      {"ScreenSaver.Bildsvep", "NUMFADE", "16",
       "; written by hand\n[Desktop]\nWallpaper = tiles.bmp\n\n[screensaver.BILDSVEP]\n"
       "  NumFade = 16\n; comment=inside\nFade=0\n\n[Other]\nKey=value ; not a comment\n"},
      {"ScreenSaver.Bildsvep", "Darken", "1",
       "; written by hand\n[Desktop]\nWallpaper = tiles.bmp\n\n[screensaver.BILDSVEP]\n"
       "  NumFade = 16\n; comment=inside\nFade=0\nDarken=1\n\n[Other]\n"
       "Key=value ; not a comment\n"},
      {"ScreenSaver", "Password", "X",
       "; written by hand\n[Desktop]\nWallpaper = tiles.bmp\n\n[screensaver.BILDSVEP]\n"
       "  NumFade = 16\n; comment=inside\nFade=0\nDarken=1\n\n[Other]\n"
       "Key=value ; not a comment\n\n[ScreenSaver]\nPassword=X\n"},
      {"ScreenSaver.Bildsvep", "fade", nullptr,
       "; written by hand\n[Desktop]\nWallpaper = tiles.bmp\n\n[screensaver.BILDSVEP]\n"
       "  NumFade = 16\n; comment=inside\nDarken=1\n\n[Other]\n"
       "Key=value ; not a comment\n\n[ScreenSaver]\nPassword=X\n"},
      {"ScreenSaver", "Password", "",
       "; written by hand\n[Desktop]\nWallpaper = tiles.bmp\n\n[screensaver.BILDSVEP]\n"
       "  NumFade = 16\n; comment=inside\nDarken=1\n\n[Other]\n"
       "Key=value ; not a comment\n\n[ScreenSaver]\nPassword=\n"},
  };
  Put(kRichFile);
  for (const Step& s : steps) {
    SCOPED_TRACE(std::string(s.section) + "/" + s.key);
    EXPECT_TRUE(WritePrivateProfileString(s.section, s.key, s.value, "control.ini"));
    // File writes back first, so each step is on disk before the next one starts.
    EXPECT_EQ(File(), s.file);
  }
  // An empty value is still a key and reads as "", while a deleted key gives the caller's default.
  EXPECT_EQ(Read("ScreenSaver", "Password"), "");
  EXPECT_EQ(Read("ScreenSaver.Bildsvep", "Fade"), "<none>");
}

// The comment above [B] stays with [B]: z goes in straight after x, the last key of [A].
TEST_F(ProfileTest, NewKeyGoesToTheEndOfItsSectionBeforeTrailingComments) {
  Put("[A]\nx=1\n; about B\n[B]\ny=2\n");
  ASSERT_TRUE(WritePrivateProfileString("a", "z", "3", "control.ini"));
  EXPECT_EQ(File(), "[A]\nx=1\nz=3\n; about B\n[B]\ny=2\n");
}

// An added line takes the line end the file already uses, and the carriage return is not read as
// part of the value.
TEST_F(ProfileTest, WindowsLineEndsAreKeptAndFollowed) {
  Put("[A]\r\nx=1\r\n");
  ASSERT_TRUE(WritePrivateProfileString("A", "x", "2", "control.ini"));
  ASSERT_TRUE(WritePrivateProfileString("A", "y", "3", "control.ini"));
  EXPECT_EQ(File(), "[A]\r\nx=2\r\ny=3\r\n");
  EXPECT_EQ(Read("A", "x"), "2");
}

// [A] and [a] name the same section, so k stands in it twice. A write changes the first and
// removes the second, keeping the spelling k although K was passed; a delete removes both. The
// emptied section headers stay.
TEST_F(ProfileTest, DuplicateKeysReadFirstAndAWriteLeavesOne) {
  Put("[A]\nk=first\n[B]\n[a]\nk=second\n");
  EXPECT_EQ(Read("A", "k"), "first");
  ASSERT_TRUE(WritePrivateProfileString("A", "K", "new", "control.ini"));
  EXPECT_EQ(File(), "[A]\nk=new\n[B]\n[a]\n");
  Put("[A]\nk=first\n[a]\nk=second\n");
  ASSERT_TRUE(WritePrivateProfileString("A", "k", nullptr, "control.ini"));
  EXPECT_EQ(File(), "[A]\n[a]\n");
}

// Deleting a missing key, section or file counts as success, so these calls give TRUE.
TEST_F(ProfileTest, DeletingWhatIsNotThereChangesNothing) {
  EXPECT_TRUE(WritePrivateProfileString("A", "k", nullptr, "control.ini"));
  EXPECT_FALSE(fs::exists(Path()));
  Put(kRichFile);
  struct stat before, after;
  ASSERT_EQ(stat(Path().c_str(), &before), 0);
  EXPECT_TRUE(WritePrivateProfileString("Other", "Missing", nullptr, "control.ini"));
  EXPECT_TRUE(WritePrivateProfileString("NoSuchSection", "Key", nullptr, "control.ini"));
  ASSERT_EQ(stat(Path().c_str(), &after), 0);
  EXPECT_EQ(before.st_ino, after.st_ino);  // not even rewritten
  EXPECT_EQ(File(), kRichFile);
}

TEST_F(ProfileTest, ReadStopsAtTheLimitInCharacters) {
  Put("[A]\nk=åäöx\n");
  // The buffer size counts the terminator, so a size of n gives at most n - 1 characters. They are
  // characters, not bytes: size 4 gives "åäö" and count 3, though that text takes six bytes in
  // UTF-8.
  struct Case {
    int bufferSize;
    const char* text;
    int count;
  } cases[] = {{0, "", 0}, {1, "", 0}, {2, "å", 1}, {4, "åäö", 3}, {5, "åäöx", 4}, {99, "åäöx", 4}};
  for (const Case& c : cases) {
    // The old text makes sure that an empty result comes from the call and not from a fresh
    // string.
    std::string out = "junk";
    EXPECT_EQ(GetPrivateProfileString("A", "k", "", out, c.bufferSize, "control.ini"), c.count)
        << c.bufferSize;
    EXPECT_EQ(out, c.text) << c.bufferSize;
  }
  std::string out;
  // The default is cut by the same rule: size 4 leaves "def".
  EXPECT_EQ(GetPrivateProfileString("A", "none", "default", out, 4, "control.ini"), 3);
  EXPECT_EQ(out, "def");
}

TEST_F(ProfileTest, IntegersReadAsThePlatformReadThem) {
  // A missing or empty value gives the default 99, but text without leading digits gives 0.
  // Reading stops at the first character that is no digit, so "0x10" is 0 and "12abc" is 12.
  // Results wrap at 32 bits: 4294967297 is 2^32 + 1 and gives 1, and -1 gives 0xFFFFFFFF.
  struct Case {
    const char* value;  // null: no key
    UINT expected;
  } cases[] = {
      {nullptr, 99},       {"", 99},          {"5", 5},    {"  +7", 7},
      {"-1", 0xFFFFFFFFu}, {"12abc", 12},     {"abc", 0},  {"\"9\"", 9},
      {"65538", 65538},    {"4294967297", 1}, {"0x10", 0},
  };
  for (const Case& c : cases) {
    Put(c.value ? std::string("[A]\nn=") + c.value + "\n" : std::string("[A]\n"));
    EXPECT_EQ(GetPrivateProfileInt("A", "n", 99, "control.ini"), c.expected)
        << (c.value ? c.value : "(absent)");
  }
}

// The scrambled password may hold any byte but NUL and line breaks; blanks at the ends and
// quotes must come back as they went in.
TEST_F(ProfileTest, ValuesRoundTripAsBytes) {
  // 253 different bytes: 1 to 255 without the two line breaks. Taken together they are not valid
  // UTF-8, so a conversion on the way would show.
  std::string everyByte;
  for (int b = 1; b < 256; ++b)
    if (b != '\n' && b != '\r') everyByte += static_cast<char>(b);
  const std::string values[] = {
      everyByte, " lead",  "trail\t",          "  ",  "\"quoted\"", "\"",
      "\" x",    "=[]=;#", "\xE5\x91\xA0\xFF", "a=b",
  };
  Put(kRichFile);
  for (const std::string& v : values) {
    // Each value replaces the one before it under the same key; the reads of the other sections
    // show that odd bytes do not spill into them.
    ASSERT_TRUE(WritePrivateProfileString("ScreenSaver", "Password", v.c_str(), "control.ini"));
    EXPECT_EQ(Read("ScreenSaver", "Password"), v);
    EXPECT_EQ(Read("Other", "Key"), "value ; not a comment");
    EXPECT_EQ(Read("ScreenSaver.Bildsvep", "NumFade"), "8");
  }
}

// Nothing the caller passes may add a line or turn into a line of another kind.
TEST_F(ProfileTest, NamesAndValuesThatWouldInjectLinesAreRefused) {
  // The fields are std::string because one section name holds a NUL, which a plain C string would
  // end at.
  struct Case {
    std::string section, key, value;
  } cases[] = {
      {"A", "k", "v\n[Evil]\nk=1"},
      {"A", "k", "v\rw"},
      {"A\n[B]", "k", "v"},
      {"A]x", "k", "v"},
      {"A", "k\nx", "v"},
      {"A", "k=x", "v"},
      {"A", "[B]", "v"},
      {"A", ";k", "v"},
      {"A", "#k", "v"},
      {"A", " k", "v"},
      {"A", "k\t", "v"},
      {"", "k", "v"},
      {"A", "", "v"},
      {std::string("A\0B", 3), "k", "v"},
      {"A", "k\x7F", "v"},
  };
  Put(kRichFile);
  for (const Case& c : cases) {
    EXPECT_FALSE(WritePrivateProfileString(c.section, c.key, c.value.c_str(), "control.ini"))
        << c.section << "/" << c.key << "/" << c.value;
    // A value without a line break means that the section or key is what gets refused, so a delete
    // with the same names must be refused too. The first two cases have good names and only a bad
    // value, and are left out here.
    bool badName = c.value.find_first_of("\r\n") == std::string::npos;
    if (badName) {
      EXPECT_FALSE(WritePrivateProfileString(c.section, c.key, nullptr, "control.ini"))
          << "delete " << c.section << "/" << c.key;
    }
  }
  EXPECT_EQ(File(), kRichFile);
}

TEST_F(ProfileTest, OnlyBareIniNamesReachTheDirectory) {
  const char* refused[] = {
      "",     "../control.ini",   "/etc/control.ini", "sub/x.ini", "control.txt",
      ".ini", "control.ini.lock", "control.ini.tmp"};
  for (const char* name : refused) {
    EXPECT_FALSE(WritePrivateProfileString("A", "k", "v", name)) << name;
    std::string out;
    // A read has no failure result to check; a refused name shows in the default coming back.
    GetPrivateProfileString("A", "k", "dflt", out, kLarge, name);
    EXPECT_EQ(out, "dflt") << name;
  }
  EXPECT_FALSE(fs::exists(root_ + "/control.ini"));
  // The file name is folded to small letters, so the write under Other.INI and the write-back
  // under OTHER.ini meet in other.ini, and control.ini is not created.
  ASSERT_TRUE(WritePrivateProfileString("A", "k", "v", "Other.INI"));
  ASSERT_TRUE(WritePrivateProfileString(nullptr, nullptr, nullptr, "OTHER.ini"));
  EXPECT_TRUE(fs::exists(dir_ + "/other.ini"));
  EXPECT_FALSE(fs::exists(Path()));
}

TEST_F(ProfileTest, WriteThatFailsPartWayLeavesTheOldFileWhole) {
  const char* seams[] = {"WritePrivateProfileString", "WritePrivateProfileString.write",
                         "WritePrivateProfileString.fsync", "WritePrivateProfileString.rename"};
  for (const char* seam : seams) {
    SCOPED_TRACE(seam);
    // The round before ended with "changed" on disk, so each one starts from the original text
    // again.
    Put(kRichFile);
    seam::FailCall(seam, 1);
    // Depending on the seam the failure may come from the write or from its write-back, so only
    // the pair as a whole must fail.
    EXPECT_FALSE(WritePrivateProfileString("Other", "Key", "changed", "control.ini") &&
                 WriteBack());
    EXPECT_EQ(Read("Other", "Key"), "value ; not a comment");  // the write is dropped
    EXPECT_EQ(File(), kRichFile);
    EXPECT_TRUE(StrayFiles().empty());
    // The same write must succeed now without the failures being cleared: one failure must not
    // block later writes.
    EXPECT_TRUE(WritePrivateProfileString("Other", "Key", "changed", "control.ini"));
    EXPECT_TRUE(WriteBack());
    EXPECT_EQ(Read("Other", "Key"), "changed");
  }
}

// Mode 0200 allows writing but not reading. A rewrite without the old text would lose the other
// sections, so the call has to refuse.
TEST_F(ProfileTest, UnreadableFileIsNeverReplaced) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
  Put(kRichFile);
  chmod(Path().c_str(), 0200);
  EXPECT_FALSE(WritePrivateProfileString("Other", "Key", "x", "control.ini"));
  // File has to read the text again, so the read permission comes back first.
  chmod(Path().c_str(), 0600);
  EXPECT_EQ(File(), kRichFile);
}

// The directory stays writable, so a rename over the file would succeed in spite of its mode; the
// write has to heed the file's own mode. Root is not skipped here, so the refusal is expected for
// root as well.
TEST_F(ProfileTest, AReadOnlyFileIsNotChanged) {
  Put(kRichFile);
  chmod(Path().c_str(), 0400);
  EXPECT_FALSE(WritePrivateProfileString("Other", "Key", "x", "control.ini"));
  EXPECT_EQ(File(), kRichFile);
  struct stat st;
  ASSERT_EQ(stat(Path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0400u);
}

// A settings file kept elsewhere behind a link goes on getting the writes; the link stays.
TEST_F(ProfileTest, AWriteGoesThroughALinkToItsFile) {
  const std::string kept = root_ + "/kept/control.ini";
  fs::create_directories(root_ + "/kept");
  std::ofstream(kept, std::ios::binary) << kRichFile;
  fs::create_directories(dir_);
  fs::create_symlink(kept, Path());
  ASSERT_TRUE(WritePrivateProfileString("Other", "Key", "changed", "control.ini"));
  EXPECT_TRUE(fs::is_symlink(Path()));
  EXPECT_EQ(Read("Other", "Key"), "changed");
  EXPECT_TRUE(StrayFiles().empty());
  // Counts the entries beside the real file: 1 means the file alone, with no temporary or lock
  // file left there.
  EXPECT_EQ(std::distance(fs::directory_iterator(root_ + "/kept"), fs::directory_iterator()), 1);

  fs::remove(kept);  // a link that leads nowhere is left as it is
  EXPECT_FALSE(WritePrivateProfileString("Other", "Key", "again", "control.ini"));
  EXPECT_TRUE(fs::is_symlink(Path()));
  EXPECT_FALSE(fs::exists(kept));
}

// Opening a FIFO can block until another process opens the other end. Reads must give the default
// and writes FALSE without waiting, and the FIFO must not be replaced by a regular file.
TEST_F(ProfileTest, AFifoAtTheFilesNameIsNeitherReadNorWritten) {
  fs::create_directories(dir_);
  ASSERT_EQ(mkfifo(Path().c_str(), 0600), 0);
  // SIGALRM ends the process by default; alarm(0) below cancels it once the calls have returned.
  alarm(20);  // a blocked open would otherwise hang the run
  EXPECT_EQ(Read("Other", "Key", "dflt"), "dflt");
  EXPECT_EQ(GetPrivateProfileInt("Other", "Key", 7, "control.ini"), 7u);
  EXPECT_FALSE(WritePrivateProfileString("Other", "Key", "x", "control.ini"));
  alarm(0);
  EXPECT_TRUE(fs::is_fifo(Path()));
}

// Each process adds 1000 keys of its own, each written back alone; with a lost update some key
// of the other would be missing at the end.
TEST_F(ProfileTest, TwoProcessesWritingDifferentKeysLoseNothing) {
  constexpr int kWrites = 1000;
  Put(kRichFile);
  pid_t children[2];
  for (int p = 0; p < 2; ++p) {
    children[p] = fork();
    ASSERT_GE(children[p], 0);
    if (children[p] == 0) {
      bool ok = true;
      for (int i = 0; i < kWrites; ++i) {
        std::string key = "P" + std::to_string(p) + "_" + std::to_string(i);
        // "ok" stands last so that a failure does not stop the later writes; once false, it stays
        // false.
        ok = WritePrivateProfileString("Race", key, std::to_string(i * 7).c_str(), "control.ini") &&
             WriteBack() && ok;
      }
      // _exit leaves without the fixture's TearDown, which would delete the directory while the
      // parent and the other child still use it.
      _exit(ok ? 0 : 1);
    }
  }
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  // The value depends on the index, P1_3 holding 21 for example, so a value that landed under the
  // wrong key counts as missing too.
  int missing = 0;
  for (int p = 0; p < 2; ++p)
    for (int i = 0; i < kWrites; ++i)
      if (Read("Race", "P" + std::to_string(p) + "_" + std::to_string(i)) != std::to_string(i * 7))
        ++missing;
  EXPECT_EQ(missing, 0);
  EXPECT_EQ(Read("Other", "Key"), "value ; not a comment");
  EXPECT_EQ(Read("ScreenSaver.Bildsvep", "NumFade"), "8");
  EXPECT_EQ(File().rfind(kRichFile, 0), 0u);  // the old text still opens the file, unchanged
}

// A writer killed at an arbitrary moment leaves a whole file: every other key is there and the
// key it was writing holds one of the values it wrote.
TEST_F(ProfileTest, KilledWriterLeavesAWholeFile) {
  // The filler brings the file to about 195 KB, so each write-back takes longer and the kill is
  // more likely to land inside one.
  std::string big = kRichFile;
  big += "[Filler]\n";
  for (int i = 0; i < 4000; ++i)
    big += "Key" + std::to_string(i) + "=" + std::string(40, 'x') + "\n";
  Put(big);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The loop has no end of its own; the child leaves it only by the parent's SIGKILL.
    for (int i = 1;; ++i) {
      WritePrivateProfileString("Other", "Counter", std::to_string(i).c_str(), "control.ini");
      WriteBack();
    }
  }
  // Let it get well into its loop before the kill.
  for (int waited = 0; GetPrivateProfileInt("Other", "Counter", 0, "control.ini") < 20; ++waited) {
    // With 1 ms of sleep per round this gives up after at least 30 seconds. FAIL returns from the
    // test, so the child is killed and reaped before it.
    if (waited == 30000) {
      kill(child, SIGKILL);
      waitpid(child, nullptr, 0);
      FAIL() << "the writer made no progress";
    }
    usleep(1000);
  }
  kill(child, SIGKILL);
  // Once the child is reaped nothing else writes the file, so the checks below see a settled
  // state.
  waitpid(child, nullptr, 0);
  UINT counter = GetPrivateProfileInt("Other", "Counter", 0, "control.ini");
  EXPECT_GE(counter, 20u);
  // The integer read would stop at a stray character; comparing the text as well shows that the
  // value is just that number.
  EXPECT_EQ(Read("Other", "Counter"), std::to_string(counter));
  std::string file = File();
  // The file may have grown by exactly one line: for a counter of 25, the 9 bytes of "Counter="
  // with its line break and 2 digits, 11 in all.
  EXPECT_EQ(file.size(),
            big.size() + std::string("Counter=\n").size() + std::to_string(counter).size());
  // Steps of 499 sample nine keys from 0 to 3992, spread over the whole filler.
  for (int i = 0; i < 4000; i += 499)
    EXPECT_EQ(Read("Filler", "Key" + std::to_string(i)), std::string(40, 'x'));
  // A temporary file left by the kill is replaced by the next write.
  EXPECT_TRUE(WritePrivateProfileString("Other", "Counter", "1", "control.ini"));
  EXPECT_TRUE(WriteBack());
  EXPECT_TRUE(StrayFiles().empty());
}

TEST(ProfileDirectoryTest, FollowsTheConfigurationHome) {
  const char* oldConfig = std::getenv("XDG_CONFIG_HOME");
  const char* oldHome = std::getenv("HOME");
  // Copies are needed because setenv and unsetenv below may invalidate the pointers that getenv
  // returned.
  std::string savedConfig = oldConfig ? oldConfig : "", savedHome = oldHome ? oldHome : "";
  // An empty name takes back a directory set earlier, so the environment decides again.
  SetProfileDirectory("");
  setenv("HOME", "/home/someone", 1);
  setenv("XDG_CONFIG_HOME", "/cfg", 1);
  EXPECT_EQ(ProfileDirectory(), "/cfg/bildsvep");
  setenv("XDG_CONFIG_HOME", "relative", 1);  // not absolute: ignored
  EXPECT_EQ(ProfileDirectory(), "/home/someone/.config/bildsvep");
  unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(ProfileDirectory(), "/home/someone/.config/bildsvep");
  // A directory set by the program goes before the environment.
  SetProfileDirectory("/given/dir");
  EXPECT_EQ(ProfileDirectory(), "/given/dir");
  SetProfileDirectory("");
  // XDG_CONFIG_HOME is already unset here, so it only needs setting if it had a value; HOME still
  // holds the test's value and has to be restored or removed.
  if (oldConfig) setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
  if (oldHome)
    setenv("HOME", savedHome.c_str(), 1);
  else
    unsetenv("HOME");
}

}  // namespace
