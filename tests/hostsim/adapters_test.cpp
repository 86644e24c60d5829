// The simulated service behind the comms layer's in-process line, and the
// hostsim program on loopback over tcp:// and rfc2217://.

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/comms/dce_end.h"
#include "platform/comms/open_port.h"
#include "platform/dos/clock.h"
#include "testutil/hostsim_world.h"
#include "testutil/process.h"
#include "testutil/sockets.h"
#include "testutil/temp_dir.h"
#include "tools/hostsim/dce_service.h"

namespace kv::hostsim {
namespace {

using testutil::ConnectLoopback;
using testutil::ReadFdUntil;

// The tests' world, answering quickly: the program tests wait in real time.
Fixture World() {
  Fixture fx = testutil::HostsimWorld();
  fx.answerDelayMs = 20;
  fx.modem.dials[testutil::kWorldNumber] = {{300, "CONNECT 2400", NetworkKind::A}};
  return fx;
}

// Reads from the port until text has come or the ticks passed without a byte.
std::string ReadUntil(ComPort& port, const std::string& text, uint32_t ticks = 36) {
  std::string got;
  uint8_t c = 0;
  while (got.find(text) == std::string::npos && port.GetCharTimeout(c, ticks)) got += static_cast<char>(c);
  return got;
}

TEST(DceService, AnOrdinaryPortTalksToItOnTheTestClock) {
  TestClock clock(CivilToMs(1991, 3, 12, 14, 0, 0));
  SetClock(&clock);
  {
    Fixture fx = World();
    Transcript transcript;
    auto line = MakeInProcessLine();
    DceService sim(*line.dce, fx, transcript);
    ComPort& port = *line.dte;

    ASSERT_TRUE(port.PutString("ATZ\r"));
    EXPECT_EQ(ReadUntil(port, "OK\r\n"), "ATZ\r\r\nOK\r\n");
    EXPECT_FALSE(port.Carrier());
    ASSERT_TRUE(port.PutString("ATDT5551234\r"));
    EXPECT_EQ(ReadUntil(port, "CONNECT 2400\r\n", 18 * 5), "ATDT5551234\r\r\nCONNECT 2400\r\n");
    EXPECT_TRUE(port.Carrier());
    ASSERT_TRUE(port.PutString("\r"));
    EXPECT_EQ(ReadUntil(port, "Host Name: "), "\r\nHost Name: ");
    port.SendBreak(100);
    port.SetDtr(false);
    EXPECT_EQ(ReadUntil(port, "NO CARRIER\r\n"), "\r\nNO CARRIER\r\n");
    EXPECT_FALSE(port.Carrier());
    std::string text = transcript.Text(false);
    EXPECT_NE(text.find("= break\n= DTR down\n* hang-up by DTR\n= DCD down\n"), std::string::npos) << text;
    EXPECT_TRUE(transcript.ErrorTexts().empty());
  }
  SetClock(nullptr);
}

// A scratch folder holding that world for the program.
struct TempFixture {
  TempFixture() { testutil::WriteHostsimWorld(World(), dir); }
  std::string Transcript() const { return scratch.Read("transcript.txt"); }
  testutil::TempDir scratch;
  const std::string dir = scratch.path();
};

constexpr int64_t kDeadlineMs = 5000;

// The program, started with its output on a pipe; killed if it outlives the test.
class Program {
 public:
  explicit Program(const std::vector<std::string>& args, const std::string& stderrPath = "") {
    testutil::ProcessSpec spec;
    spec.argv = {HOSTSIM_BIN};
    spec.argv.insert(spec.argv.end(), args.begin(), args.end());
    spec.stderrPath = stderrPath;
    EXPECT_TRUE(process_.Start(spec)) << process_.error();
  }
  // The first line of its output: the port it listens on.
  int Port() {
    std::string line;
    return process_.ReadLine(line, kDeadlineMs) ? std::atoi(line.c_str()) : -1;
  }
  // Its exit status, or -1 when it has not ended in time.
  int Wait() {
    int code = -1;
    return process_.Wait(kDeadlineMs, code) ? code : -1;
  }

