// What the fuzz targets share: the platform on the headless backend, and a file per process
// that holds the input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

// Installs the headless platform with the program's resources, once.
void StartPlatform();
// Writes the input to this process's file and returns its path.
const std::string& WriteInput(const uint8_t* data, size_t size);

}  // namespace fuzz
