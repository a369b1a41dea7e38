// LoadPicture against stb_image's bitmap decoder on the same 4000 x 3000 files: 24 bits, 8 bits,
// and 8-bit run-length encoded (which stb_image does not decode: it reports the failure, and
// its 8-bit time is the reference for that file). LoadPicturePart of the part a 1920 x 1080
// screen shows, against LoadPicture of the whole.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_BMP
#include <benchmark/benchmark.h>
#include <stb/stb_image.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "bitmap/loader.h"
#include "platform/backend/headless/headless.h"
#include "platform/win.h"
#include "resources/resources.h"

using namespace win;

namespace {

// Builds three bitmap files from formulas, writes them to /tmp once, and times how long each
// decoder takes to read one back. FileHeaders makes the part before the pixels, and Rows24, Rows8
// and Rle8 make the pixel data, so a file is one of each joined by WriteBench. The paths live in
// one shared Files object that main creates before any benchmark runs and whose destructor removes
// the files. Each BM_ function hands one path to one of three timing loops, which free the result
// inside the timed loop and count pixels as items.
constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

using Bytes = std::vector<uint8_t>;

void Put16(Bytes& b, uint32_t v) {
  b.push_back(v & 0xFF);
  b.push_back((v >> 8) & 0xFF);
}
// Low half first, so the bytes come out little-endian on any host: 0x12345678 is stored as 78 56
// 34 12.
void Put32(Bytes& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}

Bytes FileHeaders(int bits, uint32_t compression, uint32_t colors, size_t bitsBytes) {
  Bytes b = {'B', 'M'};
  // The pixels start after the 14-byte file header, the 40-byte info header and 4 bytes per
  // palette entry: 54 with no palette, 1078 with 256 colors.
  const uint32_t offset = 14 + 40 + 4 * colors;
  Put32(b, static_cast<uint32_t>(offset + bitsBytes));
  Put32(b, 0);
  Put32(b, offset);
  // The height is written as a positive number, which in a bitmap means the bottom row comes
  // first.
  for (uint32_t v : {40u, uint32_t(kWidth), uint32_t(kHeight)}) Put32(b, v);
  Put16(b, 1);
  Put16(b, static_cast<uint32_t>(bits));
  for (uint32_t v : {compression, uint32_t(bitsBytes), 2835u, 2835u, colors, 0u}) Put32(b, v);
  for (uint32_t i = 0; i < colors; ++i) {
    // Palette entries are stored blue, green, red, reserved. Blue equals the index, so no two
    // entries share a color; entry 100 is 100, 155, 188 (700 modulo 256).
    b.push_back(static_cast<uint8_t>(i));
    b.push_back(static_cast<uint8_t>(255 - i));
    b.push_back(static_cast<uint8_t>(i * 7));
    b.push_back(0);
  }
  return b;
}

// A photograph-like index: smooth bands with noise in part of every row, so the run-length
// stream has long runs as well as absolute stretches.
uint8_t IndexAt(int x, int y) {
  // The unsigned product wraps modulo 2^32 and its top byte is kept. One step in x moves that byte
  // by 158 or 159 modulo 256, so neighbors inside the noise never form a run.
  if (x % 1000 > 700) return static_cast<uint8_t>((x * 2654435761u + y * 40503u) >> 24);
  return static_cast<uint8_t>((x / 23 + y / 17) & 0xFF);
}

Bytes Rows8() {
  const size_t stride = (kWidth + 3) & ~3;
  Bytes b(stride * kHeight, 0);
  // File row r holds picture row kHeight - 1 - r, the order in which Rle8 also walks the rows, so
  // both 8-bit files hold the same picture.
  for (int r = 0; r < kHeight; ++r)
    for (int x = 0; x < kWidth; ++x) b[r * stride + x] = IndexAt(x, kHeight - 1 - r);
  return b;
}

Bytes Rows24() {
  // Bitmap rows are padded to a multiple of 4 bytes. At this width 12000 is one already, so no
  // padding arises.
  const size_t stride = (kWidth * 3 + 3) & ~3;
  Bytes b(stride * kHeight, 0);
  for (int r = 0; r < kHeight; ++r)
    for (int x = 0; x < kWidth; ++x) {
      uint8_t* p = &b[r * stride + 3 * x];
      p[0] = static_cast<uint8_t>(x);
      p[1] = static_cast<uint8_t>(r);
      p[2] = IndexAt(x, r);
    }
  return b;
}

Bytes Rle8() {
  Bytes b;
  for (int y = kHeight - 1; y >= 0; --y) {
    int x = 0;
    while (x < kWidth) {
      // A run's count is one byte, so a longer run is split at 255.
      int run = 1;
      while (x + run < kWidth && run < 255 && IndexAt(x + run, y) == IndexAt(x, y)) ++run;
      // An absolute stretch needs at least 3 pixels, because after a zero byte the values 0, 1 and
      // 2 are escape codes. With one or two pixels left in the row, even a single pixel is
      // therefore written as a run of 1.
      if (run >= 2 || kWidth - x < 3) {
        b.push_back(static_cast<uint8_t>(run));
        b.push_back(IndexAt(x, y));
        x += run;
        continue;
      }
      int length = 3;
      // The stretch ends before two equal pixels, leaving them to start a run. At the row's end
      // this asks IndexAt for column kWidth, which is only computed and never written.
      while (x + length < kWidth && length < 255 &&
             IndexAt(x + length, y) != IndexAt(x + length + 1, y))
        ++length;
      b.push_back(0);
      b.push_back(static_cast<uint8_t>(length));
      for (int k = 0; k < length; ++k) b.push_back(IndexAt(x + k, y));
      // Absolute stretches are padded to an even size: 5 pixels take 00 05, five indexes and a 00.
      if (length % 2) b.push_back(0);
      x += length;
    }
    b.push_back(0);
    b.push_back(0);
  }
  // Every row ended with 00 00, end of line; changing the last byte makes the final pair 00 01,
  // end of bitmap.
  b.back() = 1;
  return b;
}

std::string WriteBench(const char* name, const Bytes& headers, const Bytes& bits) {
  // The process id keeps runs at the same time from overwriting each other's files.
  const std::string path = "/tmp/bildsvep-bench-" + std::to_string(getpid()) + "-" + name;
  FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(headers.data(), 1, headers.size(), f);
  std::fwrite(bits.data(), 1, bits.size(), f);
  std::fclose(f);
  return path;
}

struct Files {
  std::string rgb24, indexed8, rle8;
  Files() {
    Bytes bits = Rows24();
    rgb24 = WriteBench("24.bmp", FileHeaders(24, BI_RGB, 0, bits.size()), bits);
    bits = Rows8();
    indexed8 = WriteBench("8.bmp", FileHeaders(8, BI_RGB, 256, bits.size()), bits);
    bits = Rle8();
    rle8 = WriteBench("rle8.bmp", FileHeaders(8, BI_RLE8, 256, bits.size()), bits);
  }
  ~Files() {
    for (const std::string* p : {&rgb24, &indexed8, &rle8}) unlink(p->c_str());
  }
};

const Files& BenchFiles() {
  static Files files;
  return files;
}

void LoadWithLoader(benchmark::State& state, const std::string& path) {
  for (auto _ : state) {
    HPALETTE palette;
    HBITMAP bitmap = LoadPicture(path, &palette);
    if (!bitmap) {
      state.SkipWithError("LoadPicture failed");
      break;
    }
    DeleteObject(bitmap);
    // The palette handle is looked at only after a successful load, and can be null.
    if (palette) DeleteObject(palette);
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

void LoadWithStb(benchmark::State& state, const std::string& path) {
  for (auto _ : state) {
    int w, h, n;
    // The 4 asks for four channels per pixel, so indexed pixels are expanded through the palette
    // within the timed call.
    stbi_uc* pixels = stbi_load(path.c_str(), &w, &h, &n, 4);
    if (!pixels) {
      state.SkipWithError(stbi_failure_reason());
      break;
    }
    benchmark::DoNotOptimize(pixels[0]);
    stbi_image_free(pixels);
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

// The preview's load: the top-left part that a 1920 x 1080 screen shows, next to LoadPicture of
// the whole picture in the same run.
void LoadPart(benchmark::State& state, const std::string& path) {
  for (auto _ : state) {
    HPALETTE palette;
    HBITMAP bitmap = LoadPicturePart(path, 1918, 1078, &palette);
    if (!bitmap) {
      state.SkipWithError("LoadPicturePart failed");
      break;
    }
    DeleteObject(bitmap);
    if (palette) DeleteObject(palette);
  }
  // Items are the pixels of the part, 2067604 against 12000000 for the whole, so compare times per
  // iteration rather than item rates to see what loading a part saves.
  state.SetItemsProcessed(state.iterations() * 1918 * 1078);
}

void BM_LoadPicturePart_24(benchmark::State& s) {
  LoadPart(s, BenchFiles().rgb24);
}
void BM_LoadPicturePart_8(benchmark::State& s) {
  LoadPart(s, BenchFiles().indexed8);
}
void BM_LoadPicturePart_Rle8(benchmark::State& s) {
  LoadPart(s, BenchFiles().rle8);
}

void BM_LoadPicture_24(benchmark::State& s) {
  LoadWithLoader(s, BenchFiles().rgb24);
}
void BM_StbImage_24(benchmark::State& s) {
  LoadWithStb(s, BenchFiles().rgb24);
}
void BM_LoadPicture_8(benchmark::State& s) {
  LoadWithLoader(s, BenchFiles().indexed8);
}
void BM_StbImage_8(benchmark::State& s) {
  LoadWithStb(s, BenchFiles().indexed8);
}
void BM_LoadPicture_Rle8(benchmark::State& s) {
  LoadWithLoader(s, BenchFiles().rle8);
}
void BM_StbImage_Rle8(benchmark::State& s) {
  LoadWithStb(s, BenchFiles().rle8);
}

BENCHMARK(BM_LoadPicture_24)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StbImage_24)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadPicture_8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StbImage_8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadPicture_Rle8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StbImage_Rle8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadPicturePart_24)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadPicturePart_8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadPicturePart_Rle8)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  headless::Install(headless::Config{});
  UseResources(bildsvep::Resources());
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // Writes the files ahead of the first benchmark, and after the argument check, so a mistyped
  // option leaves nothing in /tmp.
  BenchFiles();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
