// A writer for the kill tests: in the settings directory it is given, it presses the
// configuration dialog's OK and changes the password, again and again, each step written back
// as the end of a message does, until it is killed. It says "r" on its output once it runs and
// "s" after each step, and goes on when no one listens any more.
#include <signal.h>
#include <unistd.h>

#include <cstdio>

#include "helpers/settings_states.h"
#include "platform/kernel/kernel.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: settings-writer DIRECTORY\n");
    return 2;
  }
  using namespace settings_states;
  signal(SIGPIPE, SIG_IGN);
  win::SetProfileDirectory(argv[1]);
  win::GetPrivateProfileInt(kSection, "ActiveList", 1, "control.ini");
  if (write(1, "r", 1) != 1) return 1;
  for (int step = 0;; ++step) {
    const State& s = StateOf(1 + step % 2);
    WriteOk(s);
    WriteBack();
    win::WritePrivateProfileString(kShared, "Password", s.password, "control.ini");
    WriteBack();
    (void)!write(1, "s", 1);
  }
}
