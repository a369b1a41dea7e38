// The bmpdump tool: the header reader's fields for every fixture, and the loader's picture as PNG.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "bitmap/dib_writer.h"
#include "bitmap/header_cases.h"
#include "platform/backend/headless/headless.h"

using namespace dibtest;

namespace {

// The exit code and standard output of one run; status stays -1 if the tool could not be started
// or did not exit normally.
struct ToolRun {
  int status = -1;
  std::string out;
};

ToolRun Bmpdump(const std::string& args) {
  // The shell splits args at spaces, which is how two paths are passed. Error output is dropped,
  // so out holds standard output alone.
  const std::string command = std::string(BILDSVEP_BUILD_DIR) + "/bmpdump " + args + " 2>/dev/null";
  ToolRun r;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return r;
  char buf[256];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  int status = pclose(p);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

class BmpdumpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A failed assertion here skips the test body.
    ASSERT_EQ(access((std::string(BILDSVEP_BUILD_DIR) + "/bmpdump").c_str(), X_OK), 0)
        << "build the bmpdump tool first";
    // The process id keeps test processes running at the same time out of each other's files.
    dir_ = ::testing::TempDir() + "bmpdump_" + std::to_string(getpid()) + "/";
    mkdir(dir_.c_str(), 0700);
  }
  void TearDown() override {
    // Names that were never created just fail to unlink; rmdir needs the directory empty.
    for (const std::string& p : written_) unlink(p.c_str());
    rmdir(dir_.c_str());
  }
  // Records the name before the file exists, so files the tool writes are removed too.
  std::string Path(const std::string& name) {
    written_.push_back(dir_ + name);
    return dir_ + name;
  }
  std::string dir_;
  std::vector<std::string> written_;
};

TEST_F(BmpdumpTest, PrintsTheHeaderReadersFieldsForEveryFixture) {
  for (const HeaderCase& c : HeaderCases()) {
    SCOPED_TRACE(c.name);
    const std::string path = Path(std::string(c.name) + ".bmp");
    WriteFile(path, c.file);
    char expected[512];
    std::snprintf(expected, sizeof expected,
                  "usable: %s\nformat: %s\nwidth: %d\nheight: %d\ncolors: %u\ncompression: %s\n",
                  c.usable ? "yes" : "no", c.formatName, c.width, c.height, c.colorCount,
                  c.compressionName);
    // Without a PNG path, even an unusable header is expected to exit with 0.
    ToolRun r = Bmpdump(path);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, expected);
  }
}

TEST_F(BmpdumpTest, WritesTheLoadedPictureTopRowFirst) {
  const IndexPicture p = SamplePicture(16);
  const auto colors = SampleColors(16);
  const std::string bmp = Path("os2.bmp");
  const std::string png = Path("os2.png");
  // Each row is 7 * 4 = 28 bits, padded to 4 bytes; the color table is 16 * 3 = 48 bytes.
  WriteFile(bmp, BitmapFile(CoreHeader(7, 5, 4) + ColorTable(colors, 3) + PackIndexRows(p, 4)));
  ToolRun r = Bmpdump(bmp + " " + png);
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("usable: yes\nformat: PM Bitmap\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\npalette: 16 entries\n"), std::string::npos) << r.out;
  std::vector<uint32_t> pixels;
  int w = 0, h = 0;
  ASSERT_TRUE(win::headless::ReadPng(png, &pixels, &w, &h));
  EXPECT_EQ(w, 7);
  EXPECT_EQ(h, 5);
  EXPECT_EQ(pixels, Expected(p, colors));

  const std::string rgb = Path("rgb.bmp");
  // One pixel takes three bytes, and the fourth pads the row to 4.
  WriteFile(rgb, BitmapFile(InfoHeader(1, 1, 24) + Bytes{1, 2, 3, 0}));
  r = Bmpdump(rgb + " " + png);
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("\npalette: none\n"), std::string::npos) << r.out;
}

TEST_F(BmpdumpTest, APictureThatDoesNotLoadExitsWithOne) {
  const std::string bmp = Path("short.bmp");
  // The header calls for 100 rows of 300 bytes, but only 10 bytes follow.
  WriteFile(bmp, BitmapFile(InfoHeader(100, 100, 24) + Bytes(10, 0)));
  ToolRun r = Bmpdump(bmp + " " + Path("short.png"));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("usable: yes\n"), std::string::npos);
  EXPECT_NE(r.out.find("\nload: failed\n"), std::string::npos) << r.out;
  // A failed load must leave no PNG behind.
  EXPECT_NE(access((dir_ + "short.png").c_str(), F_OK), 0);
  EXPECT_EQ(Bmpdump("").status, 2);
}

}  // namespace
