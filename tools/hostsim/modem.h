#pragma once
// A Hayes-compatible modem: command mode with echo and result codes, the
// dial outcomes of the fixture, carrier detect, the "+++" escape with its
// guard times, and hang-up by DTR, by ATH and from the far end.

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "tools/hostsim/remote.h"

namespace kv::hostsim {

class Modem : public Front, private Call {
 public:
  Modem(World& world, Line& line, RemoteFactory factory);
  ~Modem() override;

  void Start() override;
  void Input(uint8_t byte) override;
  void Dtr(bool up) override;
  void Break() override;
  bool SecretInput() const override;
  bool CarrierUp() const override { return carrier_; }

  enum class State { Command, Dialing, Online, OnlineCommand };
  State state() const { return state_; }

 private:
  struct Settings {
    bool echo = true;
    bool verbose = true;
    bool quiet = false;
    int x = 4;
    int speaker = 1;
    int loudness = 2;
    int ampC = 0;
    int ampD = 0;
    uint8_t s[256] = {};
  };

  // Call, for the far side.
  void Say(const std::string& text, int64_t delayMs, bool endOfAnswer, int tag) override;
  size_t Unsay(int tag) override;
  void HangUp(const std::string& why) override;
  void Drop(const std::string& why, int64_t afterMs) override;

  void Factory();
  bool Apply(const std::string& commands, bool fromProfile);
  void CommandByte(uint8_t c);
  void ExecuteLine(const std::string& line);
  void Execute(const std::string& body);
  void StartDial(const std::string& dial, int64_t afterMs);
  void DialResult(const DialOutcome& outcome);
  void AbortDial(const std::string& why);
  void OnlineByte(uint8_t b);
  void Escape();
  void EndCall(const std::string& event, const char* result);
  void Emit(const std::string& bytes, int64_t delayMs, bool endOfAnswer);
  void Result(const std::string& word, int64_t delayMs);
  std::string Mapped(const std::string& word) const;
  void UpdateDcd();
  int64_t GuardMs() const { return settings_.s[12] * 20; }

  World& world_;
  Line& line_;
  RemoteFactory factory_;
  TimerSet timers_;
  Settings settings_;
  State state_ = State::Command;
  std::string buffer_;
  std::string lastCommand_;
  bool dtr_ = true;
  bool dtrLowNoted_ = false;
  bool carrier_ = false;
  int dcd_ = -1;  // the level last given to the line; -1 before the first
  bool tone_ = true;
  std::string connectText_;
  std::map<std::string, int> attempts_;
  Scheduler::Id dialTimer_ = 0;
  Scheduler::Id escapeTimer_ = 0;
  int escapeCount_ = 0;
  int64_t lastOnlineByteMs_ = 0;
  uint64_t callNumber_ = 0;
  std::unique_ptr<Remote> remote_;
};

// The numeric result code for a verbose one (CONNECT speeds included).
int NumericResult(const std::string& word);

}  // namespace kv::hostsim
