// Recognising bitmap files and describing them from their headers alone.
#pragma once

#include <cstdint>
#include <string>

// What the header reader says about one file. The texts keep the limits of the fields they
// were shown in: path 259 characters, format name 14, compression name 4.
struct PictureInfo {
  std::string path;        // as examined
  std::string formatName;  // "Windows Bitmap" or "PM Bitmap"
  int32_t width = 0;       // as stored in the header
  int32_t height = 0;
  uint32_t colorCount = 0;      // 2 to the power of the bit count; 0 when that does not fit
  std::string compressionName;  // "RGB", "RLE8", "RLE4" or empty
  uint16_t answer = 0;          // the information dialog's choice: 0 close or stop, 1 add, 2 skip
};

// True when a regular file at the path can be opened for reading; false for an empty path.
bool PictureFileExists(const std::string& path);

// True when the file starts with "BM" and a 40-byte or 12-byte bitmap header; fills info.
// On false only info->answer (0) is to be relied on.
bool ReadPictureHeader(const std::string& path, PictureInfo* info);
