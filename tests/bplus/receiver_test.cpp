// Receiving one packet: the cases of the receiver as a table (what the host
// sends, what we answer, what is delivered), then the byte-fed machine on
// its own.

#include <gtest/gtest.h>

#include "bplus/receiver.h"
#include "bplus/status_codes.h"
#include "tests/bplus/link_rig.h"

namespace kv::bplus::test {
namespace {

struct ReceiveCase {
  const char* name;
  bool bplus;               // after a '+' exchange (CRC-16, B+ active); else Classic B
  std::string before;       // host packets taken first (not checked)
  std::string host;         // what the host sends for the call under test
  bool noRetry = false;
  bool accepted = true;
  std::string body;         // the packet delivered: type and data
  std::string answer;       // everything we sent during the call
  std::vector<int> status;  // statuses that must have been recorded
};

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

std::vector<ReceiveCase> Cases() {
  // Classic B: the sequence counter starts at 0, the next packet is #1.
  // B+: the host's '+' was #1, so its next packet is #2.
  const std::string n1 = HostPacket(1, "Nfirst");
  const std::string bad1 = HostPacket(1, "Nfirst", false, true);
  const std::string bad2crc = HostPacket(2, "Nxx", true, true);
  std::string lastCrcByteMissing = HostPacket(2, "Nxx", true);
  lastCrcByteMissing.pop_back();
  return {
      {"a good packet is delivered and not yet acknowledged", false, "", n1, false, true, "Nfirst", "", {}},
      {"a duplicate is acknowledged again, not delivered twice", false, n1, n1 + HostPacket(2, "Nnext"), false,
       true, "Nnext", Ack(1), {kStDuplicate}},
      {"a wrong number is dropped without a NAK", false, "", HostPacket(5, "Nlater") + n1, false, true, "Nfirst",
       "", {kStWrongBlock}},
      {"a quoted ETX is data", false, "",
       Bytes({kDle, 'B', '1', 'N', 'a', kDle, 0x43, 'b', kEtx}) +
           Bytes({hostsim::bp::SumOf(Bytes({'1', 'N', 'a', kEtx, 'b', kEtx}))}),
       false, true, Bytes({'N', 'a', kEtx, 'b'}), "", {}},
      {"Classic B answers two bad packets with two NAKs", false, "", bad1 + bad1 + n1, false, true, "Nfirst",
       kNakByte + kNakByte, {kStBadCheck}},
      {"B+ answers only the first error of one call", true, "", bad2crc + bad2crc + HostPacket(2, "Nok", true),
       false, true, "Nok", kNakByte, {kStBadCheck}},
      {"the eleventh error ends the call", false, "", Repeat(bad1, 11), false, false, "", Repeat(kNakByte, 10),
       {kStBadCheck}},
      {"with no retry the first error ends the call", false, "", bad1 + n1, true, false, "", "", {kStBadCheck}},
      {"a packet longer than the buffer is NAKed, never stored", false, "",
       HostPacket(1, "N" + std::string(1100, 'x')) + n1, false, true, "Nfirst", kNakByte,
       {kStatusBias + ecUnexpectedChar}},
      {"ENQ between packets is answered with the last acknowledgement", false, n1,
       kEnqByte + HostPacket(2, "Nnext"), false, true, "Nnext", Ack(1), {}},
      {"ENQ where the sequence was due is answered the same", false, n1,
       Bytes({kDle, 'B', kEnq}) + HostPacket(2, "Nnext"), false, true, "Nnext", Ack(1), {}},
      {"a raw ENQ inside a packet (its end lost) is answered as ENQ", false, n1,
       Bytes({kDle, 'B', '2', 'N', 'a', 'b', kEnq}) + HostPacket(2, "Nnext"), false, true, "Nnext", Ack(1), {}},
      {"an 'F' packet is taken whatever its number", false, "", HostPacket(7, "FAborted"), false, true, "FAborted",
       "", {}},
      {"Wait-ACK is noted and the wait goes on", false, "", Bytes({kDle, ';'}) + n1, false, true, "Nfirst", "",
       {kStWaitAck}},
      {"silence where the second CRC byte was due is a bad check", true, "",
       lastCrcByteMissing, true, false, "", "", {kStBadCheck}},
      {"silence is a time-out, answered with a NAK", false, "", "", true, false, "", "", {kStTimeout}},
  };
}

TEST(ReceivePacket, Cases) {
  for (const ReceiveCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    LinkRig rig;
    if (c.bplus) rig.Negotiate(HostParams(1, 8, 1));
    if (!c.before.empty()) {
      rig.Host(c.before);
      ASSERT_TRUE(rig.link->ReceivePacket(false, false));
      rig.TakeSent();
      rig.statuses.clear();
    }
    rig.Host(c.host);
    const bool got = rig.link->ReceivePacket(false, c.noRetry);
    EXPECT_EQ(got, c.accepted);
    if (got) {
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(rig.link->Received()), rig.link->ReceivedCount()), c.body);
    }
    EXPECT_EQ(rig.TakeSent(), c.answer);
    for (int s : c.status) EXPECT_TRUE(rig.Saw(s)) << "status " << s;
  }
}

