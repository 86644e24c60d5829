// Test vectors of the wire: the two checks, the quote maps, every byte
// value through the quoting, and our '+' packet as it goes out.

#include <gtest/gtest.h>

#include "bplus/check.h"
#include "bplus/quoting.h"
#include "tests/bplus/link_rig.h"

namespace kv::bplus::test {
namespace {

TEST(Checks, KnownVectors) {
  // The checksum of '1' 'N' 'A' ETX, step by step 31h, B0h, 45h (after the
  // end-around carries) and 48h.
  uint16_t v = 0;
  for (uint8_t b : {uint8_t('1'), uint8_t('N'), uint8_t('A'), kEtx}) v = ChecksumStep(v, b);
  EXPECT_EQ(v, 0x48);

  RunningCheck crc;
  crc.kind = CheckKind::Crc16;
  crc.Start();
  for (char c : std::string("123456789")) crc.Update(static_cast<uint8_t>(c));
  EXPECT_EQ(crc.value, 0x29B1);

  // A packet's CRC, high byte first, run through the CRC again leaves 0.
  crc.Start();
  for (uint8_t b : {uint8_t('3'), uint8_t('N'), uint8_t('H'), uint8_t('i'), kEtx}) crc.Update(b);
  EXPECT_EQ(crc.value, 0x0A2B);
  crc.Update(0x0A);
  crc.Update(0x2B);
  EXPECT_EQ(crc.value, 0);

  // The simulated host's own code gives the same.
  EXPECT_EQ(hostsim::bp::SumOf("1NA\x03"), 0x48);
  EXPECT_EQ(hostsim::bp::CrcOf("123456789"), 0x29B1);
}

TEST(Quoting, TheSetsAndTheMaps) {
  QuoteMap map{};
  BuildQuoteMap(map, kDefaultQuoteSet);
  for (int c = 0; c < 256; ++c) {
    const bool quoted = c == 0x03 || c == 0x05 || c == 0x10 || c == 0x11 || c == 0x13 || c == 0x15;
    EXPECT_EQ(map[c], quoted ? c + 0x40 : 0) << "byte " << c;
  }
  QuoteMap all{};
  BuildQuoteMap(all, kQuoteAllSet);
  for (int c = 0; c < 256; ++c) {
    const int want = c < 0x20 ? c + 0x40 : (c >= 0x80 && c < 0xA0) ? c - 0x20 : 0;
    EXPECT_EQ(all[c], want) << "byte " << c;
    if (want) {
      EXPECT_EQ(Unquote(static_cast<uint8_t>(want)), c);
    }
  }
  // Building adds entries and never takes one away.
  QuoteSet only81{};
  only81[4] = 0x40;  // 81h
  BuildQuoteMap(map, only81);
  EXPECT_EQ(map[0x81], 0x61);
  EXPECT_EQ(map[0x10], 0x50);
}

// Every byte value in one packet, through our quoting and back through our
// receiver and the simulated host's scanner.
TEST(Quoting, EveryByteValueRoundTrips) {
  std::string all;
  for (int c = 0; c < 256; ++c) all += static_cast<char>(c);

  struct Case {
    const char* name;
    std::string hostQuoteSet;  // 8 bytes, or empty for Classic B
  };
  const Case cases[] = {
      {"Classic B", ""},
      {"B+ with the host quoting every control character", std::string(8, '\xFF')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string wire;
    bool crc = false;
    {
      LinkRig a;
      if (!c.hostQuoteSet.empty()) {
        std::string params = HostParams(1, 8, 1);
        params.replace(6, 8, c.hostQuoteSet);
        a.Negotiate(params);
        crc = true;
      }
      Slot& s = a.link->FreeSlot();
      s.type = 'N';
      std::copy(all.begin(), all.end(), s.data.begin());
      ASSERT_TRUE(a.link->SendPacket(256));
      wire = a.TakeSent();
      // Between DLE 'B' and ETX no byte the map quotes goes raw.
      const QuoteMap& map = a.link->SendQuoteMap();
      for (size_t i = 3; i + 1 < wire.size() && static_cast<uint8_t>(wire[i]) != kEtx; ++i) {
        const auto b = static_cast<uint8_t>(wire[i]);
        if (b == kDle) {
          ++i;
        } else {
          EXPECT_EQ(map[b], 0) << "raw byte " << int(b);
        }
      }
    }
    {
      LinkRig b;
      if (crc) b.Negotiate(HostParams(1, 8, 1));
      // Our packet #1 (Classic B) or #2 (after the host's '+' #1) arrives as
      // the host's next packet would.
      b.Host(wire);
      ASSERT_TRUE(b.link->ReceivePacket(false, false));
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.link->Received()), b.link->ReceivedCount()),
                "N" + all);
    }
    hostsim::bp::Scanner scan;
    scan.SetCheck(crc ? hostsim::bp::CheckMode::Crc : hostsim::bp::CheckMode::Sum);
    hostsim::bp::Token t;
    bool got = false;
    for (char ch : wire) got = scan.Feed(static_cast<uint8_t>(ch), t) || got;
    ASSERT_TRUE(got);
    EXPECT_TRUE(t.checkOk);
    EXPECT_EQ(t.body, "N" + all);
  }
}

// Our '+' packet answers the host's '+' #1, so it is #2; while it goes out
// every control character is quoted, and its check is the checksum.
TEST(OurPlusPacket, BytesForSeveralLineSpeeds) {
  const std::string head = Bytes({0x10, 0x42, 0x32, 0x2B, 0x10, 0x41, 0x10, 0x42});
  const std::string tail = Bytes({0x10, 0x41, 0x10, 0x41, 0x10, 0x40, 0x10, 0x54, 0x10, 0x40, 0xD4, 0x10, 0x40,
                                  0x10, 0x40, 0x10, 0x40, 0x10, 0x40, 0x10, 0x40, 0x10, 0x41, 0x10, 0x40, 0x10,
                                  0x41, 0x03});
  struct Case {
    uint32_t baud;
    int units;  // offered block units, quoted as 40h + units
    int check;
  };
  const Case cases[] = {{300, 1, 0x7A}, {1200, 4, 0xFB}, {2400, 8, 0xFD}, {9600, 8, 0xFD}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.baud);
    LinkRig rig(c.baud);
    EXPECT_EQ(BPlusLink::OfferedBlockUnits(), c.units);
    rig.responder = [](LinkRig& r, const std::string& fresh) {
      if (fresh.find(static_cast<char>(kEtx)) != std::string::npos) r.Host(Ack(2));
    };
    rig.Host(HostPacket(1, "+" + HostParams(1, 8, 1)));
    ASSERT_TRUE(rig.link->ReceivePacket(false, false));
    ASSERT_TRUE(rig.link->NegotiateParams(true));
    EXPECT_EQ(rig.TakeSent(), head + Bytes({0x10, 0x40 + c.units}) + tail + Bytes({c.check}));
    EXPECT_EQ(rig.link->ProtocolName(), "B Plus");
  }
}

}  // namespace
}  // namespace kv::bplus::test
