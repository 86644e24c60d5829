/*
 * Serves one terminal at a time on a listening socket and joins it to the simulated service. Step
 * waits on both sockets, Read hands received bytes to the service, through the Telnet codec in
 * rfc2217 mode, and the service answers by calling back Send and SetCarrier, which queue bytes in
 * out_ for Flush. A failed send only records its reason in lost_, and Step closes the connection
 * at the end of the round. Listen has to succeed before Run or Step can accept anyone.
 */
#include "tools/hostsim/listener.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include "platform/dos/clock.h"

namespace kv::hostsim {

namespace {

void NonBlocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

std::string PeerName(const sockaddr_storage& ss) {
  char host[INET6_ADDRSTRLEN] = "?";
  uint16_t port = 0;
  if (ss.ss_family == AF_INET) {
    auto* a = reinterpret_cast<const sockaddr_in*>(&ss);
    inet_ntop(AF_INET, &a->sin_addr, host, sizeof host);
    port = ntohs(a->sin_port);
  } else if (ss.ss_family == AF_INET6) {
    auto* a = reinterpret_cast<const sockaddr_in6*>(&ss);
    inet_ntop(AF_INET6, &a->sin6_addr, host, sizeof host);
    port = ntohs(a->sin6_port);
  }
  return std::string(host) + ":" + std::to_string(port);
}

const char* ParityName(uint8_t p) {
  switch (p) {
    case telnet::parNone: return "N";
    case telnet::parOdd: return "O";
    case telnet::parEven: return "E";
    case telnet::parMark: return "M";
    case telnet::parSpace: return "S";
  }
  return "?";
}

}  // namespace

// Parses into a local address first, so spec keeps its old contents when the text is malformed.
bool ParseListenSpec(const std::string& text, ListenSpec& spec, std::string& error) {
  ListenAddress address;
  if (!ParseListenAddress(text, address, error)) return false;
  spec.rfc2217 = address.rfc2217;
  spec.host = address.host;
  spec.port = address.port;
  return true;
}

// The service gets a reference to this object while members declared after service_ are not yet
// built. It is therefore started in the body, where a callback to Send or SetCarrier finds them
// initialized.
LineServer::LineServer(const Fixture& fixture, Transcript& transcript, const ListenSpec& spec, const Options& options,
                       CommandRegistry commands)
    : spec_(spec), options_(options), service_(fixture, *this, transcript, std::move(commands)) {
  service_.Start();
  service_.Dtr(false);  // no terminal yet
}

LineServer::~LineServer() {
  if (clientFd_ >= 0) Close("server stopped");
  if (listenFd_ >= 0) ::close(listenFd_);
}

bool LineServer::Listen(std::string& error) {
  listenFd_ = ListenOn(spec_.host, spec_.port, port_, error);
  return listenFd_ >= 0;
}

// Only carrier detect varies; CTS and DSR are reported as on at all times.
uint8_t LineServer::ModemState() const {
  return static_cast<uint8_t>((carrier_ ? telnet::kMsDcd : 0) | telnet::kMsCts | telnet::kMsDsr);
}

void LineServer::Send(const std::string& bytes) {
  if (clientFd_ < 0) return;  // nobody on the line: the bytes are lost, as on a real one
  out_ += spec_.rfc2217 ? codec_.EncodeData(bytes) : bytes;
  Flush();
}

void LineServer::SetCarrier(bool up) {
  carrier_ = up;
  if (!spec_.rfc2217 || clientFd_ < 0) return;
  // The codec is told of the change even before the terminal has agreed to the option, so that its
  // record stays current. The resulting bytes are queued only after agreement.
  std::string n = codec_.NotifyModemstate(ModemState());
  if (comPort_) {
    out_ += n;
    Flush();
  }
}

void LineServer::Flush() {
  // A partial send drops just the bytes that went out and tries again. When the socket would
  // block, the rest stays in out_ and Step asks for POLLOUT to resume.
  while (clientFd_ >= 0 && lost_.empty() && !out_.empty()) {
    // MSG_NOSIGNAL turns a write to a closed peer into EPIPE; otherwise SIGPIPE would by default
    // end the process.
    ssize_t n = ::send(clientFd_, out_.data(), out_.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      out_.erase(0, static_cast<size_t>(n));
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
      return;
    } else {
      // Not closed here: Send() runs while the service is delivering output.
      // A peer that hung up while we were still talking is an ordinary close.
      lost_ = (errno == EPIPE || errno == ECONNRESET) ? std::string("connection closed")
                                                      : std::string("connection lost: ") + std::strerror(errno);
      out_.clear();
      return;
    }
  }
}

void LineServer::Accept() {
  sockaddr_storage ss{};
  socklen_t len = sizeof ss;
  int fd = accept4(listenFd_, reinterpret_cast<sockaddr*>(&ss), &len, SOCK_CLOEXEC);
  if (fd < 0) return;
  // The extra connection is accepted before it is turned away. Left pending, it would keep the
  // listening socket readable and make every wait in Step return at once.
  if (clientFd_ >= 0) {
    // A line has one terminal.
    service_.transcript().Error("a second connection from " + PeerName(ss) + " refused");
    ::close(fd);
    return;
  }
  NonBlocking(fd);
  int one = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  clientFd_ = fd;
  served_ = true;
  // These belong to one connection and start afresh. carrier_ is left alone, because the modem's
  // state outlives the terminal.
  out_.clear();
  lost_.clear();
  comPort_ = false;
  lineNote_.clear();
  service_.Note("connection from " + PeerName(ss));
  if (spec_.rfc2217) {
    codec_ = telnet::Codec(telnet::Codec::Role::Server);
    out_ += codec_.Start();
    codec_.NotifyModemstate(ModemState());  // the codec's idea of the lines, told once the option is agreed
    Flush();
  }
  // The terminal is there: its DTR is up until it says otherwise.
  service_.Dtr(true);
}

// The descriptor is cleared before the service hears of the close, so anything it sends in
// response is dropped by Send. Step passes lost_ itself as the reason, so lost_ must not be
// cleared here before Note has used it; Accept clears it for the next terminal.
void LineServer::Close(const std::string& why) {
  if (clientFd_ < 0) return;
  ::close(clientFd_);
  clientFd_ = -1;
  out_.clear();
  closedAtMs_ = NowMs();
  service_.Note(why);
  service_.Dtr(false);
}

void LineServer::NoteLine() {
  const telnet::ServerPortState& p = codec_.Port();
  std::string text = "line " + std::to_string(p.baud) + " " + std::to_string(p.dataSize) + "-" +
                     ParityName(p.parity) + "-" + (p.stopSize == telnet::stopTwo ? "2" : "1");
  if (text != lineNote_ && p.baud != 0) service_.Note(text);
  lineNote_ = text;
}

void LineServer::ComPortEvent(const telnet::Event& ev) {
  // Codes from kServerOffset up are the server's own replies, and the payload must hold a byte
  // before the next line reads it.
  if (ev.command >= telnet::kServerOffset || ev.payload.empty()) return;
  const uint8_t v = static_cast<uint8_t>(ev.payload[0]);
  switch (ev.command) {
    case telnet::cpSetBaudrate:
    case telnet::cpSetDatasize:
    case telnet::cpSetParity:
    case telnet::cpSetStopsize:
      NoteLine();
      break;
    case telnet::cpSetControl:
      if (v == telnet::ctlDtrOn || v == telnet::ctlDtrOff) service_.Dtr(v == telnet::ctlDtrOn);
      else if (v == telnet::ctlRtsOn || v == telnet::ctlRtsOff) service_.Rts(v == telnet::ctlRtsOn);
      else if (v == telnet::ctlBreakOn) service_.Break();
      break;
    default:
      break;
  }
}

void LineServer::Read() {
  uint8_t buf[4096];
  // Reads until the socket is drained or closed. Input can lead to Send, and a send that fails
  // there sets lost_, which ends this loop too.
  while (lost_.empty()) {
    ssize_t n = ::recv(clientFd_, buf, sizeof buf, MSG_DONTWAIT);
    if (n == 0) {
      Close("connection closed");
      return;
    }
    if (n < 0) {
      if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return;
      Close(errno == ECONNRESET ? std::string("connection closed")
                                : std::string("connection lost: ") + std::strerror(errno));
      return;
    }
    if (!spec_.rfc2217) {
      service_.Input(buf, static_cast<size_t>(n));
      if (clientFd_ < 0) return;
      continue;
    }
    bool agreed = false;
    for (const telnet::Event& ev : codec_.Feed(buf, static_cast<size_t>(n))) {
      switch (ev.kind) {
        case telnet::Event::Kind::Data: service_.Input(ev.data); break;
        case telnet::Event::Kind::ComPort: ComPortEvent(ev); break;
        case telnet::Event::Kind::Option:
          if (ev.option == telnet::kOptComPort && !comPort_ && codec_.Remote(telnet::kOptComPort))
            comPort_ = agreed = true;
          break;
        case telnet::Event::Kind::Command:
          if (ev.verb == telnet::kBrk) service_.Break();
          break;
      }
      if (clientFd_ < 0) return;
    }
    // The codec's negotiation replies are queued ahead of the modem state, so the terminal sees
    // the option settled before the first notification.
    out_ += codec_.TakeOutput();
    // Once the terminal has taken the option, tell it where the lines stand.
    if (agreed) out_ += codec_.NotifyModemstate(ModemState(), true);
    Flush();
    if (clientFd_ < 0) return;
  }
}

void LineServer::Step(int maxWaitMs) {
  int64_t wait = maxWaitMs;
  int64_t due = service_.NextDueMs();
  // With maxWaitMs 100 and work due in 30 ms the wait is 30; overdue work gives 0 rather than a
  // negative wait. INT64_MAX means nothing is scheduled.
  if (due != INT64_MAX) wait = std::min<int64_t>(wait, std::max<int64_t>(0, due - NowMs()));
  pollfd fds[2];
  int n = 0;
  fds[n++] = pollfd{listenFd_, POLLIN, 0};
  // POLLOUT is requested only with output waiting, since an idle socket is usually writable and
  // would end the wait immediately.
  if (clientFd_ >= 0) fds[n++] = pollfd{clientFd_, static_cast<short>(POLLIN | (out_.empty() ? 0 : POLLOUT)), 0};
  // On the program's clock, so a faster clock (KV_CLOCK_RATE) waits less.
  int rc = TheClock().WaitFor(fds, static_cast<size_t>(n), wait);
  if (rc > 0) {
    // Read comes before Accept so that a terminal which closed and reconnected within one wait is
    // seen to leave first. In the other order its new connection would be refused as a second one.
    if (n > 1 && (fds[1].revents & (POLLIN | POLLHUP | POLLERR))) Read();
    if (n > 1 && clientFd_ >= 0 && (fds[1].revents & POLLOUT)) Flush();
    if (fds[0].revents & POLLIN) Accept();
  }
  service_.Poll();
  if (clientFd_ >= 0 && !lost_.empty()) Close(lost_);
}

bool LineServer::Finished() const {
  if (!options_.once || !served_ || clientFd_ >= 0) return false;
  // An rfc2217 line is finished as soon as its terminal goes. A tcp line closed at 10000 with
  // graceMs 2000 is finished from 12000 on, unless a new connection arrives earlier.
  return spec_.rfc2217 || NowMs() - closedAtMs_ >= options_.graceMs;
}

void LineServer::Run(const volatile std::sig_atomic_t* stop) {
  while (!Finished() && !(stop && *stop)) Step(100);
}

}  // namespace kv::hostsim
