// The network back ends: rfc2217:// (a network serial server speaking the
// Telnet COM-port control protocol) and tcp:// (a raw TCP line).
//
// A raw TCP line has no modem-control lines: carrier is the connection being
// open, dropping DTR closes the connection (the way such a line hangs up) and
// raising DTR again connects anew, so a redial after a hang-up finds the far
// end in its starting state. RTS, break and the line settings have nothing to
// travel on and change nothing.

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/comms/buffered_port.h"
#include "platform/comms/open_port.h"
#include "platform/comms/telnet.h"
#include "platform/dos/clock.h"
#include "platform/dos/wake.h"

namespace kv {

namespace {

constexpr int64_t kConnectMs = 10000;
constexpr int64_t kNegotiateMs = 3000;
constexpr size_t kMaxPendingOut = 16384;
constexpr size_t kMaxPendingIn = 65536;

uint8_t ParityValue(char p) {
  switch (p) {
    case 'O': return telnet::parOdd;
    case 'E': return telnet::parEven;
    case 'M': return telnet::parMark;
    case 'S': return telnet::parSpace;
    default: return telnet::parNone;
  }
}

// Connects within kConnectMs on the program's clock; -1 and a status code
// when no address answers.
int Connect(const std::string& host, uint16_t port, int& status) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* list = nullptr;
  if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &list) != 0 || !list) {
    status = ecPortNotFound;
    return -1;
  }
  status = ecPortNotFound;
  int fd = -1;
  for (addrinfo* ai = list; ai && fd < 0; ai = ai->ai_next) {
    fd = socket(ai->ai_family, ai->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, ai->ai_protocol);
    if (fd < 0) continue;
    bool ok = connect(fd, ai->ai_addr, ai->ai_addrlen) == 0;
    if (!ok && errno == EINPROGRESS) {
      const int64_t deadline = TheClock().NowMs() + kConnectMs;
      for (;;) {
        pollfd p{fd, POLLOUT, 0};
        if (TheClock().WaitFor(&p, 1, deadline - TheClock().NowMs()) > 0) {
          int err = 0;
          socklen_t len = sizeof err;
          getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len);
          ok = err == 0;
          break;
        }
        if (TheClock().NowMs() >= deadline) break;
      }
    }
    if (!ok) {
      close(fd);
      fd = -1;
    }
  }
  freeaddrinfo(list);
  if (fd >= 0) {
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    status = 0;
  }
  return fd;
}

class SocketDriver : public LineDriver {
 public:
  SocketDriver(std::string host, uint16_t port, bool telnet, const LineSettings& line)
      : host_(std::move(host)), port_(port), telnet_(telnet), line_(line) {}

  ~SocketDriver() override {
    if (fd_ < 0) return;
    if (Lines()) {
      Control(telnet::ctlDtrOff);
      Control(telnet::ctlRtsOff);
    }
    Disconnect();
  }

  // Connects and opens the negotiation. Over rfc2217:// everything the port
  // sends waits until the server has answered our COM-port offer (or a few
  // seconds have passed), so the line set-up reaches it before any data.
  int Open() {
    int status = 0;
    fd_ = Connect(host_, port_, status);
    if (fd_ < 0) return status;
    eof_ = false;
    comPort_ = false;
    if (telnet_) {
      codec_ = telnet::Codec(telnet::Codec::Role::Client);
      out_ += codec_.Start();
      negotiating_ = true;
      negotiateEnd_ = TheClock().NowMs() + kNegotiateMs;
    }
    Pump();
    return 0;
  }

  // What was taken in before (with the opening, or decoded Telnet data the
  // last read had no room for) comes first; then straight from the socket.
  long Read(uint8_t* buf, size_t n) override {
    if (failed_) return -1;
    size_t got = TakeStaged(buf, n);
    while (got < n && fd_ >= 0 && !eof_) {
      if (!telnet_) {
        ssize_t r = recv(fd_, buf + got, n - got, MSG_DONTWAIT);
        if (!Received(r)) break;
        got += static_cast<size_t>(r);
        continue;
      }
      // Decoded data is never longer than what arrived, so it all fits.
      uint8_t raw[16384];
      ssize_t r = recv(fd_, raw, std::min(sizeof raw, n - got), MSG_DONTWAIT);
      if (!Received(r)) break;
      Decode(raw, static_cast<size_t>(r));
      got += TakeStaged(buf + got, n - got);
    }
    CheckNegotiation();
    Flush();
    if (failed_) return -1;
    return static_cast<long>(got);
  }

