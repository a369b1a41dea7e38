// Settings files ("CONTROL.INI"): an INI reader and writer that keeps everything it does not
// change — other sections, keys, comments, blank lines and their order.
//
// Reads take no lock: a writer never changes the file in place but replaces it by rename, so a
// reader sees the old file or the new one, whole. A writer takes an advisory lock on a file
// beside the settings file, reads the file afresh, changes its one line, writes the result to a
// temporary file, syncs it, renames it over the old one and syncs the directory. Two processes
// that write different keys so never lose one another's keys, and a crash leaves the old or the
// new file.
//
// Test seams: "WritePrivateProfileString" fails a write before it touches anything;
// "WritePrivateProfileString.write" fails it half-way through writing the temporary file,
// ".fsync" at its sync and ".rename" at the rename.
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/kernel/kernel.h"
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

// --- the text of the file ---

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && IsBlank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

// A line without its line break; a line of a file written elsewhere may end in "\r".
std::string Content(const std::string& line) {
  if (!line.empty() && line.back() == '\r') return line.substr(0, line.size() - 1);
  return line;
}

bool IsSectionHeader(const std::string& line, std::string* name) {
  std::string s = Trim(Content(line));
  if (s.empty() || s[0] != '[') return false;
  size_t close = s.find(']');
  if (close == std::string::npos) return false;
  *name = Trim(s.substr(1, close - 1));
  return true;
}

// "key=value"; the value is everything after the first "=", trimmed, and without one pair of
// enclosing double quotes (which let a value keep blanks at its ends).
bool IsKeyLine(const std::string& line, std::string* key, std::string* value) {
  std::string s = Content(line);
  std::string lead = Trim(s);
  if (lead.empty() || lead[0] == ';' || lead[0] == '#' || lead[0] == '[') return false;
  size_t eq = s.find('=');
  if (eq == std::string::npos) return false;
  *key = Trim(s.substr(0, eq));
  if (key->empty()) return false;
  if (value) {
    *value = Trim(s.substr(eq + 1));
    if (value->size() >= 2 && value->front() == '"' && value->back() == '"')
      *value = value->substr(1, value->size() - 2);
  }
  return true;
}

std::string EncodeValue(const std::string& value) {
  if (value.empty()) return value;
  bool quote = IsBlank(value.front()) || IsBlank(value.back()) ||
               (value.size() >= 2 && value.front() == '"' && value.back() == '"');
  return quote ? '"' + value + '"' : value;
}

// Names that could not be read back as written, or that would make a line of another kind or
// add a line, are refused: control characters (line breaks among them), blanks at either end,
// "]" in a section name, "=" in a key or a key that reads as a comment or a section header.
bool ValidName(const std::string& name, bool section) {
  if (name.empty() || IsBlank(name.front()) || IsBlank(name.back())) return false;
  for (char c : name) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) return false;
    if (section ? c == ']' : c == '=') return false;
  }
  return section || (name[0] != ';' && name[0] != '#' && name[0] != '[');
}

// Values are bytes; only a line break (or a NUL) cannot be stored.
bool ValidValue(const char* value) {
  for (const char* p = value; *p; ++p)
    if (*p == '\n' || *p == '\r') return false;
  return true;
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t nl = text.find('\n', start);
    if (nl == std::string::npos) nl = text.size();
    lines.push_back(text.substr(start, nl - start));
    start = nl + 1;
  }
  return lines;
}

std::string JoinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + '\n';
  return text;
}

// The value of the first key of that name in any section of that name.
bool FindValue(const std::vector<std::string>& lines, const std::string& section,
               const std::string& key, std::string* value) {
  bool inSection = false;
  std::string name;
  for (const std::string& line : lines) {
    if (IsSectionHeader(line, &name)) {
      inSection = lstrcmpi(name, section) == 0;
    } else if (inSection && IsKeyLine(line, &name, value) && lstrcmpi(name, key) == 0) {
      return true;
    }
  }
  return false;
}

