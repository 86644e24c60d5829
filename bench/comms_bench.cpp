// Throughput of the comms layer over tcp:// and rfc2217://, both ways,
// beside socat moving the same bytes over the same loopback.
//
//   comms_bench [--mb 64]
//
// The far end is a server in this program: it sends the bytes (receive
// runs) or takes them (send runs), with the Telnet framing for rfc2217://,
// and times each run from the connection to the last byte. Our side opens
// the port as kvonline does (4096-byte buffers, unbuffered puts, no flow
// control) and reads it a character at a time as the session does (or in
// blocks), or sends it in 4096-byte blocks as the file transfer does. socat does the
// same with `socat -u TCP:... STDOUT` and `socat -u FILE TCP:...`. The data
// holds every byte but FFh, so a Telnet peer and socat count it alike.

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_util.h"
#include "platform/comms/open_port.h"
#include "platform/comms/telnet.h"
#include "platform/dos/clock.h"

namespace {

using namespace kv::bench;
using kv::telnet::Codec;

std::string Payload(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i % 255);
  return s;
}

// The far end: one connection, one run.
class Server {
 public:
  enum class Mode { SendToClient, TakeFromClient };

  Server(Mode mode, bool telnet, const std::string* data) : mode_(mode), telnet_(telnet), data_(data) {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listenFd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(listenFd_, 1);
    socklen_t len = sizeof a;
    ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { Run(); });
  }
  ~Server() {
    if (thread_.joinable()) thread_.join();
    ::close(listenFd_);
  }

  uint16_t port() const { return port_; }
  // Waits for the run to end: its seconds, or -1 when the bytes were not
  // all there.
  double Result() {
    thread_.join();
    return ok_ ? seconds_ : -1;
  }

 private:
  void Run() {
    int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return;
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    double start = NowSeconds();
    Codec codec(Codec::Role::Server);
    // Taking bytes, the server only answers: socat -u never reads, and a
    // socket closed with unread bytes is reset, losing what is in flight.
    std::string out = telnet_ && mode_ == Mode::SendToClient ? codec.Start() : "";
    size_t next = 0;     // of the data still to queue
    size_t counted = 0;  // data bytes taken from the client
    const size_t total = data_->size();
    bool shut = false;
    char buf[65536];
    for (;;) {
      if (mode_ == Mode::SendToClient && out.size() < 65536 && next < total) {
        size_t n = std::min<size_t>(65536, total - next);
        std::string_view chunk(data_->data() + next, n);
        out += telnet_ ? codec.EncodeData(chunk) : std::string(chunk);
        next += n;
      }
      if (mode_ == Mode::SendToClient && next == total && out.empty() && !shut) {
        ::shutdown(fd, SHUT_WR);
        shut = true;
      }
      pollfd p{fd, static_cast<short>(POLLIN | (out.empty() ? 0 : POLLOUT)), 0};
      if (::poll(&p, 1, 10000) <= 0) break;
      if (p.revents & POLLOUT) {
        ssize_t n = ::send(fd, out.data(), out.size(), MSG_NOSIGNAL);
        if (n < 0 && errno != EAGAIN && errno != EINTR) break;
        if (n > 0) out.erase(0, static_cast<size_t>(n));
      }
      if (p.revents & (POLLIN | POLLHUP | POLLERR)) {
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) {
          // The client closed: a receive run ends here.
          if (mode_ == Mode::SendToClient) ok_ = shut;
          break;
        }
        if (telnet_) {
          for (const auto& ev : codec.Feed(reinterpret_cast<uint8_t*>(buf), static_cast<size_t>(n)))
            if (ev.kind == kv::telnet::Event::Kind::Data) counted += ev.data.size();
          out += codec.TakeOutput();
        } else {
          counted += static_cast<size_t>(n);
        }
        if (mode_ == Mode::TakeFromClient && counted >= total) {
          ok_ = counted == total;
          break;
        }
      }
    }
    seconds_ = NowSeconds() - start;
    if (!ok_) std::fprintf(stderr, "comms_bench: the run ended with %zu of %zu bytes\n", counted, total);
    ::close(fd);
  }

  Mode mode_;
  bool telnet_;
  const std::string* data_;
  int listenFd_ = -1;
  uint16_t port_ = 0;
  std::thread thread_;
  double seconds_ = 0;
  bool ok_ = false;
};

