// Drives: the kinds of file systems judged from a mount table and a sysfs tree given under a
// directory of the test's own, the searchable roots with their labels, and the fake table.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/kernel/mounts.h"
#include "platform/win.h"

using namespace win;
namespace fs = std::filesystem;

namespace {

// Each test builds a miniature machine under root_, with its own /proc, /sys and /dev, and either
// hands that root to mounts::ReadFileSystems or installs a fake table with seam::UseMountTable.
// The helpers join paths to root_ by plain concatenation, so every path given to them starts with
// a slash and leaves root_ out.
class DrivesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time out of each other's trees; the
    // removal below clears what an earlier process with the same id may have left.
    root_ = ::testing::TempDir() + "drives_test_" + std::to_string(getpid());
    fs::remove_all(root_);
    fs::create_directories(root_ + "/proc/self");
    fs::create_directories(root_ + "/sys/dev/block");
    fs::create_directories(root_ + "/sys/class/block");
    fs::create_directories(root_ + "/sys/bus/usb");
    fs::create_directories(root_ + "/sys/bus/mmc");
    fs::create_directories(root_ + "/sys/bus/pci");
    fs::create_directories(root_ + "/dev/disk/by-label");
  }
  void TearDown() override {
    // GetDriveType and GetSearchableRoots take no table argument, so a fake table left installed
    // would also answer for later tests, such as the one that asks about the real machine.
    seam::ClearMountTable();
    fs::remove_all(root_);
  }

  void Write(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(root_ + path).parent_path());
    // The temporary stream closes at the end of the statement, so the text is in the file before
    // the caller reads it. An existing file is replaced, which lets one test write /mounts several
    // times.
    std::ofstream(root_ + path) << text;
  }
  void Link(const std::string& target, const std::string& path) {
    fs::create_directories(fs::path(root_ + path).parent_path());
    // The target is stored as given: callers put root_ in front of it themselves or pass a
    // relative one. Creating a link that already exists throws, so a test can use each link path,
    // and so each bus path in Disk, only once.
    fs::create_symlink(target, root_ + path);
  }
  // A disk under a bus device: /sys/devices/<bus path>/block/<name>, its number linked from
  // /sys/dev/block and its name from /sys/class/block; `busSubsystem` marks the bus device.
  void Disk(const std::string& busPath, const std::string& busSubsystem, const std::string& name,
            const std::string& number, bool removable) {
    std::string dir = "/sys/devices/" + busPath + "/block/" + name;
    Write(dir + "/removable", removable ? "1\n" : "0\n");
    Link(root_ + "/sys/bus/" + busSubsystem, "/sys/devices/" + busPath + "/subsystem");
    Link(root_ + dir, "/sys/dev/block/" + number);
    Link(root_ + dir, "/sys/class/block/" + name);
  }
  // `diskDir` is the disk's directory without root_. The partition gets no `removable` file of its
  // own, so whether it is removable has to be found from the disk directory above it.
  void Partition(const std::string& diskDir, const std::string& name, const std::string& number) {
    std::string dir = diskDir + "/" + name;
    Write(dir + "/partition", "1\n");
    Link(root_ + dir, "/sys/dev/block/" + number);
    Link(root_ + dir, "/sys/class/block/" + name);
  }
  std::string root_;
};

// One mountinfo line per case, with what the drives service must make of it.
struct MountCase {
  const char* line;
  // The expected path is the decoded one: \040 in the line comes back as a space.
  const char* mountPoint;
  UINT kind;
  // Being fixed is not enough: /proc, the squashfs image and the mount of /sub from 8:1 are all
  // DRIVE_FIXED and still not searchable.
  bool searchable;
  const char* label;
};

