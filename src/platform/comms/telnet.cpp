/*
 * Turns a Telnet byte stream with COM-port control into events and back, for either end of a link.
 * Start() returns the opening offers; Feed() then runs a byte-by-byte state machine that hands
 * option verbs to OnOption() and finished subnegotiations to OnSubnegotiation(), which on the
 * server goes on to ServerAnswer(). Replies made while decoding collect in out_, so the caller
 * should send what TakeOutput() returns after each Feed(). The option tables us_ and him_ are
 * shared by both directions: they decide how carriage returns are escaped on sending and unescaped
 * on receipt.
 */
#include "platform/comms/telnet.h"

namespace kv::telnet {

namespace {

constexpr char kSignature[] = "Kivra line";

void Put(std::string& out, uint8_t b) { out.push_back(static_cast<char>(b)); }

// Most significant byte first, whatever the host's byte order: 9600 is 0x2580 and gives 00 00 25
// 80.
std::string Be32(uint32_t v) {
  std::string s;
  for (int shift = 24; shift >= 0; shift -= 8) s.push_back(static_cast<char>((v >> shift) & 0xFF));
  return s;
}

// Reads at most four bytes. A shorter payload gives a smaller number instead of an error, so the
// caller checks the length itself.
uint32_t FromBe32(const std::string& p) {
  uint32_t v = 0;
  for (size_t i = 0; i < 4 && i < p.size(); ++i) v = (v << 8) | static_cast<uint8_t>(p[i]);
  return v;
}

}  // namespace

Codec::Codec(Role role) : role_(role) {
  // An access server's modem is taken as powered on until its owner says
  // otherwise, so a client that subscribes early learns CTS and DSR.
  if (role_ == Role::Server) modemState_ = kMsCts | kMsDsr;
}

// The COM-port option runs one way: the client sends its commands (WILL),
// the access server takes them (DO) and does not send any, so it answers a
// client's DO with WONT.
bool Codec::SupportsLocal(uint8_t option) const {
  if (option == kOptBinary || option == kOptSga) return true;
  if (option == kOptComPort) return role_ == Role::Client;
  return role_ == Role::Server && option == kOptEcho;
}

bool Codec::SupportsRemote(uint8_t option) const {
  if (option == kOptBinary || option == kOptSga || option == kOptComPort) return true;
  return role_ == Role::Client && option == kOptEcho;
}

// The option counts as on from the moment it is offered, and the pending flag tells OnOption()
// that the next answer belongs to this offer. An option already on, agreed or still pending, is
// not offered again.
void Codec::Offer(std::string& out, uint8_t verb, uint8_t option) {
  if (verb == kWill) {
    if (us_[option]) return;
    us_[option] = true;
    usPending_[option] = true;
  } else {
    if (him_[option]) return;
    him_[option] = true;
    himPending_[option] = true;
  }
  Put(out, kIac);
  Put(out, verb);
  Put(out, option);
}

// The offers go straight to the caller and not through out_. A second call leaves out every option
// that is still on, so it normally returns an empty string.
std::string Codec::Start() {
  std::string out;
  if (role_ == Role::Client) {
    Offer(out, kWill, kOptComPort);
    Offer(out, kWill, kOptBinary);
    Offer(out, kDo, kOptBinary);
    Offer(out, kWill, kOptSga);
    Offer(out, kDo, kOptSga);
  } else {
    Offer(out, kWill, kOptEcho);
    Offer(out, kWill, kOptSga);
    Offer(out, kDo, kOptSga);
    Offer(out, kWill, kOptBinary);
    Offer(out, kDo, kOptBinary);
  }
  return out;
}

std::string Codec::EncodeData(std::string_view bytes) const {
  std::string out;
  EncodeDataTo(out, bytes);
  return out;
}

void Codec::EncodeDataTo(std::string& out, std::string_view bytes) const {
  out.reserve(out.size() + bytes.size() + 8);
  const bool binary = us_[kOptBinary];
  size_t from = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    const uint8_t b = static_cast<uint8_t>(bytes[i]);
    // Only IAC, and CR outside binary mode, need a second byte. Everything between them is copied
    // as one run.
    if (b != kIac && !(b == '\r' && !binary)) continue;
    // The run includes the special byte itself; the next line adds its partner. So 41 FF 42
    // becomes 41 FF FF 42, and outside binary mode 0D becomes 0D 00.
    out.append(bytes.data() + from, i + 1 - from);
    out.push_back(b == kIac ? bytes[i] : '\0');
    from = i + 1;
  }
  out.append(bytes.data() + from, bytes.size() - from);
}

