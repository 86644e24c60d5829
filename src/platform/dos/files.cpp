// Whole-file reads and rewrites, record files and byte files.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

#include "platform/dos/files.h"
#include "platform/dos/files_internal.h"

namespace kv {

namespace detail {

// Repeats write until all n bytes are taken, since one call may accept fewer: if 4 of 10 go out,
// the next call starts at byte 4 with 6 left. Returns 0 or a DOS error, and part of the data may
// be written by then.
int WriteAll(int fd, const void* buf, size_t n) {
  const char* p = static_cast<const char*>(buf);
  while (n > 0) {
    ssize_t w = ::write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return errno == EBADF ? kDosInvalidHandle : kDosWriteFailed;
    }
    // Without this a write that takes nothing would loop forever.
    if (w == 0) return kDosWriteFailed;
    p += w;
    n -= static_cast<size_t>(w);
  }
  return 0;
}

// Returns the descriptor, or the DOS error negated, so callers tell the two apart by the sign.
// Reading demands a regular file; writing refuses only directories.
int OpenChecked(const std::string& path, int flags, mode_t mode) {
  const bool reading = (flags & O_ACCMODE) == O_RDONLY;
  // A pipe opened to be read would wait here for a writer.
  int fd = ::open(path.c_str(), flags | O_CLOEXEC | (reading ? O_NONBLOCK : 0), mode);
  if (fd < 0) return -OpenErrorFor(path, errno);
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    int err = DosErrorFromErrno(errno);
    ::close(fd);
    return -err;
  }
  if (S_ISDIR(st.st_mode) || (reading && !S_ISREG(st.st_mode))) {
    ::close(fd);
    return -kDosAccessDenied;
  }
  // The flag was needed just for the open; later reads behave normally again.
  if (reading) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

}  // namespace detail

std::string InputFileProblem(std::string_view path, int64_t maxBytes) {
  std::string real = ResolveDosName(path);
  struct stat st;
  // A file that cannot be looked at gives an empty text too, so an empty result does not mean that
  // the file exists or opens.
  if (::stat(real.c_str(), &st) != 0) return {};
  if (S_ISDIR(st.st_mode)) return "is a directory, not a file";
  if (S_ISCHR(st.st_mode)) return "is a character device, not a file";
  if (S_ISBLK(st.st_mode)) return "is a block device, not a file";
  if (S_ISFIFO(st.st_mode)) return "is a pipe, not a file";
  if (S_ISSOCK(st.st_mode)) return "is a socket, not a file";
  if (!S_ISREG(st.st_mode)) return "is not a regular file";
  // A negative maxBytes means no limit, and a file of exactly maxBytes passes.
  if (maxBytes >= 0 && st.st_size > maxBytes)
    return "holds " + std::to_string(st.st_size) + " bytes, more than the " + std::to_string(maxBytes) +
           " it can hold";
  return {};
}

