// B+ against ZMODEM over the same simulated line: the same random files at
// the same line speed, clean and with one byte in a thousand garbled.
//
// Ours: our terminal side (BPlusProtocol) downloading from the simulated
// host's B+ side through linesim's SimulatedLine on the test clock (line
// time). ZMODEM: Debian's lrzsz, sz sending to rz through the linesim
// program (wall-clock time). Each throughput is shown as a fraction of the
// line's capacity (bits per second / 10 bytes a second), and B+/ZMODEM.
//
//   bplus_vs_zmodem [--quick]     (--quick: the 9600 bit/s case only)

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bplus/transfer.h"
#include "platform/comms/com_port.h"
#include "platform/dos/clock.h"
#include "tools/hostsim/bplus_dce.h"
#include "tools/linesim/sim_line.h"

namespace {

using namespace kv;

// A linear congruential generator modulo 2^32, so one seed gives the same bytes on each run. The
// byte is taken from bits 16 to 23 because the lowest bits of such a generator repeat after very
// few steps.
std::string RandomFile(size_t n, uint32_t seed) {
  std::string s(n, '\0');
  for (char& c : s) {
    seed = seed * 1103515245u + 12345u;
    c = static_cast<char>(seed >> 16);
  }
  return s;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Seconds of line time for our download, or a negative value on failure.
double OursSeconds(const std::string& data, uint32_t bps, uint32_t corruptPerMillion, const std::string& dir) {
  // The clock starts at 1000000 ms, the same figure that is subtracted when the seconds are worked
  // out below; the two must change together. The inner block destroys the port, line and host
  // before SetClock(nullptr) and before the clock itself goes.
  TestClock clock(1000000);
  SetClock(&clock);
  double seconds = -1;
  {
    PortOptions options;
    options.line.baud = bps;
    InProcessLine line = MakeInProcessLine(0, options);
    linesim::LaneSettings lane{bps, corruptPerMillion, 0, 0, 1991};
    linesim::SimulatedLine sim(*line.dce, linesim::Both(lane));
    hostsim::Transcript transcript;
    hostsim::BpJob job;
    job.fileName = "BENCH.BIN";
    job.data = data;
    job.params[0] = 2;  // the host sends with a window of two
    if (corruptPerMillion > 0) job.params[2] = 4;  // 512-byte blocks on a noisy line
    hostsim::BpDce host(sim, job, transcript);
    bplus::BPlusProtocol t(*line.dte, bplus::LinkHooks{}, bplus::FileExistsAnswer::Overwrite, [&] { return dir; });
    host.Start();
    bool ran = false;
    // Six hours of simulated time, 21600000 ms, bound a transfer that never finishes.
    const int64_t limit = clock.NowMs() + 6 * 3600 * 1000;
    // Both ends must be done: our session has returned true and the host has finished its side.
    // Leaving on ran alone would drop whatever the host still has to do.
    while (clock.NowMs() < limit && !(ran && host.host().Finished())) {
      uint8_t c = 0;
      if (!line.dte->PeekChar(c)) {
        clock.Idle();
        continue;
      }
      line.dte->GetChar(c);
      // ENQ (05h) is answered at once, while DLE (10h) hands the line to the protocol for a
      // session. A session that returns false leaves ran unset, so the loop goes on listening for
      // another.
      if (c == 0x05) t.AnswerEnq();
      else if (c == 0x10 && t.RunHostSession()) ran = true;
    }
    // Time counts only when the protocol reports success and the file on disk matches byte for
    // byte.
    if (t.TransferOk() && ReadAll(dir + "/BENCH.BIN") == data) seconds = (clock.NowMs() - 1000000) / 1000.0;
  }
  SetClock(nullptr);
  return seconds;
}

// The port is left at 0, so the kernel picks a free one and getsockname reads it back for the
// caller. The caller owns the returned socket.
int ListenLoopback(int& port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  ::listen(fd, 1);
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  port = ntohs(a.sin_port);
  return fd;
}

int ConnectLoopback(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(port));
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Starts a program with the socket as both its input and its output, and returns its pid without
// waiting. The parent keeps its own copy of fd and has to close it. args is taken by value so that
// the child can pass writable strings to execvp.
pid_t RunOnSocket(int fd, const std::string& dir, std::vector<std::string> args) {
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(fd, 0);
    ::dup2(fd, 1);
    int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 2);
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  return pid;
}

// Wall-clock seconds for sz to rz over the linesim program, or negative.
double ZmodemSeconds(const std::string& data, uint32_t bps, double corrupt, const std::string& dir) {
  const std::string src = dir + "/send", dst = dir + "/recv";
  std::filesystem::create_directories(src);
  std::filesystem::create_directories(dst);
  std::ofstream(src + "/BENCH.BIN", std::ios::binary) << data;
  // The folder is shared by successive runs, so a file left from an earlier one must not pass for
  // this run's result.
  std::filesystem::remove(dst + "/BENCH.BIN");

  int farPort = 0;
  // Listening starts before the relay is forked, so its connection can queue here until accept
  // takes it.
  int far = ListenLoopback(farPort);
  int out[2];
  if (::pipe(out) != 0) return -1;
  pid_t relay = ::fork();
  if (relay == 0) {
    ::dup2(out[1], 1);
    int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 2);
    // These strings are named because execl gets pointers into them. A corrupt value of 0.001
    // becomes the text 0.001000.
    const std::string connect = "tcp://127.0.0.1:" + std::to_string(farPort);
    const std::string rate = std::to_string(corrupt);
    const std::string speed = std::to_string(bps);
    ::execl(KV_LINESIM, "linesim", "--listen", "tcp://127.0.0.1:0", "--connect", connect.c_str(), "--bps",
            speed.c_str(), "--corrupt", rate.c_str(), "--seed", "1991", "--once", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(out[1]);
  // The relay's first output is read as its port number. The parent has closed its own write end
  // by now, so a relay that dies early gives end of file instead of a read that waits forever. The
  // spare zero byte ends the text for atoi.
  char buf[64] = {};
  ssize_t n = ::read(out[0], buf, sizeof buf - 1);
  ::close(out[0]);
  const int relayPort = n > 0 ? std::atoi(buf) : 0;
  const auto start = std::chrono::steady_clock::now();
  int senderFd = ConnectLoopback(relayPort);
  int receiverFd = ::accept(far, nullptr, nullptr);
  ::close(far);
  pid_t receiver = RunOnSocket(receiverFd, dst, {"rz", "-q", "-y", "-b"});
  pid_t sender = RunOnSocket(senderFd, src, {"sz", "-q", "-b", "BENCH.BIN"});
  ::close(senderFd);
  ::close(receiverFd);
  // A ZMODEM pair that stalls on a noisy line is given up after five times
  // the line's own time.
  const double give = 5.0 * data.size() / (bps / 10.0) + 30;
  int left = 2;
  bool gaveUp = false;
  while (left > 0) {
    int status = 0;
    // Waiting for any child can also reap the relay, which is not counted in left. WNOHANG keeps
    // the loop turning so that the time limit is checked about every 20 ms.
    pid_t done = ::waitpid(-1, &status, WNOHANG);
    if (done == sender || done == receiver) {
      --left;
      continue;
    }
    // For 64 KiB at 9600 bit/s the limit is 5 * 65536 / 960 + 30, about 371 seconds. The loop
    // continues after the kill until both programs are reaped, and gaveUp keeps the signals from
    // being sent twice.
    if (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() > give && !gaveUp) {
      gaveUp = true;
      ::kill(sender, SIGKILL);
      ::kill(receiver, SIGKILL);
    }
    ::usleep(20000);
  }
  if (gaveUp) {
    ::kill(relay, SIGTERM);
    ::waitpid(relay, nullptr, 0);
    return -1;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ::kill(relay, SIGTERM);
  ::waitpid(relay, nullptr, 0);
  // The programs' exit statuses are not looked at; the received file alone decides.
  return ReadAll(dst + "/BENCH.BIN") == data ? seconds : -1;
}

}  // namespace

int main(int argc, char** argv) {
  const bool quick = argc > 1 && std::string(argv[1]) == "--quick";
  struct Case {
    size_t bytes;
    uint32_t bps;
  };
  std::vector<Case> cases = {{64 * 1024, 9600}, {256 * 1024, 57600}, {1024 * 1024, 115200}};
  if (quick) cases.resize(1);
  const std::string dir = (std::filesystem::temp_directory_path() / ("kvbench." + std::to_string(::getpid()))).string();
  std::filesystem::create_directories(dir + "/ours");
  std::printf("%-9s %-7s %-6s %10s %10s %8s\n", "file", "bit/s", "line", "B+", "ZMODEM", "B+/ZM");
  std::fflush(stdout);
  for (const Case& c : cases) {
    // Seeding with the size gives both protocols, and later runs, the same data.
    const std::string data = RandomFile(c.bytes, static_cast<uint32_t>(c.bytes));
    for (uint32_t ppm : {0u, 1000u}) {
      const double capacity = c.bps / 10.0;
      const double ours = OursSeconds(data, c.bps, ppm, dir + "/ours");
      const double theirs = ZmodemSeconds(data, c.bps, ppm / 1e6, dir + "/zm");
      // At 9600 bit/s capacity is 960 bytes a second, so 65536 bytes in 80 seconds are 819.2 a
      // second, or 85.3%.
      auto frac = [&](double s) { return s > 0 ? c.bytes / s / capacity * 100 : 0.0; };
      char oursText[32], theirsText[32];
      std::snprintf(oursText, sizeof oursText, ours > 0 ? "%.1f%%" : "failed", frac(ours));
      std::snprintf(theirsText, sizeof theirsText, theirs > 0 ? "%.1f%%" : "failed", frac(theirs));
      char ratio[32] = "-";
      // The byte count cancels out, so the ratio of throughputs is the inverse ratio of times: 80
      // seconds for B+ against 100 for ZMODEM gives 1.250, above 1 when B+ is faster.
      if (ours > 0 && theirs > 0) std::snprintf(ratio, sizeof ratio, "%.3f", theirs / ours);
      std::printf("%-9s %-7u %-6s %10s %10s %8s\n", (std::to_string(c.bytes / 1024) + " KiB").c_str(), c.bps,
                  ppm ? "1/1000" : "clean", oursText, theirsText, ratio);
      std::fflush(stdout);
    }
  }
  std::filesystem::remove_all(dir);
  return 0;
}