std::string Codec::ComPort(uint8_t command, std::string_view payload) {
  std::string out;
  Put(out, kIac);
  Put(out, kSb);
  Put(out, kOptComPort);
  Put(out, command);
  for (char ch : payload) {
    out.push_back(ch);
    // A payload byte of 255 must be doubled or the receiver would take it for the start of IAC SE.
    // A baud rate of 65280 (00 00 FF 00) goes out as 00 00 FF FF 00.
    if (static_cast<uint8_t>(ch) == kIac) out.push_back(ch);
  }
  Put(out, kIac);
  Put(out, kSe);
  return out;
}

std::string Codec::SetBaudrate(uint32_t baud) { return ComPort(cpSetBaudrate, Be32(baud)); }
std::string Codec::SetDatasize(uint8_t bits) { return ComPort(cpSetDatasize, std::string(1, static_cast<char>(bits))); }
std::string Codec::SetParity(uint8_t parity) { return ComPort(cpSetParity, std::string(1, static_cast<char>(parity))); }
std::string Codec::SetStopsize(uint8_t stop) { return ComPort(cpSetStopsize, std::string(1, static_cast<char>(stop))); }
std::string Codec::SetControl(uint8_t value) { return ComPort(cpSetControl, std::string(1, static_cast<char>(value))); }
std::string Codec::SetModemstateMask(uint8_t mask) {
  return ComPort(cpSetModemstateMask, std::string(1, static_cast<char>(mask)));
}
std::string Codec::PurgeData(uint8_t which) { return ComPort(cpPurgeData, std::string(1, static_cast<char>(which))); }

std::string Codec::NotifyModemstate(uint8_t state, bool force) {
  // Only the four line bits are taken from the caller; the change bits in the low half are worked
  // out here against the last report. With 0x30 reported last and 0xB0 now, carrier has risen, so
  // a full mask sends 0xB8.
  const uint8_t lines = state & 0xF0;
  const uint8_t before = lastNotified_ & 0xF0;
  modemState_ = lines;
  haveModemState_ = true;
  const uint8_t mask = port_.modemStateMask;
  // A change hidden by the mask leaves lastNotified_ alone, so later change bits still compare
  // with what the client was last sent. modemState_ is already updated by then.
  if (!force && notifiedOnce_ && (lines & mask) == (before & mask)) return "";
  uint8_t deltas = 0;
  // The first report has nothing to compare with, so it carries no change bits.
  if (notifiedOnce_) {
    if ((lines ^ before) & kMsDcd) deltas |= kMsDeltaDcd;
    if ((lines ^ before) & kMsDsr) deltas |= kMsDeltaDsr;
    if ((lines ^ before) & kMsCts) deltas |= kMsDeltaCts;
    // Ring is flagged only when it ends, unlike the other three lines, which are flagged on both
    // edges.
    if ((before & kMsRi) && !(lines & kMsRi)) deltas |= kMsTrailingRi;
  }
  lastNotified_ = lines;
  notifiedOnce_ = true;
  return ComPort(cpNotifyModemstate + kServerOffset, std::string(1, static_cast<char>((lines | deltas) & mask)));
}

std::string Codec::TakeOutput() {
  std::string out;
  // The swap empties out_, so each answer is handed over once.
  out.swap(out_);
  return out;
}

void Codec::AppendData(std::vector<Event>& events, uint8_t b) { AppendRun(events, &b, 1); }

void Codec::AppendRun(std::vector<Event>& events, const uint8_t* bytes, size_t n) {
  // Data that follows data joins the same event. Any other event in between starts a new one,
  // which keeps the stream order.
  if (events.empty() || events.back().kind != Event::Kind::Data) events.push_back(Event{});
  events.back().data.append(reinterpret_cast<const char*>(bytes), n);
}

