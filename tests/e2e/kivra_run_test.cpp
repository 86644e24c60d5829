// kivra as a real process: its option help, its first start in an empty
// folder, and the single-copy lock against a second copy and after a crash.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "frontend/help_text.h"
#include "testutil/process.h"
#include "testutil/temp_dir.h"

namespace kv::e2e {
namespace {

using testutil::Process;
using testutil::ProcessSpec;
using testutil::ReadFile;

// Runs kivra to its end; false (with the reason) when it did not run or
// ran past its limit.
bool RunKivra(const ProcessSpec& spec, int& code, std::string& out, std::string& error) {
  testutil::ProcessResult r = testutil::RunToEnd(spec);
  code = r.exitCode;
  out = r.output;
  error = r.error;
  return r.ran;
}

// Without a host the start says so and ends.
constexpr const char* kNeedHost = "You need to define and select at least one host";

class KivraRun : public ::testing::Test {
 protected:
  // kivra in `work`, headless, KVCPATH at `home`, its lock in `runtime`.
  ProcessSpec Spec(std::vector<std::string> args, bool headless = true) {
    ProcessSpec spec;
    spec.argv = {KV_KIVRA};
    for (std::string& a : args) spec.argv.push_back(std::move(a));
    spec.cwd = work_.path();
    spec.env = {{"KVCPATH", home_.path()}, {"XDG_RUNTIME_DIR", runtime_.path()}, {"KV_KEYS", ""},
                {"KV_SCREEN_DUMP", outside_ / "screen.txt"}, {"KV_SCREEN_LOG", outside_ / "screen.log"}};
    spec.env["KV_SCREEN"] = headless ? "headless" : "";
    return spec;
  }
  std::vector<std::string> Files(const testutil::TempDir& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) names.push_back(e.path().filename());
    return names;
  }
  testutil::TempDir work_, home_, runtime_, outside_;
};

TEST_F(KivraRun, TheOptionHelpIsPrintedExactlyAndNothingIsMade) {
  for (const char* arg : {"/?", "-?", "?x", "/?x"}) {
    SCOPED_TRACE(arg);
    int code = -1;
    std::string out, error;
    // Not headless: the help comes before the terminal is taken.
    ASSERT_TRUE(RunKivra(Spec({arg}, false), code, out, error)) << error;
    EXPECT_EQ(code, 0);
    EXPECT_EQ(out, testutil::ExpectedOptionsHelp());
    EXPECT_TRUE(Files(work_).empty());
    EXPECT_TRUE(Files(home_).empty());
  }
  int code = -1;
  std::string out, error;
  ASSERT_TRUE(RunKivra(Spec({"/h"}), code, out, error)) << error;
  EXPECT_EQ(code, 0);
  EXPECT_EQ(out, testutil::ExpectedBanner()) << "no help: the start went on to its end";
}

TEST_F(KivraRun, AFirstStartInAnEmptyFolderCreatesTheConfigurationThere) {
  ProcessSpec spec = Spec({});
  spec.stderrPath = outside_ / "stderr";
  int code = -1;
  std::string out, error;
  ASSERT_TRUE(RunKivra(spec, code, out, error)) << error;
  EXPECT_EQ(code, 0);
  EXPECT_EQ(out, testutil::ExpectedBanner());
  EXPECT_EQ(ReadFile(outside_ / "stderr"), "");
  EXPECT_EQ(ReadFile(outside_ / "screen.log"), std::string(kNeedHost) + "\n");
  // The menu over the prepared desktop, and the message in its box.
  const std::string screen = ReadFile(outside_ / "screen.txt");
  EXPECT_NE(screen.find(" Window  Mail  Forums  Services  Online  Configuration  Help"), std::string::npos);
  EXPECT_NE(screen.find("\u2588 You need to define and select at least one host \u2588"), std::string::npos);
  ASSERT_EQ(Files(work_), std::vector<std::string>{"KIVRA.CFG"});
  EXPECT_TRUE(Files(home_).empty());

  const std::string cfg = ReadFile(work_ / "KIVRA.CFG");
  ASSERT_EQ(cfg.size(), 512u);
  const std::string dir = std::filesystem::canonical(work_.path()).string();
  std::string expected(512, '\0');
  expected[0] = static_cast<char>(dir.size());
  expected.replace(1, dir.size(), dir);
  expected[103] = 1;                           // FormFeedAfter
  expected[104] = 2;                           // PrinterCheck
  expected[105] = static_cast<char>(0xFF);     // VideoAdapter: detect
  expected[134] = 'L';
  expected[135] = 1;
  expected[225] = 1;                           // NewSessionLog, set by the start
  expected[230] = static_cast<char>(0xD0);     // EditBufferSize 2000
  expected[231] = 0x07;
  const unsigned char set1[] = {0x0E, 0x07, 0x0C, 0x0F, 0x03, 0x07, 0x1B, 0x70, 0x08, 0x07, 0x4F, 0x70, 0x1E,
                                0x0F, 0x1E, 0x0F, 0x17, 0x07, 0x30, 0x07, 0x30, 0x07, 0x38, 0x07, 0x07, 0x07,
                                0x70, 0x07, 0x70, 0x07, 0x4F, 0x0F, 0x5F, 0x70, 0x0F, 0x0F, 0x70, 0x70, 0x07,
                                0x07, 0x2F, 0x0F, 0x17, 0x07, 0x1F, 0x0F, 0x1F, 0x0F, 0x2F, 0x70, 0x1F, 0x0F,
                                0x1F, 0x0F, 0x1B, 0x70, 0x1E, 0x09, 0x5F, 0x70, 0x4E, 0x70};
  const unsigned char set2[] = {0x1B, 0x0F, 0x1C, 0x0F, 0x13, 0x07, 0x1F, 0x70, 0x08, 0x07, 0x4F, 0x70, 0x1E,
                                0x07, 0x1F, 0x0F, 0x18, 0x07, 0x1F, 0x70, 0x20, 0x70, 0x18, 0x07, 0x07, 0x07,
                                0x70, 0x07, 0x70, 0x07, 0x3E, 0x0F, 0x4F, 0x70, 0x0F, 0x0F, 0x70, 0x70, 0x07,
                                0x07, 0x20, 0x70, 0x17, 0x07, 0x1F, 0x09, 0x1F, 0x07, 0x2F, 0x70, 0x1F, 0x0F,
                                0x1E, 0x02, 0x4F, 0x70, 0x20, 0x09, 0x5F, 0x70, 0x4E, 0x70};
  expected.replace(388, 62, reinterpret_cast<const char*>(set1), 62);
  expected.replace(450, 62, reinterpret_cast<const char*>(set2), 62);
  EXPECT_EQ(cfg, expected);
}

// Blocks until a line arrives on the FIFO or the time is over.
bool AwaitLine(int fd, std::string& line, int limitMs) {
  using namespace std::chrono;
  const auto until = steady_clock::now() + milliseconds(limitMs);
  std::string got;
  while (got.find('\n') == std::string::npos) {
    const int left = static_cast<int>(duration_cast<milliseconds>(until - steady_clock::now()).count());
    if (left <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, left) <= 0) continue;
    char buf[256];
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n == 0) return false;  // the writer has gone without a line
    if (n > 0) got.append(buf, static_cast<size_t>(n));
  }
  line = got.substr(0, got.find('\n'));
  return true;
}

