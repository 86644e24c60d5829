#pragma once
// The mark that a copy of a program is running for this user. DOS programs
// wrote a marker into the BIOS communication area, which a crashed copy left
// behind; here it is a lock on a per-user file that the kernel drops when
// the process ends, however it ends.

#include <string>
#include <string_view>

namespace kv {

enum class CopyLock {
  kTaken,  // this process holds it now
  kHeld,   // another running process holds it
  kError,  // the lock file cannot be used; see the error text
};

// $XDG_RUNTIME_DIR/<name>.lock when that is an absolute directory of this
// user, else /tmp/<name>-<uid>.lock.
std::string CopyLockPath(std::string_view name);

// Opens (creating with mode 0600) the file without following a symbolic
// link, closed on exec so that child programs do not inherit it, and takes
// an exclusive lock without waiting. A file that is not a plain file of
// this user is refused.
CopyLock TakeCopyLock(const std::string& path, std::string& error);

// Drops the lock this process holds (nothing when it holds none).
void ReleaseCopyLock();

}  // namespace kv
