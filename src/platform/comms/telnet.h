#pragma once
// Telnet with the COM-port control option (RFC 854, RFC 2217), as network
// serial servers speak it: data with IAC doubled, option negotiation, and the
// COM-PORT-OPTION subnegotiations that carry line speed, framing, DTR, RTS,
// break, flow control and the modem state (carrier detect among it).
//
// One codec serves either end. The client is the DTE side (the port); the
// server is the access-server side (the simulated service). Feed() decodes
// what arrived, answers option negotiation and (server side) acknowledges the
// client's COM-PORT commands by itself; what it wants sent is collected for
// TakeOutput().

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kv::telnet {

inline constexpr uint8_t kSe = 240, kNop = 241, kDataMark = 242, kBrk = 243, kIp = 244, kAo = 245, kAyt = 246,
                         kEc = 247, kEl = 248, kGa = 249, kSb = 250, kWill = 251, kWont = 252, kDo = 253,
                         kDont = 254, kIac = 255;

inline constexpr uint8_t kOptBinary = 0, kOptEcho = 1, kOptSga = 3, kOptComPort = 44;

// COM-PORT-OPTION commands as the client sends them; the server answers with
// the same command + 100.
enum ComPortCommand : uint8_t {
  cpSignature = 0,
  cpSetBaudrate = 1,
  cpSetDatasize = 2,
  cpSetParity = 3,
  cpSetStopsize = 4,
  cpSetControl = 5,
  cpNotifyLinestate = 6,
  cpNotifyModemstate = 7,
  cpFlowcontrolSuspend = 8,
  cpFlowcontrolResume = 9,
  cpSetLinestateMask = 10,
  cpSetModemstateMask = 11,
  cpPurgeData = 12,
};
inline constexpr uint8_t kServerOffset = 100;

// SET-CONTROL values.
enum ControlValue : uint8_t {
  ctlFlowRequest = 0,
  ctlFlowNone = 1,
  ctlFlowXonXoff = 2,
  ctlFlowHardware = 3,
  ctlBreakRequest = 4,
  ctlBreakOn = 5,
  ctlBreakOff = 6,
  ctlDtrRequest = 7,
  ctlDtrOn = 8,
  ctlDtrOff = 9,
  ctlRtsRequest = 10,
  ctlRtsOn = 11,
  ctlRtsOff = 12,
};

// SET-PARITY values.
enum ParityValue : uint8_t { parRequest = 0, parNone = 1, parOdd = 2, parEven = 3, parMark = 4, parSpace = 5 };
// SET-STOPSIZE values.
enum StopValue : uint8_t { stopRequest = 0, stopOne = 1, stopTwo = 2, stopOneAndHalf = 3 };
// PURGE-DATA values.
enum PurgeValue : uint8_t { purgeReceive = 1, purgeTransmit = 2, purgeBoth = 3 };

// Modem-state bits of NOTIFY-MODEMSTATE.
inline constexpr uint8_t kMsDcd = 0x80, kMsRi = 0x40, kMsDsr = 0x20, kMsCts = 0x10, kMsDeltaDcd = 0x08,
                         kMsTrailingRi = 0x04, kMsDeltaDsr = 0x02, kMsDeltaCts = 0x01;

// The state of the access server's serial port as the client set it.
struct ServerPortState {
  uint32_t baud = 0;  // 0: never set
  uint8_t dataSize = 8;
  uint8_t parity = parNone;
  uint8_t stopSize = stopOne;
  uint8_t flow = ctlFlowNone;
  bool dtr = false;
  bool rts = false;
  bool breakOn = false;
  uint8_t modemStateMask = 0xFF;
  uint8_t lineStateMask = 0;
};

struct Event {
  enum class Kind {
    Data,     // `data`: bytes of the stream, unescaped
    ComPort,  // `command` (as received) and `payload`
    Option,   // `verb` (kWill..kDont) and `option`, after the codec answered it
    Command,  // another Telnet command byte in `verb` (BRK, AYT, ...)
  };
  Kind kind = Kind::Data;
  std::string data;
  uint8_t command = 0;
  std::string payload;
  uint8_t verb = 0;
  uint8_t option = 0;
};

class Codec {
 public:
  enum class Role { Client, Server };
  explicit Codec(Role role);

  Role role() const { return role_; }

  // The negotiation this end opens with. Client: WILL COM-PORT-OPTION,
  // WILL/DO BINARY and WILL/DO SUPPRESS-GO-AHEAD. Server: WILL ECHO, WILL/DO
  // SUPPRESS-GO-AHEAD, WILL/DO BINARY (a plain telnet client then sends
  // characters as typed and leaves the echo to the far end).
  std::string Start();

  // Stream data with IAC doubled (and CR followed by NUL while this end may
  // not send binary).
  std::string EncodeData(std::string_view bytes) const;
  // The same, appended to `out`.
  void EncodeDataTo(std::string& out, std::string_view bytes) const;
  // One COM-PORT-OPTION subnegotiation with the payload escaped.
  static std::string ComPort(uint8_t command, std::string_view payload);

  // Client commands.
  static std::string SetBaudrate(uint32_t baud);
  static std::string SetDatasize(uint8_t bits);
  static std::string SetParity(uint8_t parity);
  static std::string SetStopsize(uint8_t stop);
  static std::string SetControl(uint8_t value);
  static std::string SetModemstateMask(uint8_t mask);
  static std::string PurgeData(uint8_t which);

  // Server: the current modem state, reported when a masked bit changed since
  // the last report (or always with `force`); empty when nothing to tell.
  std::string NotifyModemstate(uint8_t state, bool force = false);

  // Decodes received bytes into events, in stream order.
  std::vector<Event> Feed(const uint8_t* bytes, size_t n);
  std::vector<Event> Feed(std::string_view bytes) {
    return Feed(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  }
  // Answers the codec produced while decoding.
  std::string TakeOutput();

  // Option state.
  bool Local(uint8_t option) const { return us_[option]; }   // we do it
  bool Remote(uint8_t option) const { return him_[option]; } // the peer does it
  // We offered and the peer has not answered yet.
  bool LocalPending(uint8_t option) const { return usPending_[option]; }
  bool RemotePending(uint8_t option) const { return himPending_[option]; }

  // Client: the last modem state the server reported, and whether one came.
  uint8_t ModemState() const { return modemState_; }
  bool HaveModemState() const { return haveModemState_; }
  // Server: the port state the client's commands set.
  const ServerPortState& Port() const { return port_; }

 private:
  bool SupportsLocal(uint8_t option) const;
  bool SupportsRemote(uint8_t option) const;
  void Offer(std::string& out, uint8_t verb, uint8_t option);
  void OnOption(uint8_t verb, uint8_t option, std::vector<Event>& events);
  void OnSubnegotiation(std::vector<Event>& events);
  void ServerAnswer(uint8_t command, const std::string& payload);
  void AppendData(std::vector<Event>& events, uint8_t b);
  void AppendRun(std::vector<Event>& events, const uint8_t* bytes, size_t n);

  Role role_;
  enum class State { Data, Iac, Verb, Sb, SbIac, Cr } state_ = State::Data;
  uint8_t verb_ = 0;
  std::string sb_;
  bool us_[256] = {};
  bool him_[256] = {};
  bool usPending_[256] = {};
  bool himPending_[256] = {};
  std::string out_;
  uint8_t modemState_ = 0;
  bool haveModemState_ = false;
  uint8_t lastNotified_ = 0;
  bool notifiedOnce_ = false;
  ServerPortState port_;
};

}  // namespace kv::telnet