  // As much as the socket takes now goes straight to it; what it does not
  // take stays with the port. Telnet framing is made first, and what of it
  // the socket does not take waits here (up to a bound).
  long Write(const uint8_t* buf, size_t n) override {
    if (failed_) return -1;
    // Nothing to carry the bytes: a modem with DTR down would not take them.
    if (fd_ < 0) return static_cast<long>(n);
    Flush();
    if (PendingOut() >= kMaxPendingOut) return 0;
    std::string_view data(reinterpret_cast<const char*>(buf), n);
    if (telnet_) {
      codec_.EncodeDataTo(negotiating_ ? held_ : out_, data);
      Flush();
      return failed_ ? -1 : static_cast<long>(n);
    }
    if (PendingOut() > 0) return 0;
    ssize_t sent = send(fd_, buf, n, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent >= 0) return static_cast<long>(sent);
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return 0;
    SendFailed();
    return failed_ ? -1 : static_cast<long>(n);
  }

  bool SetLine(const LineSettings& line) override {
    line_ = line;
    if (Lines()) {
      SendLine();
      Flush();
    }
    return true;
  }

  void SetDtr(bool on) override {
    dtr_ = on;
    if (negotiating_) return;  // the set-up sends the level
    if (Lines()) {
      Control(on ? telnet::ctlDtrOn : telnet::ctlDtrOff);
      return;
    }
    if (!on && fd_ >= 0) Disconnect();
    if (on && fd_ < 0) Open();
  }

  void SetRts(bool on) override {
    rts_ = on;
    if (Lines()) Control(on ? telnet::ctlRtsOn : telnet::ctlRtsOff);
  }

  // The lines as the data read so far tells them (the notifications come in
  // the stream, in order with the data).
  bool Carrier() override {
    if (fd_ < 0 || eof_) return false;
    if (negotiating_) return false;
    if (!Lines()) return true;
    return codec_.HaveModemState() && (codec_.ModemState() & telnet::kMsDcd);
  }

  // Known once the negotiation is over; until then the offer stands.
  bool CarrierSignal() override {
    Pump();
    return telnet_ && (comPort_ || negotiating_);
  }

  bool Cts() override {
    if (Lines() && codec_.HaveModemState()) return codec_.ModemState() & telnet::kMsCts;
    return fd_ >= 0 && !eof_;
  }

  bool Dsr() override {
    if (Lines() && codec_.HaveModemState()) return codec_.ModemState() & telnet::kMsDsr;
    return fd_ >= 0 && !eof_;
  }

  void Break(uint32_t ms) override {
    if (!Lines()) return;  // a raw line cannot carry a break
    Control(telnet::ctlBreakOn);
    TheClock().Delay(ms);
    Control(telnet::ctlBreakOff);
  }

  bool SetFlow(FlowControl mode) override {
    flow_ = mode;
    if (!telnet_) return false;  // in-band XON/XOFF is done by the port itself
    if (Lines()) Control(FlowValue());
    return comPort_ || negotiating_;
  }

  // Emptying the buffer drops what has arrived here; bytes still in the
  // network or in the server are not chased (a UART's flush does not reach
  // the modem either), and queued output may hold Telnet commands, so it goes.
  void FlushIn() override {
    Pump();
    in_.clear();
    inAt_ = 0;
  }

  // Output that waited goes on, and the negotiation ends when its time is up.
  void Service() override {
    Flush();
    CheckNegotiation();
    Flush();
  }

  int PollFd() const override { return fd_ >= 0 && !eof_ ? fd_ : -1; }
  size_t PendingOut() const override { return out_.size() - outAt_ + held_.size(); }

 private:
  // Modem lines travel only once the server took the COM-port option; a
  // Telnet server without it is a line like raw TCP with Telnet framing.
  bool Lines() const { return telnet_ && comPort_ && !negotiating_ && fd_ >= 0; }

  uint8_t FlowValue() const {
    switch (flow_) {
      case FlowControl::Hardware: return telnet::ctlFlowHardware;
      case FlowControl::Software: return telnet::ctlFlowXonXoff;
      default: return telnet::ctlFlowNone;
    }
  }

  void SendLine() {
    out_ += telnet::Codec::SetBaudrate(line_.baud);
    out_ += telnet::Codec::SetDatasize(static_cast<uint8_t>(line_.dataBits));
    out_ += telnet::Codec::SetParity(ParityValue(line_.parity));
    out_ += telnet::Codec::SetStopsize(line_.stopBits == 2 ? telnet::stopTwo : telnet::stopOne);
  }

  void Control(uint8_t value) {
    out_ += telnet::Codec::SetControl(value);
    Flush();
  }

