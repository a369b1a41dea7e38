// Drives on this platform: the kind of the file system that holds a path, and the searchable
// roots (local, non-removable file systems). Everything is read from the mount table, sysfs and
// the label links; no command is ever run. A fake table (the headless runner's --mounts) stands
// in for the machine's file systems.
#include <dirent.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/kernel/kernel.h"
#include "platform/kernel/mounts.h"
#include "platform/seams.h"

namespace win {
namespace {

// --- the fake table ---
struct FakeFileSystem {
  std::string path;  // resolved
  UINT kind;
  std::string label;
};
// Kept apart from the table itself because a table file without entries still counts as in use: no
// path then has a file system, and the machine's own mounts stay out of the answers.
bool fakeTableInUse = false;
std::vector<FakeFileSystem> fakeTable;

// A file that cannot be read gives the same empty string as an empty one. Callers rely on that: a
// missing sysfs attribute reads as not set, and a missing mount table as no mounts.
std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::string FirstLine(const std::string& path) {
  std::string text = ReadWhole(path);
  size_t end = text.find('\n');
  return end == std::string::npos ? text : text.substr(0, end);
}

std::string BaseName(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// "/" is its own parent, so a loop that climbs with this must test for "/" itself or it never
// ends. A path without a slash also gives "/".
std::string ParentOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos || slash == 0) return "/";
  return path.substr(0, slash);
}

// Every part of the path must exist; otherwise the result is empty. Callers use that both as an
// existence test and to get paths that can be compared as text.
std::string RealPath(const std::string& path) {
  char buffer[PATH_MAX];
  return realpath(path.c_str(), buffer) ? std::string(buffer) : std::string();
}

// readlink writes no terminator, so the string is built from the count it returns. A path that is
// not a link gives an empty string, as a failed read does.
std::string LinkTarget(const std::string& path) {
  char buffer[PATH_MAX];
  ssize_t n = readlink(path.c_str(), buffer, sizeof buffer - 1);
  return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

bool IsDirectory(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// mountinfo escapes space, tab, newline and backslash as three octal digits.
std::string Unescape(const std::string& field) {
  std::string out;
  for (size_t i = 0; i < field.size(); ++i) {
    // Three digits must follow the backslash, the first at most 3 so that the value fits a byte:
    // \040 gives 0 * 64 + 4 * 8 + 0 = 32, a space. A backslash without such digits is kept as it
    // stands.
    if (field[i] == '\\' && i + 3 < field.size()) {
      const char* d = field.c_str() + i + 1;
      if (d[0] >= '0' && d[0] <= '3' && d[1] >= '0' && d[1] <= '7' && d[2] >= '0' && d[2] <= '7') {
        out += static_cast<char>((d[0] - '0') * 64 + (d[1] - '0') * 8 + (d[2] - '0'));
        i += 3;
        continue;
      }
    }
    out += field[i];
  }
  return out;
}

// Label links escape unsafe bytes as \xHH.
std::string UnescapeLabel(const std::string& name) {
  std::string out;
  for (size_t i = 0; i < name.size(); ++i) {
    if (name[i] == '\\' && i + 3 < name.size() && name[i + 1] == 'x' &&
        isxdigit(static_cast<unsigned char>(name[i + 2])) &&
        isxdigit(static_cast<unsigned char>(name[i + 3]))) {
      // Both digits were checked above, so stoi cannot throw: \x20 gives 32, a space. Adding 3
      // here and 1 in the loop steps over all four characters.
      out += static_cast<char>(std::stoi(name.substr(i + 2, 2), nullptr, 16));
      i += 3;
      continue;
    }
    out += name[i];
  }
  return out;
}

bool OneOf(const std::string& value, std::initializer_list<const char*> names) {
  for (const char* name : names)
    if (value == name) return true;
  return false;
}

bool IsOptical(const std::string& type) {
  return OneOf(type, {"iso9660", "udf"});
}

// "host:/export" or "user@host:path": the source of a file system reached over a network.
bool LooksLikeNetworkSource(const std::string& source) {
  size_t colon = source.find(':');
  // A leading slash marks a local path, which may hold a colon of its own, as names under
  // /dev/disk/by-path do. A colon in first place has no host before it.
  return colon != std::string::npos && colon > 0 && source[0] != '/';
}

bool IsNetwork(const std::string& type, const std::string& source) {
  if (OneOf(type, {"nfs",
                   "nfs4",
                   "cifs",
                   "smb3",
                   "smbfs",
                   "ncpfs",
                   "afs",
                   "9p",
                   "ceph",
                   "glusterfs",
                   "lustre",
                   "gpfs",
                   "davfs",
                   "coda",
                   "virtiofs",
                   "fuse.sshfs",
                   "fuse.rclone",
                   "fuse.s3fs",
                   "fuse.gcsfuse",
                   "fuse.curlftpfs",
                   "fuse.glusterfs",
                   "fuse.cephfs",
                   "fuse.davfs2",
                   "fuse.smbnetfs",
                   "fuse.gvfsd-fuse",
                   "fuse.goofys",
                   "fuse.ossfs",
                   "fuse.blobfuse"}))
    return true;
  // Other fuse file systems count as network ones when their source names a host.
  return (type == "fuse" || type.rfind("fuse.", 0) == 0) && LooksLikeNetworkSource(source);
}

// File systems that hold no files of the user's. overlay and squashfs hold files, but only
// those of containers and packaged applications, which are found through their own roots.
bool IsPseudo(const std::string& type) {
  return OneOf(type,
               {"proc",     "sysfs",    "cgroup",      "cgroup2",    "devpts",    "devtmpfs",
                "tmpfs",    "ramfs",    "securityfs",  "debugfs",    "tracefs",   "pstore",
                "bpf",      "mqueue",   "hugetlbfs",   "configfs",   "fusectl",   "binfmt_misc",
                "autofs",   "efivarfs", "rpc_pipefs",  "nsfs",       "selinuxfs", "overlay",
                "squashfs", "nfsd",     "fuse.portal", "fuse.lxcfs", "rootfs"});
}

// The sysfs directory of the block device under a mount, resolved; empty when there is none.
std::string BlockDeviceDir(const mounts::Mount& mount, const std::string& root) {
  // Major number 0 belongs to file systems without a block device of their own, so sysfs is asked
  // by number only for the others. For 8:1 the link /sys/dev/block/8:1 resolves to the directory
  // of that partition.
  if (mount.major != 0) {
    std::string dir = RealPath(root + "/sys/dev/block/" + std::to_string(mount.major) + ":" +
                               std::to_string(mount.minor));
    if (!dir.empty()) return dir;
  }
  // btrfs and a few others report an anonymous device number: go by the source's name.
  if (mount.source.rfind("/dev/", 0) == 0) {
    // Names such as those under /dev/mapper are links to the kernel's device node, and sysfs knows
    // only the kernel's name, so the link is resolved first. If the node does not exist, the name
    // in the mount table is tried as it is.
    std::string device = RealPath(root + mount.source);
    std::string name = BaseName(device.empty() ? mount.source : device);
    std::string dir = RealPath(root + "/sys/class/block/" + name);
    if (!dir.empty()) return dir;
  }
  return {};
}

// USB, MMC/SD, memory sticks and FireWire: disks that are plugged in and out.
bool OnPluggableBus(const std::string& deviceDir, const std::string& root) {
  // Resolved like deviceDir, so that the two can be compared as text. The climb ends here, or at
  // "/" when this directory is missing.
  const std::string top = RealPath(root + "/sys/devices");
  for (std::string dir = deviceDir; dir.size() > 1; dir = ParentOf(dir)) {
    if (!top.empty() && dir == top) break;
    // A device's subsystem link ends in the name of its bus or class, such as "../../../bus/usb".
    // The disk's own link says "block", so the bus shows only on a directory further up; one
    // without the link gives an empty name, which matches nothing.
    std::string subsystem = BaseName(LinkTarget(dir + "/subsystem"));
    if (OneOf(subsystem, {"usb", "mmc", "mmc_host", "sdio", "memstick", "firewire", "ieee1394"}))
      return true;
  }
  return false;
}

// Kernel device name -> label, from the label links.
std::map<std::string, std::string> LabelsByDevice(const std::string& root) {
  std::map<std::string, std::string> labels;
  const std::string dir = root + "/dev/disk/by-label";
  DIR* d = opendir(dir.c_str());
  if (!d) return labels;
  while (dirent* e = readdir(d)) {
    if (e->d_name[0] == '.') continue;
    std::string target = LinkTarget(dir + "/" + e->d_name);
    // The link's name is the label and its target the device: a link "Photos" to "../../sdb1" is
    // stored as "sdb1" -> "Photos". DeviceName must give the same form of name for the lookup to
    // succeed.
    if (!target.empty()) labels[BaseName(target)] = UnescapeLabel(e->d_name);
  }
  closedir(d);
  return labels;
}

std::string DeviceName(const mounts::Mount& mount, const std::string& root) {
  std::string dir = BlockDeviceDir(mount, root);
  if (!dir.empty()) return BaseName(dir);
  if (mount.source.rfind("/dev/", 0) == 0) return BaseName(mount.source);
  return {};
}

std::vector<mounts::FileSystem> FakeFileSystems() {
  std::vector<mounts::FileSystem> out;
  // Never marked pseudo, so for entries of the fake table IsSearchable depends on the kind and on
  // "/" alone.
  for (const FakeFileSystem& f : fakeTable) out.push_back({f.path, f.kind, false, f.label});
  return out;
}

}  // namespace

namespace mounts {

// Keeps the order of the table, which callers need: of two mounts on one place the later covers
// the earlier. A line that cannot be parsed is skipped and the rest are still read.
std::vector<Mount> ParseMountInfo(const std::string& text) {
  std::vector<Mount> out;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    // id parent major:minor root mount-point options [optional fields...] - type source ...
    std::istringstream fields(line);
    std::vector<std::string> f;
    // Splitting at white space is right only while the fields are still escaped; a space in a
    // mount point would otherwise shift all that follow. Unescape is therefore applied to single
    // fields afterwards.
    for (std::string field; fields >> field;) f.push_back(field);
    // The optional fields vary in number, so the type is found from the dash. In "36 35 8:1 / /mnt
    // rw shared:1 - ext4 /dev/sda1 rw" the dash is field 7, the type field 8 and the source field
    // 9.
    size_t dash = 6;
    while (dash < f.size() && f[dash] != "-") ++dash;
    // Passing this test means at least eight fields, so f[2] to f[4] and the type exist. The
    // source may still be absent and is tested for below.
    if (dash + 1 >= f.size()) continue;
    Mount m;
    unsigned major, minor;
    char colon;
    std::istringstream device(f[2]);
    if (!(device >> major >> colon >> minor) || colon != ':') continue;
    m.major = major;
    m.minor = minor;
    m.root = Unescape(f[3]);
    m.mountPoint = Unescape(f[4]);
    m.fsType = f[dash + 1];
    m.source = dash + 2 < f.size() ? Unescape(f[dash + 2]) : std::string();
    if (m.mountPoint.empty() || m.mountPoint[0] != '/') continue;
    out.push_back(m);
  }
  return out;
}

UINT KindOfMount(const Mount& mount, const std::string& root) {
  // The type is judged before the device: a disc image mounted from a fixed disk still counts as
  // removable, and a network file system has no block device to look at.
  if (IsOptical(mount.fsType)) return DRIVE_REMOVABLE;
  if (IsNetwork(mount.fsType, mount.source)) return DRIVE_REMOTE;
  std::string dir = BlockDeviceDir(mount, root);
  // For example, a mount with major 0 and source "tmpfs" is fixed, while one from a /dev/ path
  // that sysfs does not know is unknown, and so is not searched unless it is "/".
  if (dir.empty()) {
    // No block device: a virtual local file system, unless it names one we cannot find.
    if (mount.major == 0 && mount.source.rfind("/dev/", 0) != 0) return DRIVE_FIXED;
    if (IsPseudo(mount.fsType)) return DRIVE_FIXED;
    return DRIVE_UNKNOWN;
  }
  // A partition is judged by the disk it is part of.
  std::string disk = access((dir + "/partition").c_str(), F_OK) == 0 ? ParentOf(dir) : dir;
  // A missing file reads as empty and counts as not removable.
  if (FirstLine(disk + "/removable") == "1" || FirstLine(dir + "/removable") == "1")
    return DRIVE_REMOVABLE;
  // Many USB hard disks report 0 in "removable", as only their medium is fixed, so the bus has to
  // be asked as well.
  if (OnPluggableBus(disk, root)) return DRIVE_REMOVABLE;
  return DRIVE_FIXED;
}

std::vector<FileSystem> ReadFileSystems(const std::string& root, bool withLabels) {
  std::vector<FileSystem> out;
  std::string table = ReadWhole(root + "/proc/self/mountinfo");
  if (table.empty()) return out;
  std::map<std::string, std::string> labels;
  if (withLabels) labels = LabelsByDevice(root);
  for (const Mount& m : ParseMountInfo(table)) {
    FileSystem fs;
    fs.mountPoint = m.mountPoint;
    fs.kind = KindOfMount(m, root);
    // A part of a file system mounted again elsewhere is not a file system of its own.
    fs.pseudo = IsPseudo(m.fsType) || m.root != "/";
    if (withLabels) {
      auto found = labels.find(DeviceName(m, root));
      // Mounts of the same device share its label. The test for an empty name keeps a mount
      // without a device from matching an entry by accident.
      if (found != labels.end() && !DeviceName(m, root).empty()) fs.label = found->second;
    }
    out.push_back(fs);
  }
  return out;
}

bool IsSearchable(const FileSystem& fs) {
  // The root is searched whatever its kind: in a container it may be an overlay, and a live system
  // may run from a USB stick.
  if (fs.mountPoint == "/") return true;
  return fs.kind == DRIVE_FIXED && !fs.pseudo;
}

int HoldingFileSystem(const std::vector<std::string>& mountPoints, const std::string& path) {
  int best = -1;
  size_t bestLength = 0;
  for (size_t i = 0; i < mountPoints.size(); ++i) {
    const std::string& m = mountPoints[i];
    // The slash after the prefix keeps a match to whole names: "/mnt/ab/x" is not held by
    // "/mnt/a", so with "/", "/mnt" and "/mnt/a" the answer is "/mnt".
    bool holds =
        m == "/" || path == m ||
        (path.size() > m.size() && path.compare(0, m.size(), m) == 0 && path[m.size()] == '/');
    // The longest mount point wins, and on equal length the later entry, since it is mounted over
    // the earlier one.
    if (holds && (best < 0 || m.size() >= bestLength)) {
      best = static_cast<int>(i);
      bestLength = m.size();
    }
  }
  return best;
}

std::string ResolvedPath(const std::string& path) {
  if (path.empty()) return {};
  std::string absolute = path;
  // Made absolute before climbing, because the parent of a bare name would otherwise come out as
  // "/" instead of the working directory.
  if (absolute[0] != '/') {
    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof cwd)) return {};
    absolute = std::string(cwd) + "/" + path;
  }
  // With only /mnt present, "/mnt/new/a" fails, then "/mnt/new", and "/mnt" is returned.
  for (std::string p = absolute;; p = ParentOf(p)) {
    std::string real = RealPath(p);
    if (!real.empty()) return real;
    if (p == "/") return {};
  }
}

