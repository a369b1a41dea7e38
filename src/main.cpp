// The binary: the program on the real display.
#include <cstdio>
#include <string>

#include "host/startup.h"
#include "platform/backend/sdl/sdl.h"
#include "platform/resources.h"
#include "resources/resources.h"

int main(int argc, char** argv) {
  std::string reason;
  // Never a silent run off screen: without a display there is nothing to save.
  if (!win::sdl::Install(&reason)) {
    std::fprintf(stderr, "bildsvep: no X display: %s\n", reason.c_str());
    return 1;
  }
  std::string commandLine;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) commandLine += ' ';
    commandLine += argv[i];
  }
  win::RunOptions options;
  options.commandLine = commandLine.c_str();
  options.instanceLockPath = win::DefaultInstanceLockPath();
  int code = win::RunModule(bildsvep::Resources(), WinMain, options);
  win::sdl::Shutdown();
  return code;
}
