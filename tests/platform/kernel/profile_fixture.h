// A settings file in a temporary directory of its own, and what a test reads of it.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/kernel/kernel.h"
#include "platform/seams.h"

namespace profile_testing {

using namespace win;
namespace fs = std::filesystem;

constexpr int kLarge = 1 << 20;

class ProfileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/bildsvep-profile-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    dir_ = root_ + "/config/bildsvep";  // neither level exists yet
    SetProfileDirectory(dir_);
    seam::ClearFailures();
  }
  void TearDown() override {
    seam::ClearFailures();
    SetProfileDirectory("");
    fs::remove_all(root_);
  }

  std::string Path() const { return dir_ + "/control.ini"; }
  // The writes made so far reach the disk, as they do when the program asks for its next
  // message; FALSE when they did not.
  static BOOL WriteBack() { return WritePrivateProfileString(nullptr, nullptr, nullptr, "control.ini"); }
  void Put(const std::string& text) {
    WriteBack();
    fs::create_directories(dir_);
    std::ofstream(Path(), std::ios::binary) << text;
  }
  std::string File() const {
    WriteBack();
    std::ifstream in(Path(), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::string Read(const std::string& section, const std::string& key,
                   const std::string& defaultValue = "<none>") {
    std::string out;
    GetPrivateProfileString(section, key, defaultValue, out, kLarge, "CONTROL.INI");
    return out;
  }
  // Files of the directory other than the settings file and its lock.
  std::vector<std::string> StrayFiles() const {
    std::vector<std::string> stray;
    for (const auto& e : fs::directory_iterator(dir_)) {
      std::string name = e.path().filename();
      if (name != "control.ini" && name != "control.ini.lock") stray.push_back(name);
    }
    return stray;
  }

  std::string root_, dir_;
};

const char kRichFile[] =
    "; written by hand\n"
    "[Desktop]\n"
    "Wallpaper = tiles.bmp\n"
    "\n"
    "[screensaver.BILDSVEP]\n"
    "  NumFade = 8\n"
    "; comment=inside\n"
    "Fade=0\n"
    "\n"
    "[Other]\n"
    "Key=value ; not a comment\n";

}  // namespace profile_testing
