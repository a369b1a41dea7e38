/*
 * Holds the layer's live-object counters and answers tick requests from the current backend
 * driver's clock.
 */
#include "platform/backend/driver.h"
#include "platform/internal/live.h"
#include "platform/kernel/kernel.h"

namespace win {

namespace internal {
seam::LiveCounts live;
uint32_t NowTicks() {
  return backend::CurrentDriver().ticks();
}
}  // namespace internal

DWORD GetTickCount() {
  return internal::NowTicks();
}

}  // namespace win
