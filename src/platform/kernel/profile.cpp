// Settings files ("CONTROL.INI"): an INI reader and writer that keeps everything it does not
// change — other sections, keys, comments, blank lines and their order.
//
// Writes are kept in memory and written back together: when the program next asks for a
// message (so all the writes of one message cost one replace of the file), when the module
// ends, and when a caller asks for it (all three names null), which is how a caller learns
// whether its writes reached the disk. A write-back takes an advisory lock on a file beside the
// settings file, reads the file afresh, applies the pending writes and deletions in their order,
// writes the result to a temporary file, syncs it, renames it over the old one and syncs the
// directory. Two processes that write different keys so never lose one another's keys, a crash
// leaves the old or the new file, and a kill loses at most the writes of the message being
// handled. A write-back that fails leaves the old file and drops its writes, as a failed write
// always did.
//
// Reads take no lock: a writer never changes the file in place but replaces it by rename. They
// are served from a parsed copy with the pending writes applied, read again when the file's
// identity, size or times change. Times have a resolution: a copy of a file changed in the last
// moments is checked against the disk at every read until its times lie safely in the past.
//
// Test seams: "WritePrivateProfileString" fails a write at its call;
// "WritePrivateProfileString.write" fails a write-back half-way through writing the temporary
// file, ".fsync" at its sync and ".rename" at the rename.
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "platform/internal/settings_files.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/profile_text.h"
#include "platform/seams.h"