// Results are compared by position, so the order here is the order the reader must keep. Device
// 8:48 gets no Disk in the test and is therefore DRIVE_UNKNOWN. The btrfs line has number 0:45,
// which has no link in sysfs, so its label can only be reached through its source, /dev/sda2.
const MountCase kMountCases[] = {
    {"21 1 0:21 / / rw - overlay overlay rw,lowerdir=/a", "/", DRIVE_FIXED, true, ""},
    {"22 21 8:1 / /home rw - ext4 /dev/sda1 rw", "/home", DRIVE_FIXED, true, "Data"},
    {"23 21 8:17 / /media/stick rw - vfat /dev/sdb1 rw", "/media/stick", DRIVE_REMOVABLE, false,
     "STICK"},
    {"24 21 8:32 / /media/whole rw - ext4 /dev/sdc rw", "/media/whole", DRIVE_REMOVABLE, false, ""},
    {"25 21 179:1 / /media/card rw - exfat /dev/mmcblk0p1 rw", "/media/card", DRIVE_REMOVABLE,
     false, ""},
    {"26 21 11:0 / /media/cdrom ro - iso9660 /dev/sr0 ro", "/media/cdrom", DRIVE_REMOVABLE, false,
     ""},
    {"27 21 0:50 / /net/nfs rw - nfs4 server:/export rw", "/net/nfs", DRIVE_REMOTE, false, ""},
    {"28 21 0:51 / /net/smb rw - cifs //server/share rw", "/net/smb", DRIVE_REMOTE, false, ""},
    {"29 21 0:52 / /net/ssh rw,nosuid shared:7 - fuse.sshfs me@host:/ rw", "/net/ssh", DRIVE_REMOTE,
     false, ""},
    {"30 21 0:53 / /net/other rw - fuse.mirror backup@host:/x rw", "/net/other", DRIVE_REMOTE,
     false, ""},
    {"31 21 0:54 / /mnt/9p rw - 9p share rw", "/mnt/9p", DRIVE_REMOTE, false, ""},
    {"32 21 0:4 / /proc rw - proc proc rw", "/proc", DRIVE_FIXED, false, ""},
    {"33 21 0:5 / /run rw - tmpfs tmpfs rw", "/run", DRIVE_FIXED, false, ""},
    {"34 21 0:6 / /sys/fs/cgroup rw - cgroup2 cgroup2 rw", "/sys/fs/cgroup", DRIVE_FIXED, false,
     ""},
    {"35 21 7:0 / /snap/core/1 ro - squashfs /dev/loop0 ro", "/snap/core/1", DRIVE_FIXED, false,
     ""},
    {"36 21 8:48 / /data rw - ext4 /dev/sdd rw", "/data", DRIVE_UNKNOWN, false, ""},
    {"37 21 0:45 / /srv rw - btrfs /dev/sda2 rw", "/srv", DRIVE_FIXED, true, "My Disk"},
    {"38 21 8:1 /sub /home/bound rw - ext4 /dev/sda1 rw", "/home/bound", DRIVE_FIXED, false,
     "Data"},
    {"39 21 8:1 / /mnt/with\\040space rw - ext4 /dev/sda1 rw", "/mnt/with space", DRIVE_FIXED, true,
     "Data"},
    {"40 21 0:60 / /mnt/zfs rw - zfs pool/data rw", "/mnt/zfs", DRIVE_FIXED, true, ""},
    {"41 21 0:61 / /mnt/fuse rw - fuse.bindfs /home/x rw", "/mnt/fuse", DRIVE_FIXED, true, ""},
};