 private:
  testutil::Process process_;
};

TEST(Program, AnswersAtCommandsOverTcp) {
  TempFixture fx;
  Program prog({"--listen", "tcp://127.0.0.1:0", "--fixture", fx.dir, "--transcript", fx.dir + "/transcript.txt",
                "--no-times", "--once", "--grace", "300"});
  int port = prog.Port();
  ASSERT_GT(port, 0);
  int fd = ConnectLoopback(port);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, "ATZ\r", 4), 4);
  EXPECT_EQ(ReadFdUntil(fd, "OK\r\n"), "ATZ\r\r\nOK\r\n");
  ASSERT_EQ(write(fd, "ATDT5551234\r", 12), 12);
  EXPECT_EQ(ReadFdUntil(fd, "CONNECT 2400\r\n"), "ATDT5551234\r\r\nCONNECT 2400\r\n");
  ASSERT_EQ(write(fd, "\r", 1), 1);
  EXPECT_EQ(ReadFdUntil(fd, "Host Name: "), "\r\nHost Name: ");
  close(fd);  // DTR drops with the connection, and with &D2 the call with it
  EXPECT_EQ(prog.Wait(), 0);
  std::string t = fx.Transcript();
  EXPECT_EQ(t.find("= DCD down\n= DTR down\n= connection from 127.0.0.1:"), 0u) << t;
  EXPECT_NE(t.find("< \"ATZ\\r\"\n> \"ATZ\\r\"\n* modem reset (ATZ)\n> \"\\r\\nOK\\r\\n\"\n"), std::string::npos) << t;
  EXPECT_NE(t.find("= connection closed\n= DTR down\n* hang-up by DTR\n= DCD down\n> \"\\r\\nNO CARRIER\\r\\n\"\n"),
            std::string::npos)
      << t;
  EXPECT_EQ(t.find("\n! "), std::string::npos) << t;
}

TEST(Program, CarriesTheModemLinesOverRfc2217) {
  TempFixture fx;
  Program prog({"--listen", "rfc2217://127.0.0.1:0", "--fixture", fx.dir, "--transcript",
                fx.dir + "/transcript.txt", "--no-times", "--once"});
  int port = prog.Port();
  ASSERT_GT(port, 0);
  {
    PortOptions opt;
    opt.line.baud = 9600;
    int status = 0;
    auto com = OpenSocketPort(0, "127.0.0.1", static_cast<uint16_t>(port), true, opt, &status);
    ASSERT_TRUE(com) << status;
    auto until = [&](const std::function<bool()>& done) {
      int64_t end = TheClock().NowMs() + kDeadlineMs;
      while (!done() && TheClock().NowMs() < end) {
        com->Poll();
        TheClock().Idle();
      }
      return done();
    };
    ASSERT_TRUE(com->PutString(std::string("AT\xFF\r", 4)));  // IAC goes through undoubled at the far end
    EXPECT_NE(ReadUntil(*com, "OK\r\n"), "");
    EXPECT_TRUE(until([&] { return !com->Carrier(); }));
    ASSERT_TRUE(com->PutString("ATDT5551234\r"));
    EXPECT_TRUE(until([&] { return com->Carrier(); }));  // the carrier comes after CONNECT
    com->SetDtr(false);
    EXPECT_TRUE(until([&] { return !com->Carrier(); }));
  }  // closing the port ends the program's one session
  EXPECT_EQ(prog.Wait(), 0);
  std::string t = fx.Transcript();
  EXPECT_NE(t.find("= line 9600 8-N-1\n"), std::string::npos) << t;
  EXPECT_NE(t.find("< \"AT\\xFF\\r\"\n"), std::string::npos) << t;
  EXPECT_NE(t.find("> \"\\r\\nCONNECT 2400\\r\\n\"\n= DCD up\n"), std::string::npos) << t;
  EXPECT_NE(t.find("= DTR down\n* hang-up by DTR\n= DCD down\n"), std::string::npos) << t;
  EXPECT_NE(t.find("= connection closed\n"), std::string::npos) << t;
}