namespace {

int CloseFd(int& fd) {
  if (fd < 0) return 0;
  int rc = ::close(fd);
  // Cleared even when close fails, because Linux has freed the number by then and a second close
  // could hit another file. Closing again is then a harmless 0.
  fd = -1;
  return rc == 0 ? 0 : DosErrorFromErrno(errno);
}

int OpenFd(const std::string& path, int flags, mode_t mode, int& fd) {
  if (fd >= 0) CloseFd(fd);
  fd = detail::OpenChecked(path, flags, mode);
  // On failure fd keeps the negated error. It is below 0, so the other methods still see a file
  // that is not open.
  return fd < 0 ? -fd : 0;
}

// pread/pwrite in full, retrying on interruption; returns bytes moved or -1.
ssize_t ReadAt(int fd, void* buf, size_t n, off_t pos) {
  size_t got = 0;
  char* p = static_cast<char*>(buf);
  while (got < n) {
    ssize_t r = ::pread(fd, p + got, n - got, pos + static_cast<off_t>(got));
    if (r < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    // End of file: the count comes back short, and RecordFile::Read turns that into kDosShortRead.
    if (r == 0) break;
    got += static_cast<size_t>(r);
  }
  return static_cast<ssize_t>(got);
}

// The file that a rewrite of path must replace: a link's target, so the link
// itself survives.
std::string RewriteTarget(std::string_view path) {
  std::string target = ResolveDosNameForCreate(path);
  struct stat st;
  if (::lstat(target.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    if (char* real = ::realpath(target.c_str(), nullptr)) {
      target = real;
      std::free(real);
    }
  }
  return target;
}

}  // namespace

// data holds the whole file only when the result is 0; its former contents are gone in either
// case.
int ReadWholeFile(std::string_view path, Bytes& data, int64_t maxBytes) {
  data.clear();
  int fd = -1;
  if (int rc = OpenFd(ResolveDosName(path), O_RDONLY, 0, fd)) return rc;
  struct stat st;
  // Refuses a file already too large before any of it is read; the check in the loop covers later
  // growth.
  if (maxBytes >= 0 && ::fstat(fd, &st) == 0 && st.st_size > maxBytes) {
    CloseFd(fd);
    return kDosNoMemory;
  }
  char buf[65536];
  while (true) {
    ssize_t r = ::read(fd, buf, sizeof buf);
    if (r < 0) {
      if (errno == EINTR) continue;
      int rc = DosErrorFromErrno(errno);
      CloseFd(fd);
      return rc;
    }
    if (r == 0) break;
    data.insert(data.end(), buf, buf + r);
    // A file that grows while it is read stops at its limit all the same.
    if (maxBytes >= 0 && static_cast<int64_t>(data.size()) > maxBytes) {
      CloseFd(fd);
      data.clear();
      return kDosNoMemory;
    }
  }
  return CloseFd(fd);
}

int ReplaceFile(std::string_view path, const Bytes& data, mode_t createMode) {
  return ReplaceFile(path, std::string_view(reinterpret_cast<const char*>(data.data()), data.size()), createMode);
}

// Writes a temporary file beside the target and renames it over the target, so a reader finds
// either the old contents or the new, never a half-written file.
int ReplaceFile(std::string_view path, std::string_view data, mode_t createMode) {
  std::string target = RewriteTarget(path);
  mode_t mode = createMode;
  bool haveOld = false;
  struct stat old;
  if (::stat(target.c_str(), &old) == 0) {
    if (S_ISDIR(old.st_mode)) return kDosAccessDenied;
    // An existing file keeps its permission bits; createMode counts only for a new one.
    mode = old.st_mode & 07777;
    haveOld = true;
  } else if (errno != ENOENT) {
    // Only ENOENT means a new file. Any other failure stops here, before a temporary file exists.
    return detail::OpenErrorFor(target, errno);
  }

  std::string dir = detail::ParentOf(target);
  // It lies in the target's own directory because rename cannot cross file systems. mkostemp
  // replaces the six X characters in place.
  std::string temp = AddDirSep(dir) + "." + detail::BareName(target) + ".XXXXXX";
  int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return detail::OpenErrorFor(temp, errno);

  int rc = 0;
  // mkostemp creates the file with mode 0600, so the wanted mode is set explicitly, and the umask
  // does not reduce it.
  if (::fchmod(fd, mode) != 0) rc = DosErrorFromErrno(errno);
  if (haveOld && rc == 0) {
    // Keeps the owner where we may (as root); otherwise the file becomes ours.
    if (::fchown(fd, old.st_uid, old.st_gid) != 0) { /* not permitted: keep ours */ }
  }
  if (rc == 0) rc = detail::WriteAll(fd, data.data(), data.size());
  // The data must reach the disk before the rename, or a crash could leave the new name on
  // incomplete contents.
  if (rc == 0 && ::fsync(fd) != 0) rc = kDosWriteFailed;
  int closeRc = CloseFd(fd);
  if (rc == 0 && closeRc != 0) rc = kDosWriteFailed;
  if (rc == 0 && ::rename(temp.c_str(), target.c_str()) != 0) rc = DosErrorFromErrno(errno);
  // Whatever failed, the target has not been touched; only the temporary file has to go.
  if (rc != 0) {
    ::unlink(temp.c_str());
    return rc;
  }
  // Makes the rename itself durable; a failure here loses nothing now.
  int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
  return 0;
}

// --- RecordFile ---

RecordFile::~RecordFile() { Close(); }

int RecordFile::Open(std::string_view path, bool forWriting) {
  return OpenFd(ResolveDosName(path), forWriting ? O_RDWR : O_RDONLY, 0, fd_);
}

int RecordFile::Create(std::string_view path, mode_t mode) {
  // Truncates an existing file in place, unlike ReplaceFile, so its old contents are lost at once.
  return OpenFd(ResolveDosNameForCreate(path), O_RDWR | O_CREAT | O_TRUNC, mode, fd_);
}

int RecordFile::Read(int64_t index, uint8_t* record) {
  if (fd_ < 0) return kDosInvalidHandle;
  if (index < 0) return kDosShortRead;
  // Records count from 0: with 128-byte records, index 3 starts at byte 384. The position is
  // passed along, so no seek is needed.
  ssize_t got = ReadAt(fd_, record, recordSize_, static_cast<off_t>(index * static_cast<int64_t>(recordSize_)));
  if (got < 0) return DosErrorFromErrno(errno);
  return static_cast<size_t>(got) == recordSize_ ? 0 : kDosShortRead;
}

// An index beyond the end extends the file, and the gap reads as zeros. A failure midway can leave
// part of the record written.
int RecordFile::Write(int64_t index, const uint8_t* record) {
  if (fd_ < 0) return kDosInvalidHandle;
  if (index < 0) return kDosWriteFailed;
  off_t pos = static_cast<off_t>(index * static_cast<int64_t>(recordSize_));
  size_t done = 0;
  while (done < recordSize_) {
    ssize_t w = ::pwrite(fd_, record + done, recordSize_ - done, pos + static_cast<off_t>(done));
    if (w < 0) {
      if (errno == EINTR) continue;
      return errno == EBADF ? kDosInvalidHandle : kDosWriteFailed;
    }
    if (w == 0) return kDosWriteFailed;
    done += static_cast<size_t>(w);
  }
  return 0;
}

int64_t RecordFile::Count() {
  struct stat st;
  if (fd_ < 0 || recordSize_ == 0 || ::fstat(fd_, &st) != 0) return 0;
  // A partial record at the end is not counted: 1000 bytes in records of 128 give 7. A closed file
  // or a failed fstat also gives 0.
  return static_cast<int64_t>(st.st_size) / static_cast<int64_t>(recordSize_);
}

// The destructor drops this result, so a caller that cares about a close error has to call Close
// itself.
int RecordFile::Close() { return CloseFd(fd_); }

// --- ByteFile ---

ByteFile::~ByteFile() { Close(); }

int ByteFile::Open(std::string_view path, bool forWriting) {
  return OpenFd(ResolveDosName(path), forWriting ? O_RDWR : O_RDONLY, 0, fd_);
}

int ByteFile::Create(std::string_view path, mode_t mode) {
  return OpenFd(ResolveDosNameForCreate(path), O_RDWR | O_CREAT | O_TRUNC, mode, fd_);
}

int ByteFile::Seek(int64_t pos) {
  if (fd_ < 0) return kDosInvalidHandle;
  if (pos < 0) return kDosAccessDenied;
  if (::lseek(fd_, static_cast<off_t>(pos), SEEK_SET) < 0) return DosErrorFromErrno(errno);
  return 0;
}

// Reaching the end is no error: the result is 0 and got is below n. After an error got still tells
// how much arrived.
int ByteFile::Read(void* buf, size_t n, size_t& got) {
  got = 0;
  if (fd_ < 0) return kDosInvalidHandle;
  char* p = static_cast<char*>(buf);
  while (got < n) {
    ssize_t r = ::read(fd_, p + got, n - got);
    if (r < 0) {
      if (errno == EINTR) continue;
      return DosErrorFromErrno(errno);
    }
    if (r == 0) break;
    got += static_cast<size_t>(r);
  }
  return 0;
}

int ByteFile::Write(const void* buf, size_t n) {
  if (fd_ < 0) return kDosInvalidHandle;
  return detail::WriteAll(fd_, buf, n);
}

// Returns -1 on failure, so an empty file's 0 stays distinct, which RecordFile::Count does not
// offer.
int64_t ByteFile::Size() {
  struct stat st;
  if (fd_ < 0 || ::fstat(fd_, &st) != 0) return -1;
  return static_cast<int64_t>(st.st_size);
}

int64_t ByteFile::Position() {
  if (fd_ < 0) return -1;
  // Moving by 0 from the current place reports the position without changing it.
  off_t pos = ::lseek(fd_, 0, SEEK_CUR);
  return pos < 0 ? -1 : static_cast<int64_t>(pos);
}

int ByteFile::Truncate(int64_t size) {
  if (fd_ < 0) return kDosInvalidHandle;
  if (size < 0) return kDosAccessDenied;
  // A descriptor open only for reading fails with EBADF or EINVAL here, which is reported as
  // access denied. The file position does not move, even when the file is cut before it.
  if (::ftruncate(fd_, static_cast<off_t>(size)) != 0) return errno == EBADF || errno == EINVAL ? kDosAccessDenied : DosErrorFromErrno(errno);
  return 0;
}

int ByteFile::Close() { return CloseFd(fd_); }

}  // namespace kv
