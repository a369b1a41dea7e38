// The process's working directory: what the program saves and restores around a walk.
#include <limits.h>
#include <unistd.h>

#include "platform/kernel/kernel.h"

namespace win {

std::string GetCurrentDirectory() {
  char buffer[PATH_MAX];
  return getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string();
}

BOOL SetCurrentDirectory(const std::string& path) {
  return !path.empty() && chdir(path.c_str()) == 0 ? TRUE : FALSE;
}

}  // namespace win