  void EndNegotiation() {
    negotiating_ = false;
    comPort_ = codec_.Local(telnet::kOptComPort) && !codec_.LocalPending(telnet::kOptComPort);
    if (comPort_) {
      SendLine();
      out_ += telnet::Codec::SetControl(dtr_ ? telnet::ctlDtrOn : telnet::ctlDtrOff);
      out_ += telnet::Codec::SetControl(rts_ ? telnet::ctlRtsOn : telnet::ctlRtsOff);
      out_ += telnet::Codec::SetControl(FlowValue());
      out_ += telnet::Codec::SetModemstateMask(telnet::kMsDcd | telnet::kMsCts | telnet::kMsDsr | telnet::kMsRi |
                                               telnet::kMsDeltaDcd);
    }
    out_ += held_;
    held_.clear();
    // Without the option, a DTR dropped meanwhile hangs up as on a raw line.
    if (!comPort_ && !dtr_) Disconnect();
  }

  void Flush() {
    while (fd_ >= 0 && outAt_ < out_.size()) {
      ssize_t n = send(fd_, out_.data() + outAt_, out_.size() - outAt_, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n > 0) {
        outAt_ += static_cast<size_t>(n);
      } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
        return;
      } else {
        SendFailed();
        return;
      }
    }
    out_.clear();
    outAt_ = 0;
  }

  void SendFailed() {
    if (errno == EPIPE || errno == ECONNRESET) Lost();
    else failed_ = true;
  }

  // The result of a recv(): true when bytes came; a close is a hang-up.
  bool Received(ssize_t n) {
    if (n > 0) return true;
    if (n == 0 || errno == ECONNRESET) Lost();
    else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) failed_ = true;
    return false;
  }

  void Decode(const uint8_t* raw, size_t n) {
    for (const auto& ev : codec_.Feed(raw, n))
      if (ev.kind == telnet::Event::Kind::Data) in_ += ev.data;
    out_ += codec_.TakeOutput();
  }

  size_t TakeStaged(uint8_t* buf, size_t n) {
    size_t k = std::min(n, in_.size() - inAt_);
    std::memcpy(buf, in_.data() + inAt_, k);
    inAt_ += k;
    if (inAt_ == in_.size()) {
      in_.clear();
      inAt_ = 0;
    }
    return k;
  }

  // Everything the socket has now is taken in (up to a bound), so the
  // modem state it carries is current.
  void Pump() {
    Flush();
    uint8_t buf[4096];
    while (fd_ >= 0 && !eof_ && in_.size() - inAt_ < kMaxPendingIn) {
      ssize_t n = recv(fd_, buf, sizeof buf, MSG_DONTWAIT);
      if (!Received(n)) break;
      if (telnet_) Decode(buf, static_cast<size_t>(n));
      else in_.append(reinterpret_cast<char*>(buf), static_cast<size_t>(n));
    }
    CheckNegotiation();
    Flush();
  }

  void CheckNegotiation() {
    if (!negotiating_ || fd_ < 0) return;
    if (!codec_.LocalPending(telnet::kOptComPort) || TheClock().NowMs() >= negotiateEnd_) EndNegotiation();
    else WakeBy(negotiateEnd_);
  }

  // The far end closed: that is a hang-up, not a device failure.
  void Lost() {
    eof_ = true;
    out_.clear();
    outAt_ = 0;
    held_.clear();
    negotiating_ = false;
    if (fd_ >= 0) {
      close(fd_);
      fd_ = -1;
    }
  }

  void Disconnect() {
    Flush();
    shutdown(fd_, SHUT_WR);
    uint8_t buf[512];
    while (recv(fd_, buf, sizeof buf, MSG_DONTWAIT) > 0) {
    }
    close(fd_);
    fd_ = -1;
    out_.clear();
    outAt_ = 0;
    held_.clear();
    in_.clear();
    inAt_ = 0;
    negotiating_ = false;
  }

  std::string host_;
  uint16_t port_;
  bool telnet_;
  bool comPort_ = false;
  bool negotiating_ = false;
  int64_t negotiateEnd_ = 0;
  LineSettings line_;
  int fd_ = -1;
  bool eof_ = false;
  bool failed_ = false;
  bool dtr_ = true;
  bool rts_ = true;
  FlowControl flow_ = FlowControl::None;
  telnet::Codec codec_{telnet::Codec::Role::Client};
  std::string out_;   // ready for the socket, from outAt_ on
  size_t outAt_ = 0;
  std::string held_;  // waiting for the negotiation to end
  std::string in_;    // taken in and not yet read, from inAt_ on
  size_t inAt_ = 0;
};

}  // namespace

std::unique_ptr<ComPort> OpenSocketPort(int portNumber, const std::string& host, uint16_t port, bool rfc2217,
                                        const PortOptions& options, int* status) {
  int dummy = 0;
  if (!status) status = &dummy;
  auto driver = std::make_unique<SocketDriver>(host, port, rfc2217, options.line);
  int rc = driver->Open();
  if (rc != 0) {
    *status = RecordedStatus(rc);
    return nullptr;
  }
  *status = 0;
  return std::make_unique<BufferedPort>(portNumber, options, std::move(driver));
}

}  // namespace kv
