#pragma once
// The B+ link layer on one serial port: bytes with quoting, the running
// check, receiving one packet (with its time-outs, duplicates, wrong numbers
// and retries), sending packets through a window of up to two outstanding
// slots with acknowledgements, NAKs, resynchronisation and resending, the
// failure packet, the answer to the host's ENQ, and the transport
// parameters that a '+' packet exchange negotiates.
//
// There are no threads: every wait polls the port, the keys and the clock
// (TheClock(), so a test clock runs a 30-second time-out at once).
//
// A file-transfer layer above builds on it:
//   ReceivePacket(...) then Received()/ReceivedType(), SendAck();
//   fill FreeSlot() then SendPacket(n), AwaitAllAcks();
//   SendFailure("E..."); AnswerEnq() for an ENQ between transfers;
//   NegotiateParams(true) after a '+' packet.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "bplus/check.h"
#include "bplus/params.h"
#include "bplus/quoting.h"
#include "bplus/receiver.h"
#include "bplus/wire.h"
#include "shared/ui/statusclock.h"

namespace kv {
class ComPort;
}

namespace kv::bplus {

// What the link needs of the program around it. An empty function does
// nothing (no key is ever waiting).
struct LinkHooks {
  std::function<bool()> keyPressed;
  std::function<uint16_t()> readKey;
  std::function<void()> refreshClock;
  // One byte moved either way, for the session's online character count.
  std::function<void()> countOnline;
  // The status procedure: called at every status change with both flags
  // false; the transfer layer calls it with its first and last call.
  std::function<void(bool starting, bool ending)> status;

  // The program's: the keyboard, the status clock and the session's count.
  static LinkHooks Program();
};

// One send slot: the packet's number, its type byte and data.
struct Slot {
  int seq = 0;
  int length = 0;  // data bytes after the type byte
  uint8_t type = 0;
  std::array<uint8_t, kMaxPacketData> data{};
};

class BPlusLink {
 public:
  // Starts in the Classic B state (quote map, block size, sequence 0), so a
  // host that opens with a packet before any ENQ meets sane parameters.
  explicit BPlusLink(ComPort& port, LinkHooks hooks = LinkHooks::Program());
  virtual ~BPlusLink();
  BPlusLink(const BPlusLink&) = delete;
  BPlusLink& operator=(const BPlusLink&) = delete;

  // --- Bytes ---
  void PutRawByte(uint8_t b);
  void PutQuotedByte(uint8_t b);
  void SendAck();  // DLE, '0' + the sequence counter
  void SendNak();
  // Sends what the byte operations staged. Every send operation ends with
  // it; GetByte starts with it.
  void Flush();
  // The next byte from the line: false on time-out (30 s, 10 s after our
  // failure packet) or when giving up.
  bool GetByte();
  // As GetByte, a DLE and the byte after it giving the unquoted byte.
  bool GetUnquotedByte();
  uint8_t LastByte() const { return lastByte_; }
  bool LastQuoted() const { return lastQuoted_; }
  // True when a key is waiting and it is Esc; another key is read and dropped.
  bool UserAbortRequested();
  // The running check of the negotiated kind (a resume checks a file with it).
  void UpdateCheck(uint8_t b) { check_.Update(b); }
  RunningCheck& Check() { return check_; }
  // 0 clears the port's last status; another code (already 10000 above its
  // base) is recorded through the port's error routine. Then the status
  // procedure runs.
  void SetBPlusStatus(int code);

  // --- Packets ---
  // One packet into the receive buffer; true when one was accepted (the
  // caller acknowledges it, or its next packet does). afterB: DLE 'B' is
  // already read. noRetry: the first error ends the call.
  bool ReceivePacket(bool afterB, bool noRetry);
  const uint8_t* Received() const { return rx_.Bytes(); }
  size_t ReceivedCount() const { return rx_.Count(); }  // the type byte included
  uint8_t ReceivedType() const { return rx_.Type(); }

  // The slot to fill before SendPacket.
  Slot& FreeSlot() { return slots_[next_]; }
  // Numbers and sends the packet in FreeSlot() with `length` data bytes,
  // first waiting for room in the window; false when that wait failed.
  bool SendPacket(int length);
  // Waits until the oldest outstanding packet is acknowledged, or
  // implicitly by a host packet (kept for the next ReceivePacket).
  bool AwaitAck();
  bool AwaitAllAcks();
  // Drops what is outstanding, sends an 'F' packet with the text (its first
  // character is the failure code letter) and waits for its acknowledgement.
  bool SendFailure(std::string_view text);
  // The answer to the host's ENQ between packet exchanges: Classic B
  // parameters again, and DLE '+' '+' DLE '0'.
  void AnswerEnq();

