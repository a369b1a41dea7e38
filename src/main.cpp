// The binary: the program on the real display.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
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
    "  -root         play inside the root window, or the window a screen-saver daemon gives\n"
    "                in XSCREENSAVER_WINDOW; nothing is grabbed, no password is asked\n"
    "  -window-id ID play inside the window ID (decimal or 0x-hex), likewise\n"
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

// A window number as daemons pass it: decimal or 0x-hex, nothing else around it.
bool ParseWindow(const char* text, unsigned long* window) {
  if (!text || !*text || *text == '-' || *text == '+') return false;
  errno = 0;
  char* end = nullptr;
  unsigned long long value = std::strtoull(text, &end, 0);
  if (errno || *end || value == 0 || value > 0xFFFFFFFFull) return false;
  if (text[0] == '0' && text[1] != 'x' && text[1] != 'X' && text[1]) return false;  // no octal
  *window = static_cast<unsigned long>(value);
  return true;
}

enum class HostWish { None, Window, Bad };

// The words of a screen-saver daemon's programs: -root, -window-id ID, or a daemon's window in
// the environment. They play inside that window; every other command line keeps its meaning.
HostWish HostWindowWanted(int argc, char** argv, unsigned long* window, std::string* problem) {
  const char* given = std::getenv("XSCREENSAVER_WINDOW");
  bool root = argc == 2 && std::strcmp(argv[1], "-root") == 0;
  if (argc >= 2 && std::strcmp(argv[1], "-window-id") == 0) {
    if (argc == 3 && ParseWindow(argv[2], window)) return HostWish::Window;
    *problem = "-window-id needs one window number, decimal or 0x-hex";
    return HostWish::Bad;
  }
  if (!root && !(argc == 1 && given && *given)) return HostWish::None;
  *window = 0;  // the root window, or the virtual root a daemon set
  if (given && *given && !ParseWindow(given, window)) {
    *problem = std::string("XSCREENSAVER_WINDOW is no window number: ") + given;
    return HostWish::Bad;
  }
  return HostWish::Window;
}

}  // namespace

int main(int argc, char** argv) {
  int answered;
  if (AnswerStandardOption(argc, argv, &answered)) return answered;
  unsigned long hostWindow = 0;
  std::string problem;
  HostWish host = HostWindowWanted(argc, argv, &hostWindow, &problem);
  if (host == HostWish::Bad) {
    std::fprintf(stderr, "bildsvep: %s\n", problem.c_str());
    return 1;
  }
  if (host == HostWish::Window) win::sdl::UseHostWindow(hostWindow);
  std::string reason;
  // Never a silent run off screen: without a display there is nothing to save.
  if (!win::sdl::Install(&reason)) {
    std::fprintf(stderr, host == HostWish::Window ? "bildsvep: %s\n" : "bildsvep: no X display: %s\n",
                 reason.c_str());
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
  if (host == HostWish::Window) {
    // The run mode, in the daemon's window; the daemon runs as many of its programs as it
    // likes (a preview beside the saver), so no instance lock.
    options.commandLine = "/s";
    options.instanceLockPath = "";
  }
  int code = win::RunModule(bildsvep::Resources(), WinMain, options);
  win::sdl::Shutdown();
  return code;
}
