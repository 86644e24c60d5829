/*
 * Turns packets into wire bytes and wire bytes back into tokens. Framer quotes a body and adds the
 * check; Scanner takes one byte at a time, collects a packet still quoted and unquotes and checks
 * it at the end. Both compute the check over the sequence character, the unquoted body and ETX, so
 * they agree only while they use the same check mode.
 */
#include "tools/hostsim/bplus_frame.h"

namespace kv::hostsim::bp {

namespace {

// The byte a quoted code stands for: codes 40h-5Fh for 00h-1Fh, 60h-7Fh for
// 80h-9Fh (other codes fold the same way).
uint8_t Plain(uint8_t code) { return code < 0x60 ? code & 0x1F : (code & 0x1F) | 0x80; }

// The inverse of Plain for 00h-1Fh and 80h-9Fh: 03h becomes 43h and 91h becomes 71h.
uint8_t Code(uint8_t c) { return c < 0x80 ? c + 0x40 : c - 0x20; }

std::string Unquote(const std::string& raw) {
  std::string out;
  out.reserve(raw.size());
  for (size_t i = 0; i < raw.size(); ++i) {
    uint8_t b = static_cast<uint8_t>(raw[i]);
    // A DLE that is the last byte has no code after it and is kept as it is.
    if (b == DLE && i + 1 < raw.size()) b = Plain(static_cast<uint8_t>(raw[++i]));
    out += static_cast<char>(b);
  }
  return out;
}

}  // namespace

// The sum is doubled before each byte is added, and a carry out of 8 bits comes back in as 1. For
// 80h, 01h: 80h doubles to 100h, which folds to 01h, and adding 01h gives 02h.
uint8_t SumOf(const std::string& bytes) {
  unsigned s = 0;
  for (unsigned char b : bytes) {
    s <<= 1;
    if (s > 0xFF) s = (s & 0xFF) + 1;
    s += b;
    if (s > 0xFF) s = (s & 0xFF) + 1;
  }
  return static_cast<uint8_t>(s);
}

// The high bit goes first. The digits "123456789" from the default start give 29B1h.
uint16_t CrcOf(const std::string& bytes, uint16_t start) {
  unsigned crc = start;
  for (unsigned char b : bytes) {
    crc ^= static_cast<unsigned>(b) << 8;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x8000) ? ((crc << 1) ^ 0x1021) & 0xFFFF : (crc << 1) & 0xFFFF;
  }
  return static_cast<uint16_t>(crc);
}

// The highest bit of a byte names the lowest character: 14h in byte 0 has bits 3 and 5 set from
// the left, which are 03h and 05h.
std::bitset<256> QuoteSetChars(const std::string& eightBytes) {
  std::bitset<256> set;
  for (size_t i = 0; i < 8 && i < eightBytes.size(); ++i) {
    const auto byte = static_cast<uint8_t>(eightBytes[i]);
    for (int bit = 0; bit < 8; ++bit) {
      if (!(byte & (0x80 >> bit))) continue;
      int n = static_cast<int>(i) * 8 + bit;  // 0..63
      // The first 32 bits name 00h-1Fh and the other 32 name 80h-9Fh, the two ranges that a quote
      // code can express.
      set.set(n < 32 ? n : 0x80 + (n - 32));
    }
  }
  return set;
}

Framer::Framer() {
  for (int c : {0x03, 0x05, 0x10, 0x11, 0x13, 0x15}) quoted.set(c);
}

std::string Framer::Quote(uint8_t c) const {
  if (!quoted.test(c)) return std::string(1, static_cast<char>(c));
  return std::string{static_cast<char>(DLE), static_cast<char>(Code(c))};
}

std::string Framer::Frame(char seqChar, const std::string& body, bool spoil) const {
  std::string covered;
  covered += seqChar;
  covered += body;
  covered += static_cast<char>(ETX);
  std::string wire{static_cast<char>(DLE), 'B', seqChar};
  for (unsigned char c : body) wire += Quote(c);
  wire += static_cast<char>(ETX);
  if (check == CheckMode::Crc) {
    uint16_t crc = CrcOf(covered);
    if (spoil) crc ^= 0x0101;
    // The high byte goes first. Check bytes are quoted like the body, as they may take any value.
    wire += Quote(static_cast<uint8_t>(crc >> 8));
    wire += Quote(static_cast<uint8_t>(crc));
  } else {
    uint8_t sum = SumOf(covered);
    if (spoil) sum ^= 0x01;
    wire += Quote(sum);
  }
  return wire;
}

bool Scanner::Feed(uint8_t b, Token& out) {
  switch (state_) {
    case State::Out:
      if (b == DLE) {
        state_ = State::Dle;
        return false;
      }
      out = Token{};
      out.kind = Token::Kind::Byte;
      out.byte = b;
      return true;

    case State::Dle:
      if (b == 'B') {
        state_ = State::Seq;
        return false;
      }
      state_ = State::Out;
      out = Token{};
      out.kind = Token::Kind::DlePair;
      out.byte = b;
      return true;

    case State::Seq:
      seq_ = static_cast<char>(b);
      // What an earlier packet left must go, since a packet can be abandoned in the middle.
      raw_.clear();
      tail_.clear();
      tailQuote_ = false;
      quoteNext_ = false;
      state_ = State::Body;
      return false;

    case State::Body:
      // The byte after a DLE is a code, so it is stored without being tested for ETX, ENQ or DLE.
      // raw_ keeps the DLE too, for Unquote to resolve.
      if (quoteNext_) {
        quoteNext_ = false;
      } else if (b == DLE) {
        quoteNext_ = true;
      } else if (b == ETX) {
        state_ = State::Tail;
        return false;
      } else if (b == ENQ) {
        // ENQ never comes raw inside a packet: the terminal is resyncing.
        state_ = State::Out;
        out = Token{};
        out.kind = Token::Kind::Byte;
        out.byte = ENQ;
        return true;
      }
      raw_ += static_cast<char>(b);
      // Quoting at most doubles a body, so beyond 2068 bytes it is too long whatever it holds;
      // stopping here also bounds the memory when no ETX comes.
      if (raw_.size() > 2 * kMaxBody + 2) {
        state_ = State::Out;
        out = Token{};
        out.kind = Token::Kind::Packet;
        out.seqChar = seq_;
        out.tooLong = true;
        return true;
      }
      return false;

    case State::Tail:
      if (!tailQuote_ && b == DLE) {
        tailQuote_ = true;
        return false;
      }
      tail_ += static_cast<char>(tailQuote_ ? Plain(b) : b);
      tailQuote_ = false;
      if (tail_.size() < (check_ == CheckMode::Crc ? 2u : 1u)) return false;
      state_ = State::Out;
      return Finish(out);
  }
  return false;
}

bool Scanner::Finish(Token& out) {
  out = Token{};
  out.kind = Token::Kind::Packet;
  out.seqChar = seq_;
  out.body = Unquote(raw_);
  // checkOk stays false, so a caller has to look at tooLong to tell the two failures apart.
  if (out.body.size() > kMaxBody) {
    out.tooLong = true;
    return true;
  }
  std::string covered;
  covered += seq_;
  covered += out.body;
  covered += static_cast<char>(ETX);
  if (check_ == CheckMode::Crc) {
    const uint16_t crc = CrcOf(covered);
    out.checkOk = static_cast<uint8_t>(tail_[0]) == (crc >> 8) && static_cast<uint8_t>(tail_[1]) == (crc & 0xFF);
  } else {
    out.checkOk = static_cast<uint8_t>(tail_[0]) == SumOf(covered);
  }
  return true;
}

}  // namespace kv::hostsim::bp