// False means only that no fake table is in use. With one in use the result is true even when
// nothing holds the path; the id is then 0, and callers must not go on to ask the machine.
bool FakeVolumeId(const std::string& path, DWORD* id) {
  if (!fakeTableInUse) return false;
  std::vector<std::string> points;
  for (const FakeFileSystem& f : fakeTable) points.push_back(f.path);
  std::string resolved = RealPath(path);
  // The id is the entry's index plus one, so the first entry gives 1 and -1 becomes 0. A missing
  // path also gives 0; its parents are not tried, unlike in GetDriveType.
  int at = resolved.empty() ? -1 : HoldingFileSystem(points, resolved);
  *id = static_cast<DWORD>(at + 1);
  return true;
}

DWORD VolumeIdOfDevice(uint64_t device) {
  // Never 0, which stands for no file system.
  DWORD id = static_cast<DWORD>(device ^ (device >> 32));
  // The upper half is folded into the lower, which can cancel out: 0x100000001 gives 1 ^ 1 = 0 and
  // is replaced by 0x80000000.
  return id ? id : 0x80000000u;
}

}  // namespace mounts

DWORD GetVolumeId(const std::string& path) {
  DWORD fake = 0;
  // The same two steps as a directory search takes for FindData::volume, so that numbers from both
  // can be compared; a change here must be made there too.
  if (mounts::FakeVolumeId(path, &fake)) return fake;
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return 0;
  return mounts::VolumeIdOfDevice(static_cast<uint64_t>(st.st_dev));
}

