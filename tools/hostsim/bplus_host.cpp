/*
 * Plays the host's side of a B+ transfer as a state machine driven from outside: Input feeds bytes
 * through the scanner to OnToken, and Poll runs the one timer. ENQ is answered, Begin sends the
 * parameters if the job wants them, a request follows unless the job is a picture, and then data
 * flows one way until TC. Queue stores packets and Pump numbers and sends them as the window
 * allows; outstanding_ keeps them until acknowledged. Both directions share the counter seq_.
 * Phase Done ends the work, though repeats are still acknowledged.
 */
#include "tools/hostsim/bplus_host.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "tools/hostsim/core.h"

namespace kv::hostsim {

namespace {

// Sequence numbers are single digits, so 9 is followed by 0.
int After(int n) { return (n + 1) % 10; }

std::string Hex(const std::string& bytes) {
  std::string out;
  char buf[4];
  for (unsigned char c : bytes) {
    std::snprintf(buf, sizeof buf, "%s%02X", out.empty() ? "" : " ", c);
    out += buf;
  }
  return out;
}

// A parameter block may be short; a byte that is absent counts as 0.
uint8_t ParamAt(const std::string& p, size_t i) { return i < p.size() ? static_cast<uint8_t>(p[i]) : 0; }

}  // namespace

// Merge reads these by position. Bytes 6 to 13 are the quote set: 14h, 00h, D4h name 03h, 05h,
// 10h, 11h, 13h and 15h, the same six a new Framer quotes.
std::string BpJob::DefaultParams() {
  const uint8_t p[17] = {1, 2, 8, 1, 0, 0, 0x14, 0x00, 0xD4, 0, 0, 0, 0, 0, 1, 0, 1};
  return std::string(reinterpret_cast<const char*>(p), sizeof p);
}

BpHost::BpHost(BpJob job, Transcript& transcript, Sink sink)
    : job_(std::move(job)), transcript_(transcript), sink_(std::move(sink)) {}

// n counts from 1, since callers raise sent_ or taken_ before they ask.
const BpFault* BpHost::FaultAt(BpFault::Kind kind, int n) const {
  for (const BpFault& f : job_.faults)
    if (f.kind == kind && f.n == n) return &f;
  return nullptr;
}

std::string BpHost::Describe(const std::string& body) {
  if (body.empty()) return "(empty)";
  const char type = body[0];
  const std::string data = body.substr(1);
  switch (type) {
    case 'N': return "N " + std::to_string(data.size()) + " bytes";
    case '+': return "'+' " + std::to_string(data.size()) + ": " + Hex(data);
    default: return std::string(1, type) + " " + Transcript::Escape(data);
  }
}

// There is one timer, so arming it replaces whatever was running. None moves the deadline to the
// far end of the range, where Poll does not reach it.
void BpHost::Arm(Timer t, int64_t ms) {
  timer_ = t;
  deadline_ = t == Timer::None ? INT64_MAX : NowMs() + ms;
}

void BpHost::Start() {
  // Only the first call has an effect; a second one would send another ENQ into a running
  // transfer.
  if (phase_ != Phase::Idle) return;
  SendEnq();
}

void BpHost::SendEnq() {
  ++enqTries_;
  // Half an answer to an earlier ENQ must not count towards this one.
  answerMatch_ = 0;
  phase_ = Phase::EnqWait;
  Send(std::string(1, static_cast<char>(bp::ENQ)));
  Event("> ENQ");
  Arm(Timer::Enq, 5000);
}

// seq_ is the number of the last packet taken or sent, so this can be repeated at any time without
// changing state.
void BpHost::SendAck() {
  Send(std::string{static_cast<char>(bp::DLE), static_cast<char>('0' + seq_)});
  Event("> ACK " + std::to_string(seq_));
}

// The 0 only holds the place; Pump gives the number when the packet really goes out, as a packet
// from the terminal may move seq_ before then.
void BpHost::Queue(std::string body, std::string note) { queue_.push_back(Outgoing{0, std::move(body), std::move(note)}); }

// Sends while the window has room. Nothing new goes out during a resync, because the terminal has
// yet to say where it stands.
void BpHost::Pump() {
  while (!resyncing_ && !queue_.empty() && static_cast<int>(outstanding_.size()) < window_ &&
         phase_ != Phase::Done) {
    Outgoing out = std::move(queue_.front());
    queue_.pop_front();
    seq_ = After(seq_);
    out.seq = seq_;
    ++sent_;
    if (const BpFault* f = FaultAt(BpFault::Kind::Failure, sent_)) {
      transcript_.Event("fault: failure packet instead of #" + std::to_string(seq_));
      // The failure replaces the packet and all that would follow it, and its acknowledgement ends
      // the transfer in AfterAllAcked.
      queue_.clear();
      out.body = "F" + f->text;
      out.note.clear();
      phase_ = Phase::FailureWait;
    }
    outstanding_.push_back(std::move(out));
    Transmit(outstanding_.back(), true);
    // A running acknowledgement timer is left alone, so sending a second packet does not give the
    // first one more time.
    if (timer_ != Timer::Ack) Arm(Timer::Ack, job_.ackTimeoutMs);
  }
}

// Faults strike only a fresh packet; sending again uses the body and number kept in out, which the
// faults do not touch, so the transfer can recover.
void BpHost::Transmit(Outgoing& out, bool fresh) {
  char seqChar = static_cast<char>('0' + out.seq);
  std::string body = out.body;
  bool spoil = false;
  int copies = 1;
  if (fresh) {
    const std::string at = " #" + std::to_string(out.seq);
    if (FaultAt(BpFault::Kind::BadCheck, sent_)) {
      transcript_.Event("fault: bad check on" + at);
      spoil = true;
    }
    if (FaultAt(BpFault::Kind::Drop, sent_)) {
      transcript_.Event("fault: packet" + at + " dropped");
      copies = 0;
    }
    if (FaultAt(BpFault::Kind::Duplicate, sent_)) {
      transcript_.Event("fault: packet" + at + " sent twice");
      copies = 2;
    }
    if (FaultAt(BpFault::Kind::WrongSeq, sent_)) {
      // Only the digit on the wire changes. out.seq keeps the true number, by which OnAck finds
      // the packet.
      seqChar = static_cast<char>('0' + After(out.seq));
      transcript_.Event("fault: packet" + at + " numbered " + std::string(1, seqChar));
    }
    if (FaultAt(BpFault::Kind::Oversize, sent_)) {
      // 1100 data bytes exceed the 1032 a packet may carry. A shorter body is filled up with X and
      // a longer one is cut.
      body.resize(1 + 1100, 'X');
      transcript_.Event("fault: packet" + at + " carries 1100 data bytes");
    }
  }
  const std::string wire = framer_.Frame(seqChar, body, spoil);
  for (int i = 0; i < copies; ++i) Send(wire);
  Event("> #" + std::to_string(out.seq) + " " + Describe(out.body) + out.note + (fresh ? "" : ", again"));
}

void BpHost::StartResync(const std::string& why) {
  // errors_ counts failures in a row, as OnAck and Take set it back to 0. With maxErrors 3 the
  // fourth one gives up.
  if (++errors_ > job_.maxErrors) {
    Finish(false, "gave up after " + std::to_string(job_.maxErrors) + " errors in a row");
    return;
  }
  ++resyncs_;
  resyncing_ = true;
  Send(std::string(2, static_cast<char>(bp::ENQ)));
  Event("> ENQ ENQ (resync after " + why + ")");
  // If this runs out, Poll calls StartResync again, so the count above is what ends the attempts.
  Arm(Timer::Resync, job_.ackTimeoutMs);
}

void BpHost::Input(uint8_t b) {
  if (phase_ == Phase::Idle) return;
  // Any byte shows that the terminal is alive, even one that completes no token.
  silentWaits_ = 0;
  bp::Token t;
  if (!scanner_.Feed(b, t)) return;
  // While the terminal's blocks come, even garbled, the line is not silent.
  if (timer_ == Timer::Receive) Arm(Timer::Receive, job_.ackTimeoutMs);
  if (phase_ == Phase::Done) AfterEnd(t);
  else OnToken(t);
}

// The terminal may not have heard our last acknowledgement: it asks again
// by ENQ, or sends its last packet again.
void BpHost::AfterEnd(const bp::Token& t) {
  if (t.kind == bp::Token::Kind::Byte && t.byte == bp::ENQ) {
    Event("< ENQ");
    SendAck();
  } else if (t.kind == bp::Token::Kind::Packet && t.checkOk && t.seqChar - '0' == seq_) {
    Event("< #" + std::string(1, t.seqChar) + " " + Describe(t.body) + ", a repeat");
    SendAck();
  }
}

void BpHost::OnToken(const bp::Token& t) {
  // DLE '+' '+' DLE '0' is the terminal's answer to an ENQ between
  // transfers, wherever it comes.
  const bool dlePlus = t.kind == bp::Token::Kind::DlePair && t.byte == '+';
  if (dlePlus || answerMatch_ > 0) {
    const bool next = dlePlus || (answerMatch_ == 1 && t.kind == bp::Token::Kind::Byte && t.byte == '+') ||
                      (answerMatch_ == 2 && t.kind == bp::Token::Kind::DlePair && t.byte == '0');
    // answerMatch_ is the number of tokens matched: DLE + makes 1, a plain + makes 2 and DLE 0
    // makes 3. DLE + starts again at 1 from anywhere; any other misfit drops to 0 and is handled
    // below as an ordinary token.
    answerMatch_ = dlePlus ? 1 : next ? answerMatch_ + 1 : 0;
    if (answerMatch_ == 3) {
      answerMatch_ = 0;
      OnEnqAnswer();
      return;
    }
    // A token that continues the answer goes no further. The last one, DLE 0, would otherwise be
    // read as an acknowledgement of packet 0.
    if (next) return;
  }
  if (phase_ == Phase::EnqWait) {
    // Nothing else counts before the transfer has begun; the ENQ timer keeps running and sends ENQ
    // again.
    Event("< unexpected answer to ENQ");
    return;
  }
  switch (t.kind) {
    case bp::Token::Kind::Byte:
      if (t.byte == bp::ENQ) {
        Event("< ENQ");
        // The terminal is resyncing, so a new round of its sending begins and the next bad packet
        // counts as an error again.
        roundError_ = false;
        SendAck();
      } else if (t.byte == 0x13 || t.byte == 0x11) {
        Event(t.byte == 0x13 ? "< XOFF" : "< XON");
      } else if (t.byte == bp::NAK) {
        Event("< NAK");
        // With nothing outstanding there is nothing to send again, and a resync under way already
        // covers this NAK.
        if (!outstanding_.empty() && !resyncing_) StartResync("NAK");
      }
      return;
    case bp::Token::Kind::DlePair:
      if (t.byte >= '0' && t.byte <= '9') {
        Event("< ACK " + std::string(1, static_cast<char>(t.byte)));
        OnAck(t.byte - '0');
      } else if (t.byte == ';') {
        Event("< Wait-ACK");
      }
      return;
    case bp::Token::Kind::Packet:
      OnPacket(t);
      return;
  }
}

// What the answer means depends on the phase: the expected start, a late echo of a repeated ENQ, a
// terminal that has finished, or one that has dropped out and needs the transfer from the
// beginning.
void BpHost::OnEnqAnswer() {
  Event("< DLE + + DLE 0");
  if (phase_ == Phase::EnqWait) {
    Begin();
    return;
  }
  // Begin has already run and no packet has been taken since, so beginning again would only send
  // the parameters twice.
  if (phase_ == Phase::PlusWait && takenThisTime_ == 0) {
    Event("(the answer to a repeated ENQ)");
    return;
  }
  if (phase_ == Phase::Sending && queue_.empty() && outstanding_.size() == 1 && outstanding_.front().body == "TC") {
    // Our resync reached a terminal that had taken TC and left the transfer.
    Event("the terminal has left the transfer: TC taken as acknowledged");
    // The acknowledgement of TC was lost, so it is made up here and AfterAllAcked ends the
    // transfer as a success.
    outstanding_.clear();
    resyncing_ = false;
    AfterAllAcked();
    return;
  }
  // The terminal took our resync's ENQ for a new one and is back at Classic
  // B: start the transfer again from its parameters.
  if (++restarts_ > 2) {
    Finish(false, "the terminal left the transfer three times");
    return;
  }
  Event("the terminal left the transfer: starting again");
  // The terminal is back at the defaults, so the agreed check, quoting, window and block size must
  // go before Begin, or it could not read the first packet.
  framer_ = bp::Framer{};
  scanner_.SetCheck(framer_.check);
  window_ = 1;
  block_ = 512;
  penalty_ = 0;
  fileInfoAgreed_ = false;
  queue_.clear();
  outstanding_.clear();
  resyncing_ = false;
  // An upload comes again from its first byte, so what was collected would otherwise be doubled.
  received_.clear();
  Begin();
}

// After the terminal's answer to ENQ: the sequence starts again at 0.
void BpHost::Begin() {
  // Pump steps the number before it sends, so the first packet is number 1.
  seq_ = 0;
  errors_ = 0;
  takenThisTime_ = 0;
  Arm(Timer::None, 0);
  if (job_.picture && job_.rawSignature) {
    // The first 6 bytes go outside any packet, and the data packets continue behind them; shorter
    // data gives a shorter signature.
    const std::string signature = job_.data.substr(0, 6);
    Send(signature);
    Event("> " + Transcript::Escape(signature) + " (the picture's signature, plain)");
    StartData(static_cast<int64_t>(signature.size()), false);
    return;
  }
  if (job_.sendPlus) {
    phase_ = Phase::PlusWait;
    Queue("+" + job_.params, "");
    Pump();
  } else {
    AfterParameters();
  }
}

void BpHost::OnAck(int d) {
  auto it = std::find_if(outstanding_.begin(), outstanding_.end(), [d](const Outgoing& o) { return o.seq == d; });
  if (it != outstanding_.end()) {
    // An acknowledgement covers all packets up to its number: with 3 and 4 outstanding, ACK 4
    // clears both and ACK 3 leaves 4.
    outstanding_.erase(outstanding_.begin(), it + 1);
    errors_ = 0;
    if (penalty_ > 0) --penalty_;
  } else if (!resyncing_) {
    return;  // an acknowledgement repeated, or of something long done
  }
  if (resyncing_) {
    // The terminal stands at d: everything after it goes again. Resending
    // costs 3; at 12 the window stays at one packet, as the terminal's does.
    resyncing_ = false;
    // Four such resyncs with no packet acknowledged between them reach 12. The window then stays
    // at 1 even when penalty_ falls again, as only Merge raises it.
    if (!outstanding_.empty()) {
      penalty_ += 3;
      if (penalty_ >= 12) window_ = 1;
    }
    // The packets keep their old numbers, so the terminal can recognise one it already has.
    for (Outgoing& o : outstanding_) Transmit(o, false);
  }
  if (outstanding_.empty()) {
    // The timer is stopped first, because AfterAllAcked may arm another one that has to stay.
    Arm(Timer::None, 0);
    AfterAllAcked();
  } else {
    Arm(Timer::Ack, job_.ackTimeoutMs);
  }
  // Last, because only now are the resync over and the freed places in the window known.
  Pump();
}

void BpHost::AfterAllAcked() {
  // A step is complete only when nothing is waiting to be sent either; otherwise the file would
  // count as sent after its first packets.
  if (!queue_.empty()) return;
  switch (phase_) {
    case Phase::PlusWait:
      // A plain acknowledgement instead of the terminal's '+': Classic B.
      Event("terminal sent no parameters: Classic B");
      AfterParameters();
      break;
    case Phase::RequestWait:
      // A download begins without waiting for a resume request; an upload waits for the terminal's
      // first block.
      if (job_.direction == BpJob::Direction::Download) StartData(0, false);
      else Arm(Timer::Receive, job_.ackTimeoutMs);
      break;
    case Phase::Sending: Finish(true, "file sent: " + std::to_string(job_.data.size()) + " bytes"); break;
    case Phase::FailureWait: Finish(false, "host failure packet acknowledged"); break;
    default: break;
  }
}

// Sorts packets before Take accepts them: damaged ones get a NAK, repeats another ACK, and those
// out of order nothing. Only a good packet with the next number, or a failure packet, counts as
// taken.
void BpHost::OnPacket(const bp::Token& t) {
  const std::string at = "< #" + std::string(1, t.seqChar) + " ";
  if (t.tooLong || !t.checkOk) {
    Event(at + (t.tooLong ? "too long" : Describe(t.body) + ", bad check"));
    if (phase_ == Phase::RequestWait && job_.direction == BpJob::Direction::Upload && !outstanding_.empty()) {
      // The terminal is sending its file: it has the request, even if this
      // packet came garbled. No resync of T U; the blocks will be resent.
      outstanding_.clear();
      resyncing_ = false;
      Arm(Timer::Receive, job_.ackTimeoutMs);
    }
    // One error for each round of the terminal's sending: the packets that
    // follow a bad one before the terminal resyncs are answered alike.
    if (!roundError_ && ++errors_ > job_.maxErrors) {
      Finish(false, "gave up after " + std::to_string(job_.maxErrors) + " errors in a row");
      return;
    }
    roundError_ = true;
    Send(std::string(1, static_cast<char>(bp::NAK)));
    Event("> NAK");
    return;
  }
  const char type = t.body.empty() ? 0 : t.body[0];
  const int n = t.seqChar - '0';
  // A repeat means that our ACK was lost. It is answered again, but its data is not added a second
  // time. Failure packets skip both number tests, so they get through whatever their number is.
  if (type != 'F' && n == seq_) {
    Event(at + Describe(t.body) + ", a repeat");
    SendAck();
    return;
  }
  if (type != 'F' && n != After(seq_)) {
    // With seq_ at 4 and packet 5 damaged, a packet 6 that follows is dropped here; it has to come
    // again after 5.
    Event(at + Describe(t.body) + ", not the next number: dropped");
    return;
  }
  // taken_ runs on over the whole job, so the resent packet after a NAK fault has a higher count
  // and does not meet the same fault again. takenThisTime_ starts over at each Begin.
  ++taken_;
  ++takenThisTime_;
  if (FaultAt(BpFault::Kind::Nak, taken_)) {
    transcript_.Event("fault: NAK for #" + std::string(1, t.seqChar));
    Event(at + Describe(t.body));
    Send(std::string(1, static_cast<char>(bp::NAK)));
    Event("> NAK");
    return;
  }
  if (const BpFault* f = FaultAt(BpFault::Kind::WaitAck, taken_)) {
    transcript_.Event("fault: Wait-ACK before answering #" + std::string(1, t.seqChar));
    Event(at + Describe(t.body));
    Send(std::string{static_cast<char>(bp::DLE), ';'});
    Event("> Wait-ACK");
    // Take waits until the Hold timer runs out in Poll. Until then seq_ does not move, so the
    // packet is not yet acknowledged.
    held_ = t;
    holding_ = true;
    Arm(Timer::Hold, f->ms);
    return;
  }
  Event(at + Describe(t.body));
  Take(t);
}

// A good packet with the next number (or a failure packet): it answers
// whatever we still had outstanding.
void BpHost::Take(const bp::Token& t) {
  const char type = t.body.empty() ? 0 : t.body[0];
  seq_ = t.seqChar - '0';
  // A failure packet may carry any character as its number, so the value is brought into 0 to 9:
  // -1 becomes 9.
  if (seq_ < 0 || seq_ > 9) seq_ = ((seq_ % 10) + 10) % 10;
  // The terminal uses the next number only after it has taken our last packet, so its packet
  // acknowledges ours.
  outstanding_.clear();
  resyncing_ = false;
  errors_ = 0;
  roundError_ = false;
  Arm(Timer::None, 0);
  // The min keeps substr in range for an empty body, which has no type byte to skip.
  const std::string data = t.body.substr(std::min<size_t>(1, t.body.size()));

  if (type == 'F') {
    SendAck();
    terminalFailure_ = data;
    Finish(false, "terminal failure: " + Transcript::Escape(data));
    return;
  }
  switch (phase_) {
    case Phase::PlusWait:
      if (type == '+') {
        // The ACK has to go out before AfterParameters, as Pump raises seq_ for the next packet
        // and the ACK would carry the wrong number.
        SendAck();
        Merge(data);
        AfterParameters();
        return;
      }
      break;
    case Phase::RequestWait:
      if (job_.direction == BpJob::Direction::Download && type == 'T' && data.size() >= 1 && data[0] == 'r') {
        SendAck();
        Resume(data.substr(1));
        return;
      }
      if (job_.direction == BpJob::Direction::Upload && type == 'N') {
        // The first block serves as the answer to the upload request, and its data counts like any
        // other.
        phase_ = Phase::Receiving;
        received_ += data;
        SendAck();
        Arm(Timer::Receive, job_.ackTimeoutMs);
        return;
      }
      if (job_.direction == BpJob::Direction::Upload && type == 'T' && data == "C") {
        // An empty file comes as TC with no data packet before it.
        SendAck();
        Finish(true, "file taken: 0 bytes");
        return;
      }
      break;
    case Phase::Receiving:
      if (type == 'N') {
        received_ += data;
        SendAck();
        Arm(Timer::Receive, job_.ackTimeoutMs);
        return;
      }
      if (type == 'T' && data == "C") {
        SendAck();
        Finish(true, "file taken: " + std::to_string(received_.size()) + " bytes");
        return;
      }
      break;
    default: break;
  }
  transcript_.Error("B+ packet " + Describe(t.body) + " not expected here");
  // The packet is an error for the transcript, yet it is acknowledged, because its number has
  // already been taken over into seq_.
  SendAck();
}

// Settles what both sides can do, mostly by the smaller value. It runs once the terminal's '+' has
// been acknowledged, so the new check and quoting apply from the next packet on.
void BpHost::Merge(const std::string& theirs) {
  const std::string& ours = job_.params;
  // Our byte 0 is set against byte 1 of theirs. Any value but 0 on our side stands for 2, and the
  // result stays within 1 and 2 even if theirs is 0.
  window_ = std::clamp<int>(std::min(ParamAt(ours, 0) ? 2 : 1, static_cast<int>(ParamAt(theirs, 1))), 1, 2);
  int units = std::min(ParamAt(ours, 2), ParamAt(theirs, 2));
  // No size given means 4 units, 512 bytes; 8 on both sides gives 1024.
  if (units == 0) units = 4;
  block_ = units * 128;
  if (std::min(ParamAt(ours, 3), ParamAt(theirs, 3)) == 1) framer_.check = bp::CheckMode::Crc;
  scanner_.SetCheck(framer_.check);
  if (ours.size() >= 13) framer_.quoted |= bp::QuoteSetChars(ours.substr(6));
  // The sets are joined, so a character that either side wants quoted is quoted. A block of 13
  // bytes lacks the last byte of the set, and QuoteSetChars stops where the text ends.
  if (theirs.size() >= 13) framer_.quoted |= bp::QuoteSetChars(theirs.substr(6));
  fileInfoAgreed_ = ParamAt(ours, 16) && ParamAt(theirs, 16);
  Event("parameters: window " + std::to_string(window_) + ", block " + std::to_string(block_) + ", " +
        (framer_.check == bp::CheckMode::Crc ? "CRC-16" : "checksum") + (fileInfoAgreed_ ? ", file information" : ""));
}

// A picture needs no request: its data comes at once.
void BpHost::AfterParameters() {
  if (job_.picture) StartData(0, false);
  else RequestTransfer();
}

void BpHost::RequestTransfer() {
  // The phase is set before Pump, so that the answer to the request finds it.
  phase_ = Phase::RequestWait;
  const char dir = job_.direction == BpJob::Direction::Download ? 'D' : 'U';
  Queue(std::string("T") + dir + job_.fileType + job_.fileName, "");
  Pump();
}

// Queues the rest of the file from the given offset at once and leaves the pace to Pump. 1300
// bytes in blocks of 512 give packets at 0, 512 and 1024, the last with 276 bytes.
void BpHost::StartData(int64_t from, bool rewound) {
  phase_ = Phase::Sending;
  if (!rewound && fileInfoAgreed_ && job_.fileInfo && !job_.picture)
    Queue("TI" + std::string(1, job_.fileType) + " " + std::to_string(job_.data.size()), "");
  for (int64_t at = from; at < static_cast<int64_t>(job_.data.size()); at += block_)
    Queue("N" + job_.data.substr(static_cast<size_t>(at), static_cast<size_t>(block_)), " at " + std::to_string(at));
  // Queued even when there is no data, since its acknowledgement is what ends the transfer.
  Queue("TC", "");
  Pump();
}

// "Tr" with the length of the terminal's partial file and its check: the
// host checks its own copy's first bytes the same way.
void BpHost::Resume(const std::string& text) {
  long long length = -1, check = -1;
  if (std::sscanf(text.c_str(), "%lld %lld", &length, &check) != 2 || length < 0) {
    transcript_.Error("B+ resume request " + Transcript::Escape(text) + " is malformed");
    length = -1;
  }
  bool match = false;
  // A length equal to the file is allowed: nothing is left to send but TC. A longer one cannot be
  // a part of this file.
  if (job_.allowResume && length >= 0 && length <= static_cast<long long>(job_.data.size())) {
    const std::string prefix = job_.data.substr(0, static_cast<size_t>(length));
    const unsigned mine = framer_.check == bp::CheckMode::Crc ? bp::CrcOf(prefix) : [&] {
      // The checksum run from FFFFh, as the terminal runs it over its file.
      unsigned s = 0xFFFF;
      for (unsigned char b : prefix) {
        // The first step brings FFFFh down to FFh, and a byte of 01h then gives 100h, which folds
        // to 1. With an empty prefix the loop does not run and the value stays FFFFh.
        s = (s * 2) & 0xFFFF;
        if (s > 0xFF) s = (s & 0xFF) + 1;
        s += b;
        if (s > 0xFF) s = (s & 0xFF) + 1;
      }
      return s;
    }();
    match = mine == static_cast<unsigned>(check);
  }
  if (match) {
    resumedAt_ = length;
    Event("resume from " + std::to_string(length) + ": the check matches");
    StartData(length, false);
  } else {
    Event("resume refused");
    phase_ = Phase::Sending;
    // Tells the terminal that the file comes from its start; it is queued first so that it arrives
    // before any data. The true below leaves out the TI packet.
    Queue("Tf", "");
    StartData(0, true);
  }
}

void BpHost::Poll() {
  if (phase_ == Phase::Done || NowMs() < deadline_) return;
  const Timer t = timer_;
  // The timer is cleared before the handlers run, so one that they arm stays in force.
  Arm(Timer::None, 0);
  switch (t) {
    case Timer::None: break;
    case Timer::Enq:
      // enqTries_ was raised by each SendEnq, so exactly maxEnqTries ENQs go out before the host
      // gives up.
      if (enqTries_ >= job_.maxEnqTries) {
        Finish(false, "no answer to ENQ");
        transcript_.Error("B+ the terminal never answered ENQ");
      } else {
        SendEnq();
      }
      break;
    case Timer::Ack: StartResync("a time-out"); break;
    case Timer::Resync: StartResync("no answer"); break;
    case Timer::Receive:
      // Silence, not a bad packet: the terminal may be resyncing. A minute
      // without a byte from it ends the transfer.
      if (++silentWaits_ * job_.ackTimeoutMs > 60000) {
        // With a time-out of 10000 ms the sixth silent wait makes 60000, which is not yet over the
        // limit; the seventh ends it.
        Finish(false, "no packet from the terminal for a minute");
        break;
      }
      Send(std::string(1, static_cast<char>(bp::NAK)));
      Event("> NAK (time-out)");
      Arm(Timer::Receive, job_.ackTimeoutMs);
      break;
    case Timer::Hold:
      holding_ = false;
      // The held packet goes on as if it had just come, and Take sends the ACK that was put off.
      Take(held_);
      break;
  }
}

void BpHost::Finish(bool ok, const std::string& why) {
  // Done stops Pump and Poll, while Input still passes tokens to AfterEnd. received_ and
  // terminalFailure_ are left as they are.
  phase_ = Phase::Done;
  ok_ = ok;
  Arm(Timer::None, 0);
  Event(std::string(ok ? "done: " : "failed: ") + why);
}

}  // namespace kv::hostsim