TEST_F(DrivesTest, KindsAndLabelsFollowTheMountTableAndSysfs) {
  Disk("pci0000:00/0000:00:1f.2/ata1/host0/target0:0:0/0:0:0:0", "pci", "sda", "8:0", false);
  Partition("/sys/devices/pci0000:00/0000:00:1f.2/ata1/host0/target0:0:0/0:0:0:0/block/sda", "sda1",
            "8:1");
  Partition("/sys/devices/pci0000:00/0000:00:1f.2/ata1/host0/target0:0:0/0:0:0:0/block/sda", "sda2",
            "8:2");
  // A USB stick that does not say it is removable: its bus does.
  Disk("pci0000:00/0000:00:14.0/usb1/1-1/1-1:1.0/host6/target6:0:0/6:0:0:0", "usb", "sdb", "8:16",
       false);
  Partition(
      "/sys/devices/pci0000:00/0000:00:14.0/usb1/1-1/1-1:1.0/host6/target6:0:0/6:0:0:0/"
      "block/sdb",
      "sdb1", "8:17");
  // The reverse of the stick: the bus is pci, and only the `removable` file tells. The file system
  // sits on the whole disk, so there is no partition to climb from.
  Disk("pci0000:00/0000:00:1f.2/ata2/host1/target1:0:0/1:0:0:0", "pci", "sdc", "8:32", true);
  Disk("platform/fe320000.mmc/mmc_host/mmc0/mmc0:0001", "mmc", "mmcblk0", "179:0", false);
  Partition("/sys/devices/platform/fe320000.mmc/mmc_host/mmc0/mmc0:0001/block/mmcblk0", "mmcblk0p1",
            "179:1");
  Disk("pci0000:00/0000:00:1f.2/ata3/host2/target2:0:0/2:0:0:0", "pci", "sr0", "11:0", true);
  Disk("virtual", "pci", "loop0", "7:0", false);
  // No /dev/sda1 is made under root_, so these links dangle; what counts is the device name at the
  // end of the target.
  Link("../../sda1", "/dev/disk/by-label/Data");
  // The link's name holds the four characters \x20, which must be read back as the space in "My
  // Disk".
  Link("../../sda2", "/dev/disk/by-label/My\\x20Disk");
  Link("../../sdb1", "/dev/disk/by-label/STICK");
  std::string table;
  for (const MountCase& c : kMountCases) table += std::string(c.line) + "\n";
  // This line must be skipped without losing the others; the size check below would notice an
  // extra entry.
  table += "malformed line\n";
  Write("/proc/self/mountinfo", table);

  std::vector<mounts::FileSystem> found = mounts::ReadFileSystems(root_, true);
  ASSERT_EQ(found.size(), std::size(kMountCases));
  for (size_t i = 0; i < found.size(); ++i) {
    const MountCase& c = kMountCases[i];
    SCOPED_TRACE(c.line);
    EXPECT_EQ(found[i].mountPoint, c.mountPoint);
    EXPECT_EQ(found[i].kind, c.kind);
    EXPECT_EQ(mounts::IsSearchable(found[i]), c.searchable);
    EXPECT_EQ(found[i].label, c.label);
  }
}

TEST_F(DrivesTest, AnUnreadableTableGivesNothing) {
  // SetUp makes /proc/self but no mountinfo in it, so the table cannot be opened.
  EXPECT_TRUE(mounts::ReadFileSystems(root_, true).empty());
}

TEST_F(DrivesTest, TheLongestMountPointHoldsAPathAndTheLaterOneOnTheSamePlace) {
  // Results are indexes into this list. For /home/a/x the entries 0 to 3 all match, and the
  // longest, 2, wins although 3 comes later; for /home the equal entries 1 and 3 tie, and the
  // later wins.
  const std::vector<std::string> points = {"/", "/home", "/home/a", "/home", "/ho"};
  EXPECT_EQ(mounts::HoldingFileSystem(points, "/"), 0);
  EXPECT_EQ(mounts::HoldingFileSystem(points, "/homer/x"), 0);  // not under /home
  EXPECT_EQ(mounts::HoldingFileSystem(points, "/home"), 3);
  EXPECT_EQ(mounts::HoldingFileSystem(points, "/home/b/c"), 3);
  EXPECT_EQ(mounts::HoldingFileSystem(points, "/home/a/x"), 2);
  EXPECT_EQ(mounts::HoldingFileSystem({"/home"}, "/usr"), -1);
}