UINT GetDriveType(const char* path) {
  if (!path || !*path) return DRIVE_NO_ROOT_DIR;
  std::string resolved = mounts::ResolvedPath(path);
  if (resolved.empty()) return DRIVE_NO_ROOT_DIR;
  if (fakeTableInUse) {
    std::vector<std::string> points;
    for (const FakeFileSystem& f : fakeTable) points.push_back(f.path);
    int at = mounts::HoldingFileSystem(points, resolved);
    return at < 0 ? DRIVE_NO_ROOT_DIR : fakeTable[static_cast<size_t>(at)].kind;
  }
  // Read afresh on every call, so a disk mounted or removed meanwhile is seen.
  std::vector<mounts::Mount> table = mounts::ParseMountInfo(ReadWhole("/proc/self/mountinfo"));
  std::vector<std::string> points;
  // Filled in step with the table, so the index found below serves both.
  for (const mounts::Mount& m : table) points.push_back(m.mountPoint);
  int at = mounts::HoldingFileSystem(points, resolved);
  if (at < 0) return DRIVE_UNKNOWN;
  return mounts::KindOfMount(table[static_cast<size_t>(at)], "");
}

std::vector<DriveRoot> GetSearchableRoots() {
  std::vector<mounts::FileSystem> all =
      fakeTableInUse ? FakeFileSystems() : mounts::ReadFileSystems("", true);
  std::vector<DriveRoot> roots;
  bool haveRoot = false;
  for (size_t i = 0; i < all.size(); ++i) {
    const mounts::FileSystem& fs = all[i];
    if (!mounts::IsSearchable(fs)) continue;
    // Entries of a fake table were checked to be directories when it was loaded, and are listed
    // even if two name the same place.
    if (!fakeTableInUse) {
      // A file system mounted over another hides it: only the last one on a place counts.
      bool hidden = false;
      // Every later mount counts, searchable or not: a tmpfs mounted over a disk's mount point
      // hides the disk although it is not listed itself.
      for (size_t k = i + 1; k < all.size(); ++k)
        if (all[k].mountPoint == fs.mountPoint) hidden = true;
      // A mount point may also be a single file, as with bind mounts, and a walk cannot start
      // there.
      if (hidden || !IsDirectory(fs.mountPoint)) continue;
    }
    if (fs.mountPoint == "/") haveRoot = true;
    roots.push_back({fs.mountPoint, fs.label});
  }
  // Reached when the mount table cannot be read or does not list "/". A fake table is taken
  // literally and may leave "/" out.
  if (!fakeTableInUse && !haveRoot) roots.insert(roots.begin(), {"/", ""});
  return roots;
}