void Codec::OnOption(uint8_t verb, uint8_t option, std::vector<Event>& events) {
  // A reduced form of the Q method (RFC 1143): answer only what changes the
  // state, so two ends never loop on each other.
  auto reply = [&](uint8_t v) {
    Put(out_, kIac);
    Put(out_, v);
    Put(out_, option);
  };
  switch (verb) {
    case kWill:
      // This is the peer accepting our DO. him_ was set when the offer was made, so only the
      // pending flag is cleared; a reply here would be a needless second DO.
      if (himPending_[option]) {
        himPending_[option] = false;
      } else if (!SupportsRemote(option)) {
        reply(kDont);
      } else if (!him_[option]) {
        him_[option] = true;
        reply(kDo);
      }
      break;
    case kWont:
      // The peer refuses our offer, so the early setting of him_ is undone without a reply.
      // Outside an offer, a WONT for an option that is on is confirmed with DONT.
      if (himPending_[option]) {
        himPending_[option] = false;
        him_[option] = false;
      } else if (him_[option]) {
        him_[option] = false;
        reply(kDont);
      }
      break;
    case kDo:
      // The same steps as for WILL and WONT, with us_ in place of him_ and SupportsLocal() in
      // place of SupportsRemote().
      if (usPending_[option]) {
        usPending_[option] = false;
      } else if (!SupportsLocal(option)) {
        reply(kWont);
      } else if (!us_[option]) {
        us_[option] = true;
        reply(kWill);
      }
      break;
    case kDont:
      if (usPending_[option]) {
        usPending_[option] = false;
        us_[option] = false;
      } else if (us_[option]) {
        us_[option] = false;
        reply(kWont);
      }
      break;
  }
  // The event is reported even when the verb changed nothing and drew no reply.
  Event ev;
  ev.kind = Event::Kind::Option;
  ev.verb = verb;
  ev.option = option;
  events.push_back(std::move(ev));
}

void Codec::ServerAnswer(uint8_t command, const std::string& payload) {
  // An empty payload reads as 0, which the settings below treat as a request for the current
  // value.
  const uint8_t v = payload.empty() ? 0 : static_cast<uint8_t>(payload[0]);
  auto answer = [&](std::string body) { out_ += ComPort(command + kServerOffset, body); };
  auto one = [](uint8_t b) { return std::string(1, static_cast<char>(b)); };
  switch (command) {
    case cpSignature:
      // An empty signature is a question; one with text gets no answer.
      if (payload.empty()) answer(kSignature);
      break;
    case cpSetBaudrate: {
      uint32_t baud = FromBe32(payload);
      // Zero asks for the current speed, and a payload of any other length than four is not
      // stored. Either way the answer carries the speed in force, which is 0 until one is set.
      if (payload.size() == 4 && baud != 0) port_.baud = baud;
      answer(Be32(port_.baud));
      break;
    }
    case cpSetDatasize:
      // A value out of range leaves the setting alone, and the answer shows what is in force:
      // asking for 9 bits on a fresh port answers 8. Parity and stop size work the same way.
      if (v >= 5 && v <= 8) port_.dataSize = v;
      answer(one(port_.dataSize));
      break;
    case cpSetParity:
      if (v >= parNone && v <= parSpace) port_.parity = v;
      answer(one(port_.parity));
      break;
    case cpSetStopsize:
      if (v >= stopOne && v <= stopOneAndHalf) port_.stopSize = v;
      answer(one(port_.stopSize));
      break;
    case cpSetControl:
      switch (v) {
        case ctlFlowRequest: answer(one(port_.flow)); break;
        case ctlFlowNone: case ctlFlowXonXoff: case ctlFlowHardware: port_.flow = v; answer(one(v)); break;
        case ctlBreakRequest: answer(one(port_.breakOn ? ctlBreakOn : ctlBreakOff)); break;
        case ctlBreakOn: case ctlBreakOff: port_.breakOn = v == ctlBreakOn; answer(one(v)); break;
        case ctlDtrRequest: answer(one(port_.dtr ? ctlDtrOn : ctlDtrOff)); break;
        case ctlDtrOn: case ctlDtrOff: port_.dtr = v == ctlDtrOn; answer(one(v)); break;
        case ctlRtsRequest: answer(one(port_.rts ? ctlRtsOn : ctlRtsOff)); break;
        case ctlRtsOn: case ctlRtsOff: port_.rts = v == ctlRtsOn; answer(one(v)); break;
        default: answer(one(v)); break;  // inbound flow settings: taken as asked
      }
      break;
    case cpSetLinestateMask:
      port_.lineStateMask = v;
      answer(one(v));
      break;
    case cpSetModemstateMask:
      // Stored first because NotifyModemstate() reads the mask from port_. The report after it is
      // forced, since unchanged lines would otherwise send nothing.
      port_.modemStateMask = v;
      answer(one(v));
      // Tell the client where the lines stand now that it listens.
      out_ += NotifyModemstate(modemState_, true);
      break;
    case cpPurgeData:
      answer(one(v));
      break;
    default:
      break;  // notifications and flow suspend/resume need no answer
  }
}

