// A cap on the address space, for tests of what a refused allocation does. Used in a child
// process (a death test): the cap cannot be raised again.
#pragma once

#include <sys/resource.h>
#include <unistd.h>

#include <fstream>

namespace testing_support {

// The process may use only `extra` bytes more address space than it uses now.
inline void LimitMemoryToWhatIsUsedPlus(rlim_t extra) {
  rlim_t pages = 0;
  std::ifstream("/proc/self/statm") >> pages;
  const rlim_t limit = pages * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + extra;
  const rlimit r{limit, limit};
  setrlimit(RLIMIT_AS, &r);
}

}  // namespace testing_support
