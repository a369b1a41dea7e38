// The sample pictures, drawn in code so the repository holds no image files.
#pragma once

#include <cstdint>
#include <vector>

#include "bmp_writer.h"

namespace samples {

struct TrueColour {
  int width, height;
  std::vector<Rgb> pixels;
};
struct Indexed {
  int width, height;
  std::vector<Rgb> palette;
  std::vector<uint8_t> indices;
};

// A sunset over the sea between two hills.
TrueColour Sunset(int width, int height);
// Diagonal bands through a 256-colour rainbow.
Indexed Rainbow(int width, int height);
// Squares in the sixteen standard colours.
Indexed Squares(int width, int height);
// Rings around the middle in warm colours; long runs of one colour.
Indexed Rings(int width, int height);
// Waves in sea colours.
Indexed Waves(int width, int height);

}  // namespace samples
