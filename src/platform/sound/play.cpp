// sndPlaySound: the file is read and decoded here, and the backend only plays samples.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <new>
#include <vector>

#include "platform/backend/driver.h"
#include "platform/seams.h"
#include "platform/sound/sound.h"
#include "platform/sound/wave.h"

namespace win {
namespace {

// When the last sound started ends, on the backend's clock (for SND_NOSTOP).
bool playing = false;
uint32_t playingUntil = 0;

bool StillPlaying() {
  return playing && static_cast<int32_t>(playingUntil - backend::CurrentDriver().ticks()) > 0;
}

// The whole file, if it is a regular file of a size worth reading. Opened without blocking, so
// a named pipe or a device given as a sound file cannot stall the caller.
bool ReadSoundFile(const char* path, std::vector<uint8_t>* bytes) {
  int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info;
  bool ok = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size >= 12 &&
            static_cast<uint64_t>(info.st_size) <= sound::kMaxFileBytes;
  if (ok) {
    bytes->resize(static_cast<size_t>(info.st_size));
    size_t got = 0;
    while (got < bytes->size()) {
      ssize_t n = read(fd, bytes->data() + got, bytes->size() - got);
      if (n <= 0) break;  // a file that shrank meanwhile gives what it still held
      got += static_cast<size_t>(n);
    }
    bytes->resize(got);
  }
  close(fd);
  return ok;
}

}  // namespace

BOOL sndPlaySound(const char* path, UINT flags) {
  if (seam::ShouldFail("sndPlaySound")) return FALSE;
  const backend::Driver& driver = backend::CurrentDriver();
  if (!path) {
    driver.stopPcm();
    playing = false;
    return TRUE;
  }
  // Waiting for the end, looping and sounds in memory are not offered: nothing plays.
  if (!(flags & SND_ASYNC) || (flags & (SND_LOOP | SND_MEMORY))) return FALSE;
  if ((flags & SND_NOSTOP) && StillPlaying()) return FALSE;

  std::vector<uint8_t> bytes;
  std::vector<int16_t> samples;
  uint32_t frames = 0;
  try {
    if (!ReadSoundFile(path, &bytes) || !sound::DecodeWave(bytes.data(), bytes.size(), &samples))
      return FALSE;
    frames = static_cast<uint32_t>(samples.size() / 2);
    if (!driver.playPcm(samples.data(), frames, path)) return FALSE;
  } catch (const std::bad_alloc&) {
    return FALSE;  // a long sound the memory left cannot hold plays nothing
  }
  playing = true;
  playingUntil =
      driver.ticks() + static_cast<uint32_t>(uint64_t{frames} * 1000 / sound::kOutputRate);
  return TRUE;
}

}  // namespace win