std::string DriveRootText(const DriveRoot& root) {
  return root.mountPoint + " (" + root.label + ")";
}

namespace seam {

// Loads all or nothing: entries gather in a local table, so a bad line leaves the table in force
// before untouched. `error` is written without a test and must not be null.
bool UseMountTable(const std::string& file, std::string* error) {
  std::ifstream in(file);
  if (!in) {
    *error = "cannot read mount table " + file;
    return false;
  }
  std::vector<FakeFileSystem> table;
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.find_first_not_of(" \t") == std::string::npos) continue;
    std::istringstream fields(line);
    std::string path, kindName;
    // The path ends at the first white space and no escapes are read here. A line with a path
    // alone leaves the kind empty, which is refused below.
    fields >> path >> kindName;
    std::string where = file + ":" + std::to_string(number) + ": ";
    static const std::map<std::string, UINT> kinds = {{"fixed", DRIVE_FIXED},
                                                      {"removable", DRIVE_REMOVABLE},
                                                      {"remote", DRIVE_REMOTE},
                                                      {"unknown", DRIVE_UNKNOWN}};
    auto kind = kinds.find(kindName);
    if (kind == kinds.end()) {
      *error = where + "kind must be fixed, removable, remote or unknown";
      return false;
    }
    // Stored resolved because lookups compare it as text with resolved paths; an entry that went
    // through a link would never match.
    std::string resolved = RealPath(path);
    if (resolved.empty() || !IsDirectory(resolved)) {
      *error = where + path + " is not a directory";
      return false;
    }
    std::string label;
    std::getline(fields, label);
    // Only the space before the label is dropped: "/mnt/usb removable My Disk" gives the label "My
    // Disk".
    size_t start = label.find_first_not_of(" \t");
    label = start == std::string::npos ? std::string() : label.substr(start);
    table.push_back({resolved, kind->second, label});
  }
  fakeTable = std::move(table);
  fakeTableInUse = true;
  return true;
}

// Returns to the machine's own file systems. Volume ids from the fake table mean nothing
// afterwards, as they are positions in it.
void ClearMountTable() {
  fakeTable.clear();
  fakeTableInUse = false;
}

}  // namespace seam
}  // namespace win
