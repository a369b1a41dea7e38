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

// The next entry of the listing that the mask and the pattern let through. The kind comes from
// the directory itself where the file system says it, so only directories (for their file
// system) and entries of unknown kind are looked at one by one: a walk over a whole disk then
// costs about what reading its directories costs.
UINT Advance(FindData* data) {
  auto it = listings.find(data->listing);
  if (it == listings.end()) return FIND_NO_MORE_FILES;
  Listing& l = it->second;
  const bool wantDirectories = (l.attributes & A_SUBDIR) != 0;
  while (dirent* e = readdir(l.dir)) {
    const char* name = e->d_name;
    if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
    const bool hidden = name[0] == '.';
    if (hidden && !(l.attributes & A_HIDDEN)) continue;
    unsigned char type = e->d_type;
    // Links, devices, pipes and sockets are system entries.
    if (type != DT_REG && type != DT_DIR && type != DT_UNKNOWN) continue;
    if (type == DT_DIR && !wantDirectories) continue;
    if (!MatchesWildcard(name, l.pattern)) continue;
    struct stat st {};
    if (type != DT_REG) {
      if (fstatat(dirfd(l.dir), name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
      if (S_ISDIR(st.st_mode))
        type = DT_DIR;
      else if (S_ISREG(st.st_mode))
        type = DT_REG;
      else
        continue;
      if (type == DT_DIR && !wantDirectories) continue;
    }
    data->name = name;
    data->attrib =
        static_cast<BYTE>((type == DT_DIR ? A_SUBDIR : A_ARCH) | (hidden ? A_HIDDEN : 0));
    data->volume = 0;
    if (type == DT_DIR) {
      DWORD fake = 0;
      data->volume = mounts::FakeVolumeId(l.directory + name, &fake)
                         ? fake
                         : mounts::VolumeIdOfDevice(static_cast<uint64_t>(st.st_dev));
    }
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
