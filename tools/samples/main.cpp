// make-samples DIR: writes sample pictures of every bitmap layout the saver reads, the sound of
// one of them, and DIR/config/control.ini listing them with every effect switched on.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bmp_writer.h"
#include "pictures.h"

using namespace samples;

namespace {

// Low byte first, as RIFF files require. The bitmap writer has the same helpers, but they are
// private to its file.
void Put16(std::vector<uint8_t>& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}
// Copies exactly four characters, so a shorter tag must be padded, as in "fmt ".
void PutTag(std::vector<uint8_t>& b, const char* tag) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(tag[i]));
}

// A two-note chime, 16-bit mono at 22050 Hz, so playing it also converts the rate.
bool WriteChime(const std::string& path) {
  const uint32_t rate = 22050;
  const double seconds = 1.6;
  const double twoPi = 6.283185307179586;
  struct Note {
    double start, frequency;
  } const notes[] = {{0.0, 987.77}, {0.32, 783.99}};
  std::vector<uint8_t> data;
  // 22050 * 1.6 = 35280 samples, which make 70560 bytes of data.
  const int frames = static_cast<int>(rate * seconds);
  for (int i = 0; i < frames; ++i) {
    double t = static_cast<double>(i) / rate, v = 0;
    for (const Note& n : notes) {
      // u is the time since the note's own start; a note that has not begun adds nothing.
      double u = t - n.start;
      if (u < 0) continue;
      // Each note rises over 4 ms, so that it does not start with a click, and dies away to about
      // 4 percent after one second.
      double envelope = std::min(1.0, u / 0.004) * std::exp(-u * 3.2);
      v += envelope *
           (std::sin(twoPi * n.frequency * u) + 0.3 * std::sin(twoPi * 2 * n.frequency * u));
    }
    double fade = std::min(1.0, (seconds - t) / 0.05);  // no click at the end
    // The sum must fit 16 bits. A note reaches at most 1.3, and the first has decayed to about
    // 0.36 when the second starts, so the peak stays below 9000 * 1.3 * 1.36, about 15900. Raising
    // the volume or adding notes needs this checked again.
    Put16(data, static_cast<uint16_t>(static_cast<int16_t>(std::lround(9000 * v * fade))));
  }
  std::vector<uint8_t> file;
  PutTag(file, "RIFF");
  // The size counts what follows this field: 4 bytes for "WAVE", 24 for the format chunk, 8 for
  // the data chunk's header, which is 36, and then the samples.
  Put32(file, static_cast<uint32_t>(36 + data.size()));
  PutTag(file, "WAVE");
  PutTag(file, "fmt ");
  Put32(file, 16);
  Put16(file, 1);  // PCM
  Put16(file, 1);
  Put32(file, rate);
  // Bytes per second: one channel of 2-byte samples, so 44100. The next two values, 2 bytes per
  // frame and 16 bits per sample, must agree with it.
  Put32(file, rate * 2);
  Put16(file, 2);
  Put16(file, 16);
  PutTag(file, "data");
  Put32(file, static_cast<uint32_t>(data.size()));
  file.insert(file.end(), data.begin(), data.end());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: make-samples DIR\n");
    return 2;
  }
  std::error_code error;
  // Made absolute because these paths go into control.ini, and the program reading it may have
  // another working directory.
  const std::filesystem::path dir = std::filesystem::absolute(argv[1], error);
  std::filesystem::create_directories(dir / "config", error);
  if (error) {
    fprintf(stderr, "make-samples: cannot create %s: %s\n", argv[1], error.message().c_str());
    return 1;
  }
  auto at = [&](const char* name) { return (dir / name).string(); };

  std::vector<std::string> pictures;
  bool ok = true;
  // The picture is already written when this is called; only the result is collected. One failure
  // does not stop the others, but it makes the exit status 1.
  auto add = [&](const char* name, bool written) {
    ok = ok && written;
    pictures.push_back(at(name));
  };
  TrueColour sunset = Sunset(720, 540);  // larger than the smallest screens: it is cut
  add("solnedgang.bmp",
      WriteBmp24(at("solnedgang.bmp"), sunset.width, sunset.height, sunset.pixels));
  Indexed rainbow = Rainbow(320, 240);
  add("regnbage.bmp", WriteBmpIndexed(at("regnbage.bmp"), rainbow.width, rainbow.height, 8,
                                      rainbow.palette, rainbow.indices));
  Indexed squares = Squares(256, 192);
  add("rutor.bmp", WriteBmpIndexed(at("rutor.bmp"), squares.width, squares.height, 4,
                                   squares.palette, squares.indices));
  Indexed rings = Rings(300, 220);
  add("ringar.bmp", WriteBmpIndexed(at("ringar.bmp"), rings.width, rings.height, 8, rings.palette,
                                    rings.indices, Layout::Windows, /*rle8=*/true));
  Indexed waves = Waves(200, 150);
  add("vagor.bmp", WriteBmpIndexed(at("vagor.bmp"), waves.width, waves.height, 8, waves.palette,
                                   waves.indices, Layout::Os2));
  // Skipped if a picture has failed, as && stops at the first false.
  ok = ok && WriteChime(at("solnedgang.wav"));

  std::ofstream ini((dir / "config" / "control.ini").string(), std::ios::trunc);
  // Entries are numbered from 1: the five pictures give NumEntries1=5 and Entry1_1 to Entry1_5, in
  // the order they were added.
  ini << "[ScreenSaver.Bildsvep]\n"
      << "Fade=1\nNumFade=4\nDarken=1\nPlaySounds=1\nActiveList=1\n"
      << "NumEntries1=" << pictures.size() << "\n";
  for (size_t i = 0; i < pictures.size(); ++i)
    ini << "Entry1_" << i + 1 << "=" << pictures[i] << "\n";
  // Closed before the test, so that an error in writing out the last buffered text shows in the
  // stream's state.
  ini.close();
  if (!ok || !ini) {
    fprintf(stderr, "make-samples: cannot write the samples into %s\n", dir.c_str());
    return 1;
  }
  return 0;
}
