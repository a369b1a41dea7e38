// What a module brings with it: identity, string table, pixel-art icons and bitmaps, dialog
// templates. The program hands its resources to the layer when it starts.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/types.h"

namespace win {

struct StringResource {
  UINT id;
  const char* text;  // UTF-8
};

// One character per pixel, rows top first, in the legend of the 16 standard colours:
// k black, r maroon, g green, y olive, b navy, m purple, c teal, s silver,
// d grey, R red, G lime, Y yellow, B blue, M fuchsia, C aqua, w white; '.' transparent.
struct PixelArtResource {
  uintptr_t id;
  int width;
  int height;
  const char* pixels;  // width * height characters
};
// The colour of one legend character (0x00RRGGBB); false for an unknown character.
bool PixelArtColor(char code, uint32_t* rgb);
// The place of a legend character in the standard 16-colour table (k is 0, w is 15); -1 for an
// unknown character.
int PixelArtIndex(char code);

struct DialogTemplate;  // the dialog manager's; see user/dialog.h

struct ModuleResources {
  const char* moduleName;   // "SSBLDSVP"
  const char* description;  // "SCRNSAVE :Bildsvep"
  const StringResource* strings;
  size_t stringCount;
  const PixelArtResource* icons;
  size_t iconCount;
  const PixelArtResource* bitmaps;
  size_t bitmapCount;
  const DialogTemplate* const* dialogs;
  size_t dialogCount;
};

// The program's entry point, called by the layer.
using EntryPoint = int (*)(HINSTANCE instance, HINSTANCE previous, const char* commandLine,
                           int show);

struct RunOptions {
  const char* commandLine = "";
  // The per-user lock that tells a second instance that one runs already; empty: no lock.
  const char* instanceLockPath = "";
};

// Starts the module on the current backend driver: loads its resources, takes the instance
// lock, calls the entry point and returns its exit code after freeing what the layer holds.
int RunModule(const ModuleResources& resources, EntryPoint entry, const RunOptions& options);

// Makes the module's resources current and takes the screen as the backend shows it; RunModule
// does this, tests that call the program's routines directly do it themselves.
void UseResources(const ModuleResources& resources);

// The resources of the running module (for the layer's resource loaders).
const ModuleResources& CurrentResources();
// The default per-user lock path: $XDG_RUNTIME_DIR/bildsvep.lock, else /tmp/bildsvep-<uid>.lock.
const char* DefaultInstanceLockPath();

}  // namespace win
