// The header reader: which files are usable and what it says about them.
#include "bitmap/header_reader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "bitmap/dib_writer.h"
#include "bitmap/header_cases.h"
#include "host/startup.h"
#include "support/platform_fixture.h"

using namespace win;
using namespace dibtest;

namespace {

// Runs ReadPictureHeader and PictureFileExists on real files in a temporary directory named after
// the process. Write stores a file there and notes its path, so that TearDown can unlink the files
// before rmdir, which needs an empty directory. SetUp sets programInstance, on which the format
// and compression names depend. Failures of platform calls are armed through seam just before the
// call under test.
class HeaderReaderTest : public testing_support::HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    programInstance = HINSTANCE(1);
    dir_ = ::testing::TempDir() + "header_reader_" + std::to_string(getpid()) + "/";
    mkdir(dir_.c_str(), 0700);
  }
  void TearDown() override {
    for (const std::string& p : written_) unlink(p.c_str());
    rmdir(dir_.c_str());
    HeadlessTest::TearDown();
  }
  std::string Write(const std::string& name, const Bytes& bytes) {
    std::string path = dir_ + name;
    WriteFile(path, bytes);
    written_.push_back(path);
    return path;
  }
  std::string dir_;
  std::vector<std::string> written_;
};

TEST_F(HeaderReaderTest, ReportsTheHeaderFields) {
  for (const HeaderCase& c : HeaderCases()) {
    SCOPED_TRACE(c.name);
    const std::string path = Write(std::string(c.name) + ".bmp", c.file);
    PictureInfo info;
    // Starts away from 0, so the check below proves that the reader resets the answer, for refused
    // files too.
    info.answer = 2;
    const int filesBefore = seam::Live().files;
    EXPECT_EQ(ReadPictureHeader(path, &info), c.usable);
    EXPECT_EQ(seam::Live().files, filesBefore);  // closed on every path
    EXPECT_EQ(info.answer, 0);
    if (!c.usable) continue;
    EXPECT_EQ(info.path, path);
    EXPECT_EQ(info.formatName, c.formatName);
    EXPECT_EQ(info.width, c.width);
    EXPECT_EQ(info.height, c.height);
    EXPECT_EQ(info.colorCount, c.colorCount);
    EXPECT_EQ(info.compressionName, c.compressionName);
  }
}

TEST_F(HeaderReaderTest, TheHeaderSizeIsComparedInAllThirtyTwoBits) {
  Bytes header = InfoHeader(2, 2, 8);
  // The low 16 bits still read 40, so a comparison of the low word alone would accept this header.
  header[3] = 0x01;  // 0x01000028
  PictureInfo info;
  EXPECT_FALSE(ReadPictureHeader(Write("high.bmp", BitmapFile(header)), &info));
  header = CoreHeader(2, 2, 8);
  header[2] = 0x01;  // 0x0001000C
  EXPECT_FALSE(ReadPictureHeader(Write("high12.bmp", BitmapFile(header)), &info));
}

TEST_F(HeaderReaderTest, AnEmptyPathTouchesNothing) {
  PictureInfo info;
  info.path = "kept";
  info.answer = 1;
  seam::FailCall("OpenFile", 1);  // would fail the next open, if there were one
  EXPECT_FALSE(ReadPictureHeader("", &info));
  EXPECT_EQ(info.answer, 0);
  EXPECT_EQ(info.path, "kept");
  EXPECT_FALSE(PictureFileExists(""));
  // The failure is still pending: neither call opened anything.
  OFSTRUCT of;
  // Write goes through a stream and not through OpenFile, so it does not use up the armed failure.
  // The file exists, so only that failure can explain the error.
  EXPECT_EQ(OpenFile(Write("x.bmp", BitmapFile(InfoHeader(1, 1, 1))), &of, OF_EXIST), HFILE_ERROR);
}

TEST_F(HeaderReaderTest, ExistenceOfFilesKeepsLetterCase) {
  // A single byte is enough: existence does not depend on a bitmap signature.
  const std::string path = Write("Picture.BMP", Bytes{1});
  EXPECT_TRUE(PictureFileExists(path));
  EXPECT_FALSE(PictureFileExists(dir_ + "picture.bmp"));
  EXPECT_FALSE(PictureFileExists(dir_));  // a directory is no picture file
}

TEST_F(HeaderReaderTest, FilesThatCannotBeOpenedOrReadAreNotUsable) {
  const std::string path = Write("ok.bmp", BitmapFile(InfoHeader(2, 2, 8)));
  PictureInfo info;
  EXPECT_FALSE(ReadPictureHeader(dir_ + "missing.bmp", &info));
  seam::FailCall("OpenFile", 1);
  EXPECT_FALSE(ReadPictureHeader(path, &info));
  // A refusal for each value shows that reading this file takes at least three reads and that the
  // result of each of them is checked.
  for (int nth = 1; nth <= 3; ++nth) {
    seam::FailCall("_lread", nth);
    EXPECT_FALSE(ReadPictureHeader(path, &info)) << nth;
  }
  seam::ClearFailures();
  seam::FailCall("_llseek", 1);
  EXPECT_FALSE(ReadPictureHeader(path, &info));
  EXPECT_EQ(seam::Live().files, 0);
  // The same file is accepted once no failure is pending, so the refusals above came from the
  // armed calls and not from its contents.
  EXPECT_TRUE(ReadPictureHeader(path, &info));
}

TEST_F(HeaderReaderTest, TheNamesComeFromTheStringTable) {
  // Without the module's instance no string loads: the reader still answers, with empty names.
  programInstance = HINSTANCE();
  PictureInfo info;
  EXPECT_TRUE(ReadPictureHeader(Write("a.bmp", BitmapFile(InfoHeader(2, 2, 8, 1))), &info));
  EXPECT_EQ(info.formatName, "");
  EXPECT_EQ(info.compressionName, "");
  // The count follows from the 8 bits per pixel, 2 to the power of 8, and needs no string.
  EXPECT_EQ(info.colorCount, 256u);
}

}  // namespace
