#include "platform/dos/copy_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace kv {

namespace {
int gLockFd = -1;

bool OwnDirectory(const char* dir) {
  struct stat st;
  return dir && dir[0] == '/' && ::stat(dir, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid();
}
}  // namespace

std::string CopyLockPath(std::string_view name) {
  // A shell started with su keeps the first user's runtime folder: only one
  // of our own counts.
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (OwnDirectory(runtime)) return std::string(runtime) + "/" + std::string(name) + ".lock";
  return "/tmp/" + std::string(name) + "-" + std::to_string(::geteuid()) + ".lock";
}

CopyLock TakeCopyLock(const std::string& path, std::string& error) {
  if (gLockFd >= 0) return CopyLock::kTaken;
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    error = path + ": " + std::strerror(errno);
    return CopyLock::kError;
  }
  struct stat st;
  // In a shared folder another user could have put a file of theirs there.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
    ::close(fd);
    error = path + ": not a plain file of this user";
    return CopyLock::kError;
  }
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    int err = errno;
    ::close(fd);
    if (err == EWOULDBLOCK) return CopyLock::kHeld;
    error = path + ": " + std::strerror(err);
    return CopyLock::kError;
  }
  gLockFd = fd;
  return CopyLock::kTaken;
}

void ReleaseCopyLock() {
  if (gLockFd < 0) return;
  ::close(gLockFd);
  gLockFd = -1;
}

}  // namespace kv
