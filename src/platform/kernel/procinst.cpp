// Procedure instances: here the routine itself, counted so that every one made is seen freed.
#include <map>

#include "platform/internal/live.h"
#include "platform/kernel/kernel.h"
#include "platform/seams.h"

namespace win {
namespace {
std::map<FARPROC, int> instances;
}

FARPROC MakeProcInstanceRaw(FARPROC proc, HINSTANCE instance) {
  if (!proc || !instance || seam::ShouldFail("MakeProcInstance")) return nullptr;
  ++instances[proc];
  ++internal::live.procInstances;
  return proc;
}

void FreeProcInstanceRaw(FARPROC proc) {
  auto it = instances.find(proc);
  if (it == instances.end()) return;
  if (--it->second == 0) instances.erase(it);
  --internal::live.procInstances;
}

// The only module is the program itself, which exports nothing that is looked up by name;
// the pen extension is never present.
FARPROC GetProcAddress(HINSTANCE module, const char* name) {
  (void)module;
  (void)name;
  return nullptr;
}

}  // namespace win
