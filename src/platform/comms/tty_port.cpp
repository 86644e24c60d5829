// The tty back end: a serial device, a USB adapter or a pty, in raw 8-N-1
// (or the framing asked for) through termios, with the modem lines through
// the TIOCM ioctls and flow control by the kernel (CRTSCTS, IXON/IXOFF).
//
// A pty has no modem lines: the ioctls fail there, so DTR and RTS changes go
// nowhere and carrier detect, CTS and DSR read as present while the other
// side of the pty is open. The device is opened with CLOCAL so that a
// carrier drop never turns reads into a hang-up; carrier is read, not obeyed.
//
// One program at a time on a line: the device is held with flock() and,
// where the lock directory exists, a UUCP lock file (LCK..NAME holding the
// owner's process id), the way other Linux serial programs hold it, so a
// second program finds the line in use when it opens it. The line's settings
// as found are put back when the port closes, and also when the program is
// ended by SIGHUP, SIGINT, SIGQUIT or SIGTERM.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/comms/buffered_port.h"
#include "platform/comms/open_port.h"
#include "platform/dos/clock.h"
#include "platform/dos/signals.h"

namespace kv {

namespace {

std::string& LockDir() {
  static std::string dir = "/var/lock";
  return dir;
}

// ---- lines held, for the signal handler

// What an ending signal needs to put a line back: plain data only, since a
// handler may touch nothing else.
struct HeldLine {
  volatile sig_atomic_t fd = -1;
  termios saved{};
  char lockPath[PATH_MAX] = {};
};

constexpr size_t kMaxHeld = 8;
HeldLine gHeld[kMaxHeld];
int gHeldCount = 0;

// Drops DTR and RTS, puts the settings back and removes the lock file of
// every line still held. Safe in a signal handler.
void PutHeldLinesBack() {
  for (HeldLine& h : gHeld) {
    int fd = h.fd;
    if (fd < 0) continue;
    h.fd = -1;
    int bits = TIOCM_DTR | TIOCM_RTS;
    ioctl(fd, TIOCMBIC, &bits);
    tcsetattr(fd, TCSANOW, &h.saved);
    if (h.lockPath[0]) unlink(h.lockPath);
    h.lockPath[0] = '\0';
  }
}

HeldLine* Hold(int fd, const termios& saved, const std::string& lockPath) {
  for (HeldLine& h : gHeld) {
    if (h.fd >= 0) continue;
    h.saved = saved;
    std::snprintf(h.lockPath, sizeof h.lockPath, "%s", lockPath.c_str());
    if (gHeldCount++ == 0) AddSignalRestorer(PutHeldLinesBack);
    h.fd = fd;
    return &h;
  }
  return nullptr;
}

void Release(HeldLine* h) {
  if (!h) return;
  h->fd = -1;
  h->lockPath[0] = '\0';
  if (--gHeldCount == 0) RemoveSignalRestorer(PutHeldLinesBack);
}

// ---- the UUCP lock file

// LCK.. and the device's name under /dev, a "/" in it written as "_".
std::string LockFileName(const std::string& device) {
  char real[PATH_MAX];
  std::string name = realpath(device.c_str(), real) ? real : device;
  if (name.rfind("/dev/", 0) == 0) name.erase(0, 5);
  else if (size_t slash = name.rfind('/'); slash != std::string::npos) name.erase(0, slash + 1);
  for (char& c : name)
    if (c == '/') c = '_';
  return "LCK.." + name;
}

// The process named in a lock file: ten characters of decimal text (or, in
// the oldest form, four bytes of binary); 0 when it names none.
long LockOwner(const std::string& path) {
  // Never waits: a pipe in the lock's place has no writer to wait for.
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return 0;
  char buf[32] = {};
  ssize_t n = read(fd, buf, sizeof buf - 1);
  close(fd);
  if (n == 4 && (buf[0] < ' ' || buf[1] < ' ' || buf[2] < ' ' || buf[3] < ' ')) {
    int32_t pid = 0;
    std::memcpy(&pid, buf, 4);
    return pid;
  }
  if (n <= 0) return 0;
  char* end = nullptr;
  long pid = std::strtol(buf, &end, 10);
  return end != buf ? pid : 0;
}

bool ProcessAlive(long pid) { return pid > 0 && (kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM); }

enum class LockResult { Taken, None, InUse };

// Takes the lock file. A lock left by a process that has ended is taken
// over; a lock directory we may not write leaves the line to flock alone.
LockResult TakeLockFile(const std::string& device, std::string& path) {
  path.clear();
  struct stat st {};
  if (LockDir().empty() || stat(LockDir().c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return LockResult::None;
  const std::string file = LockDir() + "/" + LockFileName(device);
  for (int attempt = 0; attempt < 2; ++attempt) {
    int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
      char text[16];
      int n = std::snprintf(text, sizeof text, "%10ld\n", static_cast<long>(getpid()));
      bool written = write(fd, text, static_cast<size_t>(n)) == n;
      close(fd);
      if (!written) {
        unlink(file.c_str());
        return LockResult::None;
      }
      path = file;
      return LockResult::Taken;
    }
    if (errno != EEXIST) return LockResult::None;
    if (ProcessAlive(LockOwner(file))) return LockResult::InUse;
    unlink(file.c_str());  // stale
  }
  return LockResult::InUse;
}

bool SpeedFor(uint32_t baud, speed_t& speed) {
  static const struct {
    uint32_t baud;
    speed_t speed;
  } kSpeeds[] = {
      {50, B50},         {75, B75},         {110, B110},       {134, B134},       {150, B150},
      {200, B200},       {300, B300},       {600, B600},       {1200, B1200},     {1800, B1800},
      {2400, B2400},     {4800, B4800},     {9600, B9600},     {19200, B19200},   {38400, B38400},
      {57600, B57600},   {115200, B115200}, {230400, B230400}, {460800, B460800}, {500000, B500000},
      {576000, B576000}, {921600, B921600}, {1000000, B1000000},
  };
  for (const auto& s : kSpeeds) {
    if (s.baud == baud) {
      speed = s.speed;
      return true;
    }
  }
  return false;
}

int OpenErrorStatus(int err) {
  switch (err) {
    case ENOENT: case ENODEV: case ENXIO: case ENOTDIR: return ecPortNotFound;
    case EACCES: case EPERM: case EROFS: return ecNoPermission;
    case EBUSY: return ecPortInUse;
    default: return ecLineFailed;
  }
}

class TtyDriver : public LineDriver {
 public:
  // Takes over the open device, its lock file (when there is one) and the
  // settings it had before we changed them.
  TtyDriver(int fd, std::string lockPath, const termios& saved) : fd_(fd), lockPath_(std::move(lockPath)) {
    int bits = 0;
    modemLines_ = ioctl(fd_, TIOCMGET, &bits) == 0;
    held_ = Hold(fd_, saved, lockPath_);
    saved_ = saved;
  }

  ~TtyDriver() override {
    if (modemLines_) {
      int bits = TIOCM_DTR | TIOCM_RTS;
      ioctl(fd_, TIOCMBIC, &bits);
    }
    // Only while the line is still ours: an ending signal may have put it
    // back already (and someone else may hold the lock name by now).
    if (!held_ || held_->fd >= 0) {
      tcsetattr(fd_, TCSANOW, &saved_);
      if (!lockPath_.empty()) unlink(lockPath_.c_str());
    }
    Release(held_);
    ioctl(fd_, TIOCNXCL);
    flock(fd_, LOCK_UN);
    close(fd_);
  }

  // Raw mode with the settings asked for; false when the device refuses.
  bool Configure(const LineSettings& line) {
    termios t{};
    if (tcgetattr(fd_, &t) != 0) return false;
    cfmakeraw(&t);
    speed_t speed;
    if (!SpeedFor(line.baud, speed)) return false;
    cfsetispeed(&t, speed);
    cfsetospeed(&t, speed);
    t.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB | CMSPAR);
    switch (line.dataBits) {
      case 5: t.c_cflag |= CS5; break;
      case 6: t.c_cflag |= CS6; break;
      case 7: t.c_cflag |= CS7; break;
      case 8: t.c_cflag |= CS8; break;
      default: return false;
    }
    switch (line.parity) {
      case 'N': break;
      case 'E': t.c_cflag |= PARENB; break;
      case 'O': t.c_cflag |= PARENB | PARODD; break;
      case 'M': t.c_cflag |= PARENB | PARODD | CMSPAR; break;
      case 'S': t.c_cflag |= PARENB | CMSPAR; break;
      default: return false;
    }
    if (line.stopBits == 2) t.c_cflag |= CSTOPB;
    else if (line.stopBits != 1) return false;
    t.c_cflag |= CREAD | CLOCAL | HUPCL;
    ApplyFlow(t);
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    return tcsetattr(fd_, TCSANOW, &t) == 0;
  }

  long Read(uint8_t* buf, size_t n) override {
    if (hungUp_) return 0;
    ssize_t got = read(fd_, buf, n);
    if (got > 0) return static_cast<long>(got);
    if (got == 0 || errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
      if (!modemLines_) hungUp_ = HungUp();
      return 0;
    }
    if (errno == EIO && !modemLines_) {
      // The other side of the pty went away: a hang-up.
      hungUp_ = true;
      return 0;
    }
    return -1;
  }

  long Write(const uint8_t* buf, size_t n) override {
    if (hungUp_) return static_cast<long>(n);
    ssize_t put = write(fd_, buf, n);
    if (put >= 0) return static_cast<long>(put);
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return 0;
    if (errno == EIO && !modemLines_) {
      hungUp_ = true;
      return static_cast<long>(n);
    }
    return -1;
  }

  bool SetLine(const LineSettings& line) override { return Configure(line); }

  void SetDtr(bool on) override { Lines(TIOCM_DTR, on); }
  void SetRts(bool on) override { Lines(TIOCM_RTS, on); }
  bool Carrier() override { return Line(TIOCM_CAR); }
  bool Cts() override { return Line(TIOCM_CTS); }
  bool Dsr() override { return Line(TIOCM_DSR); }

  void Break(uint32_t ms) override {
    if (ioctl(fd_, TIOCSBRK) == 0) {
      TheClock().Delay(ms);
      ioctl(fd_, TIOCCBRK);
    } else {
      tcsendbreak(fd_, 0);
    }
  }

  bool SetFlow(FlowControl mode) override {
    flow_ = mode;
    termios t{};
    if (tcgetattr(fd_, &t) != 0) return true;
    ApplyFlow(t);
    tcsetattr(fd_, TCSANOW, &t);
    return true;
  }

  void FlushIn() override { tcflush(fd_, TCIFLUSH); }
  void FlushOut() override { tcflush(fd_, TCOFLUSH); }
  // A pty whose other side has gone stays ready for ever: no more waiting on it.
  int PollFd() const override { return hungUp_ ? -1 : fd_; }

  bool ModemLines() const { return modemLines_; }
  bool CarrierSignal() override { return modemLines_; }

 private:
  void ApplyFlow(termios& t) const {
    t.c_cflag &= ~CRTSCTS;
    t.c_iflag &= ~(IXON | IXOFF | IXANY);
    if (flow_ == FlowControl::Hardware) t.c_cflag |= CRTSCTS;
    if (flow_ == FlowControl::Software) {
      t.c_iflag |= IXON | IXOFF;
      t.c_cc[VSTART] = kXon;
      t.c_cc[VSTOP] = kXoff;
    }
  }

  // A pty whose other side has closed reports a hang-up to poll().
  bool HungUp() const {
    pollfd p{fd_, POLLIN, 0};
    return poll(&p, 1, 0) > 0 && (p.revents & POLLHUP);
  }

  void Lines(int bit, bool on) {
    if (!modemLines_) return;
    ioctl(fd_, on ? TIOCMBIS : TIOCMBIC, &bit);
  }

  bool Line(int bit) {
    if (!modemLines_) return !hungUp_;
    int bits = 0;
    if (ioctl(fd_, TIOCMGET, &bits) != 0) return false;
    return bits & bit;
  }

  int fd_;
  std::string lockPath_;
  termios saved_{};
  HeldLine* held_ = nullptr;
  bool modemLines_ = false;
  bool hungUp_ = false;
  FlowControl flow_ = FlowControl::None;
};

}  // namespace

void SetTtyLockDir(std::string dir) { LockDir() = std::move(dir); }

std::unique_ptr<ComPort> OpenTtyPort(int portNumber, const std::string& path, const PortOptions& options,
                                     int* status) {
  int dummy = 0;
  if (!status) status = &dummy;
  int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    *status = RecordedStatus(OpenErrorStatus(errno));
    return nullptr;
  }
  if (!isatty(fd)) {
    close(fd);
    *status = RecordedStatus(ecBadPortSpec);
    return nullptr;
  }
  // One program at a time on a device: the exclusive mode keeps out other
  // opens (root's excepted), the two locks every program that asks.
  auto inUse = [&] {
    close(fd);
    *status = RecordedStatus(ecPortInUse);
    return nullptr;
  };
  if (ioctl(fd, TIOCEXCL) != 0 && errno == EBUSY) return inUse();
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) return inUse();
  std::string lockPath;
  if (TakeLockFile(path, lockPath) == LockResult::InUse) return inUse();
  termios saved{};
  if (tcgetattr(fd, &saved) != 0) {
    if (!lockPath.empty()) unlink(lockPath.c_str());
    close(fd);
    *status = RecordedStatus(ecBadPortSpec);
    return nullptr;
  }
  auto driver = std::make_unique<TtyDriver>(fd, lockPath, saved);
  if (!driver->Configure(options.line)) {
    *status = RecordedStatus(ecBadLineSetting);
    return nullptr;
  }
  tcflush(fd, TCIOFLUSH);
  driver->SetDtr(true);
  driver->SetRts(true);
  *status = 0;
  return std::make_unique<BufferedPort>(portNumber, options, std::move(driver));
}

}  // namespace kv
