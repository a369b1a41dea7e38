// Desktop images for the headless screen.
#include "platform/backend/headless/headless.h"

namespace win::headless {

bool ReadImage(const std::string& path, std::vector<uint32_t>* pixels, int* width, int* height) {
  return ReadPng(path, pixels, width, height);
}

}  // namespace win::headless
