// The per-user lock that marks a running copy: held against other
// processes, dropped by the kernel when the holder dies, and safe in a
// shared folder.

#include "platform/dos/copy_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "shared/swap/env_guard.h"
#include "testutil/temp_dir.h"

namespace kv {
namespace {

// The lock is taken and released through free functions with no object to hold it, so it belongs
// to the process. TearDown drops it even when a test stops early at an ASSERT; otherwise it would
// carry over into the next test.
class CopyLockTest : public ::testing::Test {
 protected:
  void TearDown() override { ReleaseCopyLock(); }
  std::string Path() const { return dir_ / "kivra.lock"; }
  testutil::TempDir dir_;
  testing::EnvGuard env_;
};

// A child process that takes the lock, says so through a pipe and waits
// to be killed.
pid_t HolderProcess(const std::string& path) {
  int ready[2];
  if (::pipe(ready) != 0) return -1;
  pid_t pid = ::fork();
  // The child reports after its attempt, so the parent cannot get ahead of it. It then loops on
  // pause and does not return into the test runner, which would run the remaining tests a second
  // time.
  if (pid == 0) {
    std::string error;
    char result = TakeCopyLock(path, error) == CopyLock::kTaken ? 'y' : 'n';
    (void)!::write(ready[1], &result, 1);
    for (;;) ::pause();
  }
  ::close(ready[1]);
  // The parent has closed its own write end, so a child that dies before reporting makes read
  // return 0 instead of waiting for good. Both that and an 'n' give -1.
  char result = 0;
  const bool told = ::read(ready[0], &result, 1) == 1 && result == 'y';
  ::close(ready[0]);
  return told ? pid : -1;
}

TEST_F(CopyLockTest, HeldWhileTheHolderLivesAndFreeOnceItIsKilled) {
  const pid_t holder = HolderProcess(Path());
  ASSERT_GT(holder, 0);
  std::string error;
  EXPECT_EQ(TakeCopyLock(Path(), error), CopyLock::kHeld);

  ::kill(holder, SIGKILL);
  int status = 0;
  // kill only sends the signal. Waiting for the child makes sure that its descriptors are closed,
  // and the lock with them, before the next attempt.
  ASSERT_EQ(::waitpid(holder, &status, 0), holder);
  EXPECT_EQ(TakeCopyLock(Path(), error), CopyLock::kTaken) << error;

  // Held by this process now: another open of the file cannot lock it.
  int fd = ::open(Path().c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  // A flock lock belongs to the open file description and not to the process, so a second open in
  // the same process conflicts as another program's would. LOCK_NB turns the conflict into a
  // failure instead of a wait.
  EXPECT_NE(::flock(fd, LOCK_EX | LOCK_NB), 0);
  ReleaseCopyLock();
  EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0) << "released";
  ::close(fd);
}

TEST_F(CopyLockTest, TheFileIsPrivateAndNotInheritedByChildPrograms) {
  std::string error;
  ASSERT_EQ(TakeCopyLock(Path(), error), CopyLock::kTaken) << error;
  struct stat st;
  ASSERT_EQ(::stat(Path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // Without this flag the test would pass when no descriptor of the lock file was seen at all.
  bool found = false;
  for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    if (std::filesystem::read_symlink(e.path(), ec).string() != Path()) continue;
    found = true;
    const int fd = std::stoi(e.path().filename().string());
    // A descriptor that survived exec would share the lock, and a program started from here could
    // keep it held after this process had ended.
    EXPECT_TRUE(::fcntl(fd, F_GETFD) & FD_CLOEXEC);
  }
  EXPECT_TRUE(found);
}

TEST_F(CopyLockTest, ASymbolicLinkOrSomeoneElsesFileIsRefused) {
  const std::string target = dir_ / "elsewhere";
  // The link's target does not exist, so an open that followed the link and created the file would
  // leave it behind for the check below.
  ASSERT_EQ(::symlink(target.c_str(), Path().c_str()), 0);
  std::string error;
  EXPECT_EQ(TakeCopyLock(Path(), error), CopyLock::kError);
  EXPECT_FALSE(std::filesystem::exists(target)) << "the link was not followed";
  EXPECT_NE(error.find(Path()), std::string::npos);

  // The pipe belongs to this user, so it is the type of the file that gets it refused, not its
  // owner.
  const std::string fifo = dir_ / "fifo.lock";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(TakeCopyLock(fifo, error), CopyLock::kError);
  EXPECT_NE(error.find("not a plain file of this user"), std::string::npos);

  // The skip leaves the test at once, so the checks that need no root stand before it.
  if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
  const std::string foreign = dir_ / "foreign.lock";
  ASSERT_EQ(::close(::open(foreign.c_str(), O_CREAT | O_WRONLY, 0600)), 0);
  ASSERT_EQ(::chown(foreign.c_str(), 65534, 65534), 0);
  EXPECT_EQ(TakeCopyLock(foreign, error), CopyLock::kError);
  EXPECT_NE(error.find("not a plain file of this user"), std::string::npos);
}

TEST_F(CopyLockTest, ThePathIsInTheUsersOwnRuntimeFolderElseInTmp) {
  env_.Set("XDG_RUNTIME_DIR", dir_.path());
  EXPECT_EQ(CopyLockPath("kivra"), dir_ / "kivra.lock");
  const std::string tmp = "/tmp/kivra-" + std::to_string(::geteuid()) + ".lock";
  // A relative path, a missing folder and an empty value each fall back to /tmp. The effective
  // user id in the name keeps users apart there: id 1000 gives /tmp/kivra-1000.lock.
  for (const char* other : {"relative/dir", "/no/such/dir", ""}) {
    env_.Set("XDG_RUNTIME_DIR", other);
    EXPECT_EQ(CopyLockPath("kivra"), tmp) << other;
  }
  env_.Unset("XDG_RUNTIME_DIR");
  EXPECT_EQ(CopyLockPath("kivra"), tmp);
}

}  // namespace
}  // namespace kv