// Replaces the first key of that name (keeping its spelling and what comes before its value),
// or adds it at the end of the first section of that name, or adds the section at the end of
// the file; later keys of the same name would shadow nothing but are dropped so that the file
// says one thing. A null value deletes every key of that name in the section.
void ApplyWrite(std::vector<std::string>& lines, const std::string& section, const std::string& key,
                const char* value) {
  bool crlf = !lines.empty() && !lines[0].empty() && lines[0].back() == '\r';
  std::string eol = crlf ? "\r" : "";
  std::string encoded = value ? EncodeValue(value) : std::string();
  bool inSection = false;
  bool replaced = false;
  long insertAt = -1;  // after the last key (or the header) of the first such section
  bool firstSectionOpen = false;
  std::string name;
  for (size_t i = 0; i < lines.size();) {
    const std::string& line = lines[i];
    if (IsSectionHeader(line, &name)) {
      inSection = lstrcmpi(name, section) == 0;
      firstSectionOpen = inSection && insertAt < 0;
      if (firstSectionOpen) insertAt = static_cast<long>(i) + 1;
      ++i;
      continue;
    }
    if (inSection && IsKeyLine(line, &name, nullptr) && lstrcmpi(name, key) == 0) {
      if (value && !replaced) {
        size_t eq = line.find('=') + 1;
        while (eq < line.size() && IsBlank(line[eq])) ++eq;
        bool lineCrlf = !line.empty() && line.back() == '\r';
        lines[i] = line.substr(0, eq) + encoded + (lineCrlf ? "\r" : "");
        replaced = true;
        if (firstSectionOpen) insertAt = static_cast<long>(i) + 1;
        ++i;
      } else {
        lines.erase(lines.begin() + static_cast<long>(i));
      }
      continue;
    }
    if (firstSectionOpen && IsKeyLine(line, &name, nullptr)) insertAt = static_cast<long>(i) + 1;
    ++i;
  }
  if (!value || replaced) return;
  std::string keyLine = key + "=" + encoded + eol;
  if (insertAt >= 0) {
    lines.insert(lines.begin() + insertAt, keyLine);
    return;
  }
  if (!lines.empty() && !Trim(Content(lines.back())).empty()) lines.push_back(eol);
  lines.push_back("[" + section + "]" + eol);
  lines.push_back(keyLine);
}

// --- the disk ---

enum class ReadResult { Ok, Missing, Failed };

// Only a regular file is read; O_NONBLOCK keeps a FIFO at the path from blocking the open.
ReadResult ReadWhole(const std::string& path, std::string* text) {
  text->clear();
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? ReadResult::Missing : ReadResult::Failed;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return ReadResult::Failed;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  char buf[8192];
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      close(fd);
      return ReadResult::Failed;
    }
    if (n == 0) break;
    text->append(buf, static_cast<size_t>(n));
  }
  close(fd);
  return ReadResult::Ok;
}

bool ReadLines(const std::string& file, std::vector<std::string>* lines) {
  std::string dir, path, text;
  if (!ResolvePath(file, &dir, &path) || ReadWhole(path, &text) != ReadResult::Ok) return false;
  *lines = SplitLines(text);
  return true;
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

}  // namespace

void SetProfileDirectory(const std::string& dir) {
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
  std::vector<std::string> lines;
  std::string value;
  if (!ReadLines(file, &lines) || !FindValue(lines, section, key, &value)) value = defaultValue;
  out = Utf8Prefix(value, bufferSize - 1);
  return Utf8Length(out);
}

// Decimal text as the platform read it: blanks, an optional sign, then the leading digits,
// wrapping modulo 2^32 ("-1" is 0xFFFFFFFF; a 16-bit caller keeps 65535). A key that is absent
// or empty gives the default; a value that does not start with a number gives 0.
UINT GetPrivateProfileInt(const std::string& section, const std::string& key, int defaultValue,
                          const std::string& file) {
  std::vector<std::string> lines;
  std::string value;
  if (!ReadLines(file, &lines) || !FindValue(lines, section, key, &value) || value.empty())
    return static_cast<UINT>(defaultValue);
  size_t i = 0;
  while (i < value.size() && (IsBlank(value[i]) || value[i] == '\v' || value[i] == '\f')) ++i;
  bool negative = false;
  if (i < value.size() && (value[i] == '+' || value[i] == '-')) negative = value[i++] == '-';
  UINT result = 0;
  for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i)
    result = result * 10u + static_cast<UINT>(value[i] - '0');
  return negative ? 0u - result : result;
}

// FALSE, and the file untouched, for a name or value the file cannot hold (see ValidName), a
// file name that is not a bare "*.ini" name, a file made read-only, and any failure to read or
// replace the file.
BOOL WritePrivateProfileString(const std::string& section, const std::string& key,
                               const char* value, const std::string& file) {
  if (seam::ShouldFail("WritePrivateProfileString")) return FALSE;
  if (!ValidName(section, true) || !ValidName(key, false) || (value && !ValidValue(value)))
    return FALSE;
  std::string dir, path;
  if (!ResolvePath(file, &dir, &path) || !EnsureDirectory(dir)) return FALSE;
  WriterLock lock(path + ".lock");
  if (lock.fd < 0) return FALSE;
  std::string text;
  if (ReadWhole(path, &text) == ReadResult::Failed) return FALSE;
  std::vector<std::string> lines = SplitLines(text);
  ApplyWrite(lines, section, key, value);
  std::string changed = JoinLines(lines);
  if (changed == text) return TRUE;  // nothing to delete, or the same value again
  std::string targetDir, target;
  if (!WriteTarget(dir, path, &targetDir, &target)) return FALSE;
  return ReplaceFile(targetDir, target, changed) ? TRUE : FALSE;
}

}  // namespace win
