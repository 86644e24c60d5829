// The picture receiver: how the host's picture session opens, and what a
// data packet gives the viewer.

#include "bplus/gif_receiver.h"

#include <gtest/gtest.h>

#include "tests/bplus/link_rig.h"

namespace kv::bplus {
namespace {

using test::AckEveryPacket;
using test::HostPacket;
using test::HostParams;
using test::LinkRig;

// The viewer has read the DLE: the rest of the host's first packet.
std::string AfterDle(const std::string& packet) { return packet.substr(1); }

TEST(GifReceiver, OnlyAPlusPacketOpensThePicture) {
  {
    LinkRig rig;
    AckEveryPacket acks;
    rig.responder = [&acks](LinkRig& r, const std::string& fresh) { acks(r, fresh); };
    BPlusGifReceiver rx(*rig.line.dte, rig.hooks);
    rig.Host(AfterDle(HostPacket(1, "+" + HostParams(1, 8, 0))));
    EXPECT_TRUE(rx.StartGifReceiver());
    // Our parameters answered the host's.
    ASSERT_EQ(acks.bodies.size(), 1u);
    EXPECT_EQ(acks.bodies[0][0], '+');
    EXPECT_FALSE(rx.FailureSent());
  }
  {
    // A transfer request is no picture: refused, and no new session opens
    // until the host's next ENQ has been answered.
    LinkRig rig;
    AckEveryPacket acks;
    rig.responder = [&acks](LinkRig& r, const std::string& fresh) { acks(r, fresh); };
    BPlusGifReceiver rx(*rig.line.dte, rig.hooks);
    rig.Host(AfterDle(HostPacket(1, "TDBREADME.TXT")));
    EXPECT_FALSE(rx.StartGifReceiver());
    ASSERT_EQ(acks.bodies.size(), 1u);
    EXPECT_EQ(acks.bodies[0], "FNUnknown packet type");
    rig.Host(AfterDle(HostPacket(1, "+" + HostParams(1, 8, 0))));
    EXPECT_FALSE(rx.StartGifReceiver());
    rx.AnswerEnq();
    EXPECT_TRUE(rx.StartGifReceiver());
  }
  {
    // Anything but 'B' after the DLE opens nothing.
    LinkRig rig;
    BPlusGifReceiver rx(*rig.line.dte, rig.hooks);
    rig.Host("X");
    EXPECT_FALSE(rx.StartGifReceiver());
    EXPECT_EQ(rig.TakeSent(), "");
  }
}

TEST(GifReceiver, DataPacketsAndTheirEnd) {
  struct Case {
    std::string body;
    std::string data;
    bool end;
  } const cases[] = {
      {"NGIF89a", "GIF89a", false},
      {"N", "", false},             // empty: nothing to give
      {"TC", "C", true},            // the end of the picture
      {"FEHost gave up", "EHost gave up", true},
      {"TI 100", "I 100", false},   // another 'T' is no end
  };
  LinkRig rig;
  BPlusGifReceiver rx(*rig.line.dte, rig.hooks);
  int seq = 1;
  for (const Case& c : cases) {
    rig.Host(HostPacket(seq, c.body));
    uint8_t buf[2048];
    size_t n = 99;
    bool end = false;
    ASSERT_TRUE(rx.ReceiveDataPacket(buf, sizeof buf, n, end)) << c.body;
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), n), c.data) << c.body;
    EXPECT_EQ(end, c.end) << c.body;
    // The caller acknowledges.
    EXPECT_EQ(rig.TakeSent(), "") << c.body;
    rx.SendAck();
    EXPECT_EQ(rig.TakeSent(), test::Ack(seq)) << c.body;
    seq = (seq + 1) % 10;
  }
  // Nothing comes: false after the link's retries.
  uint8_t buf[16];
  size_t n = 0;
  bool end = false;
  EXPECT_FALSE(rx.ReceiveDataPacket(buf, sizeof buf, n, end));
  EXPECT_EQ(n, 0u);
}

}  // namespace
}  // namespace kv::bplus
