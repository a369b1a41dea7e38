// The wave decoder on the input, then sndPlaySound on a file holding it: a decoded sound is
// whole 44100 Hz stereo frames within the length cap, a refused one leaves the output alone, and
// playing the file agrees with the decoder and leaves no descriptor open.
#include <unistd.h>

#include <cstdlib>

#include "harness.h"
#include "platform/backend/headless/headless.h"
#include "platform/sound/wave.h"
#include "platform/win.h"

namespace {

// The lowest free descriptor: it moves when one is left open.
int LowestFreeDescriptor() {
  int fd = dup(0);
  if (fd >= 0) close(fd);
  return fd;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::StartPlatform();
  std::vector<int16_t> out = {7};
  const bool decoded = win::sound::DecodeWave(data, size, &out);
  if (!decoded && (out.size() != 1 || out[0] != 7)) std::abort();
  if (decoded && (out.empty() || out.size() % 2 != 0 ||
                  out.size() / 2 > win::sound::kMaxOutputFrames))
    std::abort();

  const std::string& path = fuzz::WriteInput(data, size);
  const int free = LowestFreeDescriptor();
  const bool played = win::sndPlaySound(path.c_str(), win::SND_ASYNC | win::SND_NODEFAULT);
  if (played != decoded || LowestFreeDescriptor() != free) std::abort();
  // The backend records every sound; a fresh one keeps a long run's memory flat.
  if (win::headless::Sounds().size() > 4096) win::headless::Install(win::headless::Config{});
  return 0;
}
