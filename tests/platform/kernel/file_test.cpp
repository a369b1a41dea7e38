// Files opened by name: the existence test, reading, seeking, closing, and stale numbers.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "platform/win.h"

using namespace win;

namespace {

class FileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running side by side out of each other's directory.
    dir_ = ::testing::TempDir() + "file_test_" + std::to_string(getpid()) + "/";
    mkdir(dir_.c_str(), 0700);
    path_ = dir_ + "Data.BIN";  // letter case is kept
    // The unnamed stream closes at the end of the statement, so the bytes are written before a
    // test opens the file.
    std::ofstream(path_, std::ios::binary) << "0123456789";
  }
  void TearDown() override {
    seam::ClearFailures();
    unlink(path_.c_str());
    // rmdir removes only an empty directory, so a test that adds a file has to unlink it, as the
    // FIFO test does.
    rmdir(dir_.c_str());
  }
  std::string dir_;
  std::string path_;
};

TEST_F(FileTest, ExistenceIsARegularFileThatCanBeOpened) {
  OFSTRUCT of;
  const int filesBefore = seam::Live().files;
  EXPECT_GT(OpenFile(path_, &of, OF_EXIST), 0);
  EXPECT_EQ(seam::Live().files, filesBefore);  // the test leaves nothing open
  EXPECT_EQ(of.szPathName, path_);

  EXPECT_EQ(OpenFile(dir_ + "data.bin", &of, OF_EXIST), HFILE_ERROR);
  EXPECT_EQ(of.nErrCode, 2);
  EXPECT_EQ(OpenFile(dir_, &of, OF_EXIST), HFILE_ERROR);  // a directory
  EXPECT_EQ(OpenFile("", &of, OF_EXIST), HFILE_ERROR);
  EXPECT_EQ(OpenFile(path_ + "/x", &of, OF_READ), HFILE_ERROR);
}

TEST_F(FileTest, AFifoIsRefusedWithoutBlocking) {
  const std::string fifo = dir_ + "pipe.bmp";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  OFSTRUCT of;
  EXPECT_EQ(OpenFile(fifo, &of, OF_EXIST), HFILE_ERROR);
  // A plain open for reading would wait here for a writer that never comes.
  EXPECT_EQ(OpenFile(fifo, &of, OF_READ), HFILE_ERROR);
  unlink(fifo.c_str());
}

TEST_F(FileTest, ReadsSeeksAndStopsShortAtTheEnd) {
  OFSTRUCT of;
  const int filesBefore = seam::Live().files;
  HFILE f = OpenFile(path_, &of, OF_READ | OF_SHARE_DENY_WRITE);
  ASSERT_NE(f, HFILE_ERROR);
  EXPECT_EQ(seam::Live().files, filesBefore + 1);
  char buf[16] = {};
  EXPECT_EQ(_lread(f, buf, 4), 4u);
  EXPECT_EQ(std::string(buf, 4), "0123");
  // Four bytes were read, so two back from offset 4 is offset 2, and the next three bytes are
  // "234".
  EXPECT_EQ(_llseek(f, -2, SEEK_CUR), 2);
  EXPECT_EQ(_lread(f, buf, 3), 3u);
  EXPECT_EQ(std::string(buf, 3), "234");
  EXPECT_EQ(_llseek(f, 0, SEEK_END), 10);
  // Reading at the end gives 0, which is not the failure value.
  EXPECT_EQ(_lread(f, buf, 4), 0u);
  EXPECT_EQ(_llseek(f, 7, SEEK_SET), 7);
  EXPECT_EQ(_lread(f, buf, 16), 3u);  // short: only the end of the file stops a read
  // A seek to before the start fails, and so does the next one, whose origin is none of SEEK_SET,
  // SEEK_CUR and SEEK_END.
  EXPECT_EQ(_llseek(f, -1, SEEK_SET), -1);
  EXPECT_EQ(_llseek(f, 0, 3), -1);
  EXPECT_EQ(_lclose(f), 0);
  EXPECT_EQ(seam::Live().files, filesBefore);
}

TEST_F(FileTest, ClosedAndUnknownNumbersFail) {
  OFSTRUCT of;
  HFILE f = OpenFile(path_, &of, OF_READ);
  ASSERT_NE(f, HFILE_ERROR);
  ASSERT_EQ(_lclose(f), 0);
  char buf[4];
  // The result is unsigned, so failure shows as -1 converted to UINT, the largest value.
  EXPECT_EQ(_lread(f, buf, 4), static_cast<UINT>(-1));
  EXPECT_EQ(_llseek(f, 0, SEEK_SET), -1);
  EXPECT_EQ(_lclose(f), HFILE_ERROR);
  EXPECT_EQ(_lread(HFILE_ERROR, buf, 4), static_cast<UINT>(-1));
  // A fresh open never reuses the closed number.
  HFILE g = OpenFile(path_, &of, OF_READ);
  EXPECT_NE(g, f);
  _lclose(g);
}

TEST_F(FileTest, WritingIsNotOffered) {
  OFSTRUCT of;
  const int filesBefore = seam::Live().files;
  EXPECT_EQ(OpenFile(path_, &of, OF_WRITE), HFILE_ERROR);
  EXPECT_EQ(OpenFile(path_, &of, OF_READWRITE), HFILE_ERROR);
  EXPECT_EQ(seam::Live().files, filesBefore);
}

TEST_F(FileTest, SeamsMakeCallsFail) {
  OFSTRUCT of;
  // Counted from here: the open below succeeds and the existence test after it is the second call.
  seam::FailCall("OpenFile", 2);
  HFILE f = OpenFile(path_, &of, OF_READ);
  ASSERT_NE(f, HFILE_ERROR);
  EXPECT_EQ(OpenFile(path_, &of, OF_EXIST), HFILE_ERROR);
  char buf[4];
  seam::FailCall("_lread", 1);
  EXPECT_EQ(_lread(f, buf, 4), static_cast<UINT>(-1));
  // The forced failure covers one call, so the same read now works.
  EXPECT_EQ(_lread(f, buf, 4), 4u);
  seam::FailCall("_llseek", 1);
  EXPECT_EQ(_llseek(f, 0, SEEK_SET), -1);
  _lclose(f);
}

}  // namespace