std::unique_ptr<kv::ComPort> OpenAsKvonline(uint16_t port, bool telnet) {
  kv::PortOptions options;
  options.line.baud = 115200;
  options.rxBufferSize = 4096;
  options.txBufferSize = 4096;
  int status = 0;
  auto p = kv::OpenSocketPort(0, "127.0.0.1", port, telnet, options, &status);
  if (!p) {
    std::fprintf(stderr, "comms_bench: cannot open the port (%d)\n", status);
    return nullptr;
  }
  p->SetBuffered(false);
  p->SetFlow(kv::FlowControl::None, 3700, 1024);
  return p;
}

// Our side receiving, a character at a time or in blocks: MB/s, or -1.
double OursReceive(bool telnet, const std::string& data, bool blocks) {
  Server server(Server::Mode::SendToClient, telnet, &data);
  {
    auto port = OpenAsKvonline(server.port(), telnet);
    if (!port) return -1;
    size_t got = 0;
    bool same = true;
    std::vector<uint8_t> block(65536);
    while (got < data.size()) {
      uint8_t c;
      if (blocks) {
        size_t n = port->GetBlock(block.data(), std::min(block.size(), data.size() - got));
        same = same && std::memcmp(block.data(), data.data() + got, n) == 0;
        got += n;
        if (n == 0) kv::TheClock().Idle();
      } else if (port->GetChar(c)) {
        same = same && c == static_cast<uint8_t>(data[got]);
        ++got;
      } else {
        kv::TheClock().Idle();
      }
    }
    if (!same) std::fprintf(stderr, "comms_bench: received bytes differ from those sent\n");
  }
  double s = server.Result();
  return s > 0 ? static_cast<double>(data.size()) / 1e6 / s : -1;
}

// Our side sending in 4096-byte blocks: MB/s, or -1.
double OursSend(bool telnet, const std::string& data) {
  Server server(Server::Mode::TakeFromClient, telnet, &data);
  {
    auto port = OpenAsKvonline(server.port(), telnet);
    if (!port) return -1;
    for (size_t at = 0; at < data.size(); at += 4096)
      if (!port->PutString(std::string_view(data).substr(at, 4096))) return -1;
    // Everything handed to the line before the port closes.
    double until = NowSeconds() + 60;
    while (port->OutBuffUsed() > 0 && NowSeconds() < until) kv::TheClock().Idle();
    double s = server.Result();
    return s > 0 ? static_cast<double>(data.size()) / 1e6 / s : -1;
  }
}

double SocatReceive(bool telnet, const std::string& data) {
  Server server(Server::Mode::SendToClient, telnet, &data);
  TimeShell("socat -u TCP:127.0.0.1:" + std::to_string(server.port()) + " STDOUT >/dev/null");
  double s = server.Result();
  return s > 0 ? static_cast<double>(data.size()) / 1e6 / s : -1;
}

double SocatSend(bool telnet, const std::string& data, const std::string& file) {
  Server server(Server::Mode::TakeFromClient, telnet, &data);
  TimeShell("socat -u FILE:" + file + " TCP:127.0.0.1:" + std::to_string(server.port()));
  double s = server.Result();
  return s > 0 ? static_cast<double>(data.size()) / 1e6 / s : -1;
}

}  // namespace

int main(int argc, char** argv) {
  const size_t mb = static_cast<size_t>(std::atol(Option(argc, argv, "--mb", "64").c_str()));
  if (!Have("socat")) {
    std::fprintf(stderr, "comms_bench: socat is needed as the reference (apt-get install socat)\n");
    return 1;
  }
  const std::string data = Payload(mb * 1000 * 1000);
  ScratchDir dir;
  const std::string file = dir / "data.bin";
  WriteFile(file, data);

  PrintHeader("The comms layer on loopback, MB/s, " + std::to_string(mb) + " MB a run (target: at least 50 MB/s)",
              "socat");
  for (bool telnet : {false, true}) {
    const std::string scheme = telnet ? "rfc2217://" : "tcp://";
    PrintRow(scheme + " receive, a character at a time", OursReceive(telnet, data, false), SocatReceive(telnet, data));
    PrintRow(scheme + " receive, 64 kB GetBlock", OursReceive(telnet, data, true), SocatReceive(telnet, data));
    PrintRow(scheme + " send, 4096-byte PutString", OursSend(telnet, data), SocatSend(telnet, data, file));
  }
  return 0;
}
