// The machine's file systems as the drives service sees them: the mount table and what sysfs
// and the label links say of each. Apart from drives.cpp so that tests can give a fake
// /proc, /sys and /dev under a directory of their own.
#pragma once

#include <string>
#include <vector>

#include "platform/types.h"

namespace win::mounts {

struct Mount {
  std::string mountPoint;  // unescaped (\040 is a space)
  std::string root;        // the part of the file system mounted there ("/" for all of it)
  std::string fsType;      // "ext4", "fuse.sshfs", ...
  std::string source;      // "/dev/sda1", "server:/export", ...
  unsigned major = 0, minor = 0;
};

// The lines of /proc/self/mountinfo, in their order; malformed lines are left out.
std::vector<Mount> ParseMountInfo(const std::string& text);

struct FileSystem {
  std::string mountPoint;
  UINT kind = 0;        // DRIVE_REMOVABLE, DRIVE_FIXED, DRIVE_REMOTE or DRIVE_UNKNOWN
  bool pseudo = false;  // holds no files of the user's (proc, tmpfs, squashfs, ...)
  std::string label;
};

// The mounts of systemRoot/proc/self/mountinfo with their kinds, judged by systemRoot/sys;
// systemRoot "" is the machine itself. Labels (from systemRoot/dev/disk/by-label) only when
// asked for. Empty when the table cannot be read.
std::vector<FileSystem> ReadFileSystems(const std::string& systemRoot, bool withLabels);

// The kind of one mount, judged by systemRoot/sys.
UINT KindOfMount(const Mount& mount, const std::string& systemRoot);

// Whether a mount is one the user searches: local, fixed, not pseudo, a whole file system on
// a directory; "/" always is.
bool IsSearchable(const FileSystem& fs);

// The index of the file system that holds the absolute, link-free path: the longest mount
// point above it, the later one of two on the same place; -1 when none.
int HoldingFileSystem(const std::vector<std::string>& mountPoints, const std::string& path);

// The path made absolute and free of links; a path that does not exist is judged by its
// nearest existing parent. Empty when nothing of it can be resolved.
std::string ResolvedPath(const std::string& path);

// With a fake table in use: true, and in *id the number of the fake file system that holds the
// path (0 when none). False when the machine's own file systems are in use.
bool FakeVolumeId(const std::string& path, DWORD* id);
// The volume number of a device number.
DWORD VolumeIdOfDevice(uint64_t device);

}  // namespace win::mounts
