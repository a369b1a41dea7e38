// Find-first/find-next over a directory: the entries whose names match a wildcard pattern and
// whose kind the attribute mask asks for. Links are never followed, so a walk built on it can
// neither loop nor leave its tree.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <map>

#include "platform/internal/live.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/mounts.h"
#include "platform/seams.h"

namespace win {
namespace {

struct Listing {
  DIR* dir = nullptr;
  std::string directory;  // with its trailing "/"
  std::string pattern;
  UINT attributes = 0;
};
std::map<int, Listing> listings;
int nextListing = 1;

void CloseListing(FindData* data) {
  auto it = listings.find(data->listing);
  data->listing = 0;
  if (it == listings.end()) return;
  closedir(it->second.dir);
  listings.erase(it);
  --internal::live.files;
}

// The kind of an entry from the directory alone, where the file system says it; DT_UNKNOWN
// takes a look at the entry itself.
bool WantedKind(unsigned char type, UINT attributes) {
  if (type == DT_REG || type == DT_UNKNOWN) return true;
  if (type == DT_DIR) return (attributes & A_SUBDIR) != 0;
  return false;  // links, devices, pipes, sockets: system entries
}

bool ReadOnly(const struct stat& st) {
  if (geteuid() == 0) return false;
  if (st.st_uid == geteuid()) return !(st.st_mode & S_IWUSR);
  if (st.st_gid == getegid()) return !(st.st_mode & S_IWGRP);
  return !(st.st_mode & S_IWOTH);
}

// The next entry of the listing that the mask and the pattern let through.
UINT Advance(FindData* data) {
  auto it = listings.find(data->listing);
  if (it == listings.end()) return FIND_NO_MORE_FILES;
  Listing& l = it->second;
  while (dirent* e = readdir(l.dir)) {
    const char* name = e->d_name;
    if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
    const bool hidden = name[0] == '.';
    if (hidden && !(l.attributes & A_HIDDEN)) continue;
    if (!WantedKind(e->d_type, l.attributes)) continue;
    if (!MatchesWildcard(name, l.pattern)) continue;
    struct stat st {};
    if (fstatat(dirfd(l.dir), name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    const bool directory = S_ISDIR(st.st_mode);
    if (!directory && !S_ISREG(st.st_mode)) continue;
    if (directory && !(l.attributes & A_SUBDIR)) continue;
    data->name = name;
    data->attrib = static_cast<BYTE>((directory ? A_SUBDIR : A_ARCH) | (hidden ? A_HIDDEN : 0) |
                                     (ReadOnly(st) ? A_RDONLY : 0));
    data->size = st.st_size > 0xFFFFFFFFll ? 0xFFFFFFFFu : static_cast<DWORD>(st.st_size);
    DWORD fake = 0;
    data->volume = mounts::FakeVolumeId(l.directory + name, &fake)
                       ? fake
                       : mounts::VolumeIdOfDevice(static_cast<uint64_t>(st.st_dev));
    return 0;
  }
  CloseListing(data);
  return FIND_NO_MORE_FILES;
}

}  // namespace

UINT FindFirst(const std::string& pattern, UINT attributes, FindData* data) {
  if (!data) return FIND_PATH_NOT_FOUND;
  FindClose(data);
  size_t slash = pattern.find_last_of('/');
  std::string directory = slash == std::string::npos ? "./" : pattern.substr(0, slash + 1);
  std::string namePattern = slash == std::string::npos ? pattern : pattern.substr(slash + 1);
  if (namePattern.empty()) return FIND_NO_MORE_FILES;
  if (seam::ShouldFail("FindFirst")) return FIND_PATH_NOT_FOUND;
  DIR* dir = opendir(directory.c_str());
  if (!dir) return FIND_PATH_NOT_FOUND;
  int id = nextListing;
  nextListing = nextListing == INT_MAX ? 1 : nextListing + 1;
  listings[id] = Listing{dir, directory, namePattern, attributes};
  ++internal::live.files;
  data->listing = id;
  return Advance(data);
}

UINT FindNext(FindData* data) {
  if (!data || !data->listing) return FIND_NO_MORE_FILES;
  return Advance(data);
}

void FindClose(FindData* data) {
  if (data && data->listing) CloseListing(data);
}

}  // namespace win