TEST(ReceivePacket, ElevenTimeOutsTakeElevenWaitsOfThirtySeconds) {
  LinkRig rig;
  EXPECT_FALSE(rig.link->ReceivePacket(false, false));
  EXPECT_EQ(rig.TakeSent(), Repeat(kNakByte, 10));
  EXPECT_NEAR(rig.Seconds(), 11 * 30.0, 2.0);
  EXPECT_EQ(rig.link->TotalErrors(), 11);
}

TEST(ReceivePacket, EscBetweenPacketsSendsTheFailurePacket) {
  LinkRig rig;
  auto acks = std::make_shared<AckEveryPacket>();
  rig.responder = [acks](LinkRig& r, const std::string& fresh) { (*acks)(r, fresh); };
  rig.keys.push_back('x');  // another key is read and dropped
  rig.Host(HostPacket(1, "Nfirst"));
  EXPECT_TRUE(rig.link->ReceivePacket(false, false));
  EXPECT_TRUE(rig.keys.empty());

  rig.keys.push_back(0x011B);  // Esc
  EXPECT_FALSE(rig.link->ReceivePacket(false, false));
  EXPECT_TRUE(rig.link->FailureSent());
  EXPECT_TRUE(rig.Saw(kStCancel));
  ASSERT_EQ(acks->bodies.size(), 1u);
  EXPECT_EQ(acks->bodies[0], "FAAborted by user");
  EXPECT_EQ(rig.link->Sequence(), 2);

  // After our failure, waits last ten seconds and a duplicate is not
  // acknowledged again.
  rig.TakeSent();
  const double before = rig.Seconds();
  rig.Host(HostPacket(2, "Nrepeat"));
  EXPECT_FALSE(rig.link->ReceivePacket(false, true));
  EXPECT_EQ(rig.TakeSent(), "");
  EXPECT_NEAR(rig.Seconds() - before, 10.0, 1.0);
}

TEST(PacketReceiver, FedByteByByteItNeverStoresPastItsBuffer) {
  PacketReceiver rx;
  rx.Begin(0, CheckKind::Checksum, false);
  const std::string wire = HostPacket(1, "N" + std::string(5000, 'z'));
  PacketReceiver::Event last = PacketReceiver::Event::None;
  for (char ch : wire) {
    PacketReceiver::Event e = rx.Feed(static_cast<uint8_t>(ch));
    if (e != PacketReceiver::Event::None) last = e;
    ASSERT_LE(rx.Count(), kReceiveBufferSize);
  }
  EXPECT_EQ(last, PacketReceiver::Event::Oversize);
  // A packet of exactly the buffer's size is fine.
  rx.Begin(0, CheckKind::Crc16, false);
  const std::string full = HostPacket(1, "N" + std::string(kMaxPacketData, '\x10'), true);
  for (char ch : full) last = rx.Feed(static_cast<uint8_t>(ch));
  EXPECT_EQ(last, PacketReceiver::Event::Packet);
  EXPECT_EQ(rx.Count(), kReceiveBufferSize);
}

}  // namespace
}  // namespace kv::bplus::test
