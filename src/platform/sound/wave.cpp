// The RIFF container, the PCM forms and the conversion to the output rate. Every read is checked
// against the bytes given: sizes in a file are claims, not facts.
#include "platform/sound/wave.h"

#include <algorithm>
#include <cstring>

namespace win::sound {
namespace {

// The lower bound also keeps the divisions by the rate in ToOutput away from zero.
constexpr uint32_t kMinRate = 1000;
constexpr uint32_t kMaxRate = 384000;

// The fixed tail of the sub-format identifiers of extensible wave formats.
constexpr uint8_t kSubFormatTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                        0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

// Builds the little-endian value byte by byte, so p needs no alignment and the host's byte order
// does not matter.
uint16_t U16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}
uint32_t U32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// Checks the block layout of both ADPCM forms and fills samplesPerBlock and, for MS ADPCM, the
// coefficient pairs. ParseFormat must have checked the channel count first, since it is a divisor
// here.
bool ParseAdpcmBlocks(const uint8_t* chunk, size_t size, uint16_t cbSize, WaveFormat* f) {
  if (f->bits != 4) return false;
  size_t header = (f->tag == kFormatMsAdpcm ? 7u : 4u) * f->channels;
  if (f->blockAlign <= header) return false;
  size_t payload = f->blockAlign - header;
  size_t most;
  if (f->tag == kFormatMsAdpcm) {
    // Each payload byte holds two samples, and the header itself carries two per channel. A mono
    // block of 256 bytes has 249 of payload, so it holds at most 498 + 2 = 500 frames.
    most = payload * 2 / f->channels + 2;
  } else {
    // Stereo data comes in runs of four bytes per channel.
    if (payload % (4u * f->channels) != 0) return false;
    // The IMA header carries one sample per channel: a mono block of 256 bytes gives 252 * 2 + 1 =
    // 505 frames.
    most = payload * 2 / f->channels + 1;
  }
  size_t given = cbSize >= 2 && size >= 20 ? U16(chunk + 18) : 0;
  // A missing or zero count means a full block, capped to what the 16-bit field can hold.
  if (given == 0) given = std::min<size_t>(most, 0xFFFF);
  // A count above what the block can hold is refused, and so is one below the samples its header
  // already carries.
  if (given > most || given < (f->tag == kFormatMsAdpcm ? 2u : 1u)) return false;
  f->samplesPerBlock = static_cast<uint16_t>(given);
  if (f->tag != kFormatMsAdpcm) return true;
  if (cbSize < 4 || size < 22) return false;
  size_t count = U16(chunk + 20);
  // The pairs must fit both the chunk and its declared extension. Seven pairs need 22 + 28 = 50
  // bytes of chunk and a cbSize of at least 32.
  if (count == 0 || size < 22 + count * 4 || cbSize < 4 + count * 4) return false;
  f->coefficients.clear();
  for (size_t i = 0; i < count * 2; ++i)
    f->coefficients.push_back(static_cast<int16_t>(U16(chunk + 22 + i * 2)));
  return true;
}

}  // namespace

bool ParseFormat(const uint8_t* chunk, size_t size, WaveFormat* f) {
  if (size < 16) return false;
  f->tag = U16(chunk);
  f->channels = U16(chunk + 2);
  f->rate = U32(chunk + 4);
  f->blockAlign = U16(chunk + 12);
  f->bits = U16(chunk + 14);
  // The plain 16-byte format chunk ends before this field, so the extension then counts as empty.
  uint16_t cbSize = size >= 18 ? U16(chunk + 16) : 0;
  if (f->channels < 1 || f->channels > 2) return false;
  if (f->rate < kMinRate || f->rate > kMaxRate) return false;
  if (f->tag == kFormatExtensible) {
    if (size < 40 || cbSize < 22) return false;
    if (memcmp(chunk + 26, kSubFormatTail, sizeof kSubFormatTail) != 0) return false;
    // The real tag is the first two bytes of the sub-format identifier, whose other 14 bytes were
    // just compared. Only PCM is taken in this wrapping.
    f->tag = U16(chunk + 24);
    if (f->tag != kFormatPcm) return false;
  }
  switch (f->tag) {
    case kFormatPcm:
      // DecodePcm relies on this equality: it divides by blockAlign and then reads the samples as
      // one packed run. 16-bit stereo must give 4.
      return (f->bits == 8 || f->bits == 16) && f->blockAlign == f->channels * f->bits / 8;
    case kFormatMsAdpcm:
    case kFormatImaAdpcm: return ParseAdpcmBlocks(chunk, size, cbSize, f);
    default: return false;
  }
}

