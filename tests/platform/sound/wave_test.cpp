// Wave files to 44100 Hz stereo: each form the layer plays, the conversion of rate and channels,
// and files that must play nothing.
#include "platform/sound/wave.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "platform/sound/wav_writer.h"

using namespace win::sound;
using wav::Bytes;

namespace {

// Feeds DecodeWave with wave files built in memory and compares the resulting 44100 Hz stereo
// samples with values worked out by hand. Tests of playable files go through Decode, which reports
// a refusal as a failure but still returns the output, so the comparison runs as well; mono
// expectations pass through Doubled. Tests of refused or damaged files call DecodeWave directly,
// since there the returned value is the point. The resampling tests skip the file layer and call
// ToOutput with bare samples.
std::vector<int16_t> Decode(const Bytes& file) {
  std::vector<int16_t> out;
  EXPECT_TRUE(DecodeWave(file.data(), file.size(), &out));
  return out;
}

// Mono samples as the stereo frames they become.
std::vector<int16_t> Doubled(const std::vector<int16_t>& mono) {
  std::vector<int16_t> out;
  for (int16_t s : mono) out.insert(out.end(), {s, s});
  return out;
}

// One row of the PCM table. The numbers go into the format chunk, with the block align derived
// from channels and bits.
struct PcmCase {
  const char* name;
  uint16_t channels;
  uint32_t rate;
  uint16_t bits;
  // Raw bytes rather than samples, so that 8-bit data and incomplete frames can be written down
  // directly.
  Bytes data;
  std::vector<int16_t> expected;  // stereo frames at 44100 Hz
};

// An 8-bit value b becomes (b - 128) * 256, so 0xFF gives 32512 and 0x00 gives -32768. At 22050 Hz
// each second output frame lies halfway between two inputs, 0 and 1000 giving 500; past the last
// input its value is held. At 88200 Hz the skipped samples are dropped, not averaged in.
TEST(WaveDecode, PcmFormsBecomeStereoAt44100) {
  const PcmCase cases[] = {
      {"16-bit stereo 44100 passes through",
       2,
       44100,
       16,
       wav::Samples16({1, -2, 32767, -32768}),
       {1, -2, 32767, -32768}},
      {"16-bit mono is doubled", 1, 44100, 16, wav::Samples16({100, -100}), {100, 100, -100, -100}},
      {"8-bit is unsigned around 128",
       1,
       44100,
       8,
       {0x80, 0xFF, 0x00},
       Doubled({0, 32512, -32768})},
      {"8-bit stereo keeps its channels",
       2,
       44100,
       8,
       {0x80, 0x90, 0x70, 0x80},
       {0, 4096, -4096, 0}},
      {"22050 Hz interpolates between samples", 1, 22050, 16, wav::Samples16({0, 1000, -1000}),
       Doubled({0, 500, 1000, 0, -1000, -1000})},
      {"11025 Hz holds the last sample at the end", 1, 11025, 16, wav::Samples16({0, 400}),
       Doubled({0, 100, 200, 300, 400, 400, 400, 400})},
      {"88200 Hz takes every other sample", 1, 88200, 16, wav::Samples16({0, 10, 20, 30, 40, 50}),
       Doubled({0, 20, 40})},
      {"a trailing half frame is dropped", 2, 44100, 16, wav::Samples16({5, 6, 7}), {5, 6}},
  };
  for (const PcmCase& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes file =
        wav::Riff({wav::PcmFormat(c.channels, c.rate, c.bits), wav::Chunk("data", c.data)});
    EXPECT_EQ(Decode(file), c.expected);
  }
}

TEST(WaveDecode, ExtensiblePcmAndUnknownChunksAndOddPadding) {
  Bytes ext = wav::FormatBody(0xFFFE, 1, 44100, 2, 16);
  // Counts the bytes that follow it: 2 for the valid bits, 4 for the channel mask and 16 for the
  // identifier.
  wav::Put16(ext, 22);  // extension size
  wav::Put16(ext, 16);  // valid bits
  wav::Put32(ext, 4);   // channel mask
  Bytes guid = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
  wav::Append(ext, guid);
  // If the pad byte after the three LIST bytes were not skipped, the next tag would be read one
  // byte off and the format never found.
  Bytes file = wav::Riff({wav::Chunk("LIST", {1, 2, 3}),  // odd size: a pad byte follows
                          wav::Chunk("fmt ", ext), wav::Chunk("data", wav::Samples16({7, -7}))});
  EXPECT_EQ(Decode(file), Doubled({7, -7}));

  guid[0] = 0x03;  // floating point samples: not played
  // Keeps the 24 bytes before the identifier. The format still describes 16-bit mono, so the
  // changed identifier alone has to cause the refusal.
  Bytes floatExt(ext.begin(), ext.end() - 16);
  wav::Append(floatExt, guid);
  Bytes floats = wav::Riff({wav::Chunk("fmt ", floatExt), wav::Chunk("data", Bytes(8, 0))});
  std::vector<int16_t> out;
  EXPECT_FALSE(DecodeWave(floats.data(), floats.size(), &out));
}

TEST(WaveDecode, ChunkOrderAndBadRiffSize) {
  // The data chunk before the format, and a RIFF size that claims far more than the file.
  Bytes file =
      wav::Riff({wav::Chunk("data", wav::Samples16({3, 4})), wav::PcmFormat(1, 44100, 16)});
  // Bytes 4 to 7 hold the RIFF size, low byte first, which now reads 0x7FFFFFFF. The chunk walk
  // has to be bounded by the real length of the file, not by this number.
  file[4] = 0xFF, file[5] = 0xFF, file[6] = 0xFF, file[7] = 0x7F;
  EXPECT_EQ(Decode(file), Doubled({3, 4}));
}

TEST(WaveDecode, ADataChunkCutShortPlaysTheFramesItHolds) {
  // The chunk claims 1000 bytes but 6 are there, which make three whole frames. A short data chunk
  // is played as far as it goes, unlike a short format chunk.
  Bytes file = wav::Riff({wav::PcmFormat(1, 44100, 16),
                          wav::Chunk("data", wav::Samples16({1, 2, 3}), /*claimed=*/1000)});
  EXPECT_EQ(Decode(file), Doubled({1, 2, 3}));
}

// IMA ADPCM: the nibbles 7 7 7 0 8 F 0 0 from 1000 at step index 0, worked out by hand from the
// format's step and index tables.
const Bytes kImaNibbles = {0x77, 0x07, 0xF8, 0x00};  // low nibble first
// Nine values from eight nibbles, as the header's sample is played first. Nibble 7 at step 7 adds
// 0 + 7 + 3 + 1 = 11 and moves the index up by 8 to step 16, where the next 7 adds 2 + 16 + 8 + 4
// = 30: 1000, 1011, 1041.
const std::vector<int16_t> kImaFrom1000 = {1000, 1011, 1041, 1104, 1113, 1105, 993, 1009, 1023};

// Builds an 8-byte block: a 4-byte header of first sample, step index and a zero, then four bytes
// of nibbles. That is 1 + 8 = 9 frames, the numbers the tests give to ImaFormat.
Bytes ImaMonoBlock(int16_t first, uint8_t index) {
  Bytes b;
  wav::Put16(b, static_cast<uint16_t>(first));
  b.push_back(index);
  b.push_back(0);
  wav::Append(b, kImaNibbles);
  return b;
}

TEST(WaveDecode, ImaAdpcmMono) {
  Bytes file =
      wav::Riff({wav::ImaFormat(1, 44100, 8, 9), wav::Chunk("data", ImaMonoBlock(1000, 0))});
  EXPECT_EQ(Decode(file), Doubled(kImaFrom1000));
}

TEST(WaveDecode, ImaAdpcmStereoInterleavesRunsOfFourBytes) {
  Bytes block;
  wav::Put16(block, 0);  // left: 0 at index 0, all nibbles 0 keep it there
  wav::Put16(block, 0);
  wav::Put16(block, static_cast<uint16_t>(-500));  // right
  wav::Put16(block, 0);
  wav::Append(block, {0, 0, 0, 0});
  wav::Append(block, kImaNibbles);
  Bytes file = wav::Riff({wav::ImaFormat(2, 44100, 16, 9), wav::Chunk("data", block)});
  std::vector<int16_t> expected;
  // The differences depend on the nibbles and the step index, not on the sample, so the right
  // channel is the mono run moved down by 1500: it starts at -500, and 1011 becomes -489.
  for (int16_t r : kImaFrom1000)
    expected.insert(expected.end(), {0, static_cast<int16_t>(r - 1500)});
  EXPECT_EQ(Decode(file), expected);
}

TEST(WaveDecode, ImaAdpcmLastBlockCutShortAndFactLength) {
  Bytes two = ImaMonoBlock(1000, 0);
  Bytes second = ImaMonoBlock(-20, 0);
  // The one byte 0x77 holds two nibbles, so the short block gives three frames: -20, then +11 and
  // +30. The second block starts from its own header and not from where the first one ended.
  two.insert(two.end(), second.begin(), second.begin() + 5);  // header and one byte
  Bytes file = wav::Riff({wav::ImaFormat(1, 44100, 8, 9), wav::Chunk("data", two)});
  std::vector<int16_t> expected = kImaFrom1000;
  expected.insert(expected.end(), {-20, -9, 21});
  EXPECT_EQ(Decode(file), Doubled(expected));

  Bytes fact;
  // The block holds nine frames but the fact chunk says four, so the five at the end are dropped
  // as filling.
  wav::Put32(fact, 4);
  Bytes trimmed = wav::Riff({wav::ImaFormat(1, 44100, 8, 9), wav::Chunk("fact", fact),
                             wav::Chunk("data", ImaMonoBlock(1000, 0))});
  EXPECT_EQ(Decode(trimmed), Doubled({1000, 1011, 1041, 1104}));
}

// Lays the fields out by kind and not by channel: all predictors, all deltas, all newer samples,
// then all older ones. Each list needs one value per channel, which makes 7 bytes for mono and 14
// for stereo. Note that sample2 is the older sample and is played first.
Bytes MsHeader(std::vector<uint8_t> predictors, std::vector<int16_t> deltas,
               std::vector<int16_t> sample1, std::vector<int16_t> sample2) {
  Bytes b = predictors;
  for (auto* list : {&deltas, &sample1, &sample2})
    for (int16_t v : *list) wav::Put16(b, static_cast<uint16_t>(v));
  return b;
}

TEST(WaveDecode, MsAdpcmMono) {
  // Predictor 0 (256, 0), delta 16; the nibbles 0 1 7 8 0 0, high nibble first. Worked out by
  // hand: each step adds the signed nibble times delta, delta adapts by the table and floors at 16.
  Bytes block = MsHeader({0}, {16}, {100}, {50});
  wav::Append(block, {0x01, 0x78, 0x00});
  // A block of 10 bytes is 7 of header and 3 of nibbles, giving 2 + 6 = 8 frames.
  Bytes file = wav::Riff({wav::MsFormat(1, 44100, 10, 8), wav::Chunk("data", block)});
  // Nibble 7 adds 7 * 16 to 116 and raises delta to 16 * 614 / 256 = 38. Nibble 8 is -8 when
  // signed, so the next value is 228 - 8 * 38 = -76.
  EXPECT_EQ(Decode(file), Doubled({50, 100, 100, 116, 228, -76, -76, -76}));
}

TEST(WaveDecode, MsAdpcmStereoUsesEachChannelsPredictor) {
  // Left: predictor 0 holds -100. Right: predictor 1 (512, -256) extends the line 50, 100.
  Bytes block = MsHeader({0, 1}, {16, 16}, {-100, 100}, {-100, 50});
  wav::Append(block, {0x00, 0x00});
  Bytes file = wav::Riff({wav::MsFormat(2, 44100, 16, 4), wav::Chunk("data", block)});
  // The right channel predicts (512 * 100 - 256 * 50) / 256 = 150 and then 200. In each byte the
  // high nibble belongs to the left channel and the low one to the right.
  EXPECT_EQ(Decode(file), (std::vector<int16_t>{-100, 50, -100, 100, -100, 150, -100, 200}));
}

TEST(WaveDecode, MsAdpcmExtremePredictorDoesNotOverflow) {
  // A file's own pair (-32768, -32768) on header samples of -32768: the prediction is 2^31 / 256,
  // beyond 32 bits before the division, and clamps to the top.
  Bytes format = wav::FormatBody(2, 1, 44100, 8, 4);
  wav::Put16(format, 8);  // extra bytes: samples per block, the count and one pair
  wav::Put16(format, 4);
  wav::Put16(format, 1);
  wav::Put16(format, 0x8000);
  wav::Put16(format, 0x8000);
  Bytes block = MsHeader({0}, {16}, {-32768}, {-32768});
  wav::Append(block, {0x00});
  Bytes file = wav::Riff({wav::Chunk("fmt ", format), wav::Chunk("data", block)});
  // After the clamp the newer sample is 32767 and the older -32768, so the next prediction is
  // (-32768 * 32767 + 32768 * 32768) / 256 = 128. An unclamped value carried forward would give
  // something else.
  EXPECT_EQ(Decode(file), Doubled({-32768, -32768, 32767, 128}));
}

TEST(WaveDecode, ResamplingKeepsTheDuration) {
  for (uint32_t rate : {8000u, 11025u, 22050u, 32000u, 44100u, 48000u, 96000u}) {
    SCOPED_TRACE(rate);
    std::vector<int16_t> second(rate, 0);
    // ToOutput gives interleaved stereo even for mono input, so the size is twice the number of
    // frames.
    EXPECT_EQ(ToOutput(second, 1, rate).size(), 2u * 44100);
    std::vector<int16_t> stereoSecond(rate * 2, 0);
    EXPECT_EQ(ToOutput(stereoSecond, 2, rate).size(), 2u * 44100);
  }
  // Durations that are no whole number of output frames round to the nearest one.
  struct {
    uint32_t rate;
    size_t frames, expected;
  } const rounded[] = {
      {11025, 1102, 4408}, {8000, 7, 39}, {48000, 1, 1}, {96000, 3, 1}, {22050, 5, 10}};
  // For example, 7 frames at 8000 Hz last 38.59 output frames and give 39, while 3 frames at 96000
  // Hz last 1.38 and give 1.
  for (const auto& r : rounded) {
    SCOPED_TRACE(r.rate);
    EXPECT_EQ(ToOutput(std::vector<int16_t>(r.frames, 1), 1, r.rate).size(), r.expected * 2);
  }
}

TEST(WaveDecode, ResamplingKeepsTheWaveform) {
  // A 440 Hz tone at 48000 Hz comes out as the same tone at 44100 Hz, within what linear
  // interpolation costs (well under 1 % of full scale at this frequency).
  const double kTwoPi = 6.283185307179586;
  std::vector<int16_t> in;
  for (int i = 0; i < 4800; ++i)
    in.push_back(static_cast<int16_t>(20000 * std::sin(kTwoPi * 440 * i / 48000)));
  std::vector<int16_t> out = ToOutput(in, 1, 48000);
  ASSERT_EQ(out.size(), 2u * 4410);
  int worst = 0;
  for (size_t i = 0; i < 4410; ++i) {
    int ideal = static_cast<int>(std::lround(20000 * std::sin(kTwoPi * 440 * i / 44100)));
    worst = std::max(worst, std::abs(out[i * 2] - ideal));
    EXPECT_EQ(out[i * 2], out[i * 2 + 1]);
  }
  // The tone changes by up to about 1150 per input sample, so the bound also catches a position
  // that drifts by a tenth of a sample.
  EXPECT_LT(worst, 100);
}

struct Hostile {
  const char* name;
  // A function, so that a case can build a valid file and then damage it in several steps.
  std::function<Bytes()> make;
};

// Wraps a bare format body, without its chunk header, into a file. The default data is 8 good
// bytes, so a refusal comes from the format under test.
Bytes WithFormat(Bytes format, Bytes data = wav::Samples16({1, 2, 3, 4})) {
  return wav::Riff({wav::Chunk("fmt ", format), wav::Chunk("data", data)});
}

TEST(WaveDecode, FilesThatPlayNothing) {
  const Hostile cases[] = {
      {"empty", [] { return Bytes{}; }},
      {"only the RIFF tag",
       [] {
         return Bytes{'R', 'I', 'F', 'F'};
       }},
      {"not WAVE",
       [] {
         Bytes b = wav::Pcm16(1, 44100, {1});
         // Byte 8 is the first letter of the WAVE tag, after the RIFF tag and its size.
         b[8] = 'A';
         return b;
       }},
      {"a bitmap", [] { return Bytes{'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}; }},
      {"no data chunk", [] { return wav::Riff({wav::PcmFormat(1, 44100, 16)}); }},
      {"no format chunk", [] { return wav::Riff({wav::Chunk("data", wav::Samples16({1}))}); }},
      {"an empty data chunk", [] { return wav::Pcm16(1, 44100, {}); }},
      {"less than one frame",
       [] {
         // A 16-bit stereo frame takes four bytes and the data holds two, so dropping the partial
         // frame leaves nothing to play.
         return WithFormat(wav::FormatBody(1, 2, 44100, 4, 16), {1, 2});
       }},
      {"format chunk cut short",
       [] {
         Bytes b = wav::Riff({wav::Chunk("fmt ", wav::FormatBody(1, 1, 44100, 2, 16), 16)});
         b.resize(b.size() - 6);
         return b;
       }},
      {"format chunk claims 4 GB",
       [] {
         // The claimed size is passed as a 64-bit value, so 0xFFFFFFFF does not turn into the
         // negative default. Added to a 32-bit position it would wrap round and seem to fit.
         return wav::Riff({wav::Chunk("fmt ", wav::FormatBody(1, 1, 44100, 2, 16), 0xFFFFFFFF)});
       }},
      {"format chunk of 14 bytes",
       [] {
         Bytes f = wav::FormatBody(1, 1, 44100, 2, 16);
         // Cuts off the last field, the bits per sample.
         f.resize(14);
         return WithFormat(f);
       }},
      {"a chunk claiming 4 GB before the format",
       [] {
         // Skipping the claimed size leads past the end of the file, so the good chunks behind are
         // not found; the decoder does not search for the next tag.
         Bytes b = wav::Riff({wav::Chunk("junk", {0, 0}, 0xFFFFFFFF), wav::PcmFormat(1, 44100, 16),
                              wav::Chunk("data", wav::Samples16({1, 2}))});
         return b;
       }},
      {"no channels", [] { return WithFormat(wav::FormatBody(1, 0, 44100, 0, 16)); }},
      {"three channels", [] { return WithFormat(wav::FormatBody(1, 3, 44100, 6, 16)); }},
      {"rate 0", [] { return WithFormat(wav::FormatBody(1, 1, 0, 2, 16)); }},
      {"rate 4 GHz", [] { return WithFormat(wav::FormatBody(1, 1, 0xFFFFFFFF, 2, 16)); }},
      {"12 bits", [] { return WithFormat(wav::FormatBody(1, 1, 44100, 2, 12)); }},
      {"block align that is no frame",
       [] { return WithFormat(wav::FormatBody(1, 2, 44100, 2, 16)); }},
      {"block align 0", [] { return WithFormat(wav::FormatBody(1, 1, 44100, 0, 16)); }},
      {"an unknown format", [] { return WithFormat(wav::FormatBody(0x55, 2, 44100, 1, 0)); }},
      {"IMA step index past the table",
       [] {
         // The step table has 89 entries, so 88 is the last valid index.
         Bytes b = ImaMonoBlock(0, 89);
         return wav::Riff({wav::ImaFormat(1, 44100, 8, 9), wav::Chunk("data", b)});
       }},
      {"IMA block no larger than its header",
       [] {
         // Four bytes hold just the mono header, and such a block is refused although its header
         // carries a sample.
         return wav::Riff({wav::ImaFormat(1, 44100, 4, 1), wav::Chunk("data", Bytes(8, 0))});
       }},
      {"IMA more frames per block than it holds",
       [] {
         // Eight bytes hold 1 + 4 * 2 = 9 frames; trusting the 10 would read a nibble beyond the
         // block.
         return wav::Riff(
             {wav::ImaFormat(1, 44100, 8, 10), wav::Chunk("data", ImaMonoBlock(0, 0))});
       }},
      {"IMA stereo block not in runs of four bytes",
       [] {
         // After 8 bytes of headers a stereo block needs 4 bytes for each channel in turn. Twelve
         // bytes leave a run for the left and none for the right.
         return wav::Riff({wav::ImaFormat(2, 44100, 12, 5), wav::Chunk("data", Bytes(12, 0))});
       }},
      {"MS predictor past the pairs",
       [] {
         // The format carries seven pairs, numbered 0 to 6.
         Bytes b = MsHeader({7}, {16}, {0}, {0});
         wav::Append(b, {0, 0, 0});
         return wav::Riff({wav::MsFormat(1, 44100, 10, 8), wav::Chunk("data", b)});
       }},
      {"MS without its pairs",
       [] {
         Bytes f = wav::FormatBody(2, 1, 44100, 10, 4);
         // The extension is 4 bytes long, enough for the frames per block and the pair count, yet
         // the count promises seven pairs.
         wav::Put16(f, 4);
         wav::Put16(f, 8);
         wav::Put16(f, 7);
         return WithFormat(f, Bytes(10, 0));
       }},
      {"MS with 3 bits",
       [] {
         Bytes f = wav::FormatBody(2, 1, 44100, 10, 3);
         return WithFormat(f, Bytes(10, 0));
       }},
  };
  for (const Hostile& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes file = c.make();
    // A marker value: a refused file has to leave the caller's vector as it was, neither cleared
    // nor partly filled.
    std::vector<int16_t> out = {42};
    EXPECT_FALSE(DecodeWave(file.data(), file.size(), &out));
    EXPECT_EQ(out, std::vector<int16_t>{42});
  }
}

// Every prefix of a file and every byte set to 0xFF: decoding stays inside the bytes given (the
// sanitizer build sees any read past them) and never gives more frames than the whole file.
TEST(WaveDecode, CutAndCorruptedFilesStayInBounds) {
  Bytes ms = MsHeader({0, 1}, {16, 16}, {-100, 100}, {-100, 50});
  wav::Append(ms, {0x12, 0x34});
  Bytes ima = ImaMonoBlock(1000, 0);
  const Bytes files[] = {
      wav::Pcm16(2, 22050, {1, 2, 3, 4, 5, 6}),
      wav::Riff({wav::PcmFormat(1, 8000, 8), wav::Chunk("data", {1, 2, 3})}),
      wav::Riff({wav::ImaFormat(1, 11025, 8, 9), wav::Chunk("data", ima)}),
      wav::Riff({wav::MsFormat(2, 44100, 16, 4), wav::Chunk("data", ms)}),
  };
  for (const Bytes& whole : files) {
    std::vector<int16_t> full;
    ASSERT_TRUE(DecodeWave(whole.data(), whole.size(), &full));
    // n serves twice, as the length of the prefix and as the index of the byte overwritten, so
    // both kinds of damage reach every position.
    for (size_t n = 0; n < whole.size(); ++n) {
      // The prefix is copied into a vector of its own, so its memory ends where the data does; a
      // pointer into the whole file would hide a read past n.
      Bytes cut(whole.begin(), whole.begin() + n);
      std::vector<int16_t> out;
      if (DecodeWave(cut.data(), cut.size(), &out)) {
        EXPECT_LE(out.size(), full.size());
      }
      Bytes bad = whole;
      bad[n] = 0xFF;
      DecodeWave(bad.data(), bad.size(), &out);
      // The result of the call is not checked, as one changed byte may leave a playable file. A
      // changed header can also alter the length, so the bound here is the general limit and not
      // the size of the full decode.
      EXPECT_LE(out.size(), size_t{kMaxOutputFrames} * 2);
    }
  }
}

TEST(WaveDecode, AnEightBitFileAtTheLowestRateIsCutAtTenMinutes) {
  // 11 minutes of 8-bit mono at 1000 Hz would grow 176-fold; the output stops at ten minutes.
  Bytes data(11 * 60 * 1000, 0x80);
  Bytes file = wav::Riff({wav::PcmFormat(1, 1000, 8), wav::Chunk("data", data)});
  std::vector<int16_t> out;
  // A sound over the limit is shortened and still counts as played: 660000 input frames would
  // become 29106000, and ten minutes at 44100 Hz are 26460000.
  ASSERT_TRUE(DecodeWave(file.data(), file.size(), &out));
  EXPECT_EQ(out.size(), size_t{kMaxOutputFrames} * 2);
}

}  // namespace
