#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/comms/event_timer.h"
#include "platform/comms/open_port.h"
#include "platform/comms/real_io.h"

namespace kv {
namespace {

using testio::Eventually;
using testio::ReadNow;
using testio::WriteAll;

class PtyPair : public ::testing::Test {
 protected:
  void SetUp() override {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master_, 0);
    ASSERT_EQ(grantpt(master_), 0);
    ASSERT_EQ(unlockpt(master_), 0);
    slave_ = ptsname(master_);
    testio::SetNonBlocking(master_);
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

TEST(TtyOpen, FailuresGiveStatusCodes) {
  int status = 0;
  EXPECT_FALSE(OpenTtyPort(0, "/nonexistent/ttyS9", {}, &status));
  EXPECT_EQ(status, 12931);
  EXPECT_FALSE(OpenTtyPort(0, "/dev/null", {}, &status));
  EXPECT_EQ(status, 12935) << "not a tty";
}

}  // namespace
}  // namespace kv
