// Wave files written byte by byte, so each test states exactly what the file holds.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace wav {

using Bytes = std::vector<uint8_t>;

inline void Put16(Bytes& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
inline void Put32(Bytes& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}
// Byte by byte: g++ 12 warns falsely about range inserts into a vector that grows.
inline void PutTag(Bytes& b, const char* tag) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(tag[i]));
}
inline void Append(Bytes& b, const Bytes& more) {
  for (uint8_t x : more) b.push_back(x);
}

// A chunk with the size it claims (by default its true size) and its pad byte.
inline Bytes Chunk(const char* tag, const Bytes& body, int64_t claimed = -1) {
  Bytes b;
  PutTag(b, tag);
  Put32(b, claimed < 0 ? static_cast<uint32_t>(body.size()) : static_cast<uint32_t>(claimed));
  Append(b, body);
  if (body.size() % 2) b.push_back(0);
  return b;
}

inline Bytes Riff(const std::vector<Bytes>& chunks) {
  Bytes inner;
  PutTag(inner, "WAVE");
  for (const Bytes& c : chunks) Append(inner, c);
  Bytes b;
  PutTag(b, "RIFF");
  Put32(b, static_cast<uint32_t>(inner.size()));
  Append(b, inner);
  return b;
}

// The 16 bytes every format chunk starts with.
inline Bytes FormatBody(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t blockAlign,
                        uint16_t bits) {
  Bytes b;
  Put16(b, tag);
  Put16(b, channels);
  Put32(b, rate);
  Put32(b, rate * blockAlign);
  Put16(b, blockAlign);
  Put16(b, bits);
  return b;
}

inline Bytes PcmFormat(uint16_t channels, uint32_t rate, uint16_t bits) {
  return Chunk("fmt ", FormatBody(1, channels, rate, channels * bits / 8, bits));
}

inline Bytes Samples16(const std::vector<int16_t>& samples) {
  Bytes b;
  for (int16_t s : samples) Put16(b, static_cast<uint16_t>(s));
  return b;
}

// A whole 16-bit PCM file.
inline Bytes Pcm16(uint16_t channels, uint32_t rate, const std::vector<int16_t>& samples) {
  return Riff({PcmFormat(channels, rate, 16), Chunk("data", Samples16(samples))});
}

inline Bytes ImaFormat(uint16_t channels, uint32_t rate, uint16_t blockAlign,
                       uint16_t samplesPerBlock) {
  Bytes b = FormatBody(0x11, channels, rate, blockAlign, 4);
  Put16(b, 2);
  Put16(b, samplesPerBlock);
  return Chunk("fmt ", b);
}

// The seven predictor pairs every MS ADPCM file carries.
inline Bytes MsFormat(uint16_t channels, uint32_t rate, uint16_t blockAlign,
                      uint16_t samplesPerBlock) {
  static const int16_t kPairs[14] = {256, 0,   512, -256, 0,    0,   192,
                                     64,  240, 0,   460,  -208, 392, -232};
  Bytes b = FormatBody(2, channels, rate, blockAlign, 4);
  Put16(b, 32);
  Put16(b, samplesPerBlock);
  Put16(b, 7);
  for (int16_t c : kPairs) Put16(b, static_cast<uint16_t>(c));
  return Chunk("fmt ", b);
}

inline void WriteFile(const std::string& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

}  // namespace wav
