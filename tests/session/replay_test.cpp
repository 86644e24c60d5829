// kvreplay on a small recorded log-on: what the session window would show,
// log, capture and answer.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "session/escape_filter.h"
#include "session/scratch_dir.h"
#include "testutil/files.h"
#include "testutil/process.h"

namespace kv {
namespace {

// The replay program runs as a child process, so the checks rest on the files it leaves, on its
// output and on its exit code.
TEST(ReplayTest, ARecordedStreamThroughTheReceivePath) {
  std::string fixture = testutil::SourcePath("tests/session/fixtures/logon.rec");
  // This makes the directory current as well as naming it for --out, which is why the results
  // below can be read by bare name.
  test::ScratchDir dir;
  testutil::ProcessSpec spec;
  spec.argv = {KV_REPLAY_PROGRAM, "--out", dir.Path(), fixture};
  spec.stdoutPath = dir.Path() + "/stdout.txt";
  testutil::ProcessResult run = testutil::RunToEnd(spec);
  ASSERT_TRUE(run.ran) << run.error;
  ASSERT_EQ(run.exitCode, 0);

  std::string recorded = test::ReadFile(fixture);
  std::string cut = recorded;
  // Clears the top bit, so a recorded 0xC1 is expected in the log as 0x41, the letter A.
  for (char& c : cut) c = static_cast<char>(c & 0x7F);
  EXPECT_EQ(test::ReadFile("SESSION.LOG"), cut) << "every character, 7 bits, escapes included";

  // The capture holds no escapes but keeps CR LF, the bell and the blank after "Password:". It
  // ends with the last finished line, so the "!" that the screen shows on row 11 is absent.
  EXPECT_EQ(test::ReadFile("CAPTURE.CAP"),
            "\r\n"
            "Host Name: CIS\r\n"
            "User ID: 70000,1\r\n"
            "Password: \r\n"
            "\r\n"
            "CompuServe Information Service\r\n"
            "Electronic Mail waiting\x07\r\n"
            "Line with a typo\r\n"
            "high ABC bits\r\n");

  // One line for each of 25 rows: 11 written out and 14 blank ones added at the end. Trailing
  // blanks are cut, so "Password:" has none here.
  std::string screen = test::ReadFile("SCREEN.TXT");
  EXPECT_EQ(screen,
            "\n"                                  // row 1: the status line, not the window's
            "\n"                                  // row 2: the first CR LF
            "Host Name: CIS\n"
            "User ID: 70000,1\n"
            "Password:\n"
            "\n"
            "CompuServe Information Service\n"
            "Electronic Mail waiting\n"
            "Line with a typo\n"
            "high ABC bits\n"
            "!\n" +
                std::string(14, '\n'));
  EXPECT_EQ(test::ReadFile("stdout.txt"), screen);

  // Joining both answers in one string checks their order and that nothing else went out.
  EXPECT_EQ(test::ReadFile("SENT.TXT"), std::string(kGraphicsCapsString) + "\r" + TerminalIdAnswer(23, 80));
}

TEST(ReplayTest, RefusesWhatItCannotRead) {
  test::ScratchDir dir;
  // A folder and a device that never ends are no recording either.
  for (std::vector<std::string> argv : {std::vector<std::string>{KV_REPLAY_PROGRAM, dir.Path() + "/missing"},
                                        std::vector<std::string>{KV_REPLAY_PROGRAM},
                                        std::vector<std::string>{KV_REPLAY_PROGRAM, dir.Path()},
                                        std::vector<std::string>{KV_REPLAY_PROGRAM, "/dev/zero"}}) {
    testutil::ProcessSpec spec;
    spec.argv = argv;
    spec.stderrPath = dir.Path() + "/stderr.txt";
    testutil::ProcessResult run = testutil::RunToEnd(spec);
    ASSERT_TRUE(run.ran) << run.error;
    EXPECT_NE(run.exitCode, 0) << argv.back();
    // A crash also gives a non-zero exit code. The C++ runtime prints "terminate" for an uncaught
    // exception, so its absence tells a refusal from that.
    EXPECT_EQ(test::ReadFile(dir.Path() + "/stderr.txt").find("terminate"), std::string::npos) << argv.back();
  }
  // The runs share stderr.txt, so this reads what the last case wrote; /dev/zero has to stay last
  // in the list.
  EXPECT_EQ(test::ReadFile(dir.Path() + "/stderr.txt"), "kvreplay: /dev/zero is a character device, not a file\n");
}

}  // namespace
}  // namespace kv
