// The simulated host's B+ side on its own: its framing against the known
// vectors, and its strictness (what it does not expect is an error in the
// transcript).

#include <gtest/gtest.h>

#include "platform/dos/clock.h"
#include "tools/hostsim/bplus_host.h"

namespace kv::hostsim {
namespace {

// Feeds the B+ host hand-made terminal bytes and checks both what it sends back and what it writes
// to the transcript. The first test pins the framer and scanner to literal bytes. The later tests
// build their expected packets with that same framer, so they mean something only while the first
// one holds. The rig gathers all output in one string and steps a test clock between polls, so a
// minute's wait costs no real time. Packets are spelt as integers because a NUL would end a plain
// literal early.
std::string B(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s += static_cast<char>(b);
  return s;
}

TEST(BpFrame, FramesAndScansKnownPackets) {
  bp::Framer f;
  // The checksum of '1' 'N' 'A' ETX is 48h.
  EXPECT_EQ(f.Frame('1', "NA"), B({0x10, 'B', '1', 'N', 'A', 0x03, 0x48}));
  // DLE and ETX in the data go quoted; a quoted ETX stays data.
  EXPECT_EQ(f.Frame('2', B({'N', 0x10, 0x03})).substr(0, 8), B({0x10, 'B', '2', 'N', 0x10, 0x50, 0x10, 0x43}));
  f.check = bp::CheckMode::Crc;
  const std::string crc = f.Frame('3', "NHi");
  EXPECT_EQ(crc.substr(crc.size() - 2), B({0x0A, 0x2B}));

  bp::Scanner scan;
  scan.SetCheck(bp::CheckMode::Crc);
  bp::Token t;
  std::vector<bp::Token> got;
  // The stream is a good packet, the pair DLE '3', a lone 15h and a packet whose check is spoilt,
  // hence four tokens. A bad check still yields its token, with checkOk false.
  for (char ch : crc + B({0x10, '3', 0x15}) + f.Frame('4', B({'N', 0x03}), true))
    if (scan.Feed(static_cast<uint8_t>(ch), t)) got.push_back(t);
  ASSERT_EQ(got.size(), 4u);
  EXPECT_TRUE(got[0].checkOk);
  EXPECT_EQ(got[0].body, "NHi");
  EXPECT_EQ(got[1].kind, bp::Token::Kind::DlePair);
  EXPECT_EQ(got[1].byte, '3');
  EXPECT_EQ(got[2].kind, bp::Token::Kind::Byte);
  EXPECT_EQ(got[2].byte, 0x15);
  EXPECT_FALSE(got[3].checkOk);  // spoilt on purpose
  EXPECT_EQ(got[3].body, B({'N', 0x03}));

  // The mask reads from the top bit down: 14h in the first byte sets 03h and 05h, D4h in the third
  // sets 10h, 11h, 13h and 15h. The last four bytes cover 80h to 9Fh.
  const std::bitset<256> q = bp::QuoteSetChars(B({0x14, 0x00, 0xD4, 0x00, 0x80, 0, 0, 0x01}));
  for (int c : {0x03, 0x05, 0x10, 0x11, 0x13, 0x15, 0x80, 0x9F}) EXPECT_TRUE(q.test(c)) << c;
  EXPECT_EQ(q.count(), 8u);
}

struct HostRig {
  TestClock clock{1000000};
  Transcript transcript;
  std::string sent;
  std::unique_ptr<BpHost> host;
  explicit HostRig(BpJob job) {
    SetClock(&clock);
    host = std::make_unique<BpHost>(std::move(job), transcript, [this](const std::string& b) { sent += b; });
    host->Start();
  }
  // The host must go first: members die only after this body, and by then the global clock is
  // null.
  ~HostRig() {
    host.reset();
    SetClock(nullptr);
  }
  void RunFor(int64_t ms) {
    for (int64_t end = clock.NowMs() + ms; clock.NowMs() < end; clock.Advance(100)) host->Poll();
  }
};

TEST(BpHost, ATerminalThatNeverAnswersEnqIsAnError) {
  BpJob job;
  HostRig rig(job);
  rig.RunFor(60000);
  EXPECT_TRUE(rig.host->Finished());
  EXPECT_FALSE(rig.host->Succeeded());
  EXPECT_EQ(rig.sent, std::string(5, '\x05'));  // five tries
  EXPECT_EQ(rig.transcript.ErrorTexts(), (std::vector<std::string>{"B+ the terminal never answered ENQ"}));
}

TEST(BpHost, APacketItDoesNotExpectIsAnError) {
  BpJob job;
  job.sendPlus = false;  // Classic B: the request is #1
  HostRig rig(job);
  rig.host->Input(B({0x10, '+', '+', 0x10, '0'}));
  bp::Framer f;
  EXPECT_EQ(rig.sent, B({0x05}) + f.Frame('1', "TDBREADME.TXT"));
  rig.host->Input(f.Frame('2', "Xsomething"));
  EXPECT_EQ(rig.transcript.ErrorTexts(), (std::vector<std::string>{"B+ packet X \"something\" not expected here"}));
  const std::string t = rig.transcript.Text(false);
  EXPECT_NE(t.find("* B+ > ENQ\n* B+ < DLE + + DLE 0\n* B+ > #1 T \"DBREADME.TXT\"\n* B+ < #2 X \"something\"\n"),
            std::string::npos)
      << t;
}

TEST(BpHost, AMalformedResumeRequestIsAnErrorAndRefused) {
  BpJob job;
  job.sendPlus = false;
  job.data = "0123456789";
  HostRig rig(job);
  rig.host->Input(B({0x10, '+', '+', 0x10, '0'}));
  bp::Framer f;
  rig.sent.clear();
  rig.host->Input(f.Frame('2', "Trnonsense"));
  EXPECT_EQ(rig.transcript.ErrorTexts(), (std::vector<std::string>{"B+ resume request \"nonsense\" is malformed"}));
  // The host's T was #1 and the terminal's request #2, so the refusal goes out as #3.
  EXPECT_NE(rig.sent.find(f.Frame('3', "Tf")), std::string::npos);
}

}  // namespace
}  // namespace kv::hostsim
