// Files opened by name and read through small file numbers. Only reading is offered: nothing in
// the program writes a file through these calls. There are no share modes here, so
// OF_SHARE_DENY_WRITE opens plainly for reading.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <map>

#include "platform/internal/live.h"
#include "platform/kernel/kernel.h"
#include "platform/seams.h"

namespace win {
namespace {

std::map<HFILE, int> openFiles;  // file number -> descriptor
// Numbers are never reused, so a closed file's number stays invalid.
HFILE nextFile = 5;

HFILE NewFileNumber() {
  HFILE h = nextFile;
  nextFile = nextFile == INT_MAX ? 5 : nextFile + 1;
  return h;
}

// The platform's error codes, as OFSTRUCT reports them.
WORD ErrorCode(int error) {
  switch (error) {
    case ENOENT: return 2;   // file not found
    case ENOTDIR: return 3;  // path not found
    case EMFILE: return 4;   // too many open files
    case EACCES:
    case EPERM: return 5;  // access denied
    default: return 31;    // general failure
  }
}

// Opens a regular file for reading. O_NONBLOCK keeps a FIFO at the path from blocking the open;
// such a file is refused anyway.
int OpenRegularFile(const std::string& path, int* error) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    *error = errno;
    return -1;
  }
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    *error = S_ISDIR(st.st_mode) ? EACCES : ENOENT;
    close(fd);
    return -1;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

int Descriptor(HFILE file) {
  auto it = openFiles.find(file);
  return it == openFiles.end() ? -1 : it->second;
}

}  // namespace

HFILE OpenFile(const std::string& path, OFSTRUCT* info, UINT style) {
  if (info) {
    info->cBytes = static_cast<BYTE>(sizeof(OFSTRUCT));
    info->fFixedDisk = 1;
    info->nErrCode = 0;
    info->szPathName = path;
  }
  auto fail = [&](int error) {
    if (info) info->nErrCode = ErrorCode(error);
    return HFILE_ERROR;
  };
  if (seam::ShouldFail("OpenFile")) return fail(EACCES);
  if (path.empty() || path.find('\0') != std::string::npos) return fail(ENOENT);
  if ((style & 0x3) != OF_READ) return fail(EACCES);  // writing is not offered

  int error = 0;
  int fd = OpenRegularFile(path, &error);
  if (fd < 0) return fail(error);
  if (style & OF_EXIST) {
    // The platform opens and closes again and reports the number the file had.
    close(fd);
    return NewFileNumber();
  }
  HFILE h = NewFileNumber();
  openFiles[h] = fd;
  ++internal::live.files;
  return h;
}

UINT _lread(HFILE file, void* buffer, UINT bytes) {
  constexpr UINT kError = static_cast<UINT>(-1);
  if (seam::ShouldFail("_lread")) return kError;
  int fd = Descriptor(file);
  if (fd < 0 || (!buffer && bytes > 0)) return kError;
  // One call reads as much as there is, up to the count; only the end of the file stops it short.
  if (bytes > static_cast<UINT>(INT_MAX)) bytes = INT_MAX;
  UINT done = 0;
  auto* out = static_cast<char*>(buffer);
  while (done < bytes) {
    ssize_t n = read(fd, out + done, bytes - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return kError;
    }
    if (n == 0) break;
    done += static_cast<UINT>(n);
  }
  return done;
}

LONG _llseek(HFILE file, LONG offset, int origin) {
  if (seam::ShouldFail("_llseek")) return -1;
  int fd = Descriptor(file);
  if (fd < 0 || origin < SEEK_SET || origin > SEEK_END) return -1;
  off_t at = lseek(fd, offset, origin);
  // A position that a LONG cannot hold is an error, not a wrapped number.
  if (at < 0 || at > static_cast<off_t>(INT32_MAX)) return -1;
  return static_cast<LONG>(at);
}

HFILE _lclose(HFILE file) {
  auto it = openFiles.find(file);
  if (it == openFiles.end()) return HFILE_ERROR;
  close(it->second);
  openFiles.erase(it);
  --internal::live.files;
  return 0;
}

}  // namespace win
