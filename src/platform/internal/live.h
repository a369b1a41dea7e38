// Counters of live objects, kept by each service of the layer.
#pragma once

#include <cstdint>

#include "platform/seams.h"

namespace win::internal {

extern seam::LiveCounts live;

// The backend's clock.
uint32_t NowTicks();

}  // namespace win::internal
