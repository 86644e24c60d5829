// The tty back end: a serial device, a USB adapter or a pty, in raw 8-N-1
// (or the framing asked for) through termios, with the modem lines through
// the TIOCM ioctls and flow control by the kernel (CRTSCTS, IXON/IXOFF).
//
// A pty has no modem lines: the ioctls fail there, so DTR and RTS changes go
// nowhere and carrier detect, CTS and DSR read as present while the other
// side of the pty is open. The device is opened with CLOCAL so that a
// carrier drop never turns reads into a hang-up; carrier is read, not obeyed.

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "platform/comms/buffered_port.h"
#include "platform/comms/open_port.h"
#include "platform/dos/clock.h"

namespace kv {

namespace {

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
  explicit TtyDriver(int fd) : fd_(fd) {
    int bits = 0;
    modemLines_ = ioctl(fd_, TIOCMGET, &bits) == 0;
  }

  ~TtyDriver() override {
    if (modemLines_) {
      int bits = TIOCM_DTR | TIOCM_RTS;
      ioctl(fd_, TIOCMBIC, &bits);
    }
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
  bool modemLines_ = false;
  bool hungUp_ = false;
  FlowControl flow_ = FlowControl::None;
};

}  // namespace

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
  // One program at a time on a device.
  if (ioctl(fd, TIOCEXCL) != 0 && errno == EBUSY) {
    close(fd);
    *status = RecordedStatus(ecPortInUse);
    return nullptr;
  }
  auto driver = std::make_unique<TtyDriver>(fd);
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
