// Runs the program's routines in-process on the headless backend.
#pragma once

#include <gtest/gtest.h>

#include "platform/backend/headless/headless.h"
#include "platform/win.h"

namespace testing_support {

// Installs a fresh headless backend with the given configuration and the program's resources.
void StartHeadless(const win::headless::Config& config = win::headless::Config{});

// A test whose platform is a fresh 640x480 headless screen.
class HeadlessTest : public ::testing::Test {
 protected:
  void SetUp() override { StartHeadless(); }
  void TearDown() override { win::seam::ClearFailures(); }
};

}  // namespace testing_support
