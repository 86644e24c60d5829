/*
 * Runs serial ports over loopback TCP while the test itself holds the far socket and plays the
 * other end of the line. Each connection test opens a port against a listener, accepts the
 * connection, then steps both ends in one thread: Poll drives the port, ReadNow or FarServer::Pump
 * drives the far end, and Eventually repeats the steps until a condition holds. The far socket has
 * to be accepted before anything can be read from it or answered. The last two tests cover how a
 * port number or a text spec is turned into a device, a raw TCP line or an RFC 2217 line.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "platform/comms/open_port.h"
#include "platform/comms/real_io.h"
#include "platform/comms/telnet.h"
#include "platform/dos/wake.h"

namespace kv {
namespace {

using testio::Eventually;
using testio::ReadNow;
using testio::WriteAll;

// Holds each value from 0 to 255 once, in order, so NUL, CR, XON, XOFF and the Telnet IAC (255)
// all have to pass unchanged.
std::string AllBytes() {
  std::string s;
  for (int i = 0; i < 256; ++i) s.push_back(static_cast<char>(i));
  return s;
}

// A zero timeout takes only what is already there, so the waiting is left to Eventually. The
// result can be longer than want, since the inner loop drains the port, or shorter if the wait
// gives up; callers therefore compare the content.
std::string PortReads(ComPort& port, size_t want) {
  std::string got;
  uint8_t c;
  Eventually([&] { return got.size() >= want; }, [&] {
    while (port.GetCharTimeout(c, 0)) got.push_back(static_cast<char>(c));
  });
  return got;
}

// The access-server end of an rfc2217:// line, on an accepted socket.
struct FarServer {
  // Takes ownership of fd and sends the server's opening negotiation at once. The codec member is
  // already built when this body runs.
  explicit FarServer(int fd) : fd(fd) { WriteAll(fd, codec.Start()); }
  ~FarServer() {
    if (fd >= 0) close(fd);
  }
  // One pass: decode what has arrived, then send the codec's replies. Without the final write the
  // near end would never get answers to its options and commands.
  void Pump() {
    std::string in = ReadNow(fd, &eof);
    for (auto& ev : codec.Feed(in)) {
      if (ev.kind == telnet::Event::Kind::Data) {
        data += ev.data;
        // Each data event gets its own brackets, so the log shows on which side of a DTR change
        // the bytes came.
        log += "[" + ev.data + "]";
      }
      // The empty check guards payload[0]. Other control values, such as RTS or flow, stay out of
      // the log.
      if (ev.kind == telnet::Event::Kind::ComPort && ev.command == telnet::cpSetControl && !ev.payload.empty()) {
        uint8_t v = static_cast<uint8_t>(ev.payload[0]);
        if (v == telnet::ctlDtrOn || v == telnet::ctlDtrOff) log += v == telnet::ctlDtrOn ? "D+" : "D-";
      }
    }
    WriteAll(fd, codec.TakeOutput());
  }
  void Send(const std::string& s) { WriteAll(fd, s); }

  int fd;
  telnet::Codec codec{telnet::Codec::Role::Server};
  std::string data;
  std::string log;  // data and DTR changes in arrival order
  bool eof = false;
};

TEST(Rfc2217Port, SetsUpTheLineCarriesDtrAndCarrierAndAllByteValues) {
  testio::Listener listener;
  PortOptions opt;
  opt.line.baud = 9600;
  int status = -1;
  auto port = OpenSocketPort(0, "127.0.0.1", listener.port(), true, opt, &status);
  ASSERT_TRUE(port) << status;
  // Sent before the server has answered: it must still arrive after the set-up.
  ASSERT_TRUE(port->PutString("AT\r"));
  FarServer far(listener.Accept());
  ASSERT_GE(far.fd, 0);
  // Both ends move in the same step because each waits for the other's replies during negotiation.
  auto step = [&] {
    port->Poll();
    far.Pump();
  };

  // The opening: COM-PORT option, line settings, DTR and RTS up, a modem-state mask with DCD.
  ASSERT_TRUE(Eventually([&] { return far.codec.Port().baud == 9600 && far.codec.Port().dtr; }, step));
  EXPECT_TRUE(far.codec.Remote(telnet::kOptComPort));
  EXPECT_TRUE(far.codec.Remote(telnet::kOptBinary));
  EXPECT_TRUE(far.codec.Port().rts);
  EXPECT_EQ(far.codec.Port().dataSize, 8);
  EXPECT_EQ(far.codec.Port().parity, telnet::parNone);
  EXPECT_EQ(far.codec.Port().stopSize, telnet::stopOne);
  EXPECT_TRUE(far.codec.Port().modemStateMask & telnet::kMsDcd);
  // The far end has not reported DCD yet, so an open connection alone does not count as carrier
  // here.
  EXPECT_FALSE(port->Carrier());
  EXPECT_TRUE(Eventually([&] { return far.data == "AT\r"; }, step));
  // The text was queued before the far end was even accepted, yet DTR must be raised first.
  EXPECT_EQ(far.log, "D+[AT\r]");
  far.data.clear();

  EXPECT_TRUE(port->HasCarrierSignal());
  // Carrier change seen by the near end.
  far.Send(far.codec.NotifyModemstate(telnet::kMsDcd | telnet::kMsCts | telnet::kMsDsr));
  EXPECT_TRUE(Eventually([&] { return port->Carrier(); }, step));
  // CTS and DSR stay up and only DCD goes, so this shows that carrier follows DCD alone.
  far.Send(far.codec.NotifyModemstate(telnet::kMsCts | telnet::kMsDsr));
  EXPECT_TRUE(Eventually([&] { return !port->Carrier(); }, step));

  // All 256 byte values both ways, IAC doubled on the wire.
  ASSERT_TRUE(port->PutString(AllBytes()));
  EXPECT_TRUE(Eventually([&] { return far.data.size() >= 256; }, step));
  EXPECT_EQ(far.data, AllBytes());
  // EncodeData doubles 0xFF, the last of the 256 bytes, and the port has to fold the pair back
  // into one.
  far.Send(far.codec.EncodeData(AllBytes()));
  EXPECT_EQ(PortReads(*port, 256), AllBytes());

  // DTR drop seen by the far end, after the data sent before it.
  far.data.clear();
  ASSERT_TRUE(port->PutString("OFF\r"));
  port->SetDtr(false);
  EXPECT_TRUE(Eventually([&] { return !far.codec.Port().dtr; }, step));
  EXPECT_EQ(far.data, "OFF\r");
  port->SetDtr(true);
  EXPECT_TRUE(Eventually([&] { return far.codec.Port().dtr; }, step));
  // "[OFF\r]" is six characters and "D-D+" four, hence the last ten.
  EXPECT_EQ(far.log.substr(far.log.size() - 10), "[OFF\r]D-D+");

  port->SetFlow(FlowControl::Hardware, 3700, 3300);
  EXPECT_TRUE(Eventually([&] { return far.codec.Port().flow == telnet::ctlFlowHardware; }, step));
  port->SendBreak(0);
  // Break and flow both travel as set-control values, so a break must leave the flow at 3, which
  // is hardware flow.
  EXPECT_TRUE(Eventually([&] { return far.codec.Port().breakOn == false && far.codec.Port().flow == 3; }, step));

  // Closing drops DTR, then the connection.
  port.reset();
  EXPECT_TRUE(Eventually([&] { return far.eof; }, [&] { far.Pump(); }));
  // Checked after the end of the stream, so the DTR drop must have been sent before the socket
  // closed.
  EXPECT_FALSE(far.codec.Port().dtr);
}

TEST(Rfc2217Port, ServerWithoutTheComPortOptionIsARawLineWithTelnetFraming) {
  testio::Listener listener;
  int status = -1;
  auto port = OpenSocketPort(0, "127.0.0.1", listener.port(), true, {}, &status);
  ASSERT_TRUE(port) << status;
  // A bare socket instead of a FarServer: no codec answers here, so the only reply the port gets
  // is the refusal below.
  int far = listener.Accept();
  ASSERT_GE(far, 0);
  WriteAll(far, std::string("\xff\xfe\x2c", 3));  // IAC DONT COM-PORT-OPTION
  ASSERT_TRUE(port->PutString("\xff"));
  std::string got;
  // One 0xFF sent must show up as two: IAC is still escaped although the COM-port option was
  // refused.
  ASSERT_TRUE(Eventually([&] { return got.find("\xff\xff") != std::string::npos; },
                         [&] { port->Poll(); got += ReadNow(far); }));
  // 0xFF 0xFA is IAC SB, which opens a subnegotiation. The search covers everything received,
  // including what came before the refusal was handled.
  EXPECT_EQ(got.find("\xff\xfa"), std::string::npos) << "no COM-port commands";
  EXPECT_FALSE(port->HasCarrierSignal());
  // With no DCD to go by, the connection stands in for carrier, and dropping DTR ends it.
  EXPECT_TRUE(port->Carrier());
  port->SetDtr(false);
  EXPECT_FALSE(port->Carrier());
  bool eof = false;
  EXPECT_TRUE(Eventually([&] { return eof; }, [&] { ReadNow(far, &eof); }));
  close(far);
}

TEST(TcpPort, CarrierIsTheConnectionAndDtrDropHangsUp) {
  testio::Listener listener;
  int status = -1;
  auto port = OpenSocketPort(3, "127.0.0.1", listener.port(), false, {}, &status);
  ASSERT_TRUE(port) << status;
  std::vector<int> errors;
  port->SetErrorProc([&](ComPort&, int& code) {
    // 12923 is the timed-out wait, an ordinary outcome of reading with a zero timeout, so it is
    // not counted as an error.
    if (code != 12923) errors.push_back(code);
  });
  int far = listener.Accept();
  ASSERT_GE(far, 0);
  EXPECT_TRUE(port->Carrier());
  EXPECT_FALSE(port->HasCarrierSignal());

  // Raw bytes, no Telnet escaping.
  ASSERT_TRUE(port->PutString(AllBytes()));
  std::string got;
  EXPECT_TRUE(Eventually([&] { return got.size() >= 256; }, [&] { port->Poll(); got += ReadNow(far); }));
  EXPECT_EQ(got, AllBytes());
  WriteAll(far, AllBytes());
  EXPECT_EQ(PortReads(*port, 256), AllBytes());

  // DTR drop: the far end sees the data sent before it and then the end of the stream.
  ASSERT_TRUE(port->PutString("ATH0\r"));
  port->SetDtr(false);
  EXPECT_FALSE(port->Carrier());
  bool eof = false;
  // Clears the earlier 256 bytes so that the comparison covers only what was sent just before the
  // drop.
  got.clear();
  EXPECT_TRUE(Eventually([&] { return eof; }, [&] { got += ReadNow(far, &eof); }));
  EXPECT_EQ(got, "ATH0\r");
  close(far);

  // Raising DTR again connects anew.
  port->SetDtr(true);
  far = listener.Accept();
  ASSERT_GE(far, 0);
  EXPECT_TRUE(port->Carrier());

  // The far end hanging up drops carrier; what it sent first is still read.
  WriteAll(far, "NO CARRIER\r\n");
  close(far);
  EXPECT_TRUE(Eventually([&] { return !port->Carrier(); }));
  // Carrier is already down at this point; the 12 bytes must still be readable.
  EXPECT_EQ(PortReads(*port, 12), "NO CARRIER\r\n");
  EXPECT_TRUE(errors.empty()) << "a hang-up is not a line failure";
}

TEST(TcpPort, WaitsTakeInWhatArrivesAndAFullLineKeepsTheRestInOrder) {
  testio::Listener listener;
  PortOptions opt;
  // Smaller than the 100 bytes sent below, so 36 of them find no room at first.
  opt.rxBufferSize = 64;
  int status = -1;
  auto port = OpenSocketPort(0, "127.0.0.1", listener.port(), false, opt, &status);
  ASSERT_TRUE(port) << status;
  int far = listener.Accept();
  ASSERT_GE(far, 0);

  // Bytes that come while the program idles are taken in by the wait, as
  // far as the buffer has room; the rest stays on the line.
  WriteAll(far, std::string(100, 'a'));
  // No step is passed: the port is not polled here, and the wait itself has to bring the bytes in.
  EXPECT_TRUE(Eventually([&] { return port->BytesReceived() == 64; }));
  // Three more short waits must not push the count past 64 while nobody reads.
  for (int i = 0; i < 3; ++i) {
    WakeBy(TheClock().NowMs() + 5);
    TheClock().Idle();
  }
  EXPECT_EQ(port->BytesReceived(), 64);
  std::string got(200, '\0');
  // Asks for 200 and gets 100: the 64 buffered bytes and then the 36 left on the line.
  got.resize(port->GetBlock(reinterpret_cast<uint8_t*>(got.data()), got.size()));
  EXPECT_EQ(got, std::string(100, 'a'));

  // Blocks until neither the socket nor the port takes more; then the far
  // end reads, and everything arrives once, in order.
  std::string sent;
  std::string block(65536, '\0');
  // Nobody reads the far end, so the space runs out and PutBlock finally takes 0, which ends the
  // loop. k starts at 1 only to enter it.
  for (size_t k = 1; k > 0;) {
    // The pattern continues from the bytes accepted so far. 65536 leaves 9 when divided by 253, so
    // a lost or repeated block would shift it and show up.
    for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>((sent.size() + i) % 253);
    k = port->PutBlock(reinterpret_cast<const uint8_t*>(block.data()), block.size());
    // Only the k accepted bytes count as sent; the rest of the block is built afresh in the next
    // round.
    sent.append(block, 0, k);
  }
  // Some bytes must still wait in the port itself, so that the drain below covers its queue as
  // well as the socket.
  EXPECT_GT(port->OutBuffUsed(), 0u);
  std::string arrived;
  EXPECT_TRUE(Eventually([&] { return arrived.size() >= sent.size(); },
                         [&] {
                           port->Poll();
                           arrived += ReadNow(far);
                         }));
  EXPECT_TRUE(arrived == sent) << arrived.size() << " bytes of " << sent.size();
  EXPECT_EQ(port->OutBuffUsed(), 0u);
  close(far);
}

TEST(OpenComPort, PicksTheBackEndFromKvcom) {
  testio::Listener listener;
  std::string spec = "tcp://127.0.0.1:" + std::to_string(listener.port());
  // Port numbers count from 0 and the variables from 1, so KVCOM2 belongs to port 1.
  setenv("KVCOM2", spec.c_str(), 1);
  int status = -1;
  auto port = OpenComPort(1, {}, &status);
  // Cleared before the assertion, so a failure does not leave the variable set for later tests.
  unsetenv("KVCOM2");
  ASSERT_TRUE(port) << status;
  EXPECT_EQ(port->PortNumber(), 1);
  int far = listener.Accept();
  EXPECT_GE(far, 0);
  close(far);

  // Each kind of failure has its own code: 12930 for port number 4, 12935 for a spec with TCP port
  // 0, 12931 for a device path that does not exist.
  EXPECT_FALSE(OpenComPort(4, {}, &status));
  EXPECT_EQ(status, 12930);
  setenv("KVCOM3", "tcp://127.0.0.1:0", 1);
  EXPECT_FALSE(OpenComPort(2, {}, &status));
  EXPECT_EQ(status, 12935);
  setenv("KVCOM3", "/nonexistent/ttyQ", 1);
  EXPECT_FALSE(OpenComPort(2, {}, &status));
  EXPECT_EQ(status, 12931);
  unsetenv("KVCOM3");
  // Without a variable the port falls back to a device name, which keeps the zero-based number.
  EXPECT_EQ(PortSpecText(3), "/dev/ttyS3");
}

TEST(PortSpec, Parsing) {
  struct Case {
    const char* text;
    bool ok;
    PortSpec::Kind kind;
    // The path for a device, the host for the network kinds. In rejected rows only text and ok are
    // looked at.
    const char* where;
    int port;
  } cases[] = {
      {"/dev/ttyUSB0", true, PortSpec::Kind::Device, "/dev/ttyUSB0", 0},
      {"rfc2217://127.0.0.1:7000", true, PortSpec::Kind::Rfc2217, "127.0.0.1", 7000},
      {"tcp://modem.example:23", true, PortSpec::Kind::Tcp, "modem.example", 23},
      {"rfc2217://[::1]:65535", true, PortSpec::Kind::Rfc2217, "::1", 65535},
      {"tcp://host:65536", false, PortSpec::Kind::Tcp, "", 0},
      {"tcp://host:", false, PortSpec::Kind::Tcp, "", 0},
      {"tcp://:23", false, PortSpec::Kind::Tcp, "", 0},
      {"tcp://::1:23", false, PortSpec::Kind::Tcp, "", 0},
      {"tcp://host:2x3", false, PortSpec::Kind::Tcp, "", 0},
      {"telnet://host:23", false, PortSpec::Kind::Device, "", 0},
      {"", false, PortSpec::Kind::Device, "", 0},
  };
  // The rows fix the limits: 65535 passes and 65536 does not, host and port must both be present,
  // an IPv6 address needs brackets, and an unknown scheme is refused instead of being taken for a
  // device path.
  for (const auto& c : cases) {
    PortSpec spec;
    ASSERT_EQ(ParsePortSpec(c.text, spec), c.ok) << c.text;
    if (!c.ok) continue;
    EXPECT_EQ(spec.kind, c.kind) << c.text;
    EXPECT_EQ(c.kind == PortSpec::Kind::Device ? spec.path : spec.host, c.where) << c.text;
    EXPECT_EQ(spec.port, c.port) << c.text;
  }
}

}  // namespace
}  // namespace kv
