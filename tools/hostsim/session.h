#pragma once
// The service itself, from "User ID:" to "OFF": the system query, the user
// id and password, the greeting (mail notice, What's New, menu) that DLE cuts
// short, the prompt, and the commands of the registry.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "tools/hostsim/bplus_host.h"
#include "tools/hostsim/commands.h"
#include "tools/hostsim/remote.h"
#include "tools/hostsim/state_store.h"

namespace kv::hostsim {

// What a service session needs of the network it came in through.
class SessionHost {
 public:
  virtual ~SessionHost() = default;
  // The user logged off; the network ends the call its own way.
  virtual void ServiceEnded() = 0;
};

class Session {
 public:
  using LineHandler = std::function<void(Session&, const std::string& line)>;

  Session(World& world, Call& call, const CommandRegistry& commands, SessionHost& host);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  void Start();  // shows "User ID:"
  void Input(uint8_t c);
  bool SecretInput() const { return state_ == State::Password; }

  // For command handlers.
  void Answer(const std::string& text);  // after the service's answer delay
  // After the answer delay and extraMs more (queued behind what waits).
  void AnswerLater(const std::string& text, int64_t extraMs);
  // The prompt of the current area; in a chain ("A;B"), the next item
  // instead.
  void Prompt();
  // The prompt of the current area as it would be shown now.
  std::string PromptText();
  // Shows prompt and hands the next line to next instead of the registry.
  void Ask(const std::string& prompt, LineHandler next, bool echo = true);
  // Said at once, as the echo is: an editor's refusal of the line just typed.
  void AnswerNow(const std::string& text);
  // Passes a fault point of the world and carries out a drop it asks for;
  // what it asked (the extra delay goes to the next answer).
  Faults::Action PassPoint(const std::string& name);
  // A wrong command: an error in the transcript and the service's refusal.
  void Refuse(const std::string& transcriptText, const std::string& serviceText);
  void Off();
  // Moves to another area (recorded when it changes).
  void SetArea(const std::string& area);
  const std::string& area() const { return area_; }
  // Items of the line's chain not yet run.
  bool ChainPending() const { return !chain_.empty(); }
  // The command being run was typed with a leading "/".
  bool Slashed() const { return slashed_; }
  // The transcript's words for a GO to `target`: 'GO MAIL as "/GO"'.
  std::string GoEventText(const std::string& target) const {
    return "GO " + target + " as \"" + (slashed_ ? "/GO" : "GO") + "\"";
  }
  // Stops answering for good: nothing more is echoed or sent (the strict
  // script after a mismatch). The transcript still records what comes in.
  void Stop(const std::string& why);
  bool Stopped() const { return state_ == State::Stopped; }
  // What the areas keep until the log-off.
  StateStore& state() { return state_store_; }
  // A recognised event in the transcript.
  void Event(const std::string& what);
  void SetOkPrompt(bool on) { okPrompt_ = on; }
  // Profile switches set with SET (BRIEF, BLANK, PAGED, ...).
  std::map<std::string, bool>& settings() { return settings_; }
  const Account* account() const { return account_; }
  World& world() { return world_; }
  const CommandRegistry& commands() const { return commands_; }
  // Replaces {TIME} {TZ} {DATE} {DAY} {SYSTEM} {USER} {CONNECT}.
  std::string Expand(const std::string& text) const;

  // Hands the line to a B+ transfer (its ENQ goes out after what was said
  // before): everything the terminal sends goes to it until it ends, then
  // done runs with the finished host side and must show the next prompt (or
  // say what follows). A handler starts one as its last act:
  //   s.StartTransfer(job, [](Session& s, const BpHost& h) { s.Prompt(); });
  using TransferDone = std::function<void(Session&, const BpHost&)>;
  void StartTransfer(BpJob job, TransferDone done);
  bool InTransfer() const { return transfer_ != nullptr; }

 private:
  enum class State { UserId, Password, Ready, Asking, Closed, Stopped };
  static constexpr int kGreetingTag = 1;

  void Echo(const std::string& text);
  int64_t Point(const std::string& name);
  void ShowIdPrompt(const std::string& before);
  void HandleLine(const std::string& line);
  void UserIdLine(const std::string& line);
  void PasswordLine(const std::string& line);
  void Refused(const std::string& why);
  void Greeting();
  void Command(const std::string& line);
  void RunItem(const std::string& item);
  void PollTransfer();

  World& world_;
  Call& call_;
  const CommandRegistry& commands_;
  SessionHost& host_;
  TimerSet timers_;
  State state_ = State::UserId;
  std::string line_;
  bool echo_ = true;
  int tries_ = 0;
  const Account* candidate_ = nullptr;
  std::string form_;
  const Account* account_ = nullptr;
  int64_t logonMs_ = 0;
  std::string area_ = "TOP";
  bool okPrompt_ = false;
  std::map<std::string, bool> settings_;
  LineHandler next_;
  std::deque<std::string> chain_;
  bool slashed_ = false;
  StateStore state_store_;
  std::unique_ptr<BpHost> transfer_;
  TransferDone transferDone_;
  Scheduler::Id transferTimer_ = 0;
};

}  // namespace kv::hostsim
