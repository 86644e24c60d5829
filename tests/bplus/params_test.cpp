// The transport parameters: the merge with the host's '+' packet, the
// Classic B defaults (before any ENQ and after each), and our '+' packet's
// failure.

#include <gtest/gtest.h>

#include "bplus/params.h"
#include "tests/bplus/link_rig.h"

namespace kv::bplus::test {
namespace {

// Each pair of figures straddles a boundary: up to 30 characters a second offers 1 unit, 31 to 120
// offers 4, and from 121 it is 8. A unit is 128 bytes, so the offers are blocks of 128, 512 and
// 1024 bytes.
TEST(Params, OfferedBlockUnitsFollowTheLineSpeed) {
  EXPECT_EQ(OfferedUnitsFor(30), 1);
  EXPECT_EQ(OfferedUnitsFor(31), 4);
  EXPECT_EQ(OfferedUnitsFor(120), 4);
  EXPECT_EQ(OfferedUnitsFor(121), 8);
  // At ten bits a character 19200 bit/s would be 1920 characters a second; the cap gives 9600 / 10
  // = 960.
  LinkRig fast(19200);
  EXPECT_EQ(fast.link->CharsPerSecond(), 960u);  // the line figure stops at 9600 bit/s
}

TEST(Params, MergeWithTheHostsPacket) {
  struct Case {
    const char* name;
    uint32_t baud;
    std::string params;
    int window;
    int blockSize;
    CheckKind check;
  };
  // The smaller unit count wins: 1200 bit/s is 120 characters a second, so we offer 4 against the
  // host's 8, and 4 x 128 = 512. A host count of 0 stands for 4 units, not for an empty block. The
  // window is the host's figure plus one, held at 2.
  const Case cases[] = {
      {"host window 0 keeps one packet outstanding", 2400, HostParams(0, 8, 1), 1, 1024, CheckKind::Crc16},
      {"host window 1 allows two", 2400, HostParams(1, 8, 1), 2, 1024, CheckKind::Crc16},
      {"host window 5 allows two", 2400, HostParams(5, 8, 1), 2, 1024, CheckKind::Crc16},
      {"host 8 units at 1200 bit/s (offered 4) give 512 bytes", 1200, HostParams(1, 8, 1), 2, 512, CheckKind::Crc16},
      {"host 2 units give 256 bytes", 2400, HostParams(1, 2, 1), 2, 256, CheckKind::Crc16},
      {"host 0 units give 512 bytes", 2400, HostParams(1, 0, 1), 2, 512, CheckKind::Crc16},
      {"host check method 0 keeps the checksum", 2400, HostParams(1, 8, 0), 2, 1024, CheckKind::Checksum},
      {"host check method 7 is CRC-16", 2400, HostParams(1, 8, 7), 2, 1024, CheckKind::Crc16},
      {"a packet of two bytes reads the rest as 0", 2400, HostParams(1, 8, 1, 2), 2, 512, CheckKind::Checksum},
      {"an empty '+' packet", 2400, "", 1, 512, CheckKind::Checksum},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new rig for each case, so that nothing negotiated in one row reaches the next.
    LinkRig rig(c.baud);
    rig.Negotiate(c.params);
    EXPECT_TRUE(rig.link->BPlusActive());
    EXPECT_EQ(rig.link->ProtocolName(), "B Plus");
    EXPECT_EQ(rig.link->WindowSize(), c.window);
    EXPECT_EQ(rig.link->BlockSize(), c.blockSize);
    // Kept as units too, so an upload's block follows the negotiation.
    EXPECT_EQ(rig.link->BlockUnits() * 128, c.blockSize);
    EXPECT_EQ(rig.link->CheckType(), c.check);
  }
}

TEST(Params, TheHostsQuoteSetCountsFromThirteenBytes) {
  std::string params = HostParams(1, 8, 1);
  // Bytes 6 to 13 are the quote set, one bit per control character: four bytes for 00h-1Fh, then
  // four for 80h-9Fh. With every bit set, only the packet's length decides what is quoted.
  // Thirteen bytes end at index 12, whose bits cover 90h-97h; at twelve the six quote bytes that
  // did arrive are ignored as well.
  params.replace(6, 8, std::string(8, '\xFF'));
  struct Case {
    size_t length;
    bool quotes01;  // 01h is in the host's set (first quote byte)
    bool quotes97;  // 97h: the seventh quote byte
    bool quotes98;  // 98h: the eighth, never carried below 14 bytes
  };
  const Case cases[] = {{12, false, false, false}, {13, true, true, false}, {17, true, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    LinkRig rig;
    rig.Negotiate(params.substr(0, c.length));
    // An entry is the byte that follows DLE on the wire, such as 50h for 10h, and 0 means the
    // character goes out as it is.
    const QuoteMap& map = rig.link->SendQuoteMap();
    EXPECT_EQ(map[0x01] != 0, c.quotes01);
    EXPECT_EQ(map[0x97] != 0, c.quotes97);
    EXPECT_EQ(map[0x98] != 0, c.quotes98);
    EXPECT_EQ(map[0x10], 0x50);  // our own set always
    EXPECT_EQ(map[0x41], 0);
  }
}

// While our '+' packet goes out every control character is quoted; after it
// only our set and the host's.
TEST(Params, OnlyOurOwnPacketGoesOutFullyQuoted) {
  LinkRig rig;
  auto acks = std::make_shared<AckEveryPacket>();
  rig.responder = [acks](LinkRig& r, const std::string& fresh) { (*acks)(r, fresh); };
  rig.Host(HostPacket(1, "+" + HostParams(1, 8, 1)));
  ASSERT_TRUE(rig.link->ReceivePacket(false, false));
  // Passing true sends our packet and waits for its acknowledgement, so the responder must be in
  // place before this call.
  ASSERT_TRUE(rig.link->NegotiateParams(true));
  const std::string plus = rig.TakeSent();
  EXPECT_NE(plus.find(Bytes({kDle, 0x41})), std::string::npos);  // 01h quoted
  EXPECT_EQ(plus.find('\x01'), std::string::npos);

  // Our '+' packet went out under the checksum, and CRC-16 holds from the next one. The far end
  // has to switch here, or it would find the packet bad and not record its body.
  acks->crc = true;
  Slot& s = rig.link->FreeSlot();
  s.type = 'N';
  s.data[0] = 0x01;
  s.data[1] = 0x81;
  s.data[2] = 0x03;
  // The count covers the data bytes only; the type byte is not included.
  ASSERT_TRUE(rig.link->SendPacket(3));
  const std::string next = rig.TakeSent();
  EXPECT_NE(next.find(Bytes({'N', 0x01, 0x81, kDle, 0x43})), std::string::npos);
  ASSERT_EQ(acks->bodies.size(), 2u);
  // The scanner has undone the quoting, so DLE 43h is 03h again.
  EXPECT_EQ(acks->bodies[1], Bytes({'N', 0x01, 0x81, 0x03}));
}

TEST(Params, ClassicBBeforeTheFirstEnqAndAfterEachOne) {
  LinkRig rig;
  // A host that starts with a packet before any ENQ meets the defaults.
  EXPECT_EQ(rig.link->ProtocolName(), "Classic B");
  EXPECT_EQ(rig.link->BlockSize(), 512);
  EXPECT_EQ(rig.link->BlockUnits(), 4);
  EXPECT_EQ(rig.link->Sequence(), 0);
  EXPECT_EQ(rig.link->CheckType(), CheckKind::Checksum);
  EXPECT_EQ(rig.link->SendQuoteMap()[0x10], 0x50);
  rig.Host(HostPacket(1, "TDBREADME.TXT"));
  EXPECT_TRUE(rig.link->ReceivePacket(false, false));

  // Number 2, because the 'T' packet took number 1; another #1 would be taken as a duplicate and
  // not delivered.
  rig.Host(HostPacket(2, "+" + HostParams(1, 8, 1)));
  ASSERT_TRUE(rig.link->ReceivePacket(false, false));
  rig.link->NegotiateParams(false);
  ASSERT_EQ(rig.link->CheckType(), CheckKind::Crc16);

  // Empties the record, so that the exact comparison below sees only the answer to the ENQ.
  rig.TakeSent();
  rig.link->AnswerEnq();
  // The closing DLE '0' acknowledges number 0, in step with the sequence counter that the ENQ sets
  // back.
  EXPECT_EQ(rig.TakeSent(), Bytes({kDle, '+', '+', kDle, '0'}));
  EXPECT_FALSE(rig.link->BPlusActive());
  EXPECT_EQ(rig.link->CheckType(), CheckKind::Checksum);
  EXPECT_EQ(rig.link->BlockSize(), 512);
  EXPECT_EQ(rig.link->WindowSize(), 1);
  EXPECT_EQ(rig.link->Sequence(), 0);
  EXPECT_EQ(rig.link->ProtocolName(), "B Plus");  // the name stays until the next '+'
  EXPECT_EQ(rig.link->SendQuoteMap()[0x01], 0);
}

TEST(Params, OurPacketUnansweredKeepsClassicBWithEverythingQuoted) {
  LinkRig rig;
  rig.Host(HostPacket(1, "+" + HostParams(1, 8, 1)));
  ASSERT_TRUE(rig.link->ReceivePacket(false, false));
  // With no responder set, nothing acknowledges our packet and the waits run out on the test
  // clock. The host's parameters had arrived, yet CRC-16 and the larger window must not take
  // effect.
  EXPECT_FALSE(rig.link->NegotiateParams(true));
  EXPECT_EQ(rig.link->ProtocolName(), "Quick B");
  EXPECT_FALSE(rig.link->BPlusActive());
  EXPECT_EQ(rig.link->CheckType(), CheckKind::Checksum);
  EXPECT_EQ(rig.link->WindowSize(), 1);
  // The full quoting set up for our '+' packet stays in force after the failure, hence 01h still
  // maps to 41h.
  EXPECT_EQ(rig.link->SendQuoteMap()[0x01], 0x41);
}

TEST(Params, AnEnqClearsTheFailureState) {
  LinkRig rig;
  // Esc is queued before the call, so the receiver finds it while waiting for a packet and sends
  // the failure packet.
  rig.keys.push_back(0x011B);
  EXPECT_FALSE(rig.link->ReceivePacket(false, true));
  ASSERT_TRUE(rig.link->FailureSent());
  // The state must not outlive an ENQ: while it is set, waits are cut to ten seconds and
  // duplicates go unacknowledged, which would upset the next exchange.
  rig.link->AnswerEnq();
  EXPECT_FALSE(rig.link->FailureSent());
}

}  // namespace
}  // namespace kv::bplus::test