void Codec::OnSubnegotiation(std::vector<Event>& events) {
  // The first byte is the option and the second the command, so anything shorter, or for another
  // option, is dropped without an event.
  if (sb_.size() < 2 || static_cast<uint8_t>(sb_[0]) != kOptComPort) return;
  Event ev;
  ev.kind = Event::Kind::ComPort;
  ev.command = static_cast<uint8_t>(sb_[1]);
  ev.payload = sb_.substr(2);
  if (role_ == Role::Server) {
    // Commands from 100 up are in the answer range and get no reply, which also keeps command +
    // 100 within a byte. port_ is updated before the event is queued, so Port() already shows the
    // new setting when the caller sees it.
    if (ev.command < kServerOffset) ServerAnswer(ev.command, ev.payload);
  } else if (ev.command == cpNotifyModemstate + kServerOffset && !ev.payload.empty()) {
    modemState_ = static_cast<uint8_t>(ev.payload[0]);
    haveModemState_ = true;
  }
  events.push_back(std::move(ev));
}

// The position in a sequence lives in state_, verb_ and sb_, not in locals, so an escape or
// subnegotiation may be split across calls at any byte.
std::vector<Event> Codec::Feed(const uint8_t* bytes, size_t n) {
  std::vector<Event> events;
  for (size_t i = 0; i < n; ++i) {
    const uint8_t b = bytes[i];
    switch (state_) {
      case State::Cr:
        // The state is reset before the byte is looked at, so anything but NUL falls through as
        // ordinary input: CR LF gives both bytes, and CR IAC still starts a command.
        state_ = State::Data;
        if (b == 0) break;  // CR NUL is a bare CR
        [[fallthrough]];
      case State::Data:
        if (b != kIac && !(b == '\r' && !him_[kOptBinary])) {
          // A run of plain bytes goes over in one piece.
          size_t end = i + 1;
          // One look per run is enough: binary mode changes only through a negotiation, and an IAC
          // ends the run.
          const bool crEnds = !him_[kOptBinary];
          while (end < n && bytes[end] != kIac && !(crEnds && bytes[end] == '\r')) ++end;
          AppendRun(events, bytes + i, end - i);
          // The loop's own increment then lands on the byte that ended the run.
          i = end - 1;
        } else if (b == kIac) {
          state_ = State::Iac;
        } else {
          // The CR is delivered at once and only a NUL after it is dropped, so a CR at the end of
          // a buffer is not held back.
          AppendData(events, b);
          if (b == '\r' && !him_[kOptBinary]) state_ = State::Cr;
        }
        break;
      case State::Iac:
        if (b == kIac) {
          AppendData(events, b);
          state_ = State::Data;
        } else if (b >= kWill && b <= kDont) {
          verb_ = b;
          state_ = State::Verb;
        } else if (b == kSb) {
          sb_.clear();
          state_ = State::Sb;
        } else {
          state_ = State::Data;
          // A stray SE and a NOP are swallowed; other commands reach the caller as events.
          if (b != kSe && b != kNop) {
            Event ev;
            ev.kind = Event::Kind::Command;
            ev.verb = b;
            events.push_back(std::move(ev));
          }
        }
        break;
      case State::Verb:
        OnOption(verb_, b, events);
        state_ = State::Data;
        break;
      case State::Sb:
        if (b == kIac) state_ = State::SbIac;
        else sb_.push_back(static_cast<char>(b));
        break;
      case State::SbIac:
        if (b == kIac) {
          sb_.push_back(static_cast<char>(b));
          state_ = State::Sb;
        } else {
          // IAC SE ends it; any other command ends an unterminated one too.
          OnSubnegotiation(events);
          state_ = State::Data;
          if (b != kSe) {
            state_ = State::Iac;
            // Steps back so that the same byte is read again as a command: in an unterminated
            // block followed by IAC WILL, the WILL still starts a negotiation. At index 0 the
            // unsigned wrap is undone by the loop's increment.
            --i;
          }
        }
        break;
    }
  }
  return events;
}

}  // namespace kv::telnet
