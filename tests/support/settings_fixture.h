// In-process tests against a real control.ini in a directory of their own, with the program's
// common strings loaded as at the start of either mode.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "host/startup.h"
#include "settings/settings.h"
#include "support/platform_fixture.h"

namespace testing_support {

class SettingsFileTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    char pattern[] = "/tmp/bildsvep-settings-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    win::SetProfileDirectory(dir_);
    programInstance = win::HINSTANCE(1);
    win::LoadString(programInstance, 1007, sectionName, 40);
    LoadCommonStrings();
  }
  void TearDown() override {
    win::SetProfileDirectory("");
    std::filesystem::remove_all(dir_);
    HeadlessTest::TearDown();
  }

  // Each step of a test stands for a message of its own: the writes made before it have
  // reached the disk, as they do when the program asks for its next message.
  void Put(const std::string& text) {
    WriteBack();
    std::ofstream(dir_ + "/control.ini") << text;
  }
  std::string File() const {
    WriteBack();
    std::ifstream in(dir_ + "/control.ini");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  static void WriteBack() { win::WritePrivateProfileString(nullptr, nullptr, nullptr, "control.ini"); }

  std::string dir_;
};

}  // namespace testing_support