bool DecodePcm(const WaveFormat& f, const uint8_t* data, size_t size, size_t maxFrames,
               std::vector<int16_t>* out) {
  if (f.tag != kFormatPcm) return false;
  // Rounds down, so a partial frame at the end is dropped.
  size_t frames = std::min(size / f.blockAlign, maxFrames);
  size_t samples = frames * f.channels;
  out->reserve(out->size() + samples);
  for (size_t i = 0; i < samples; ++i) {
    // 8-bit samples are unsigned around 128: 0 becomes -32768, 128 becomes 0 and 255 becomes
    // 32512.
    if (f.bits == 8)
      out->push_back(static_cast<int16_t>((data[i] - 128) * 256));
    else
      out->push_back(static_cast<int16_t>(U16(data + i * 2)));
  }
  return true;
}

std::vector<int16_t> ToOutput(const std::vector<int16_t>& in, int channels, uint32_t rate) {
  std::vector<int16_t> out;
  size_t frames = in.size() / channels;
  if (frames == 0 || rate == 0) return out;
  // Adding half the rate rounds to the nearest frame: 3 frames at 8000 Hz are 16.54 output frames
  // and give 17. The clamp below keeps at least one frame, even for a single one at a high rate.
  uint64_t wanted = (static_cast<uint64_t>(frames) * kOutputRate + rate / 2) / rate;
  wanted = std::clamp<uint64_t>(wanted, 1, kMaxOutputFrames);
  out.resize(wanted * 2);
  for (uint64_t i = 0; i < wanted; ++i) {
    // The position is computed afresh from i in units of 1/44100 of a source frame, so no rounding
    // error builds up. At 22050 Hz, i = 3 gives 66150: index 1 and fraction 22050, halfway between
    // frames 1 and 2.
    uint64_t at = i * rate;
    size_t index = std::min<uint64_t>(at / kOutputRate, frames - 1);
    int64_t fraction = static_cast<int64_t>(at % kOutputRate);
    // The last frame has no successor and is blended with itself, which holds its value to the
    // end.
    size_t next = std::min(index + 1, frames - 1);
    for (int c = 0; c < 2; ++c) {
      int source = channels == 1 ? 0 : c;
      int64_t a = in[index * channels + source];
      int64_t b = in[next * channels + source];
      out[i * 2 + c] = static_cast<int16_t>(a + (b - a) * fraction / kOutputRate);
    }
  }
  return out;
}

// Walks the chunks first and parses afterwards, so the data chunk may come before the format
// chunk. *out is assigned only once everything has succeeded.
bool DecodeWave(const uint8_t* data, size_t size, std::vector<int16_t>* out) {
  if (size < 12 || memcmp(data, "RIFF", 4) != 0 || memcmp(data + 8, "WAVE", 4) != 0) return false;
  const uint8_t* formatChunk = nullptr;
  size_t formatSize = 0;
  const uint8_t* body = nullptr;
  size_t bodySize = 0;
  size_t factFrames = SIZE_MAX;
  // The RIFF size is often wrong in files that play elsewhere; the file's end bounds the walk.
  size_t at = 12;
  while (at + 8 <= size) {
    const uint8_t* id = data + at;
    size_t claimed = U32(data + at + 4);
    at += 8;
    size_t left = size - at;
    // The first format chunk and the first data chunk count; later ones are skipped. A format
    // chunk running past the end rejects the file, while a data chunk is cut to the bytes present.
    if (memcmp(id, "fmt ", 4) == 0 && !formatChunk) {
      if (claimed > left) return false;
      formatChunk = data + at;
      formatSize = claimed;
    } else if (memcmp(id, "data", 4) == 0 && !body) {
      body = data + at;
      bodySize = std::min(claimed, left);
    } else if (memcmp(id, "fact", 4) == 0 && claimed >= 4 && left >= 4 && U32(data + at) > 0) {
      factFrames = U32(data + at);
    }
    // Nothing can follow a chunk that reaches the end. Stopping here also keeps the step below
    // from moving past size.
    if (claimed >= left) break;
    // Chunks are padded to an even length: one of 5 bytes is followed by a pad byte, so the walk
    // moves 6.
    at += claimed + (claimed & 1);
  }
  WaveFormat format;
  if (!formatChunk || !body || !ParseFormat(formatChunk, formatSize, &format)) return false;

  // Only what the longest output needs is decoded.
  size_t maxFrames = static_cast<uint64_t>(kMaxOutputFrames) * format.rate / kOutputRate + 2;
  std::vector<int16_t> samples;
  bool decoded;
  if (format.tag == kFormatPcm) {
    decoded = DecodePcm(format, body, bodySize, maxFrames, &samples);
  } else {
    // The last block of a compressed file is padded; the fact chunk tells the true length.
    maxFrames = std::min(maxFrames, factFrames);
    decoded = format.tag == kFormatMsAdpcm
                  ? DecodeMsAdpcm(format, body, bodySize, maxFrames, &samples)
                  : DecodeImaAdpcm(format, body, bodySize, maxFrames, &samples);
  }
  // Less than one whole frame counts as failure, which also means ToOutput gets at least one
  // frame.
  if (!decoded || samples.size() < format.channels) return false;
  *out = ToOutput(samples, format.channels, format.rate);
  return true;
}

}  // namespace win::sound
