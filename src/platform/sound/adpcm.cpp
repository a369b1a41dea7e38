// The two 4-bit compressed wave forms, decoded block by block. A block the file ends inside
// gives the frames its bytes hold; a block header with impossible values rejects the file.
#include <algorithm>

#include "platform/sound/wave.h"

namespace win::sound {
namespace {

int16_t Clamp16(int32_t v) {
  return static_cast<int16_t>(std::clamp(v, -32768, 32767));
}
int16_t S16(const uint8_t* p) {
  return static_cast<int16_t>(p[0] | p[1] << 8);
}

constexpr int32_t kMsAdaptation[16] = {230, 230, 230, 230, 307, 409, 512, 614,
                                       768, 614, 512, 409, 307, 230, 230, 230};

constexpr int32_t kImaSteps[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,   21,    23,
    25,    28,    31,    34,    37,    41,    45,    50,    55,    60,    66,   73,    80,
    88,    97,    107,   118,   130,   143,   157,   173,   190,   209,   230,  253,   279,
    307,   337,   371,   408,   449,   494,   544,   598,   658,   724,   796,  876,   963,
    1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749, 3024,  3327,
    3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493, 10442, 11487,
    12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
constexpr int kImaIndexShift[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};

struct MsChannel {
  int32_t coefficient1, coefficient2, delta, sample1, sample2;
};

int16_t MsNibble(MsChannel& ch, int nibble) {
  // A file's own coefficients can take the sum past 32 bits; after the division it fits.
  const int32_t predicted = static_cast<int32_t>(
      (int64_t(ch.sample1) * ch.coefficient1 + int64_t(ch.sample2) * ch.coefficient2) / 256);
  int32_t error = nibble >= 8 ? nibble - 16 : nibble;
  int16_t sample = Clamp16(predicted + error * ch.delta);
  ch.sample2 = ch.sample1;
  ch.sample1 = sample;
  ch.delta = std::clamp(ch.delta * kMsAdaptation[nibble] / 256, 16, 0xFFFF);
  return sample;
}

// Room for every frame the blocks can give, made once rather than by doubling, which would
// hold nearly twice a long sound's samples at its peak.
void ReserveFrames(const WaveFormat& f, size_t size, size_t maxFrames, std::vector<int16_t>* out) {
  const size_t blocks = (size + f.blockAlign - 1) / f.blockAlign;
  out->reserve(out->size() + std::min(maxFrames, blocks * f.samplesPerBlock) * f.channels);
}

int16_t ImaNibble(int32_t& sample, int& index, int nibble) {
  int32_t step = kImaSteps[index];
  int32_t diff = step >> 3;
  if (nibble & 1) diff += step >> 2;
  if (nibble & 2) diff += step >> 1;
  if (nibble & 4) diff += step;
  if (nibble & 8) diff = -diff;
  sample = Clamp16(sample + diff);
  index = std::clamp(index + kImaIndexShift[nibble], 0, 88);
  return static_cast<int16_t>(sample);
}

}  // namespace

bool DecodeMsAdpcm(const WaveFormat& f, const uint8_t* data, size_t size, size_t maxFrames,
                   std::vector<int16_t>* out) {
  if (f.tag != kFormatMsAdpcm) return false;
  const size_t channels = f.channels;
  const size_t header = 7 * channels;
  ReserveFrames(f, size, maxFrames, out);
  const size_t pairs = f.coefficients.size() / 2;
  size_t frames = 0;
  for (size_t at = 0; at + header <= size && frames < maxFrames; at += f.blockAlign) {
    const uint8_t* block = data + at;
    size_t bytes = std::min<size_t>(f.blockAlign, size - at);
    MsChannel state[2];
    for (size_t c = 0; c < channels; ++c) {
      if (block[c] >= pairs) return false;
      state[c].coefficient1 = f.coefficients[block[c] * 2];
      state[c].coefficient2 = f.coefficients[block[c] * 2 + 1];
      state[c].delta = static_cast<uint16_t>(S16(block + channels + 2 * c));
      state[c].sample1 = S16(block + 3 * channels + 2 * c);
      state[c].sample2 = S16(block + 5 * channels + 2 * c);
    }
    // The header's two samples come first, the older one first.
    size_t inBlock = std::min<size_t>(f.samplesPerBlock, (bytes - header) * 2 / channels + 2);
    for (size_t j = 0; j < inBlock && frames < maxFrames; ++j, ++frames) {
      for (size_t c = 0; c < channels; ++c) {
        if (j == 0) {
          out->push_back(static_cast<int16_t>(state[c].sample2));
        } else if (j == 1) {
          out->push_back(static_cast<int16_t>(state[c].sample1));
        } else {
          size_t k = (j - 2) * channels + c;  // high nibble first
          int nibble = (block[header + k / 2] >> (k % 2 == 0 ? 4 : 0)) & 0x0F;
          out->push_back(MsNibble(state[c], nibble));
        }
      }
    }
  }
  return true;
}

bool DecodeImaAdpcm(const WaveFormat& f, const uint8_t* data, size_t size, size_t maxFrames,
                    std::vector<int16_t>* out) {
  if (f.tag != kFormatImaAdpcm) return false;
  const size_t channels = f.channels;
  const size_t header = 4 * channels;
  ReserveFrames(f, size, maxFrames, out);
  size_t frames = 0;
  for (size_t at = 0; at + header <= size && frames < maxFrames; at += f.blockAlign) {
    const uint8_t* block = data + at;
    size_t bytes = std::min<size_t>(f.blockAlign, size - at);
    int32_t sample[2];
    int index[2];
    for (size_t c = 0; c < channels; ++c) {
      sample[c] = S16(block + 4 * c);
      index[c] = block[4 * c + 2];
      if (index[c] > 88) return false;
    }
    // Stereo nibbles come in runs of eight per channel; a run cut short by the end is dropped.
    size_t payload = bytes - header;
    size_t nibbles = channels == 1 ? payload * 2 : payload / (4 * channels) * 8;
    size_t inBlock = std::min<size_t>(f.samplesPerBlock, nibbles + 1);
    for (size_t j = 0; j < inBlock && frames < maxFrames; ++j, ++frames) {
      for (size_t c = 0; c < channels; ++c) {
        if (j == 0) {
          out->push_back(static_cast<int16_t>(sample[c]));
          continue;
        }
        size_t k = j - 1;  // low nibble first
        size_t offset = header + (k / 8) * 4 * channels + c * 4 + (k % 8) / 2;
        int nibble = (block[offset] >> (k % 2 == 0 ? 0 : 4)) & 0x0F;
        out->push_back(ImaNibble(sample[c], index[c], nibble));
      }
    }
  }
  return true;
}

}  // namespace win::sound
