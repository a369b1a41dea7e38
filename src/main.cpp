// The binary: the program on the real display.
#include <cstdio>
#include <cstring>
#include <string>

#include "host/startup.h"
#include "platform/backend/sdl/sdl.h"
#include "platform/resources.h"
#include "resources/resources.h"

namespace {

const char kUsage[] =
    "Usage: bildsvep [MODE]\n"
    "A sliding-tile picture screen saver.\n"
    "\n"
    "  /s, -s, s     run the saver on the whole screen (locks when password protection is on)\n"
    "  /c, -c, c     open the settings dialog; any other command line does the same\n"
    "  --help        print this text and exit\n"
    "  --version     print the version and exit\n"
    "\n"
    "Settings: $XDG_CONFIG_HOME/bildsvep/control.ini (default ~/.config/bildsvep/).\n"
    "See bildsvep(1) for running it when the machine is idle.\n";

// The ecosystem's two words; every other command line keeps the saver's own meaning.
bool AnswerStandardOption(int argc, char** argv, int* code) {
  if (argc != 2) return false;
  if (std::strcmp(argv[1], "--help") == 0) {
    std::fputs(kUsage, stdout);
  } else if (std::strcmp(argv[1], "--version") == 0) {
    std::printf("bildsvep %s\n", BILDSVEP_VERSION);
  } else {
    return false;
  }
  *code = std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  int answered;
  if (AnswerStandardOption(argc, argv, &answered)) return answered;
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
