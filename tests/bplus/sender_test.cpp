// Sending through the window: acknowledgements, NAKs and resynchronising,
// the penalty that shrinks the window, a host packet in place of an
// acknowledgement, Wait-ACK, and Esc.

#include <gtest/gtest.h>

#include "bplus/status_codes.h"
#include "tests/bplus/link_rig.h"

namespace kv::bplus::test {
namespace {

using hostsim::bp::Scanner;
using hostsim::bp::Token;

void Fill(Slot& s, char type, const std::string& data) {
  s.type = static_cast<uint8_t>(type);
  std::copy(data.begin(), data.end(), s.data.begin());
}

bool Send(LinkRig& rig, const std::string& data) {
  Fill(rig.link->FreeSlot(), 'N', data);
  return rig.link->SendPacket(static_cast<int>(data.size()));
}

// Splits what the link sent into packets (by number and body), ENQs and NAKs.
struct Wire {
  std::vector<std::string> packets;  // "2:Nbody"
  int enqs = 0;
  int naks = 0;
};
Wire Decode(const std::string& sent, bool crc) {
  Wire w;
  Scanner scan;
  scan.SetCheck(crc ? hostsim::bp::CheckMode::Crc : hostsim::bp::CheckMode::Sum);
  Token t;
  for (char ch : sent) {
    if (!scan.Feed(static_cast<uint8_t>(ch), t)) continue;
    if (t.kind == Token::Kind::Packet) {
      EXPECT_TRUE(t.checkOk);
      w.packets.push_back(std::string(1, t.seqChar) + ":" + t.body);
    } else if (t.kind == Token::Kind::Byte) {
      w.enqs += t.byte == kEnq;
      w.naks += t.byte == kNak;
    }
  }
  return w;
}

TEST(AwaitAck, AnAckOfTheSecondOfTwoPacketsReleasesBoth) {
  LinkRig rig;
  rig.Negotiate(HostParams(1, 8, 1));
  ASSERT_EQ(rig.link->WindowSize(), 2);
  ASSERT_TRUE(Send(rig, "one"));  // #2
  ASSERT_TRUE(Send(rig, "two"));  // #3, without waiting
  EXPECT_EQ(rig.link->Outstanding(), 2);
  rig.Host(Ack(3));
  EXPECT_TRUE(rig.link->AwaitAllAcks());
  EXPECT_EQ(rig.link->Outstanding(), 0);
  EXPECT_TRUE(rig.Saw(kStWrongBlock));
  Wire w = Decode(rig.TakeSent(), true);
  EXPECT_EQ(w.packets, (std::vector<std::string>{"2:None", "3:Ntwo"}));
  EXPECT_EQ(w.enqs, 0);
}

// Each time both packets are out the host NAKs; asked by ENQ ENQ it says it
// stands at #1, the packet before our oldest, so both go again. The fourth
// resend brings the penalty to 12 and the window down to 1 for good.
TEST(AwaitAck, ResyncAndResendShrinkTheWindowToOne) {
  LinkRig rig;
  rig.Negotiate(HostParams(1, 8, 1));
  auto scan = std::make_shared<Scanner>();
  scan->SetCheck(hostsim::bp::CheckMode::Crc);
  auto seen = std::make_shared<int>(0);
  rig.responder = [scan, seen](LinkRig& r, const std::string& fresh) {
    Token t;
    for (char ch : fresh) {
      if (!scan->Feed(static_cast<uint8_t>(ch), t)) continue;
      if (t.kind == Token::Kind::Byte && t.byte == kEnq) {
        r.Host(Ack(1));  // once for each ENQ: the answer comes twice
      } else if (t.kind == Token::Kind::Packet && ++*seen % 2 == 0) {
        r.Host(*seen < 10 ? kNakByte : Ack(3));
      }
    }
  };
  ASSERT_TRUE(Send(rig, "one"));
  ASSERT_TRUE(Send(rig, "two"));
  EXPECT_TRUE(rig.link->AwaitAllAcks());
  EXPECT_EQ(*seen, 10);  // sent once and resent four times
  EXPECT_EQ(rig.link->WindowSize(), 1);
  EXPECT_EQ(rig.link->Penalty(), 11);  // 4 x 3, less one for the good acknowledgement
  EXPECT_TRUE(rig.Saw(kStResyncing));
  Wire w = Decode(rig.TakeSent(), true);
  EXPECT_EQ(w.enqs, 8);
  EXPECT_EQ(rig.link->TotalErrors(), 4);

  // From now on one packet at a time.
  rig.responder = nullptr;
  ASSERT_TRUE(Send(rig, "three"));  // #4
  rig.Host(Ack(4));
  ASSERT_TRUE(Send(rig, "four"));  // waits for #4's acknowledgement first
  EXPECT_EQ(rig.link->Outstanding(), 1);
}

TEST(AwaitAck, AnAcknowledgementLostIsFoundByResync) {
  LinkRig rig;
  auto acked = std::make_shared<bool>(false);
  rig.responder = [acked](LinkRig& r, const std::string& fresh) {
    // The host got #1 but its ACK was lost; asked, it says 1.
    if (fresh.find(static_cast<char>(kEnq)) != std::string::npos && !*acked) {
      *acked = true;
      r.Host(Ack(1) + Ack(1));
    }
  };
  ASSERT_TRUE(Send(rig, "only"));
  EXPECT_TRUE(rig.link->AwaitAck());
  EXPECT_NEAR(rig.Seconds(), 30.0, 1.0);  // one time-out, then the resync
  EXPECT_TRUE(rig.Saw(kStTimeout));
  Wire w = Decode(rig.TakeSent(), false);
  EXPECT_EQ(w.packets.size(), 1u);  // not sent again
  EXPECT_EQ(w.enqs, 2);
}

// The host answers our packet with one of its own: that acknowledges ours,
// and the host's packet stays for the receiver, across further waits.
TEST(AwaitAck, AHostPacketInPlaceOfAnAckIsKeptForTheReceiver) {
  LinkRig rig;
  ASSERT_TRUE(Send(rig, "request"));  // #1
  rig.Host(HostPacket(2, "Treply"));
  EXPECT_TRUE(rig.link->AwaitAllAcks());
  EXPECT_TRUE(rig.link->HeldPacket());
  EXPECT_EQ(rig.link->Sequence(), 2);

  ASSERT_TRUE(Send(rig, "more"));  // #3
  // A second host packet while one is held is left unanswered (the host
  // sends it again), then the acknowledgement comes.
  rig.Host(HostPacket(4, "Nlater") + Ack(3));
  EXPECT_TRUE(rig.link->AwaitAllAcks());
  EXPECT_TRUE(rig.link->HeldPacket());

  ASSERT_TRUE(rig.link->ReceivePacket(false, false));
  EXPECT_FALSE(rig.link->HeldPacket());
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(rig.link->Received()), rig.link->ReceivedCount()), "Treply");
  Wire w = Decode(rig.TakeSent(), false);
  EXPECT_EQ(w.packets, (std::vector<std::string>{"1:Nrequest", "3:Nmore"}));
}

