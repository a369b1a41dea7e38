/*
 * Puts each fuzz input into a file, because the readers take a path, and sets up the platform
 * state they rely on a single time per process.
 */
#include "harness.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "host/startup.h"
#include "platform/backend/headless/headless.h"
#include "platform/win.h"
#include "resources/resources.h"

namespace fuzz {

void StartPlatform() {
  static bool started = false;
  if (started) return;
  started = true;
  win::headless::Install(win::headless::Config{});
  win::UseResources(bildsvep::Resources());
  programInstance = win::HINSTANCE(1);
}

const std::string& WriteInput(const uint8_t* data, size_t size) {
  // The process id in the name keeps fuzzers running side by side from overwriting each other's
  // input.
  static const std::string path = [] {
    const char* dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    return std::string(dir) + "/bildsvep-fuzz-" + std::to_string(getpid()) + ".bmp";
  }();
  FILE* f = std::fopen(path.c_str(), "wb");
  // An empty input still leaves an empty file. A failed write aborts, so no target runs on a
  // partial file.
  if (!f || (size > 0 && std::fwrite(data, 1, size, f) != size) || std::fclose(f) != 0) {
    std::perror(path.c_str());
    std::abort();
  }
  return path;
}

}  // namespace fuzz
