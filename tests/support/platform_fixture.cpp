/*
 * Puts a freshly configured headless backend and the program's resources in place for a test.
 */
#include "support/platform_fixture.h"

#include "resources/resources.h"

namespace testing_support {

void StartHeadless(const win::headless::Config& config) {
  win::headless::Install(config);
  win::UseResources(bildsvep::Resources());
  win::seam::ClearFailures();
}

}  // namespace testing_support