TEST(AwaitAck, AHostFailurePacketEndsTheWaitAcknowledged) {
  LinkRig rig;
  ASSERT_TRUE(Send(rig, "data"));
  rig.TakeSent();
  rig.Host(HostPacket(2, "FEHost gave up"));
  EXPECT_FALSE(rig.link->AwaitAck());
  EXPECT_EQ(rig.TakeSent(), Ack(2));
  EXPECT_TRUE(rig.link->HeldPacket());
  EXPECT_EQ(rig.link->ReceivedType(), 'F');
}

TEST(AwaitAck, WaitAckKeepsTheWaitGoing) {
  LinkRig rig;
  auto asked = std::make_shared<int64_t>(-1);
  rig.responder = [asked](LinkRig& r, const std::string& fresh) {
    if (fresh.find(static_cast<char>(kEtx)) != std::string::npos && *asked < 0) {
      r.Host(Bytes({kDle, ';'}));
      *asked = r.clock.NowMs();
    }
    // 25 seconds later (over the 30-second wait from our packet), the ACK.
    if (*asked >= 0 && r.clock.NowMs() - *asked >= 25000) {
      r.Host(Ack(1));
      *asked = INT64_MAX / 2;
    }
  };
  ASSERT_TRUE(Send(rig, "slow"));
  EXPECT_TRUE(rig.link->AwaitAck());
  EXPECT_TRUE(rig.Saw(kStWaitAck));
  Wire w = Decode(rig.TakeSent(), false);
  EXPECT_EQ(w.enqs + w.naks, 0);
}

