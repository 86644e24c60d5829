// hostsim: the simulated service on a loopback socket.
//
//   hostsim --listen rfc2217://127.0.0.1:PORT --fixture DIR --transcript FILE
//           [--script FILE] [--no-times] [--once] [--grace MS] [--allow-remote]
//
// With PORT 0 the chosen port is printed on stdout as the first line. With a
// strict script that did not run to its end it exits with 1 and says where.

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tools/hostsim/fixture.h"
#include "tools/hostsim/listener.h"
#include "tools/hostsim/strict_script.h"
#include "tools/hostsim/transcript.h"

namespace {

// Turns the command line into one run of the simulated service: parse, load the fixture and an
// optional script, open the transcript, listen, serve until stopped, then choose the exit code.
// Signals reach the server through this flag, which Run gets by address. Bad usage returns 2; a
// failure to load, listen or write returns 1, and so does a script fault. Options, fixture and
// script are checked before the transcript file is opened, so a mistake there leaves an earlier
// transcript as it was.
volatile std::sig_atomic_t gStop = 0;

// Sets a flag and nothing more, since little else is allowed inside a signal handler.
void OnSignal(int) { gStop = 1; }

// Returns 2 so that a caller can write return Usage(...); a null why prints the usage text alone,
// as --help does.
int Usage(const char* why) {
  if (why) std::fprintf(stderr, "hostsim: %s\n", why);
  std::fprintf(stderr,
               "usage: hostsim --listen rfc2217://HOST:PORT|tcp://HOST:PORT --fixture DIR\n"
               "               [--transcript FILE] [--script FILE] [--no-times] [--once] [--grace MS]\n"
               "               [--allow-remote]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace kv::hostsim;
  std::string listen = "rfc2217://127.0.0.1:0";
  std::string fixtureDir;
  std::string transcriptPath;
  std::string scriptPath;
  bool times = true;
  bool allowRemote = false;
  LineServer::Options options;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Advances the loop's own i, so a value is not read again as an option: with --grace at i = 1,
    // i becomes 2 here and the loop goes on at 3.
    auto value = [&](const char* name) -> const char* {
      if (i + 1 >= argc) {
        Usage((std::string(name) + " needs a value").c_str());
        std::exit(2);
      }
      return argv[++i];
    };
    if (a == "--listen") listen = value("--listen");
    else if (a == "--fixture") fixtureDir = value("--fixture");
    else if (a == "--transcript") transcriptPath = value("--transcript");
    else if (a == "--script") scriptPath = value("--script");
    else if (a == "--no-times") times = false;
    else if (a == "--once") options.once = true;
    else if (a == "--grace") {
      if (!ParseDecimal(value("--grace"), 3600000, options.graceMs))
        return Usage("--grace takes milliseconds, a number from 0 to 3600000");
    }
    else if (a == "--allow-remote") allowRemote = true;
    else if (a == "--help" || a == "-h") {
      Usage(nullptr);
      return 0;
    }
    else return Usage(("unknown option " + a).c_str());
  }
  if (fixtureDir.empty()) return Usage("--fixture DIR is needed");

  ListenSpec spec;
  std::string error;
  if (!ParseListenSpec(listen, spec, error)) return Usage(error.c_str());
  if (!allowRemote && !IsLoopbackHost(spec.host))
    return Usage("it listens on loopback only; --allow-remote lets it listen elsewhere");

  Fixture fixture;
  std::vector<std::string> warnings;
  if (!LoadFixture(fixtureDir, fixture, error, &warnings)) {
    std::fprintf(stderr, "hostsim: %s\n", error.c_str());
    return 1;
  }
  if (!scriptPath.empty() && !LoadStrictScript(scriptPath, true, fixture.script, error)) {
    std::fprintf(stderr, "hostsim: %s\n", error.c_str());
    return 1;
  }
  for (const auto& w : warnings) std::fprintf(stderr, "hostsim: warning: %s\n", w.c_str());

  std::FILE* file = nullptr;
  if (!transcriptPath.empty()) {
    file = std::fopen(transcriptPath.c_str(), "w");
    if (!file) {
      std::fprintf(stderr, "hostsim: cannot write %s: %s\n", transcriptPath.c_str(), std::strerror(errno));
      return 1;
    }
  }
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  // Writing to a socket whose peer has gone would otherwise end the process; with the signal
  // ignored the write fails with EPIPE.
  std::signal(SIGPIPE, SIG_IGN);

  int errors = 0;
  int writeError = 0;
  std::string scriptFault;
  {
    // The server is declared after the transcript it is given, so it is destroyed first, and both
    // are gone before the file is closed below.
    Transcript transcript;
    if (file) transcript.StreamTo(file, times);
    LineServer server(fixture, transcript, spec, options);
    if (!server.Listen(error)) {
      std::fprintf(stderr, "hostsim: %s\n", error.c_str());
      return 1;
    }
    std::printf("%u\n", server.port());
    // Output to a pipe is buffered, so without the flush a parent waiting for the port would not
    // see it while the server runs.
    std::fflush(stdout);
    server.Run(&gStop);
    transcript.Flush();
    errors = transcript.Errors();
    writeError = transcript.StreamError();
    scriptFault = StrictScriptFault(fixture, server.service().state());
  }
  // fclose writes what is still buffered and can itself fail, on a full disk for example; an
  // earlier stream error is kept as the first cause.
  if (file && std::fclose(file) != 0 && writeError == 0) writeError = errno;
  // Errors in the transcript are reported but leave the exit code alone.
  if (errors) std::fprintf(stderr, "hostsim: %d error(s) in the transcript\n", errors);
  // A record that is not in the file is a lost record of the line.
  if (writeError) {
    std::fprintf(stderr, "hostsim: cannot write the transcript %s: %s\n", transcriptPath.c_str(),
                 std::strerror(writeError));
    return 1;
  }
  if (!scriptFault.empty()) {
    std::fprintf(stderr, "hostsim: %s\n", scriptFault.c_str());
    return 1;
  }
  return 0;
}