namespace win {
namespace {

std::string directoryOverride;

// --- where the files live ---

bool EndsWithIni(const std::string& name) {
  if (name.size() < 4) return false;
  std::string tail = name.substr(name.size() - 4);
  for (char& c : tail)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return tail == ".ini";
}

// A bare "*.ini" name is a file of the profile directory, in lower case (file names compare
// without regard to case; "CONTROL.INI" is control.ini). Paths and other names are refused, so
// no caller can reach a file outside the directory, nor the lock or temporary files in it.
bool ResolvePath(const std::string& file, std::string* dir, std::string* path) {
  if (file.empty() || file[0] == '.' || file.find('/') != std::string::npos) return false;
  if (file.find('\0') != std::string::npos || !EndsWithIni(file)) return false;
  *dir = ProfileDirectory();
  if (dir->empty()) return false;
  std::string name = file;
  for (char& c : name)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  *path = *dir + "/" + name;
  return true;
}

// Creates the directory and any missing parents, each readable by the user alone.
bool EnsureDirectory(const std::string& dir) {
  struct stat st;
  if (stat(dir.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  size_t slash = dir.find_last_of('/');
  if (slash != std::string::npos && slash > 0 && !EnsureDirectory(dir.substr(0, slash)))
    return false;
  return mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST;
}

// --- the disk ---

enum class ReadResult { Ok, Missing, Failed };

// Only a regular file is read; O_NONBLOCK keeps a FIFO at the path from blocking the open.
ReadResult ReadWhole(const std::string& path, std::string* text, struct stat* info) {
  text->clear();
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? ReadResult::Missing : ReadResult::Failed;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return ReadResult::Failed;
  }
  if (info) *info = st;
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  // Read in place, in one call when the size holds; a file that grows meanwhile is read on.
  size_t done = 0;
  text->resize(static_cast<size_t>(st.st_size) + 1);
  for (;;) {
    if (done == text->size()) text->resize(text->size() * 2);
    ssize_t n = read(fd, text->data() + done, text->size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      close(fd);
      text->clear();
      return ReadResult::Failed;
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  text->resize(done);
  close(fd);
  return ReadResult::Ok;
}

bool WriteAll(int fd, const std::string& text) {
  size_t size = text.size();
  bool failHalfWay = seam::ShouldFail("WritePrivateProfileString.write");
  if (failHalfWay) size /= 2;
  size_t done = 0;
  while (done < size) {
    ssize_t n = write(fd, text.data() + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return !failHalfWay;
}

// The temporary file has a fixed name: only the holder of the lock writes it, and a crash
// leaves at most one behind, which the next write replaces.
bool ReplaceFile(const std::string& dir, const std::string& path, const std::string& text) {
  std::string temp = path + ".tmp";
  unlink(temp.c_str());
  int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  bool ok = fchmod(fd, 0600) == 0 && WriteAll(fd, text) &&
            !seam::ShouldFail("WritePrivateProfileString.fsync") && fsync(fd) == 0;
  ok = close(fd) == 0 && ok;
  if (ok && !seam::ShouldFail("WritePrivateProfileString.rename"))
    ok = rename(temp.c_str(), path.c_str()) == 0;
  else
    ok = false;
  if (!ok) {
    unlink(temp.c_str());
    return false;
  }
  // The new file is in place for every reader now; the directory's sync only makes the rename
  // survive a power cut, so its failure does not undo the write.
  int dirFd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    fsync(dirFd);
    close(dirFd);
  }
  return true;
}

// The file a write replaces: the settings file, or the file a link at its name leads to, so a
// settings file kept elsewhere goes on getting the writes. A file the user made read-only, or a
// link that leads nowhere, is not written.
bool WriteTarget(const std::string& dir, const std::string& path, std::string* targetDir,
                 std::string* target) {
  *targetDir = dir;
  *target = path;
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) return errno == ENOENT;
  if (S_ISLNK(st.st_mode)) {
    char* real = realpath(path.c_str(), nullptr);
    if (!real) return false;
    *target = real;
    free(real);
    size_t slash = target->find_last_of('/');
    *targetDir = slash == 0 ? "/" : target->substr(0, slash);
    if (stat(target->c_str(), &st) != 0) return false;
  }
  return (st.st_mode & S_IWUSR) != 0 && access(target->c_str(), W_OK) == 0;
}

// The advisory lock of the writers, held while the object lives.
struct WriterLock {
  int fd = -1;
  explicit WriterLock(const std::string& path) {
    fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return;
    while (flock(fd, LOCK_EX) != 0) {
      if (errno != EINTR) {
        close(fd);
        fd = -1;
        return;
      }
    }
  }
  ~WriterLock() {
    if (fd >= 0) close(fd);
  }
  WriterLock(const WriterLock&) = delete;
  WriterLock& operator=(const WriterLock&) = delete;
};

// --- the parsed copies and the pending writes ---

struct PendingWrite {
  std::string section, key;
  bool erase = false;
  std::string value;
};

struct CachedFile {
  enum class State { Unread, Missing, Present, Failed };
  State state = State::Unread;
  std::string dir;
  struct stat info {};
  bool settled = false;  // its times lie far enough back that a change would show in them
  std::string text;      // the file as last read
  profile::Document doc;  // the text with the pending writes applied
  std::vector<PendingWrite> pending;
};

std::map<std::string, CachedFile> cache;  // by path
bool anyPending = false;

// Longer than the tick of the clock that stamps file times, which lags the fine clock by one.
constexpr long long kSettleNs = 100'000'000;

long long Ns(const timespec& t) {
  return static_cast<long long>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

long long NowNs() {
  timespec t{};
  clock_gettime(CLOCK_REALTIME, &t);
  return Ns(t);
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
         Ns(a.st_mtim) == Ns(b.st_mtim) && Ns(a.st_ctim) == Ns(b.st_ctim);
}

bool Settled(const struct stat& st, long long readAt) {
  return std::max(Ns(st.st_mtim), Ns(st.st_ctim)) + kSettleNs < readAt;
}

void Replay(CachedFile& f) {
  for (const PendingWrite& w : f.pending)
    profile::ApplyWrite(f.doc, w.section, w.key, w.erase ? nullptr : w.value.c_str());
}

bool Fresh(const std::string& path, const CachedFile& f) {
  using State = CachedFile::State;
  if (f.state == State::Unread || f.state == State::Failed) return false;
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return f.state == State::Missing && errno == ENOENT;
  return f.state == State::Present && f.settled && SameFile(f.info, st);
}

// Reads the file again; the parsed copy is rebuilt only when its text changed.
void Load(const std::string& path, CachedFile& f) {
  using State = CachedFile::State;
  const long long readAt = NowNs();
  std::string text;
  struct stat st {};
  ReadResult r = ReadWhole(path, &text, &st);
  if (r == ReadResult::Failed) {
    f.state = State::Failed;
    f.doc = profile::Document();
    return;
  }
  State now = r == ReadResult::Ok ? State::Present : State::Missing;
  f.info = st;
  f.settled = now == State::Present && Settled(st, readAt);
  if (now == f.state && text == f.text) return;
  f.state = now;
  f.text = std::move(text);
  f.doc = profile::ParseDocument(f.text);
  Replay(f);
}

CachedFile* Current(const std::string& file) {
  std::string dir, path;
  if (!ResolvePath(file, &dir, &path)) return nullptr;
  CachedFile& f = cache[path];
  f.dir = dir;
  if (!Fresh(path, f)) Load(path, f);
  return &f;
}

const std::string* Lookup(const std::string& section, const std::string& key,
                          const std::string& file) {
  CachedFile* f = Current(file);
  if (!f || f->state == CachedFile::State::Failed) return nullptr;
  return profile::FindValue(f->doc, section, key);
}

// What would make a write-back fail for certain, told at the write: a file the user made
// read-only, a link that leads nowhere, a directory that cannot be written.
bool Writable(const std::string& dir, const std::string& path) {
  std::string targetDir, target;
  if (!WriteTarget(dir, path, &targetDir, &target)) return false;
  return access(targetDir.c_str(), W_OK) == 0 || errno == ENOENT;
}

// Applies the pending writes to the file as it is on disk now, under the writers' lock.
bool WriteBack(const std::string& path, CachedFile& f) {
  if (f.pending.empty()) return true;
  std::vector<PendingWrite> writes = std::move(f.pending);
  f.pending.clear();
  bool ok = false;
  if (EnsureDirectory(f.dir)) {
    WriterLock lock(path + ".lock");
    std::string text;
    struct stat st {};
    if (lock.fd >= 0 && ReadWhole(path, &text, &st) != ReadResult::Failed) {
      profile::Document doc = profile::ParseDocument(text);
      for (const PendingWrite& w : writes)
        profile::ApplyWrite(doc, w.section, w.key, w.erase ? nullptr : w.value.c_str());
      std::string changed = profile::DocumentText(doc);
      std::string targetDir, target;
      ok = changed == text || (WriteTarget(f.dir, path, &targetDir, &target) &&
                               ReplaceFile(targetDir, target, changed));
      const long long readAt = NowNs();
      if (ok && stat(path.c_str(), &st) == 0) {
        f.state = CachedFile::State::Present;
        f.info = st;
        f.settled = Settled(st, readAt);
        f.text = std::move(changed);
        f.doc = std::move(doc);
        return true;
      }
    }
  }
  // Reads show the file as it is.
  f.state = CachedFile::State::Unread;
  return ok;
}

}  // namespace

void internal::WriteBackSettingsFiles() {
  if (!anyPending) return;
  anyPending = false;
  for (auto& [path, f] : cache) WriteBack(path, f);
}

void SetProfileDirectory(const std::string& dir) {
  // Writes made so far belong to the files of the old directory.
  internal::WriteBackSettingsFiles();
  directoryOverride = dir;
  if (!dir.empty() && dir[0] != '/') {
    // The working directory changes during a picture search; the settings must not move.
    char* cwd = getcwd(nullptr, 0);
    if (cwd) {
      directoryOverride = std::string(cwd) + "/" + dir;
      free(cwd);
    }
  }
}

std::string ProfileDirectory() {
  if (!directoryOverride.empty()) return directoryOverride;
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config && config[0] == '/') return std::string(config) + "/bildsvep";
  const char* home = std::getenv("HOME");
  if (!home || !*home) {
    const passwd* pw = getpwuid(getuid());
    home = pw ? pw->pw_dir : nullptr;
  }
  if (!home || !*home) return std::string();
  return std::string(home) + "/.config/bildsvep";
}

int GetPrivateProfileString(const std::string& section, const std::string& key,
                            const std::string& defaultValue, std::string& out, int bufferSize,
                            const std::string& file) {
  out.clear();
  if (bufferSize <= 0) return 0;
  const std::string* value = Lookup(section, key, file);
  out = Utf8Prefix(value ? *value : defaultValue, bufferSize - 1);
  return Utf8Length(out);
}

// Decimal text as the platform read it: blanks, an optional sign, then the leading digits,
// wrapping modulo 2^32 ("-1" is 0xFFFFFFFF; a 16-bit caller keeps 65535). A key that is absent
// or empty gives the default; a value that does not start with a number gives 0.
UINT GetPrivateProfileInt(const std::string& section, const std::string& key, int defaultValue,
                          const std::string& file) {
  const std::string* found = Lookup(section, key, file);
  if (!found || found->empty()) return static_cast<UINT>(defaultValue);
  const std::string& value = *found;
  size_t i = 0;
  while (i < value.size() && (value[i] == ' ' || value[i] == '\t' || value[i] == '\v' ||
                              value[i] == '\f'))
    ++i;
  bool negative = false;
  if (i < value.size() && (value[i] == '+' || value[i] == '-')) negative = value[i++] == '-';
  UINT result = 0;
  for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i)
    result = result * 10u + static_cast<UINT>(value[i] - '0');
  return negative ? 0u - result : result;
}

// FALSE, and nothing kept, for a name or value the file cannot hold, a file name that is not a
// bare "*.ini" name, a file that cannot be read, and a write-back that could not but fail.
BOOL WritePrivateProfileString(const std::string& section, const std::string& key,
                               const char* value, const std::string& file) {
  if (seam::ShouldFail("WritePrivateProfileString")) return FALSE;
  if (!profile::ValidName(section, true) || !profile::ValidName(key, false) ||
      (value && !profile::ValidValue(value)))
    return FALSE;
  std::string dir, path;
  if (!ResolvePath(file, &dir, &path)) return FALSE;
  CachedFile& f = cache[path];
  f.dir = dir;
  // The copy need not be current: a read checks it and replays the pending writes, and the
  // write-back applies them to the file as it is then.
  if (f.state == CachedFile::State::Unread || f.state == CachedFile::State::Failed) Load(path, f);
  if (f.state == CachedFile::State::Failed || !Writable(dir, path)) return FALSE;
  f.pending.push_back(PendingWrite{section, key, value == nullptr, value ? value : ""});
  profile::ApplyWrite(f.doc, section, key, value);
  if (!anyPending) {
    static const bool atExit = std::atexit(internal::WriteBackSettingsFiles) == 0;
    (void)atExit;
  }
  anyPending = true;
  return TRUE;
}

BOOL WritePrivateProfileString(std::nullptr_t, std::nullptr_t, std::nullptr_t,
                               const std::string& file) {
  std::string dir, path;
  if (!ResolvePath(file, &dir, &path)) return FALSE;
  auto it = cache.find(path);
  if (it == cache.end()) return TRUE;
  return WriteBack(path, it->second) ? TRUE : FALSE;
}

}  // namespace win