TEST(AwaitAck, EscSendsAFailurePacket) {
  LinkRig rig;
  AckEveryPacket acks;
  acks.skip = 1;  // our data packet is never acknowledged
  auto shared = std::make_shared<AckEveryPacket>(acks);
  rig.responder = [shared](LinkRig& r, const std::string& fresh) { (*shared)(r, fresh); };
  ASSERT_TRUE(Send(rig, "data"));
  rig.keys.push_back(0x011B);
  EXPECT_FALSE(rig.link->AwaitAck());
  EXPECT_TRUE(rig.link->FailureSent());
  EXPECT_FALSE(rig.link->GiveUp());
  EXPECT_EQ(rig.link->Outstanding(), 0);  // the data packet was dropped
  EXPECT_TRUE(rig.Saw(kStCancel));
  EXPECT_EQ(shared->bodies, (std::vector<std::string>{"Ndata", "FAAborted by user"}));
}

// The failure packet is not acknowledged either; three more Esc give up at
// once instead of the waits running on.
TEST(AwaitAck, ThreeEscWhileTheFailureWaitsGiveUp) {
  LinkRig rig;
  auto pressed = std::make_shared<bool>(false);
  rig.responder = [pressed](LinkRig& r, const std::string& fresh) {
    if (!*pressed && fresh.find(static_cast<char>(kEnq)) != std::string::npos) {
      *pressed = true;  // the first resync after our failure packet
      for (int i = 0; i < 3; ++i) r.keys.push_back(0x011B);
    }
  };
  ASSERT_TRUE(Send(rig, "data"));
  rig.keys.push_back(0x011B);
  EXPECT_FALSE(rig.link->AwaitAck());
  EXPECT_TRUE(rig.link->GiveUp());
  EXPECT_EQ(rig.link->EscCount(), 3);
  // One wait of ten seconds for the failure's acknowledgement, then the
  // resync that the keys cut short.
  EXPECT_NEAR(rig.Seconds(), 10.0, 1.0);
  EXPECT_FALSE(rig.link->GetByte());  // every wait gives up at once now
}

// A line that answers our resync with endless noise cannot hold the wait:
// the resync and the wait for an acknowledgement each read a bounded number
// of stray bytes, and the errors end the call.
TEST(AwaitAck, EndlessNoiseCannotHoldTheWait) {
  LinkRig rig;
  rig.responder = [](LinkRig& r, const std::string&) {
    if (r.line.dce->Unread() < 256) r.Host(std::string(256, 'x'));
  };
  ASSERT_TRUE(Send(rig, "data"));
  EXPECT_FALSE(rig.link->AwaitAck());
  EXPECT_EQ(rig.link->CallErrors(), 11);
  EXPECT_FALSE(rig.link->FailureSent());
}

TEST(AwaitAck, EscDuringANoisyResyncSendsTheFailure) {
  LinkRig rig;
  auto count = std::make_shared<int>(0);
  rig.responder = [count](LinkRig& r, const std::string& fresh) {
    if (fresh.find(static_cast<char>(kEnq)) != std::string::npos && ++*count == 1) r.keys.push_back(0x011B);
    if (r.line.dce->Unread() < 64) r.Host(std::string(64, 'x'));
  };
  ASSERT_TRUE(Send(rig, "data"));
  rig.Host(kNakByte);
  EXPECT_FALSE(rig.link->AwaitAck());
  EXPECT_TRUE(rig.link->FailureSent());
  EXPECT_TRUE(rig.Saw(kStCancel));
}

TEST(ReceivePacket, EndlessNoiseBetweenPacketsCountsAsSilence) {
  LinkRig rig;
  rig.responder = [](LinkRig& r, const std::string&) {
    if (r.line.dce->Unread() < 256) r.Host(std::string(256, 'x'));
  };
  EXPECT_FALSE(rig.link->ReceivePacket(false, false));
  EXPECT_EQ(rig.link->CallErrors(), 11);
}

}  // namespace
}  // namespace kv::bplus::test
