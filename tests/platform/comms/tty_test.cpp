#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/comms/event_timer.h"
#include "platform/comms/open_port.h"
#include "platform/comms/real_io.h"
#include "testutil/temp_dir.h"

namespace kv {
namespace {

using testio::Eventually;
using testio::ReadNow;
using testio::WriteAll;

class PtyPair : public ::testing::Test {
 protected:
  void SetUp() override {
    master_ = testio::OpenPty(slave_);
    ASSERT_GE(master_, 0);
    int status = -1;
    PortOptions opt;
    opt.line.baud = 19200;
    port_ = OpenTtyPort(2, slave_, opt, &status);
    ASSERT_TRUE(port_) << status;
    EXPECT_EQ(status, 0);
  }
  void TearDown() override {
    port_.reset();
    if (master_ >= 0) close(master_);
  }

  std::string MasterReads(size_t want) {
    std::string got;
    Eventually([&] { return got.size() >= want; }, [&] {
      port_->Poll();
      got += ReadNow(master_);
    });
    return got;
  }

  std::string PortReads(size_t want) {
    std::string got;
    uint8_t c;
    Eventually([&] { return got.size() >= want; }, [&] {
      while (port_->GetCharTimeout(c, 0)) got.push_back(static_cast<char>(c));
    });
    return got;
  }

  int master_ = -1;
  std::string slave_;
  std::unique_ptr<ComPort> port_;
};

std::string AllBytes() {
  std::string s;
  for (int i = 0; i < 256; ++i) s.push_back(static_cast<char>(i));
  return s;
}

TEST_F(PtyPair, RawEightBitDataBothWaysWithoutModemLines) {
  EXPECT_EQ(port_->PortNumber(), 2);
  ASSERT_TRUE(port_->PutString(AllBytes()));
  EXPECT_EQ(MasterReads(256), AllBytes());

  WriteAll(master_, AllBytes());
  EXPECT_EQ(PortReads(256), AllBytes());
  EXPECT_EQ(port_->BytesReceived(), 256);

  // A pty has no modem lines: they read as present and changes go nowhere.
  EXPECT_FALSE(port_->HasCarrierSignal());
  port_->SetDtr(false);
  port_->SetRts(false);
  EXPECT_TRUE(port_->Carrier());
  EXPECT_TRUE(port_->Cts());
  port_->SendBreak(10);
  EXPECT_TRUE(port_->SetLine(LineSettings{2400, 'N', 8, 1}));
  EXPECT_FALSE(port_->SetLine(LineSettings{1234, 'N', 8, 1}));
  EXPECT_EQ(port_->LastStatus(), 12934);
}

TEST_F(PtyPair, XonXoffStopsOurOutputOnlyWhenSoftwareFlowIsOn) {
  // Off: XOFF is just data and output keeps going.
  WriteAll(master_, std::string(1, kXoff));
  EXPECT_EQ(PortReads(1), std::string(1, kXoff));
  ASSERT_TRUE(port_->PutString("free"));
  EXPECT_EQ(MasterReads(4), "free");

  port_->SetFlow(FlowControl::Software, 3700, 3300);
  // The byte after XOFF arriving shows the line discipline has taken the XOFF.
  WriteAll(master_, std::string(1, kXoff) + "m");
  EXPECT_EQ(PortReads(1), "m");
  ASSERT_TRUE(port_->PutString("held"));
  std::string early;
  EventTimer settle;
  settle.StartMs(200);
  while (!settle.Expired()) {
    port_->Poll();
    early += ReadNow(master_);
    TheClock().Idle();
  }
  EXPECT_EQ(early, "") << "output should wait for XON";
  WriteAll(master_, std::string(1, kXon));
  EXPECT_EQ(MasterReads(4), "held");
}

TEST_F(PtyPair, ClosingTheOtherSideIsAHangUp) {
  std::vector<int> errors;
  port_->SetErrorProc([&](ComPort&, int& code) {
    if (code != 12923) errors.push_back(code);
  });
  WriteAll(master_, "bye");
  EXPECT_EQ(PortReads(3), "bye");
  close(master_);
  master_ = -1;
  EXPECT_TRUE(Eventually([&] { return !port_->Carrier(); }));
  ASSERT_TRUE(port_->PutString("lost"));
  EXPECT_TRUE(errors.empty()) << "a hang-up is not a device failure";
}

// A pty of its own and a lock directory of its own for each test.
class TtyHold : public ::testing::Test {
 protected:
  void SetUp() override {
    master_ = testio::OpenPty(slave_);
    ASSERT_GE(master_, 0);
    // "pts/N" with its "/" as "_".
    lockName_ = "LCK.." + slave_.substr(5);
    std::replace(lockName_.begin(), lockName_.end(), '/', '_');
    lockFile_ = locks_ / lockName_;
    SetTtyLockDir(locks_.path());
    original_ = Settings();
  }
  void TearDown() override {
    SetTtyLockDir("/var/lock");
    close(master_);
  }

