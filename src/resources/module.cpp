// The module's identity and the table of its resources.
#include "resources/resources.h"

namespace bildsvep {

const win::ModuleResources& Resources() {
  static const win::ModuleResources resources{
      "SSBLDSVP", "SCRNSAVE :Bildsvep", kStrings, kStringCount, kIcons, kIconCount,
      kBitmaps,   kBitmapCount,         kDialogs, kDialogCount};
  return resources;
}

}  // namespace bildsvep
