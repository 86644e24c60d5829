#pragma once
// The B+ wire as the simulated host speaks it: framing a packet with its
// quoting and check, and scanning what the terminal sends into tokens (plain
// bytes, DLE pairs, whole packets). Written on its own from the protocol's
// description, so that it checks the navigator's implementation rather than
// repeating it.

#include <bitset>
#include <cstdint>
#include <string>

namespace kv::hostsim::bp {

inline constexpr uint8_t ETX = 0x03, ENQ = 0x05, DLE = 0x10, NAK = 0x15;
inline constexpr size_t kMaxBody = 1033;  // the type byte and 1032 data bytes

enum class CheckMode { Sum, Crc };

// The rotating one-byte checksum and CRC-16 (polynomial 1021h, start FFFFh,
// bit by bit), over the covered bytes.
uint8_t SumOf(const std::string& bytes);
uint16_t CrcOf(const std::string& bytes, uint16_t start = 0xFFFF);

// A quote set of the '+' packet (8 bytes) as the characters it names.
std::bitset<256> QuoteSetChars(const std::string& eightBytes);

struct Framer {
  std::bitset<256> quoted;  // characters sent as DLE + code
  CheckMode check = CheckMode::Sum;

  Framer();  // ETX, ENQ, DLE, DC1, DC3, NAK
  // DLE 'B', the sequence character, the quoted body (type and data), ETX
  // and the check; spoil makes the check wrong on purpose.
  std::string Frame(char seqChar, const std::string& body, bool spoil = false) const;
  std::string Quote(uint8_t c) const;
};

struct Token {
  enum class Kind {
    Byte,     // a byte outside a packet (ENQ, NAK, noise)
    DlePair,  // DLE and the byte after it (an acknowledgement, Wait-ACK, ...)
    Packet,   // DLE 'B' ... ETX check
  };
  Kind kind = Kind::Byte;
  uint8_t byte = 0;     // Byte, DlePair
  char seqChar = 0;     // Packet
  std::string body;     // Packet: the type byte and the data, unquoted
  bool checkOk = false; // Packet
  bool tooLong = false; // Packet: more than kMaxBody bytes before ETX
};

class Scanner {
 public:
  void SetCheck(CheckMode check) { check_ = check; }
  // True when the byte completed a token.
  bool Feed(uint8_t b, Token& out);
  bool InPacket() const { return state_ != State::Out && state_ != State::Dle; }

 private:
  enum class State { Out, Dle, Seq, Body, Tail };
  bool Finish(Token& out);

  CheckMode check_ = CheckMode::Sum;
  State state_ = State::Out;
  char seq_ = 0;
  std::string raw_;   // the body as it came, quotes included
  std::string tail_;  // the check bytes, unquoted
  bool tailQuote_ = false;
  bool quoteNext_ = false;  // the body's last byte was a DLE
};

}  // namespace kv::hostsim::bp