  // --- Transport parameters ---
  // The Classic B defaults; the transfer layer adds its own resets.
  virtual void ResetBPlusParams();
  // Sends our '+' packet (every control character quoted) and waits for
  // its acknowledgement.
  bool SendQuickB();
  // Applies the host's '+' packet just received; with sendOurs, answers
  // with ours first. False only when our answer failed.
  bool NegotiateParams(bool sendOurs);
  // The start of a host-started session: empty window of size 1, counters,
  // Esc count and error total 0, GiveUp, HeldPacket and ResumePending clear.
  void ResetTransferState();

  // The block units offered in our '+' packet: set by every link made.
  static uint8_t OfferedBlockUnits() { return offeredBlockUnits_; }
  static inline uint8_t offeredResume = 1;

  // --- State ---
  ComPort& Port() { return port_; }
  const std::string& ProtocolName() const { return name_; }
  void SetProtocolName(std::string name) { name_ = std::move(name); }
  int Sequence() const { return seq_; }
  int WindowSize() const { return window_; }
  int Outstanding() const { return outstanding_; }
  int Penalty() const { return penalty_; }
  int BlockSize() const { return blockSize_; }      // bytes
  int BlockUnits() const { return blockUnits_; }    // of 128 bytes
  CheckKind CheckType() const { return checkKind_; }
  uint32_t CharsPerSecond() const { return cps_; }
  const QuoteMap& SendQuoteMap() const { return quoteMap_; }
  const MergedParams& Merged() const { return merged_; }
  const ParamBytes& HostParams() const { return hostParams_; }

  bool FailureSent() const { return failureSent_; }
  bool GiveUp() const { return giveUp_; }
  bool HeldPacket() const { return heldPacket_; }
  bool BPlusActive() const { return bplusActive_; }
  bool ResumePending() const { return resumePending_; }
  void SetResumePending(bool on) { resumePending_ = on; }
  int EscCount() const { return escCount_; }

  int32_t CharsReceived() const { return charsReceived_; }
  int32_t CharsSent() const { return charsSent_; }
  int32_t PacketsReceived() const { return packetsReceived_; }
  int32_t PacketsSent() const { return packetsSent_; }
  void SetCharsReceived(int32_t n) { charsReceived_ = n; }
  void SetPacketCounts(int32_t sent, int32_t received) {
    packetsSent_ = sent;
    packetsReceived_ = received;
  }
  int CallErrors() const { return callErrors_; }
  int TotalErrors() const { return totalErrors_; }
  TickTimer& TransferClock() { return transferClock_; }

 protected:
  void ResetLinkParams();
  // The status procedure, with the transfer layer's first and last calls.
  void Status(bool starting, bool ending) {
    if (hooks_.status) hooks_.status(starting, ending);
  }
  void SetStatusHook(std::function<void(bool, bool)> status) { hooks_.status = std::move(status); }

 private:
  enum class ResyncResult { None, PacketStart, Digit, Aborted };
  void TransmitSlot(int index);
  ResyncResult Resync(int& digit);
  bool SkipHostPacket();
  void Release(int count);
  uint32_t ByteWaitSeconds() const { return failureSent_ ? 10 : 30; }
  bool AbortWithFailure();

  ComPort& port_;
  LinkHooks hooks_;
  std::string name_ = "Classic B";
  std::string out_;  // bytes staged for the port

  // Send window.
  std::array<Slot, 3> slots_{};
  int oldest_ = 0;
  int next_ = 0;
  int window_ = 1;
  int outstanding_ = 0;
  int penalty_ = 0;
  int seq_ = 0;

  PacketReceiver rx_;
  QuoteMap quoteMap_{};
  RunningCheck check_;
  uint8_t lastByte_ = 0;
  bool lastQuoted_ = false;

  bool failureSent_ = false;
  bool giveUp_ = false;
  bool heldPacket_ = false;
  bool bplusActive_ = false;
  bool resumePending_ = false;
  int escCount_ = 0;

  int32_t charsReceived_ = 0;
  int32_t packetsReceived_ = 0;
  int32_t charsSent_ = 0;
  int32_t packetsSent_ = 0;
  int callErrors_ = 0;
  int totalErrors_ = 0;
  TickTimer transferClock_;

  // Transport parameters.
  CheckKind checkKind_ = CheckKind::Checksum;
  int blockSize_ = 512;
  int blockUnits_ = 4;
  uint32_t cps_ = 0;
  QuoteSet ourQuoteSet_ = kDefaultQuoteSet;
  ParamBytes hostParams_{};
  MergedParams merged_;

  static inline uint8_t offeredBlockUnits_ = 8;
};

}  // namespace kv::bplus
