// Printer devices and files: plain descriptors, with the parallel port's
// status ioctls where the device has them.

#include <fcntl.h>
#include <linux/lp.h>
#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <string>

#include "platform/dos/files.h"
#include "platform/printer/fd_channel.h"

namespace kv {

uint8_t BiosStatusFromPort(int portStatus) {
  return static_cast<uint8_t>((portStatus & 0xF8) ^ (lpt_status::kAcknowledge | lpt_status::kIoError));
}

namespace detail {

namespace {

// A write to a pipe whose reader has gone must fail with EPIPE, not end the
// program: SIGPIPE is blocked around the write, and one the write raised is
// taken off again before the old mask comes back.
class SigpipeBlocked {
 public:
  SigpipeBlocked() {
    sigemptyset(&pipe_);
    sigaddset(&pipe_, SIGPIPE);
    sigset_t pending;
    sigemptyset(&pending);
    sigpending(&pending);
    wasPending_ = sigismember(&pending, SIGPIPE) == 1;
    blocked_ = pthread_sigmask(SIG_BLOCK, &pipe_, &old_) == 0;
  }
  ~SigpipeBlocked() {
    if (!blocked_) return;
    if (raised_ && !wasPending_) {
      timespec none{};
      sigtimedwait(&pipe_, nullptr, &none);
    }
    pthread_sigmask(SIG_SETMASK, &old_, nullptr);
  }
  SigpipeBlocked(const SigpipeBlocked&) = delete;
  SigpipeBlocked& operator=(const SigpipeBlocked&) = delete;

  void Raised() { raised_ = true; }

 private:
  sigset_t pipe_;
  sigset_t old_;
  bool blocked_ = false;
  bool wasPending_ = false;
  bool raised_ = false;
};

bool NoSuchIoctl(int err) { return err == ENOTTY || err == EINVAL || err == ENOSYS || err == EOPNOTSUPP; }

}  // namespace

FdChannel::FdChannel(int fd) : fd_(fd) {
  struct stat st;
  if (::fstat(fd_, &st) == 0) {
    regularFile_ = S_ISREG(st.st_mode);
    maybePort_ = S_ISCHR(st.st_mode);
  }
}

FdChannel::~FdChannel() { FdChannel::Close(); }

int FdChannel::Write(const uint8_t* data, size_t n, size_t& written) {
  written = 0;
  if (fd_ < 0) return kDosInvalidHandle;
  SigpipeBlocked guard;
  while (written < n) {
    ssize_t w = ::write(fd_, data + written, n - written);
    if (w < 0) {
      int err = errno;
      if (err == EINTR) continue;
      if (err == EPIPE) guard.Raised();
      return err == EBADF ? kDosInvalidHandle : kDosWriteFailed;
    }
    // Nothing taken and no error: the output cannot go on.
    if (w == 0) return kDosWriteFailed;
    written += static_cast<size_t>(w);
  }
  return 0;
}

std::optional<uint8_t> FdChannel::PortStatus() {
  if (fd_ < 0 || !maybePort_) return std::nullopt;
  int status = 0;
  if (::ioctl(fd_, LPGETSTATUS, &status) == 0) return BiosStatusFromPort(status);
  if (NoSuchIoctl(errno)) {
    maybePort_ = false;
    return std::nullopt;
  }
  // A port that cannot even be asked (unplugged, its driver gone).
  return static_cast<uint8_t>(lpt_status::kIoError | lpt_status::kTimeOut);
}

int FdChannel::Reset() {
  if (fd_ < 0) return kDosInvalidHandle;
  if (!maybePort_) return 0;
  if (::ioctl(fd_, LPRESET) == 0) return 0;
  if (NoSuchIoctl(errno)) {
    maybePort_ = false;
    return 0;
  }
  return DosErrorFromErrno(errno);
}

int FdChannel::Flush() {
  if (fd_ < 0) return kDosInvalidHandle;
  if (!regularFile_ || ::fsync(fd_) == 0) return 0;
  return DosErrorFromErrno(errno);
}

int FdChannel::Close() {
  if (fd_ < 0) return 0;
  int rc = ::close(fd_);
  fd_ = -1;
  // After EINTR Linux has closed the descriptor all the same.
  return rc == 0 || errno == EINTR ? 0 : DosErrorFromErrno(errno);
}

}  // namespace detail

namespace {

int OpenChannel(const std::string& path, int flags, std::unique_ptr<PrinterChannel>& out, int missing) {
  out.reset();
  int fd = ::open(path.c_str(), flags | O_WRONLY | O_NOCTTY | O_CLOEXEC, 0644);
  if (fd < 0) return errno == ENOENT ? missing : DosErrorFromErrno(errno);
  out = std::make_unique<detail::FdChannel>(fd);
  return 0;
}

}  // namespace

int OpenPrinterDevice(std::string_view path, std::unique_ptr<PrinterChannel>& out) {
  return OpenChannel(std::string(path), O_APPEND, out, kDosFileNotFound);
}

int CreatePrinterFile(std::string_view path, std::unique_ptr<PrinterChannel>& out) {
  // Creating can only miss the directory.
  return OpenChannel(ResolveDosNameForCreate(path), O_CREAT | O_TRUNC, out, kDosPathNotFound);
}

}  // namespace kv
