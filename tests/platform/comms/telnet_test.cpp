/*
 * Exercises the Telnet codec without sockets: bytes go in through Feed, decoded events come back,
 * and replies collect until TakeOutput hands them over. Negotiation tests pass that output between
 * a client and a server codec, while the others compare it with exact byte strings. Options are
 * tracked separately for each direction, Local for what this side does and Remote for what the
 * peer does.
 */
#include "platform/comms/telnet.h"

#include <gtest/gtest.h>

#include <string>

namespace kv::telnet {
namespace {

std::string Bytes(std::initializer_list<int> b) {
  std::string s;
  // The cast lets values above 127 and zero bytes go in as plain ints.
  for (int v : b) s.push_back(static_cast<char>(v));
  return s;
}

// Joins the data events, so a test does not depend on how the codec split the stream.
std::string DataOf(const std::vector<Event>& evs) {
  std::string s;
  for (const auto& e : evs)
    if (e.kind == Event::Kind::Data) s += e.data;
  return s;
}

// Runs the two codecs against each other until neither has anything to say.
void Settle(Codec& a, Codec& b, std::string fromA) {
  std::string fromB;
  // The limit of 20 rounds turns an endless exchange of replies into a test failure instead of a
  // hang.
  for (int round = 0; round < 20 && (!fromA.empty() || !fromB.empty()); ++round) {
    b.Feed(fromA);
    fromB += b.TakeOutput();
    fromA.clear();
    a.Feed(fromB);
    fromA = a.TakeOutput();
    fromB.clear();
  }
  EXPECT_TRUE(fromA.empty() && fromB.empty()) << "negotiation did not settle";
}

TEST(Telnet, ClientAndServerAgreeOnBinarySgaAndComPortWithoutLooping) {
  Codec client(Codec::Role::Client), server(Codec::Role::Server);
  std::string s = server.Start();
  client.Feed(s);
  // The client's answers to the server's offers go out together with its own offers, so the two
  // openings cross, which is where a loop could start.
  Settle(client, server, client.TakeOutput() + client.Start());
  for (uint8_t opt : {kOptBinary, kOptSga}) {
    EXPECT_TRUE(client.Local(opt) && client.Remote(opt)) << int(opt);
    EXPECT_TRUE(server.Local(opt) && server.Remote(opt)) << int(opt);
  }
  // COM-port control runs one way, from client to server, and echo is done by the server alone, so
  // each is checked in one direction only.
  EXPECT_TRUE(client.Local(kOptComPort));
  EXPECT_TRUE(server.Remote(kOptComPort));
  EXPECT_TRUE(server.Local(kOptEcho));
  EXPECT_TRUE(client.Remote(kOptEcho));
}

TEST(Telnet, UnsupportedOptionsAreRefusedOnce) {
  Codec server(Codec::Role::Server);
  server.Feed(Bytes({kIac, kDo, 24, kIac, kWill, 31}));  // terminal type, window size
  // A DO is refused with WONT and a WILL with DONT, each naming the option it answers.
  EXPECT_EQ(server.TakeOutput(), Bytes({kIac, kWont, 24, kIac, kDont, 31}));
  Codec client(Codec::Role::Client);
  client.Feed(Bytes({kIac, kDo, kOptEcho}));
  EXPECT_EQ(client.TakeOutput(), Bytes({kIac, kWont, kOptEcho}));
}

// The access server takes COM-port commands; it sends none, so a client
// asking it to (DO) is told WONT, and the client's own WILL still stands.
TEST(Telnet, ServerRefusesToSendComPortCommands) {
  Codec server(Codec::Role::Server);
  server.Feed(Bytes({kIac, kDo, kOptComPort, kIac, kWill, kOptComPort}));
  EXPECT_EQ(server.TakeOutput(), Bytes({kIac, kWont, kOptComPort, kIac, kDo, kOptComPort}));
  EXPECT_FALSE(server.Local(kOptComPort));
  EXPECT_TRUE(server.Remote(kOptComPort));
}

TEST(Telnet, EveryByteValueSurvivesEncodeAndDecode) {
  Codec client(Codec::Role::Client), server(Codec::Role::Server);
  Settle(client, server, client.Start());
  std::string all;
  for (int i = 0; i < 256; ++i) all.push_back(static_cast<char>(i));
  // Two runs make 512 bytes with 0xFF at 255 and 511, so the wire holds 514. The cut at 256 falls
  // between the two halves of the first doubled IAC.
  all += all;
  std::string wire = client.EncodeData(all);
  EXPECT_EQ(wire.size(), all.size() + 2);  // two IACs doubled
  // Split at every point to catch state kept across Feed calls.
  for (size_t cut : {size_t{0}, size_t{1}, size_t{255}, size_t{256}, size_t{257}, wire.size()}) {
    // A new pair for each cut, so no decoder state is carried over from the previous one.
    Codec peer(Codec::Role::Server);
    Codec c2(Codec::Role::Client);
    Settle(c2, peer, c2.Start());
    auto a = peer.Feed(wire.substr(0, cut));
    auto b = peer.Feed(wire.substr(cut));
    EXPECT_EQ(DataOf(a) + DataOf(b), all) << cut;
  }
}

TEST(Telnet, NonBinaryPeerCrNulBecomesCr) {
  Codec server(Codec::Role::Server);  // never agreed on binary
  // The length is given because the text contains a NUL. CR NUL becomes CR, while CR LF stays as
  // it is.
  auto evs = server.Feed(std::string("AT\r\0X\r\n", 7));
  EXPECT_EQ(DataOf(evs), "AT\rX\r\n");
  // The same rule when sending: a lone CR gets a NUL after it, which makes three bytes four.
  EXPECT_EQ(server.EncodeData("a\rb"), std::string("a\r\0b", 4));
}

TEST(Telnet, ServerAppliesAndAcknowledgesComPortCommands) {
  Codec server(Codec::Role::Server);
  std::string in = Codec::SetBaudrate(9600) + Codec::SetDatasize(8) + Codec::SetParity(parNone) +
                   Codec::SetStopsize(stopOne) + Codec::SetControl(ctlDtrOn) + Codec::SetControl(ctlRtsOn) +
                   "AT\r" + Codec::SetControl(ctlDtrOff) + Codec::SetControl(ctlFlowHardware);
  auto evs = server.Feed(server.EncodeData(in).empty() ? in : in);
  const auto& p = server.Port();
  EXPECT_EQ(p.baud, 9600u);
  EXPECT_EQ(p.dataSize, 8);
  EXPECT_FALSE(p.dtr);
  EXPECT_TRUE(p.rts);
  EXPECT_EQ(p.flow, ctlFlowHardware);
  // Stream order: the data comes between the DTR raise and the DTR drop.
  std::vector<std::string> order;
  for (const auto& e : evs) {
    if (e.kind == Event::Kind::Data) order.push_back("data:" + e.data);
    else if (e.kind == Event::Kind::ComPort && e.command == cpSetControl)
      order.push_back("ctl:" + std::to_string(static_cast<uint8_t>(e.payload[0])));
  }
  // 8 and 9 are DTR on and off, 11 is RTS on and 3 is hardware flow. The baud and format commands
  // are not set-control, so they are absent.
  EXPECT_EQ(order, (std::vector<std::string>{"ctl:8", "ctl:11", "data:AT\r", "ctl:9", "ctl:3"}));
  // An acknowledgement carries the command number plus 100 and the value now in force. 9600 is
  // 0x2580, sent as four bytes with the high byte first.
  std::string expect = Codec::ComPort(101, Bytes({0, 0, 0x25, 0x80})) + Codec::ComPort(102, Bytes({8})) +
                       Codec::ComPort(103, Bytes({1})) + Codec::ComPort(104, Bytes({1})) +
                       Codec::ComPort(105, Bytes({8})) + Codec::ComPort(105, Bytes({11})) +
                       Codec::ComPort(105, Bytes({9})) + Codec::ComPort(105, Bytes({3}));
  EXPECT_EQ(server.TakeOutput(), expect);

  // Requests answer the current value without changing it.
  server.Feed(Codec::SetBaudrate(0) + Codec::SetControl(ctlDtrRequest));
  // The control reply is 9, since DTR was last switched off above.
  EXPECT_EQ(server.TakeOutput(), Codec::ComPort(101, Bytes({0, 0, 0x25, 0x80})) + Codec::ComPort(105, Bytes({9})));
  EXPECT_EQ(server.Port().baud, 9600u);
}

TEST(Telnet, ModemStateNotificationReachesTheClientWithDeltas) {
  Codec client(Codec::Role::Client), server(Codec::Role::Server);
  EXPECT_NE(server.NotifyModemstate(kMsCts | kMsDsr), "");
  EXPECT_EQ(server.NotifyModemstate(kMsCts | kMsDsr), "") << "no change, nothing to tell";
  // Subscribing re-sends where the lines stand.
  server.Feed(Codec::SetModemstateMask(kMsDcd | kMsDeltaDcd));
  client.Feed(server.TakeOutput());
  ASSERT_TRUE(client.HaveModemState());
  EXPECT_EQ(client.ModemState() & kMsDcd, 0);

  EXPECT_EQ(server.NotifyModemstate(kMsDsr), "") << "CTS is masked out";
  std::string up = server.NotifyModemstate(kMsDcd | kMsDsr);
  // DSR is up as well but outside the mask, so the byte holds just DCD and its change bit.
  EXPECT_EQ(up, Codec::ComPort(107, Bytes({kMsDcd | kMsDeltaDcd})));
  client.Feed(up);
  EXPECT_TRUE(client.ModemState() & kMsDcd);
  client.Feed(server.NotifyModemstate(kMsDsr));
  EXPECT_FALSE(client.ModemState() & kMsDcd);
}

TEST(Telnet, SubnegotiationPayloadWithIacIsEscaped) {
  // 0xFF in a baud rate's bytes must be doubled inside the subnegotiation.
  std::string wire = Codec::SetBaudrate(0x0001C2FF);
  // Left single, the 0xFF before the closing IAC SE would pair with that IAC and the
  // subnegotiation would not end there.
  EXPECT_EQ(wire, Bytes({kIac, kSb, kOptComPort, 1, 0, 1, 0xC2, 0xFF, 0xFF, kIac, kSe}));
  Codec server(Codec::Role::Server);
  server.Feed(wire);
  EXPECT_EQ(server.Port().baud, 0x0001C2FFu);
}

}  // namespace
}  // namespace kv::telnet
