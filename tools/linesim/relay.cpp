/*
 * Runs a poll loop that carries bytes between a terminal socket and a far socket through two
 * Lanes. Each Step waits for a socket or for the next item due in a lane, reads what came into the
 * lanes, and lets Deliver move what has arrived into each side's `out` buffer, which FlushSide
 * sends. Hang-ups travel as lane actions that set closeTerminal_ or closeFar_, and Deliver acts on
 * those flags after flushing. The two lanes are made together in Accept and dropped together in
 * CloseBoth, so a null toFar_ means there is no connection.
 */
#include "tools/linesim/relay.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/comms/listen_socket.h"
#include "platform/dos/clock.h"

namespace kv::linesim {

namespace {

void NonBlocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

// Nagle's algorithm could hold back small sends until earlier ones are acknowledged, which would
// blur the pacing done by the lanes.
void NoDelay(int fd) {
  int one = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

// The clock counts milliseconds, so this moves in steps of 1000. At 115200 bps a byte takes 86
// microseconds, and about eleven bytes fall due together in one step.
int64_t NowUs() { return TheClock().NowMs() * 1000; }

// A ComPort command's answer from the access server: the command + 100.
bool IsServerAnswer(uint8_t command) { return command >= telnet::kServerOffset; }

}  // namespace

// On failure `spec` is left as it was and `error` comes from ParseListenAddress.
bool ParseEndpoint(const std::string& text, PortSpec& spec, std::string& error) {
  ListenAddress address;
  if (!ParseListenAddress(text, address, error)) return false;
  spec.kind = address.rfc2217 ? PortSpec::Kind::Rfc2217 : PortSpec::Kind::Tcp;
  spec.host = address.host;
  spec.port = address.port;
  return true;
}

Relay::Relay(const RelayOptions& options) : options_(options) {}

Relay::~Relay() {
  CloseBoth("relay stopped");
  if (listenFd_ >= 0) ::close(listenFd_);
}

bool Relay::Listen(std::string& error) {
  listenFd_ = ListenOn(options_.listen.host, options_.listen.port, port_, error);
  return listenFd_ >= 0;
}

// Tries the resolved addresses in turn until one connects. The socket becomes non-blocking only
// after connect, so the call waits for the outcome and the relay does nothing else meanwhile.
bool Relay::ConnectFar() {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICSERV;
  addrinfo* res = nullptr;
  const std::string port = std::to_string(options_.connect.port);
  if (getaddrinfo(options_.connect.host.c_str(), port.c_str(), &hints, &res) != 0) return false;
  for (addrinfo* ai = res; ai && far_.fd < 0; ai = ai->ai_next) {
    int fd = socket(ai->ai_family, ai->ai_socktype | SOCK_CLOEXEC, ai->ai_protocol);
    if (fd < 0) continue;
    if (connect(fd, ai->ai_addr, ai->ai_addrlen) == 0) far_.fd = fd;
    else ::close(fd);
  }
  freeaddrinfo(res);
  if (far_.fd < 0) return false;
  NonBlocking(far_.fd);
  NoDelay(far_.fd);
  return true;
}

void Relay::Accept() {
  int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
  if (fd < 0) return;
  if (terminal_.fd >= 0) {
    ::close(fd);  // one terminal per line
    return;
  }
  // The far end is reached before any connection state is set up, so a failure only has to close
  // the new socket.
  if (!ConnectFar()) {
    std::fprintf(stderr, "linesim: cannot reach the far end %s:%u\n", options_.connect.host.c_str(),
                 options_.connect.port);
    ::close(fd);
    return;
  }
  NonBlocking(fd);
  NoDelay(fd);
  terminal_.fd = term_ = fd;
  served_ = true;
  carrierSeen_ = false;
  closeTerminal_ = closeFar_ = false;
  // New lanes start again from the configured seeds, so each connection meets the same sequence of
  // faults for the same traffic.
  toFar_ = std::make_unique<Lane>(options_.line.toFar);
  toNear_ = std::make_unique<Lane>(options_.line.toNear);

  terminal_.rfc2217 = options_.listen.kind == PortSpec::Kind::Rfc2217;
  far_.rfc2217 = options_.connect.kind == PortSpec::Kind::Rfc2217;
  terminal_.codec = terminal_.rfc2217 ? std::make_unique<telnet::Codec>(telnet::Codec::Role::Server) : nullptr;
  far_.codec = far_.rfc2217 ? std::make_unique<telnet::Codec>(telnet::Codec::Role::Client) : nullptr;
  terminal_.out = terminal_.codec ? terminal_.codec->Start() : "";
  far_.out = far_.codec ? far_.codec->Start() : "";
  if (far_.rfc2217 && !terminal_.rfc2217) {
    // A raw TCP terminal holds DTR and RTS up while it is connected.
    far_.out += telnet::Codec::SetControl(telnet::ctlDtrOn) + telnet::Codec::SetControl(telnet::ctlRtsOn);
  }
  // A raw TCP far end has no way to report modem state, so one notification is made up here. It
  // goes straight into `out`, past the lane and its delay.
  if (terminal_.rfc2217 && !far_.rfc2217)
    terminal_.out += telnet::Codec::ComPort(telnet::cpNotifyModemstate + telnet::kServerOffset,
                                            std::string(1, static_cast<char>(telnet::kMsDcd | telnet::kMsDsr |
                                                                              telnet::kMsCts)));
  FlushSide(terminal_);
  FlushSide(far_);
}

// Reads what a side sent: its data goes into the lane toward the other
// side, its other Telnet events are handed back. A side that hung up is
// closed, and the other follows once what was sent before has arrived.
std::vector<telnet::Event> Relay::Take(Side& side, Lane& toward, bool& closeOther) {
  char buf[4096];
  ssize_t n = ::recv(side.fd, buf, sizeof buf, MSG_DONTWAIT);
  // Zero is an orderly hang-up. Errors that only mean "nothing now" are left for the next poll;
  // any other error counts as a hang-up.
  if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
    // The reference is to a member of the Relay, which also owns the lane, so it is still valid
    // when the action runs. Queuing it behind the data keeps the other side open until the last
    // bytes have crossed.
    toward.PushAction([&closeOther] { closeOther = true; }, NowUs());
    ::close(side.fd);
    side.fd = -1;
    if (&side == &terminal_) term_ = -1;
    return {};
  }
  if (n < 0) return {};
  const int64_t now = NowUs();
  if (!side.codec) {
    toward.Push(std::string_view(buf, static_cast<size_t>(n)), now);
    return {};
  }
  std::vector<telnet::Event> rest;
  for (telnet::Event& ev : side.codec->Feed(reinterpret_cast<uint8_t*>(buf), static_cast<size_t>(n))) {
    if (ev.kind == telnet::Event::Kind::Data) toward.Push(ev.data, now);
    else rest.push_back(std::move(ev));
  }
  // What the codec itself has to say goes back to the same side directly, without passing through
  // a lane.
  side.out += side.codec->TakeOutput();
  return rest;
}

void Relay::ReadTerminal() {
  for (const telnet::Event& ev : Take(terminal_, *toFar_, closeFar_)) {
    if (ev.kind == telnet::Event::Kind::ComPort && far_.rfc2217 && !IsServerAnswer(ev.command)) {
      // The codec has answered the terminal itself; the command goes on.
      std::string cmd = telnet::Codec::ComPort(ev.command, ev.payload);
      // The command is already in its Telnet form, so it is appended to `out` as it is, while data
      // bytes are encoded in Deliver. The lambda holds its own copy because the event is gone by
      // the time it runs.
      toFar_->PushAction([this, cmd] { far_.out += cmd; }, NowUs());
    }
  }
}

void Relay::ReadFar() {
  for (const telnet::Event& ev : Take(far_, *toNear_, closeTerminal_)) {
    if (ev.kind != telnet::Event::Kind::ComPort || ev.command != telnet::cpNotifyModemstate + telnet::kServerOffset ||
        ev.payload.empty())
      continue;
    const uint8_t state = static_cast<uint8_t>(ev.payload[0]);
    if (terminal_.rfc2217) {
      std::string note = telnet::Codec::ComPort(ev.command, ev.payload);
      toNear_->PushAction([this, note] { terminal_.out += note; }, NowUs());
    } else {
      // A raw TCP terminal's carrier is its connection.
      const bool dcd = state & telnet::kMsDcd;
      // Only a drop after carrier has been up closes the terminal. Reports of off, on, off queue
      // the close at the third; the first off just means no call is up yet.
      if (dcd) carrierSeen_ = true;
      if (!dcd && carrierSeen_) toNear_->PushAction([this] { closeTerminal_ = true; }, NowUs());
    }
  }
}

void Relay::Deliver() {
  if (!toFar_) return;
  const int64_t now = NowUs();
  toFar_->Deliver(now, [this](const std::string& bytes) {
    far_.out += far_.codec ? far_.codec->EncodeData(bytes) : bytes;
  });
  toNear_->Deliver(now, [this](const std::string& bytes) {
    terminal_.out += terminal_.codec ? terminal_.codec->EncodeData(bytes) : bytes;
  });
  FlushSide(terminal_);
  FlushSide(far_);
  // The flags are set by actions run in the Deliver calls above, so this test comes after them and
  // after the flush.
  if (closeTerminal_ || closeFar_) CloseBoth(closeTerminal_ ? "the far end hung up" : "the terminal hung up");
}

// Sends until the buffer is empty or the socket is full; the rest stays in `out`, which makes Step
// ask for POLLOUT. On a lasting error the buffer is dropped but the descriptor stays open, and
// closing it is left to Take or CloseBoth.
void Relay::FlushSide(Side& side) {
  while (side.fd >= 0 && !side.out.empty()) {
    ssize_t n = ::send(side.fd, side.out.data(), side.out.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      side.out.erase(0, static_cast<size_t>(n));
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
      return;
    } else {
      side.out.clear();
      return;
    }
  }
}

// Lane counters run from the start of the connection, so this must be called once for each pair of
// lanes, before they are reset.
void Relay::AddStats() {
  if (!toFar_) return;
  auto add = [](Lane::Stats& total, const Lane::Stats& s) {
    total.bytes += s.bytes;
    total.corrupted += s.corrupted;
    total.dropped += s.dropped;
  };
  add(toFarTotal_, toFar_->stats());
  add(toNearTotal_, toNear_->stats());
}

void Relay::CloseBoth(const std::string& why) {
  // Makes a repeated call do nothing, as when the destructor runs after Deliver has already closed
  // the connection.
  if (terminal_.fd < 0 && far_.fd < 0 && !toFar_) return;
  for (Side* s : {&terminal_, &far_}) {
    FlushSide(*s);
    if (s->fd >= 0) ::close(s->fd);
    s->fd = -1;
    s->out.clear();
    s->codec.reset();
  }
  term_ = -1;
  AddStats();
  toFar_.reset();
  toNear_.reset();
  closeTerminal_ = closeFar_ = false;
  std::fprintf(stderr, "linesim: connection closed (%s)\n", why.c_str());
}

void Relay::Step(int maxWaitMs) {
  pollfd fds[3];
  int n = 0;
  // The listener is always entry 0, while the sides take the next places only when open, so their
  // indexes are kept. With revents preset to 0, a failed or interrupted poll reads as no event.
  fds[n++] = {listenFd_, POLLIN, 0};
  const int termAt = terminal_.fd >= 0 ? n : -1;
  if (terminal_.fd >= 0)
    fds[n++] = {terminal_.fd, static_cast<short>(POLLIN | (terminal_.out.empty() ? 0 : POLLOUT)), 0};
  const int farAt = far_.fd >= 0 ? n : -1;
  if (far_.fd >= 0) fds[n++] = {far_.fd, static_cast<short>(POLLIN | (far_.out.empty() ? 0 : POLLOUT)), 0};

  int64_t wait = maxWaitMs;
  if (toFar_) {
    const int64_t due = std::min(toFar_->NextDueUs(), toNear_->NextDueUs());
    // Rounds up to whole milliseconds, since rounding down would make poll spin just before an
    // item is due: 4166 microseconds gives (4166 + 999) / 1000 = 5. An overdue item gives 0.
    if (due != INT64_MAX) wait = std::clamp<int64_t>((due - NowUs() + 999) / 1000, 0, maxWaitMs);
  }
  ::poll(fds, static_cast<nfds_t>(n), static_cast<int>(wait));
  if (fds[0].revents & POLLIN) Accept();
  // A side accepted in this step was not polled, so its index is -1 and it is first read in the
  // next step.
  if (termAt >= 0 && terminal_.fd >= 0 && (fds[termAt].revents & (POLLIN | POLLHUP | POLLERR))) ReadTerminal();
  if (farAt >= 0 && far_.fd >= 0 && (fds[farAt].revents & (POLLIN | POLLHUP | POLLERR))) ReadFar();
  Deliver();
}

// Each wait is at most 200 ms, which bounds how long a stop request can go unnoticed there. `stop`
// may be null.
void Relay::Run(const volatile std::sig_atomic_t* stop) {
  while (!Finished() && !(stop && *stop)) Step(200);
}

}  // namespace kv::linesim
