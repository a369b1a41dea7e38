// Starting a module: its resources, the per-user instance lock, and the call of its entry point.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/internal/settings_files.h"
#include "platform/resources.h"
#include "platform/user/internal.h"

namespace win {
namespace {

const ModuleResources emptyResources{"", "", nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0};
const ModuleResources* current = &emptyResources;

// Holds the lock for the life of the process; a second process finds it taken. Only a plain
// file of our own counts: the fallback lives in the shared /tmp, where another user could
// otherwise hold a lock (or plant a link) that keeps every saver of ours from starting.
bool TakeInstanceLock(const char* path, int* fd) {
  *fd = -1;
  if (!path || !*path) return true;
  int f = open(path, O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (f < 0) return true;  // no lock can be had: behave as the only instance
  struct stat st;
  if (fstat(f, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) {
    close(f);
    return true;
  }
  if (flock(f, LOCK_EX | LOCK_NB) != 0) {
    close(f);
    return false;
  }
  *fd = f;
  return true;
}

}  // namespace

namespace {
// The legend in the order of the standard 16-colour table.
constexpr char kLegend[] = "krgybmcsdRGYBMCw";
constexpr uint32_t kStandardColors[16] = {
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
    0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
}  // namespace

int PixelArtIndex(char code) {
  for (int i = 0; i < 16; ++i)
    if (kLegend[i] == code) return i;
  return -1;
}

bool PixelArtColor(char code, uint32_t* rgb) {
  int i = PixelArtIndex(code);
  if (i < 0) return false;
  *rgb = kStandardColors[i];
  return true;
}

const ModuleResources& CurrentResources() {
  return *current;
}

const char* DefaultInstanceLockPath() {
  static std::string path;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && *runtime)
    path = std::string(runtime) + "/bildsvep.lock";
  else
    path = "/tmp/bildsvep-" + std::to_string(getuid()) + ".lock";
  return path.c_str();
}

void UseResources(const ModuleResources& resources) {
  current = &resources;
  user::InitScreen();
}

int RunModule(const ModuleResources& resources, EntryPoint entry, const RunOptions& options) {
  UseResources(resources);
  int lockFd;
  bool alone = TakeInstanceLock(options.instanceLockPath, &lockFd);
  HINSTANCE instance(1);
  HINSTANCE previous = alone ? HINSTANCE() : HINSTANCE(2);
  int code =
      entry(instance, previous, options.commandLine ? options.commandLine : "", SW_SHOWNORMAL);
  internal::WriteBackSettingsFiles();
  if (lockFd >= 0) close(lockFd);
  return code;
}

}  // namespace win
