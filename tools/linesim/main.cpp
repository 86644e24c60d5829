// linesim: a simulated serial line between two sockets.
//
//   linesim --listen tcp://127.0.0.1:PORT|rfc2217://... --connect tcp://HOST:PORT|rfc2217://...
//           [--bps N] [--corrupt RATE] [--drop RATE] [--faults both|near|far|packets] [--delay MS] [--seed N]
//           [--once] [--allow-remote]
//
// With PORT 0 the chosen port is printed on stdout as the first line.

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/comms/listen_socket.h"
#include "tools/linesim/relay.h"

namespace {

// The handler may only store to a volatile sig_atomic_t; the Relay::Run loop reads it between
// steps.
volatile std::sig_atomic_t gStop = 0;

void OnSignal(int) { gStop = 1; }

// Gives 2, the exit code for bad arguments, so main can return it directly. An empty `why` prints
// the usage alone, as --help does before returning 0 itself.
int Usage(const std::string& why) {
  if (!why.empty()) std::fprintf(stderr, "linesim: %s\n", why.c_str());
  std::fprintf(stderr,
               "usage: linesim --listen tcp://HOST:PORT|rfc2217://HOST:PORT --connect tcp://HOST:PORT|rfc2217://HOST:PORT\n"
               "               [--bps N] [--corrupt RATE] [--drop RATE] [--faults both|near|far|packets] [--delay MS]\n"
               "               [--seed N] [--once] [--allow-remote]\n");
  return 2;
}

// Accepts a whole decimal number within [lo, hi]. The *text test rejects "", for which strtoll
// also leaves end at the terminator. A number too big for long long comes back as the type's
// limit, which the callers' narrower ranges then refuse. `out` is written even when the result is
// false.
bool Number(const char* text, long long lo, long long hi, long long& out) {
  char* end = nullptr;
  out = std::strtoll(text, &end, 10);
  return *text && *end == '\0' && out >= lo && out <= hi;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace kv::linesim;
  RelayOptions options;
  std::string listen, connect;
  LaneSettings lane;
  std::string faults = "both";
  bool allowRemote = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--once") {
      options.once = true;
      continue;
    }
    if (a == "--allow-remote") {
      allowRemote = true;
      continue;
    }
    if (a == "--help" || a == "-h") {
      Usage("");
      return 0;
    }
    // Every option from here on takes a value, and the ++i below steps over it so that it isn't
    // read as an option.
    if (i + 1 >= argc) return Usage(a + " needs a value");
    const char* v = argv[++i];
    long long n = 0;
    uint32_t rate = 0;
    if (a == "--listen") listen = v;
    else if (a == "--connect") connect = v;
    else if (a == "--bps") {
      // At the upper limit of 10,000,000 a byte takes 10,000,000 / 10,000,000 = 1 microsecond in
      // Lane::ByteUs; anything faster would round down to 0, which is the same as no limit.
      if (!Number(v, 0, 10'000'000, n)) return Usage("--bps takes bits per second (0: no limit)");
      lane.bitsPerSecond = static_cast<uint32_t>(n);
    } else if (a == "--corrupt" || a == "--drop") {
      // Both spellings end as parts per million: 0.001 and 1/1000 each give 1000.
      if (!ParseRate(v, rate)) return Usage(a + " takes a rate such as 0.001 or 1/1000");
      (a == "--corrupt" ? lane.corruptPerMillion : lane.dropPerMillion) = rate;
    } else if (a == "--faults") {
      faults = v;
      if (faults != "both" && faults != "near" && faults != "far" && faults != "packets")
        return Usage("--faults takes both, near (what the far end sends), far (what the terminal sends) or packets");
    } else if (a == "--delay") {
      if (!Number(v, 0, 60'000, n)) return Usage("--delay takes milliseconds");
      lane.delayMs = n;
    } else if (a == "--seed") {
      if (!Number(v, 0, 0xFFFFFFFFLL, n)) return Usage("--seed takes a number");
      lane.seed = static_cast<uint32_t>(n);
    } else {
      return Usage("unknown option " + a);
    }
  }
  std::string error;
  if (listen.empty() || connect.empty()) return Usage("--listen and --connect are needed");
  if (!ParseEndpoint(listen, options.listen, error)) return Usage("--listen: " + error);
  if (!ParseEndpoint(connect, options.connect, error)) return Usage("--connect: " + error);
  if (!allowRemote && (!kv::IsLoopbackHost(options.listen.host) || !kv::IsLoopbackHost(options.connect.host)))
    return Usage("it works on loopback only; --allow-remote lets it use other addresses");
  // Has to be set before Both copies `lane` into the two directions.
  lane.packetsOnly = faults == "packets";
  options.line = Both(lane);
  // Faults on one way only: an error-correcting modem on the other side.
  LaneSettings& clean = faults == "near" ? options.line.toFar : options.line.toNear;
  // With "near" the lane toward the far end loses its fault rates, with "far" the lane toward the
  // terminal does. Speed and delay stay the same on both.
  if (faults == "near" || faults == "far") clean.corruptPerMillion = clean.dropPerMillion = 0;

  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  // Writing to a closed peer or pipe then fails with an error instead of ending the process.
  std::signal(SIGPIPE, SIG_IGN);
  Relay relay(options);
  if (!relay.Listen(error)) {
    std::fprintf(stderr, "linesim: %s\n", error.c_str());
    return 1;
  }
  std::printf("%u\n", relay.port());
  // Stdout is fully buffered when it is a pipe, so without the flush a script waiting for the port
  // would not see it while the relay runs.
  std::fflush(stdout);
  relay.Run(&gStop);
  const auto& a = relay.toFarStats();
  const auto& b = relay.toNearStats();
  std::fprintf(stderr, "linesim: to the far end %llu bytes (%llu garbled, %llu lost), back %llu (%llu, %llu)\n",
               static_cast<unsigned long long>(a.bytes), static_cast<unsigned long long>(a.corrupted),
               static_cast<unsigned long long>(a.dropped), static_cast<unsigned long long>(b.bytes),
               static_cast<unsigned long long>(b.corrupted), static_cast<unsigned long long>(b.dropped));
  return 0;
}
