// How often a waiting kvonline wakes and what processor time it burns,
// beside socat waiting on the same kind of line.
//
//   idle_bench [--seconds 60]
//
// kvonline logs on to hostsim over rfc2217:// and then waits for a greeting
// that the simulated service holds back for an hour; socat sits on a second
// hostsim line that stays silent. Both are measured over the same stretch
// (after kvonline has sent its password) from /proc: context switches
// (each is one wake-up) and time on a processor.

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "bench/bench_util.h"
#include "testutil/process.h"

namespace {

using kv::testutil::Process;
using kv::testutil::ProcessSpec;
using namespace kv::bench;

bool Tool(std::vector<std::string> argv, const std::string& input = "") {
  ProcessSpec spec;
  spec.argv = std::move(argv);
  spec.stdinText = input;
  kv::testutil::ProcessResult r = kv::testutil::RunToEnd(spec);
  if (!r.ran || r.exitCode != 0) {
    std::fprintf(stderr, "idle_bench: %s failed: %s%s\n", spec.argv[0].c_str(), r.error.c_str(), r.output.c_str());
    return false;
  }
  return true;
}

bool StartHostsim(Process& p, const std::string& listen, const std::string& fx, const std::string& transcript,
                  std::string& port) {
  ProcessSpec hs;
  hs.argv = {KV_HOSTSIM, "--listen", listen, "--fixture", fx, "--transcript", transcript, "--once"};
  if (!p.Start(hs) || !p.ReadLine(port, 10000)) {
    std::fprintf(stderr, "idle_bench: hostsim did not start\n");
    return false;
  }
  return true;
}

struct Figures {
  double wakeupsPerSecond = 0;
  double cpuPercent = 0;
};

Figures Between(const ProcessCounters& a, const ProcessCounters& b, double seconds) {
  Figures f;
  f.wakeupsPerSecond = static_cast<double>((b.voluntary + b.involuntary) - (a.voluntary + a.involuntary)) / seconds;
  f.cpuPercent = (b.cpuSeconds - a.cpuSeconds) / seconds * 100.0;
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = std::atof(Option(argc, argv, "--seconds", "60").c_str());
  if (!Have("socat")) {
    std::fprintf(stderr, "idle_bench: socat is needed as the reference (apt-get install socat)\n");
    return 1;
  }
  ScratchDir dir;
  const std::string host = dir / "host", fx = dir / "fx";
  if (::mkdir(host.c_str(), 0755) != 0 || ::mkdir(fx.c_str(), 0755) != 0) return 1;
  if (!Tool({KV_KVTOOL, "config", "init", dir.path()}) ||
      !Tool({KV_KVTOOL, "hosts", "add", dir / "HOSTS.DB", "IsDefault=1", "HostName=Sim", "ComPort=1",
             "LineSpeed=2400", "UserId=70000,100", "ToneDial=1", "DialWait=30", "PhoneNumber=555-1234",
             "HostDir=" + host}) ||
      !Tool({KV_KVTOOL, "hosts", "password", dir / "HOSTS.DB", "1"}, "KIVRA-DEMO\n") ||
      !Tool({KV_KVTOOL, "forums", "add", host + "/FORUMS.DB", "ForumId=IBMNET", "Title=IBM Users",
             "ServicePrefix=CIS", "ForumDir=" + dir.path() + "/ibmnet", "Active=1"}))
    return 1;
  WriteFile(fx + "/modem.txt", "profile = E1 V1 Q0 X4 &C1 &D2\ndial 555-1234 3000 CONNECT 2400/ARQ\n");
  WriteFile(fx + "/accounts.txt", "70000,100 KIVRA-DEMO\n");
  WriteFile(fx + "/faults.txt", "delay greeting 3600000\n");

  Process hostsim, quietLine;
  std::string port, quietPort;
  if (!StartHostsim(hostsim, "rfc2217://127.0.0.1:0", fx, dir / "transcript.txt", port) ||
      !StartHostsim(quietLine, "tcp://127.0.0.1:0", fx, dir / "quiet.txt", quietPort))
    return 1;

  Process kvonline;
  ProcessSpec kv;
  kv.argv = {KV_KVONLINE, "/P1"};
  kv.cwd = host;
  kv.env = {{"KV_SCREEN", "headless"}, {"KVCOM1", "rfc2217://127.0.0.1:" + port}, {"KVCPATH", dir.path()}};
  kv.stderrPath = dir / "kvonline.err";
  if (!kvonline.Start(kv)) {
    std::fprintf(stderr, "idle_bench: %s\n", kvonline.error().c_str());
    return 1;
  }
  Process socat;
  ProcessSpec sc;
  sc.argv = {"/bin/sh", "-c", "exec socat -u TCP:127.0.0.1:" + quietPort + " STDOUT"};
  sc.stdoutPath = "/dev/null";
  if (!socat.Start(sc)) return 1;

  // kvonline has logged on once the password (shown as stars) is in the
  // transcript; from then on it waits for the greeting.
  double until = NowSeconds() + 60;
  while (ReadFile(dir / "transcript.txt").find("*\\r\"") == std::string::npos) {
    if (NowSeconds() > until) {
      std::fprintf(stderr, "idle_bench: kvonline did not log on within a minute\n");
      return 1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  std::this_thread::sleep_for(std::chrono::seconds(2));

  ProcessCounters kvStart = ReadCounters(kvonline.pid()), scStart = ReadCounters(socat.pid());
  double start = NowSeconds();
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  ProcessCounters kvEnd = ReadCounters(kvonline.pid()), scEnd = ReadCounters(socat.pid());
  double took = NowSeconds() - start;
  if (!kvStart.ok || !kvEnd.ok || !scStart.ok || !scEnd.ok) {
    std::fprintf(stderr, "idle_bench: a process ended while it was measured\n");
    return 1;
  }
  Figures ours = Between(kvStart, kvEnd, took), ref = Between(scStart, scEnd, took);

  PrintHeader("A waiting kvonline over " + std::to_string(static_cast<int>(took + 0.5)) +
                  " s (target: under 5 wake-ups a second)",
              "socat");
  PrintRow("wake-ups (context switches) a second", ours.wakeupsPerSecond, ref.wakeupsPerSecond);
  PrintRow("processor time, % of a core", ours.cpuPercent, ref.cpuPercent);
  return 0;
}
