#pragma once
// The host's side of one B+ file transfer, as the service plays it: ENQ and
// the terminal's answer, its own '+' packet (or none, for Classic B), the
// transfer request, then sending a file (T D, TI, N packets, TC, with resume
// checked against its own copy) or receiving one (T U). It keeps a window of
// outstanding packets, answers NAKs and silences by resynchronising, and
// can be told to misbehave (faults). Every packet both ways is written to
// the transcript, decoded.
//
// No threads and no sleeps: feed it what the terminal sends, call Poll()
// when the clock (TheClock()) may have moved; what it sends goes to a sink.

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "tools/hostsim/bplus_frame.h"
#include "tools/hostsim/transcript.h"

namespace kv::hostsim {

struct BpFault {
  enum class Kind {
    BadCheck,   // the n-th new packet goes out with a wrong check
    Drop,       // ... is not sent at all
    Duplicate,  // ... is sent twice
    WrongSeq,   // ... carries the number after its own
    Oversize,   // ... carries more data than a packet may
    Failure,    // instead of the n-th new packet, a failure packet ends the transfer
    Nak,        // the n-th packet taken from the terminal is answered with NAK
    WaitAck,    // before answering the n-th packet taken, Wait-ACK and a pause of `ms`
  };
  Kind kind = Kind::BadCheck;
  int n = 1;
  int64_t ms = 3000;
  std::string text = "EHost cancelled the transfer";  // Failure
};

struct BpJob {
  enum class Direction { Download, Upload };  // Download: the host sends (T D)
  Direction direction = Direction::Download;
  char fileType = 'B';
  std::string fileName = "README.TXT";
  std::string data;  // Download: the file sent, and what a resume is checked against

  bool sendPlus = true;  // false: Classic B, no '+' packet
  // A picture session: after the '+' exchange the data packets follow at
  // once (no transfer request, no "TI"), then "TC". With rawSignature the
  // data's first six bytes go as plain characters after the ENQ answer and
  // the rest in Classic B packets.
  bool picture = false;
  bool rawSignature = false;
  // The host's transport parameters (up to 17 bytes; fewer are sent as given).
  std::string params = DefaultParams();
  bool fileInfo = true;     // send "TI" with the size when both sides offered file information
  bool allowResume = true;  // false: every resume request gets "Tf"
  std::vector<BpFault> faults;

  int64_t ackTimeoutMs = 10000;  // waiting for an acknowledgement or a packet
  int maxErrors = 10;
  int maxEnqTries = 5;

  // Window 1 to send and 2 to receive, 1024-byte blocks, CRC-16, the quote
  // set of ETX, ENQ, DLE, DC1, DC3 and NAK, download resume, file information.
  static std::string DefaultParams();
};

class BpHost {
 public:
  using Sink = std::function<void(const std::string& bytes)>;

  BpHost(BpJob job, Transcript& transcript, Sink sink);

  void Start();  // sends the first ENQ
  void Input(uint8_t b);
  void Input(const std::string& bytes) {
    for (char c : bytes) Input(static_cast<uint8_t>(c));
  }
  void Poll();
  int64_t NextDueMs() const { return deadline_; }

  bool Finished() const { return phase_ == Phase::Done; }
  bool Succeeded() const { return ok_; }
  const std::string& Received() const { return received_; }  // Upload: the file taken
  const std::string& TerminalFailure() const { return terminalFailure_; }
  int64_t ResumedAt() const { return resumedAt_; }  // -1: no resume
  bool Crc() const { return framer_.check == bp::CheckMode::Crc; }
  int BlockSize() const { return block_; }
  int Window() const { return window_; }
  int Resyncs() const { return resyncs_; }

 private:
  enum class Phase { Idle, EnqWait, PlusWait, RequestWait, Sending, Receiving, FailureWait, Done };
  enum class Timer { None, Enq, Ack, Resync, Receive, Hold };
  struct Outgoing {
    int seq = 0;
    std::string body;
    std::string note;
  };

  void Send(const std::string& bytes) { sink_(bytes); }
  void Event(const std::string& text) { transcript_.Event("B+ " + text); }
  void Arm(Timer t, int64_t ms);
  void SendEnq();
  void SendAck();
  void Queue(std::string body, std::string note);
  void Pump();
  void Transmit(Outgoing& out, bool fresh);
  void StartResync(const std::string& why);
  void OnToken(const bp::Token& t);
  void AfterEnd(const bp::Token& t);
  void OnEnqAnswer();
  void Begin();
  void OnAck(int d);
  void OnPacket(const bp::Token& t);
  void Take(const bp::Token& t);
  void AfterAllAcked();
  void Merge(const std::string& theirs);
  void RequestTransfer();
  void AfterParameters();
  void StartData(int64_t from, bool rewound);
  void Resume(const std::string& text);
  void Finish(bool ok, const std::string& why);
  const BpFault* FaultAt(BpFault::Kind kind, int n) const;
  static std::string Describe(const std::string& body);

  BpJob job_;
  Transcript& transcript_;
  Sink sink_;
  bp::Framer framer_;
  bp::Scanner scanner_;
  Phase phase_ = Phase::Idle;
  Timer timer_ = Timer::None;
  int64_t deadline_ = INT64_MAX;

  int seq_ = 0;  // one counter for both directions
  int window_ = 1;
  int block_ = 512;
  bool fileInfoAgreed_ = false;
  std::deque<Outgoing> queue_;
  std::deque<Outgoing> outstanding_;
  bool resyncing_ = false;
  int errors_ = 0;
  bool roundError_ = false;  // a bad packet of this round was counted
  int penalty_ = 0;
  int silentWaits_ = 0;  // receive time-outs without a byte in between
  int resyncs_ = 0;
  int enqTries_ = 0;
  int restarts_ = 0;
  int answerMatch_ = 0;  // how much of DLE '+' '+' DLE '0' has come
  int sent_ = 0;         // new packets sent, for the faults
  int taken_ = 0;        // packets taken from the terminal, for the faults
  int takenThisTime_ = 0;  // ... since the terminal last answered ENQ
  bp::Token held_;       // a packet whose answer a Wait-ACK fault holds back
  bool holding_ = false;

  std::string received_;
  std::string terminalFailure_;
  int64_t resumedAt_ = -1;
  bool ok_ = false;
};

}  // namespace kv::hostsim