TEST_F(DrivesTest, TheFakeTableIsTheMachinesOnlyFileSystems) {
  for (const char* d : {"/fixed", "/fixed/stick", "/fixed/stick/deep", "/net", "/other", "/odd"})
    fs::create_directories(root_ + "/tree" + d);
  // A line is a directory, a kind and an optional label that runs to the end of the line, spaces
  // included. The blank line and the trailing spaces after the last `fixed` must do no harm.
  Write("/mounts", root_ + "/tree/fixed fixed Hem disk\n" +  //
                       root_ + "/tree/fixed/stick removable\n\n" + root_ +
                       "/tree/net remote Server\n" +    //
                       root_ + "/tree/odd unknown\n" +  //
                       root_ + "/tree/other fixed  \n");
  std::string error;
  ASSERT_TRUE(seam::UseMountTable(root_ + "/mounts", &error)) << error;
  const std::string t = root_ + "/tree";
  struct {
    std::string path;
    UINT kind;
  } cases[] = {
      {t + "/fixed", DRIVE_FIXED},
      {t + "/fixed/file.bmp", DRIVE_FIXED},  // not there yet: judged by its parent
      {t + "/fixed/stick/deep/a.bmp", DRIVE_REMOVABLE},
      {t + "/fixed/stick/../x.bmp", DRIVE_FIXED},
      {t + "/net/p.bmp", DRIVE_REMOTE},
      {t + "/odd", DRIVE_UNKNOWN},
      {t, DRIVE_NO_ROOT_DIR},  // held by none
      {"", DRIVE_NO_ROOT_DIR},
  };
  for (const auto& c : cases) EXPECT_EQ(GetDriveType(c.path.c_str()), c.kind) << c.path;
  EXPECT_EQ(GetDriveType(nullptr), DRIVE_NO_ROOT_DIR);

  std::vector<DriveRoot> roots = GetSearchableRoots();
  // Of the five entries only the two fixed ones are offered; removable, remote and unknown ones
  // are left out.
  ASSERT_EQ(roots.size(), 2u);
  EXPECT_EQ(DriveRootText(roots[0]), t + "/fixed (Hem disk)");
  EXPECT_EQ(DriveRootText(roots[1]), t + "/other ()");

  // A relative path is judged from the working directory.
  char saved[4096];
  ASSERT_TRUE(getcwd(saved, sizeof saved));
  ASSERT_EQ(chdir((t + "/net").c_str()), 0);
  EXPECT_EQ(GetDriveType("p.bmp"), DRIVE_REMOTE);
  // The check above does not stop the test when it fails, so the old directory is restored either
  // way, before TearDown deletes the one entered.
  ASSERT_EQ(chdir(saved), 0);
}

TEST_F(DrivesTest, AMalformedFakeTableIsRefusedWithItsLine) {
  fs::create_directories(root_ + "/tree");
  const struct {
    std::string text;
    const char* reason;
  } cases[] = {
      {root_ + "/tree floppy A\n", ":1: kind must be"},
      {root_ + "/tree fixed\n" + root_ + "/missing fixed\n", ":2: "},
      {root_ + "/mounts fixed\n", "is not a directory"},  // a file, not a directory
  };
  for (const auto& c : cases) {
    Write("/mounts", c.text);
    std::string error;
    EXPECT_FALSE(seam::UseMountTable(root_ + "/mounts", &error)) << c.text;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
  std::string error;
  EXPECT_FALSE(seam::UseMountTable(root_ + "/none", &error));
}

TEST_F(DrivesTest, TheMachineAlwaysOffersItsRoot) {
  // No fake table is installed here, so this reads the mounts of the machine running the test and
  // checks only what should hold on any of them.
  std::vector<DriveRoot> roots = GetSearchableRoots();
  ASSERT_FALSE(roots.empty());
  bool haveRoot = false;
  for (const DriveRoot& r : roots) {
    haveRoot = haveRoot || r.mountPoint == "/";
    EXPECT_NE(r.mountPoint, "/proc");
    EXPECT_NE(r.mountPoint, "/dev/shm");
  }
  EXPECT_TRUE(haveRoot);
  EXPECT_NE(GetDriveType("/"), DRIVE_NO_ROOT_DIR);
}

}  // namespace
