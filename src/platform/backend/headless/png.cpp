// PNG frames and desktop images.
#include <png.h>

#include <cstdio>
#include <cstring>

#include "platform/backend/headless/headless.h"

namespace win::headless {

// Returns false when the pixel count does not match the size, or when libpng or the file fails; a
// failure after the file is opened can leave a partial file behind.
bool WritePng(const std::string& path, const std::vector<uint32_t>& pixels, int width, int height) {
  if (pixels.size() != static_cast<size_t>(width) * height) return false;
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // libpng reports an error by jumping back to this setjmp, so a failure in the writing calls
  // below ends up in this cleanup branch.
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_set_compression_level(png, 1);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<png_byte> row(static_cast<size_t>(width) * 3);
  for (int y = 0; y < height; ++y) {
    const uint32_t* p = &pixels[static_cast<size_t>(y) * width];
    for (int x = 0; x < width; ++x) {
      // Shifting keeps the byte order independent of the machine: 0x00123456 is written as 12 34
      // 56.
      row[x * 3] = (p[x] >> 16) & 0xFF;
      row[x * 3 + 1] = (p[x] >> 8) & 0xFF;
      row[x * 3 + 2] = p[x] & 0xFF;
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Buffered data may reach the disk only on closing, so the result of fclose decides success.
  return fclose(f) == 0;
}

bool ReadPng(const std::string& path, std::vector<uint32_t>* pixels, int* width, int* height) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  // libpng converts the file to this format, four bytes a pixel, which is why one uint32_t per
  // pixel is enough room. The outputs are set only after the whole read succeeds.
  image.format = PNG_FORMAT_BGRA;
  std::vector<uint32_t> buffer(static_cast<size_t>(image.width) * image.height);
  if (!png_image_finish_read(&image, nullptr, buffer.data(), 0, nullptr)) {
    png_image_free(&image);
    return false;
  }
  for (uint32_t& p : buffer) p &= 0xFFFFFF;  // BGRA in memory is 0xAARRGGBB on little endian
  *width = static_cast<int>(image.width);
  *height = static_cast<int>(image.height);
  *pixels = std::move(buffer);
  return true;
}

}  // namespace win::headless
