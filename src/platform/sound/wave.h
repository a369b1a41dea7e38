// WAV files decoded to what the backends play: interleaved signed 16-bit stereo at 44100 Hz.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace win::sound {

constexpr uint32_t kOutputRate = 44100;
// Longer sounds are cut to this (ten minutes), which bounds the memory a hostile file can cost.
constexpr uint32_t kMaxOutputFrames = 10 * 60 * kOutputRate;
// Larger files are not played.
constexpr size_t kMaxFileBytes = 128u << 20;

constexpr uint16_t kFormatPcm = 0x0001;
constexpr uint16_t kFormatMsAdpcm = 0x0002;
constexpr uint16_t kFormatImaAdpcm = 0x0011;
constexpr uint16_t kFormatExtensible = 0xFFFE;

struct WaveFormat {
  uint16_t tag = 0;  // kFormatPcm, kFormatMsAdpcm or kFormatImaAdpcm (extensible PCM is PCM)
  uint16_t channels = 0;
  uint32_t rate = 0;
  uint16_t blockAlign = 0;
  uint16_t bits = 0;
  uint16_t samplesPerBlock = 0;       // ADPCM: frames per block
  std::vector<int16_t> coefficients;  // MS ADPCM: pairs
};

// A whole WAV file held in memory to 44100 Hz stereo. False, and *out untouched, when it is not
// a wave this layer plays or holds no whole frame. A data chunk shorter than it claims plays the
// frames it holds.
bool DecodeWave(const uint8_t* data, size_t size, std::vector<int16_t>* out);

// The steps of DecodeWave. Each decoder appends interleaved 16-bit frames at the file's own rate
// and channel count, at most maxFrames of them; false when the format is not one it plays.
bool ParseFormat(const uint8_t* chunk, size_t size, WaveFormat* format);
bool DecodePcm(const WaveFormat& format, const uint8_t* data, size_t size, size_t maxFrames,
               std::vector<int16_t>* out);
bool DecodeMsAdpcm(const WaveFormat& format, const uint8_t* data, size_t size, size_t maxFrames,
                   std::vector<int16_t>* out);
bool DecodeImaAdpcm(const WaveFormat& format, const uint8_t* data, size_t size, size_t maxFrames,
                    std::vector<int16_t>* out);
// Mono or stereo frames at any rate to stereo at 44100 Hz by linear interpolation; the duration
// is kept (frames * 44100 / rate, rounded) and 44100 Hz stereo passes through unchanged.
std::vector<int16_t> ToOutput(const std::vector<int16_t>& samples, int channels, uint32_t rate);

}  // namespace win::sound
