// Writes icon 100 as a 32 x 32 PNG with its transparent pixels kept, for the icon theme.
#include <png.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/resources.h"
#include "resources/resources.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: icon-png OUT.png\n");
    return 2;
  }
  const win::PixelArtResource* icon = nullptr;
  for (size_t i = 0; i < bildsvep::kIconCount; ++i)
    if (bildsvep::kIcons[i].id == 100) icon = &bildsvep::kIcons[i];
  if (!icon) return 1;
  // Zero-filled at four bytes a pixel, so a pixel the loop skips keeps alpha 0.
  std::vector<uint8_t> rgba(static_cast<size_t>(icon->width) * icon->height * 4, 0);
  for (int i = 0; i < icon->width * icon->height; ++i) {
    uint32_t rgb;
    if (!win::PixelArtColor(icon->pixels[i], &rgb)) continue;  // '.' stays transparent
    // The colour is 0xRRGGBB and the buffer holds R, G, B, A in byte order: 0x008080 becomes 00 80
    // 80 FF.
    rgba[i * 4] = (rgb >> 16) & 0xFF;
    rgba[i * 4 + 1] = (rgb >> 8) & 0xFF;
    rgba[i * 4 + 2] = rgb & 0xFF;
    rgba[i * 4 + 3] = 0xFF;
  }
  png_image image;
  // libpng's simplified API needs the structure zeroed and its version set before the write.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = icon->width;
  image.height = icon->height;
  image.format = PNG_FORMAT_RGBA;
  // A row stride of 0 means rows packed without padding, as they are in rgba.
  if (!png_image_write_to_file(&image, argv[1], 0, rgba.data(), 0, nullptr)) {
    std::fprintf(stderr, "icon-png: cannot write %s: %s\n", argv[1], image.message);
    return 1;
  }
  return 0;
}
