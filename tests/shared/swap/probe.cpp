// A child for the runner's tests. It writes what it was started with to the
// file named by KV_PROBE_OUT, one "key values" line each:
//   argc N / argN TEXT / fds (open descriptors 3..1023) /
//   nondefault (signals not at their default action) / blocked (signal mask)
// then does what its first argument asks:
//   exit N        exit with code N
//   say TEXT      write TEXT to standard output
//   interrupt     send SIGINT and SIGQUIT to the parent, then SIGINT to itself
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::string Inspect(int argc, char** argv) {
  std::string out = "argc " + std::to_string(argc) + "\n";
  for (int i = 0; i < argc; ++i) out += "arg" + std::to_string(i) + " " + argv[i] + "\n";
  out += "fds";
  for (int fd = 3; fd < 1024; ++fd) {
    if (fcntl(fd, F_GETFD) != -1) out += " " + std::to_string(fd);
  }
  out += "\nnondefault";
  for (int sig = 1; sig < NSIG; ++sig) {
    struct sigaction sa {};
    if (sigaction(sig, nullptr, &sa) == 0 && sa.sa_handler != SIG_DFL) out += " " + std::to_string(sig);
  }
  out += "\nblocked";
  sigset_t mask;
  sigprocmask(SIG_BLOCK, nullptr, &mask);
  for (int sig = 1; sig < NSIG; ++sig) {
    if (sigismember(&mask, sig) == 1) out += " " + std::to_string(sig);
  }
  return out + "\n";
}

void WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::string report = Inspect(argc, argv);  // before this probe opens anything itself
  if (const char* path = std::getenv("KV_PROBE_OUT")) {
    int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd >= 0) {
      WriteAll(fd, report);
      close(fd);
    }
  }
  if (argc >= 3 && std::strcmp(argv[1], "exit") == 0) return std::atoi(argv[2]);
  if (argc >= 3 && std::strcmp(argv[1], "say") == 0) WriteAll(1, argv[2]);
  if (argc >= 2 && std::strcmp(argv[1], "interrupt") == 0) {
    kill(getppid(), SIGINT);
    kill(getppid(), SIGQUIT);
    raise(SIGINT);
    return 99;  // only when SIGINT did not end it
  }
  return 0;
}