TEST_F(KivraRun, ASecondCopyIsRefusedAndAKilledCopyBlocksNothing) {
  // The first copy's screen log is a FIFO: its line about the missing host
  // tells the test that it has passed its start and waits for a key.
  const std::string fifo = outside_ / "first.log";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  const std::string keys = outside_ / "keys";
  testutil::WriteFile(keys, "<Wait 600>x");
  ProcessSpec firstSpec = Spec({});
  firstSpec.env["KV_KEYS"] = keys;
  firstSpec.env["KV_SCREEN_LOG"] = fifo;
  firstSpec.stdoutPath = outside_ / "first.out";
  Process first;
  ASSERT_TRUE(first.Start(firstSpec)) << first.error();
  std::string line;
  ASSERT_TRUE(AwaitLine(reader, line, 30000));
  EXPECT_EQ(line, kNeedHost);

  testutil::TempDir elsewhere;
  ProcessSpec secondSpec = Spec({});
  secondSpec.cwd = elsewhere.path();
  int code = -1;
  std::string out, error;
  ASSERT_TRUE(RunKivra(secondSpec, code, out, error)) << error;
  EXPECT_EQ(code, 1);
  EXPECT_EQ(out, "Another copy of Kivra is already running!\n");
  EXPECT_TRUE(Files(elsewhere).empty()) << "refused before anything is made";

  first.Kill();  // SIGKILL: no exit procedure runs
  ASSERT_TRUE(RunKivra(secondSpec, code, out, error)) << error;
  EXPECT_EQ(code, 0);
  EXPECT_EQ(out, testutil::ExpectedBanner());
  ::close(reader);
}

}  // namespace
}  // namespace kv::e2e
