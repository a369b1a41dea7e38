// The program's resources: identity, string table, icon, bitmaps and dialog templates.
#pragma once

#include "platform/resources.h"

namespace bildsvep {

extern const win::StringResource kStrings[];
extern const size_t kStringCount;
extern const win::PixelArtResource kIcons[];
extern const size_t kIconCount;
extern const win::PixelArtResource kBitmaps[];
extern const size_t kBitmapCount;
extern const win::DialogTemplate* const kDialogs[];
extern const size_t kDialogCount;

// Everything above, as the layer takes it.
const win::ModuleResources& Resources();

}  // namespace bildsvep
