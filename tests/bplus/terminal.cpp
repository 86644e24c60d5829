/*
 * Plays the terminal's half of host-started transfers in memory, on top of a BPlusLink. Serve
 * polls the port, answers ENQ and enters Session on a DLE; Session settles the parameters and
 * passes one T request to Download or Upload. These share the link's slots, check and
 * acknowledgements, and leave their outcome in r_, which the done() callback can read between
 * sessions. The upload and partial strings must be set before the request arrives.
 */
#include "tests/bplus/terminal.h"

#include <algorithm>

#include "platform/comms/com_port.h"
#include "platform/dos/clock.h"

namespace kv::bplus::test {

// The first received byte is the type, so a count of 0 or 1 gives an empty string.
std::string Terminal::Data() const {
  const size_t n = link_.ReceivedCount();
  return n > 1 ? std::string(reinterpret_cast<const char*>(link_.Received()) + 1, n - 1) : std::string();
}

// Only peeks, so the byte is still there for the caller's GetByte.
bool Terminal::WaitForChar(uint32_t seconds, uint8_t& c) {
  TickTimer t;
  t.StartSeconds(seconds);
  while (!t.Expired()) {
    if (link_.Port().PeekChar(c)) return true;
    TheClock().Idle();
  }
  return false;
}

void Terminal::Serve(const std::function<bool()>& done, int64_t limitMs) {
  while (!done() && TheClock().NowMs() < limitMs) {
    if (!link_.Port().CharReady()) {
      TheClock().Idle();
      continue;
    }
    if (!link_.GetByte()) continue;
    // Drops the top bit, so a control byte with that bit set is still recognised.
    const uint8_t b = link_.LastByte() & 0x7F;
    if (b == kEnq) link_.AnswerEnq();
    else if (b == kDle) Session();
  }
}

// From the DLE on: the packets of one host-started session.
void Terminal::Session() {
  // Once a failure packet has gone out, no further session is started.
  if (link_.FailureSent()) return;
  link_.ResetTransferState();
  for (;;) {
    if (link_.HeldPacket()) {
      link_.ReceivePacket(false, false);  // hands out the packet an acknowledgement wait took
    } else {
      if (!link_.GetByte() || (link_.LastByte() & 0x7F) != kPacketStart) return;
      if (!link_.ReceivePacket(true, false)) continue;
    }
    const std::string data = Data();
    switch (link_.ReceivedType()) {
      case '+': {
        link_.NegotiateParams(true);
        if (link_.HeldPacket()) continue;
        uint8_t c = 0;
        // The DLE of the next packet must come within ten seconds. It is taken here because the
        // loop's top expects the byte after it.
        if (!WaitForChar(10, c) || c != kDle) return;
        link_.GetByte();
        continue;
      }
      case 'T':
        if (data.size() >= 2 && data[0] == 'D') Download();
        else if (data.size() >= 2 && data[0] == 'U') Upload();
        else link_.SendFailure("NUnimplemented Transfer Function");
        return;
      default:
        link_.SendFailure("NUnknown packet type");
        return;
    }
  }
}

void Terminal::Download() {
  r_.ended = true;
  if (!partial.empty()) {
    // "Tr", the partial file's length and its check, as a resume asks.
    RunningCheck& check = link_.Check();
    check.value = 0xFFFF;
    for (char ch : partial) link_.UpdateCheck(static_cast<uint8_t>(ch));
    // The check is written in decimal, so 4000 bytes give "r4000 ", the check and a space.
    const std::string text = "r" + std::to_string(partial.size()) + " " + std::to_string(check.value) + " ";
    Slot& s = link_.FreeSlot();
    s.type = 'T';
    std::copy(text.begin(), text.end(), s.data.begin());
    if (!link_.SendPacket(static_cast<int>(text.size())) || !link_.AwaitAllAcks()) return;
    // Set only after the request is acknowledged; the N packets then append to it.
    r_.file = partial;
  } else {
    r_.file.clear();  // a transfer the host starts again starts from nothing
    link_.SendAck();
  }
  for (;;) {
    if (!link_.ReceivePacket(false, false)) return;
    const std::string data = Data();
    const uint8_t type = link_.ReceivedType();
    if (type == 'F') {
      link_.SendAck();
      r_.hostFailure = data;
      return;
    }
    if (type == 'N') {
      r_.file += data;
      link_.SendAck();
    } else if (type == 'T' && data == "C") {
      link_.SendAck();
      r_.ok = true;
      return;
    } else if (type == 'T' && !data.empty() && data[0] == 'I') {
      link_.SendAck();
      r_.fileInfoSize = data.size() > 3 ? std::atoll(data.c_str() + 3) : 0;
    } else if (type == 'T' && data == "f") {
      r_.file.clear();  // the host refused the resume: from the first byte
      link_.SendAck();
    } else if (type == 'T') {
      link_.SendFailure("NInvalid T Packet");
      return;
    }
  }
}

void Terminal::Upload() {
  r_.ended = true;
  // An empty upload skips the loop and sends just the closing TC.
  for (size_t at = 0; at < upload.size();) {
    const size_t n = std::min<size_t>(static_cast<size_t>(link_.BlockSize()), upload.size() - at);
    Slot& s = link_.FreeSlot();
    s.type = 'N';
    std::copy_n(upload.begin() + static_cast<long>(at), n, s.data.begin());
    // Leaves ended true and ok false.
    if (!link_.SendPacket(static_cast<int>(n))) return;
    at += n;
  }
  Slot& end = link_.FreeSlot();
  end.type = 'T';
  end.data[0] = 'C';
  // Sending alone is not success: packets may still be unacknowledged.
  r_.ok = link_.SendPacket(1) && link_.AwaitAllAcks();
}

}  // namespace kv::bplus::test