  // The line's settings as another program opening it would find them.
  termios Settings() {
    termios t{};
    int fd = open(slave_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(tcgetattr(fd, &t), 0);
    close(fd);
    return t;
  }
  static bool Same(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
           cfgetospeed(&a) == cfgetospeed(&b);
  }
  std::unique_ptr<ComPort> Open(int* status) {
    PortOptions opt;
    opt.line.baud = 2400;
    return OpenTtyPort(0, slave_, opt, status);
  }

  int master_ = -1;
  std::string slave_;
  testutil::TempDir locks_;
  std::string lockName_;
  std::string lockFile_;
  termios original_{};
};

TEST_F(TtyHold, ALineIsHeldWhileOpenAndPutBackAtClose) {
  int status = -1;
  auto port = Open(&status);
  ASSERT_TRUE(port) << status;
  // The lock file names us, as ten characters and a line feed.
  char pid[16];
  std::snprintf(pid, sizeof pid, "%10d\n", static_cast<int>(getpid()));
  EXPECT_EQ(testutil::ReadFile(lockFile_), pid);
  EXPECT_FALSE(Same(Settings(), original_)) << "the port runs the line raw";

  // A second opening, here or in another program, finds it in use.
  EXPECT_FALSE(Open(&status));
  EXPECT_EQ(status, 12932);

  port.reset();
  EXPECT_TRUE(Same(Settings(), original_));
  EXPECT_EQ(access(lockFile_.c_str(), F_OK), -1);
  EXPECT_TRUE(Open(&status)) << status;
}

TEST_F(TtyHold, LockFilesOfOtherProgramsCount) {
  // A live owner: the line is in use (flock alone would not tell, the
  // owner may be a program that only writes the file).
  pid_t other = fork();
  ASSERT_GE(other, 0);
  if (other == 0) {
    pause();
    _exit(0);
  }
  char text[16];
  std::snprintf(text, sizeof text, "%10d\n", static_cast<int>(other));
  locks_.Write(lockName_, text);
  int status = -1;
  EXPECT_FALSE(Open(&status));
  EXPECT_EQ(status, 12932);
  kill(other, SIGKILL);
  waitpid(other, nullptr, 0);

  // Its owner gone, the lock is stale and taken over.
  auto port = Open(&status);
  ASSERT_TRUE(port) << status;
  std::snprintf(text, sizeof text, "%10d\n", static_cast<int>(getpid()));
  EXPECT_EQ(testutil::ReadFile(lockFile_), text);
}

TEST_F(TtyHold, NoLockDirectoryLeavesTheLineToFlock) {
  SetTtyLockDir(locks_ / "missing");
  int status = -1;
  auto port = Open(&status);
  ASSERT_TRUE(port) << status;
  EXPECT_FALSE(Open(&status));
  EXPECT_EQ(status, 12932);
}

TEST_F(TtyHold, EndingSignalsPutTheLineBack) {
  for (int sig : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(sig);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      int status = 0;
      auto port = Open(&status);
      if (!port) _exit(3);
      raise(sig);
      _exit(4);  // not reached: the signal ends the program
    }
    int how = 0;
    ASSERT_EQ(waitpid(child, &how, 0), child);
    ASSERT_TRUE(WIFSIGNALED(how)) << "exit code " << WEXITSTATUS(how);
    EXPECT_EQ(WTERMSIG(how), sig);
    EXPECT_TRUE(Same(Settings(), original_));
    EXPECT_EQ(access(lockFile_.c_str(), F_OK), -1);
  }
}

TEST(TtyOpen, FailuresGiveStatusCodes) {
  int status = 0;
  EXPECT_FALSE(OpenTtyPort(0, "/nonexistent/ttyS9", {}, &status));
  EXPECT_EQ(status, 12931);
  EXPECT_FALSE(OpenTtyPort(0, "/dev/null", {}, &status));
  EXPECT_EQ(status, 12935) << "not a tty";
}

}  // namespace
}  // namespace kv
