// The settings file on a file system that fails: full (ENOSPC) and read-only, at the write and
// between the write and its write-back. Each case runs in a child with a mount namespace of its
// own, where a small file system is mounted over the settings directory.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

#include "platform/kernel/kernel.h"
#include "platform/kernel/profile_fixture.h"

using namespace win;
using namespace profile_testing;

namespace {

constexpr int kNoNamespace = 77;

bool WriteFileText(const char* path, const std::string& text) {
  int fd = open(path, O_WRONLY);
  if (fd < 0) return false;
  bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  return close(fd) == 0 && ok;
}

// A mount namespace for this process alone: as root directly, otherwise in a user namespace
// of its own where this user is root.
bool OwnMounts() {
  if (unshare(CLONE_NEWNS) != 0) {
    uid_t uid = getuid();
    gid_t gid = getgid();
    if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
    WriteFileText("/proc/self/setgroups", "deny");
    if (!WriteFileText("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
        !WriteFileText("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
      return false;
  }
  return mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

// Runs `body` in a child with its own mounts; the child's status is body's count of failed
// checks, each of which it names on stderr.
int InChild(const std::function<int()>& body) {
  fflush(nullptr);
  pid_t child = fork();
  if (child == 0) _exit(OwnMounts() ? body() : kNoNamespace);
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
}

int Check(bool ok, const char* what) {
  if (!ok) fprintf(stderr, "failed: %s\n", what);
  return ok ? 0 : 1;
}

class ProfileFaultTest : public ProfileTest {
 protected:
  bool MountSmall(const char* size) {
    fs::create_directories(dir_);
    return mount("tmpfs", dir_.c_str(), "tmpfs", 0, (std::string("size=") + size).c_str()) == 0;
  }
  bool MakeReadOnly() {
    return mount(nullptr, dir_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
  }
  // The old file whole, the value read back the old one, and no temporary file left.
  int OldFileKept(const std::string& old) {
    return Check(File() == old, "the old file is kept") +
           Check(Read("Other", "Key") == "value ; not a comment", "reads give the old value") +
           Check(StrayFiles().empty(), "no temporary file is left");
  }
  void Expect(int status) {
    if (status == kNoNamespace) GTEST_SKIP() << "no mount namespace can be had here";
    EXPECT_EQ(status, 0) << "checks failed in the child (see stderr)";
  }
};

TEST_F(ProfileFaultTest, AFullDiskGivesFalseAndKeepsTheOldFile) {
  Expect(InChild([&] {
    if (!MountSmall("64k")) return 50;
    // The new file cannot fit beside the old one.
    std::string old = kRichFile;
    old += "[Filler]\n";
    while (old.size() < 40 * 1024) old += "Key" + std::to_string(old.size()) + "=xxxxxxxxxxxxxxxx\n";
    Put(old);
    int failed = Check(WritePrivateProfileString("Other", "Key", "changed", "control.ini"),
                       "the write is taken") +
                 Check(!WriteBack(), "its write-back gives FALSE");
    failed += OldFileKept(old);
    // Room again: the next write reaches the disk.
    Put(kRichFile);
    failed += Check(WritePrivateProfileString("Other", "Key", "changed", "control.ini") &&
                        WriteBack() && Read("Other", "Key") == "changed",
                    "a write after the disk has room again");
    return failed;
  }));
}

TEST_F(ProfileFaultTest, AReadOnlyDirectoryGivesFalseAndKeepsTheOldFile) {
  Expect(InChild([&] {
    if (!MountSmall("1m")) return 50;
    Put(kRichFile);
    if (!MakeReadOnly()) return 51;
    // Read-only before the write: refused at the call.
    int failed = Check(!WritePrivateProfileString("Other", "Key", "changed", "control.ini"),
                       "a write to a read-only directory gives FALSE");
    failed += OldFileKept(kRichFile);
    return failed;
  }));
  Expect(InChild([&] {
    if (!MountSmall("1m")) return 50;
    Put(kRichFile);
    // Read-only between the write and its write-back: the write-back gives FALSE.
    int failed = Check(WritePrivateProfileString("Other", "Key", "changed", "control.ini"),
                       "the write is taken");
    if (!MakeReadOnly()) return 51;
    failed += Check(!WriteBack(), "its write-back gives FALSE");
    failed += OldFileKept(kRichFile);
    return failed;
  }));
}

// Without root a directory without write permission is read-only too.
TEST_F(ProfileFaultTest, ADirectoryWithoutWritePermissionGivesFalse) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes every directory";
  Put(kRichFile);
  chmod(dir_.c_str(), 0500);
  EXPECT_FALSE(WritePrivateProfileString("Other", "Key", "changed", "control.ini"));
  chmod(dir_.c_str(), 0700);
  EXPECT_EQ(File(), kRichFile);
}

}  // namespace
