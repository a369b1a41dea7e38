// Bitmap files in the layouts the saver reads: the 40-byte Windows header or the 12-byte OS/2
// one, 4, 8 or 24 bits per pixel, 8-bit pictures optionally run-length encoded.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace samples {

struct Rgb {
  uint8_t r, g, b;
};

enum class Layout { Windows, Os2 };

// pixels: width*height colours, rows top first.
bool WriteBmp24(const std::string& path, int width, int height, const std::vector<Rgb>& pixels,
                Layout layout = Layout::Windows);
// indices: width*height palette indices, rows top first; bits 4 or 8; rle8 only with 8 bits
// and the Windows layout.
bool WriteBmpIndexed(const std::string& path, int width, int height, int bits,
                     const std::vector<Rgb>& palette, const std::vector<uint8_t>& indices,
                     Layout layout = Layout::Windows, bool rle8 = false);

}  // namespace samples