TEST(Program, RefusesWhatItCannotUseAtStart) {
  TempFixture fx;
  struct Case {
    std::vector<std::string> args;
    int code;
  } cases[] = {
      {{"--fixture", fx.dir + "/none"}, 1},
      {{"--fixture", fx.dir, "--grace", "5x"}, 2},
      {{"--fixture", fx.dir, "--listen", "tcp://127.0.0.1:+70"}, 2},
  };
  for (const Case& k : cases) {
    Program prog(k.args);
    EXPECT_EQ(prog.Port(), -1) << k.args.back();
    EXPECT_EQ(prog.Wait(), k.code) << k.args.back();
  }
}

// A record of the line that could not be written is a record lost: the
// program says so and ends with an error, as it does for a fixture fault
// (named by its file and line).
TEST(Program, ATranscriptOrFixtureItCannotUseIsAnError) {
  TempFixture fx;
  const std::string said = fx.dir + "/stderr.txt";
  {
    Program prog({"--listen", "tcp://127.0.0.1:0", "--fixture", fx.dir, "--transcript", "/dev/full", "--once",
                  "--grace", "300"},
                 said);
    int port = prog.Port();
    ASSERT_GT(port, 0);
    int fd = ConnectLoopback(port);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "ATZ\r", 4), 4);
    EXPECT_EQ(ReadFdUntil(fd, "OK\r\n"), "ATZ\r\r\nOK\r\n");  // the line itself goes on
    close(fd);
    EXPECT_EQ(prog.Wait(), 1);
    EXPECT_EQ(fx.scratch.Read("stderr.txt"), "hostsim: cannot write the transcript /dev/full: No space left on device\n");
  }
  fx.scratch.Write("faults.txt", "stall prompt\ndelay * 86400001\n");
  Program prog({"--fixture", fx.dir}, said);
  EXPECT_EQ(prog.Port(), -1);
  EXPECT_EQ(prog.Wait(), 1);
  EXPECT_EQ(fx.scratch.Read("stderr.txt"),
            "hostsim: " + fx.dir + "/faults.txt:2: a delay is milliseconds from 0 to 86400000 (a day)\n");
}

// A strict script that the terminal leaves: the program says where in its
// transcript and ends with exit code 1.
TEST(Program, AStrictScriptThatDivergesEndsWithOne) {
  testutil::TempDir d;
  d.Write("service.txt", "line = direct\nanswer_delay_ms = 20\npace = off\n");
  d.Write("accounts.txt", "70000,100 SECRET\n");
  d.Write("entry.txt", "expect \"GO IBMNET\"\nreply \"\\r\\nForum !\\a\"\nexpect OFF\n");
  Program prog({"--listen", "tcp://127.0.0.1:0", "--fixture", d.path(), "--script", d.path() + "/entry.txt",
                "--transcript", d.path() + "/transcript.txt", "--no-times", "--once", "--grace", "300"},
               d.path() + "/stderr.txt");
  int port = prog.Port();
  ASSERT_GT(port, 0);
  int fd = ConnectLoopback(port);
  ASSERT_GE(fd, 0);
  auto say = [&](const std::string& line, const std::string& until) {
    EXPECT_EQ(write(fd, line.data(), line.size()), static_cast<ssize_t>(line.size()));
    std::string got = ReadFdUntil(fd, until);
    EXPECT_NE(got.find(until), std::string::npos) << line << " gave " << got;
  };
  say("\r", "User ID: ");
  say("70000,100\r", "Password: ");
  say("SECRET\r", "!\a");
  say("GO IBMNET\r", "Forum !\a");
  say("BYE\r", "BYE\r\n");
  close(fd);
  EXPECT_EQ(prog.Wait(), 1);
  std::string t = testutil::ReadFile(d.path() + "/transcript.txt");
  const std::string where = "script " + d.path() + "/entry.txt:3: expected \"OFF\", got \"BYE\"; no more answers";
  EXPECT_NE(t.find("! " + where + "\n"), std::string::npos) << t;
  EXPECT_NE(d.Read("stderr.txt").find("hostsim: " + where + "\n"), std::string::npos) << d.Read("stderr.txt");
}

TEST(Program, RefusesToListenBeyondLoopbackUnlessAsked) {
  TempFixture fx;
  Program prog({"--listen", "tcp://0.0.0.0:0", "--fixture", fx.dir});
  EXPECT_EQ(prog.Port(), -1);
  EXPECT_EQ(prog.Wait(), 2);
}

}  // namespace
}  // namespace kv::hostsim
