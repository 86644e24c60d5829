#pragma once
// The engine level of the session window: the one online window, which owns
// what a running session needs to talk to the service (the port reference,
// the receive buffers, the prompt list, the scrollback, the hooks and the
// abort point), and the event loop that every wait, pause and send runs on.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/comms/com_port.h"
#include "platform/kit/command_window.h"
#include "platform/kit/commands.h"
#include "platform/kit/key_table.h"
#include "session/abort_point.h"
#include "session/capture.h"
#include "shared/ui/statusclock.h"

namespace kv {

// The session window's flag set; no other bits are read.
using SessionFlags = uint32_t;
inline constexpr SessionFlags kConferenceOn = 0x00800000;
inline constexpr SessionFlags kWatchCarrier = 0x01000000;
inline constexpr SessionFlags kHostTransferAllowed = 0x02000000;
inline constexpr SessionFlags kInactivityOn = 0x04000000;
inline constexpr SessionFlags kDisplayOff = 0x10000000;
inline constexpr SessionFlags kScriptRunning = 0x20000000;

// Command numbers of the session's event loop and key tables, beside the
// kit's own (platform/kit/commands.h).
inline constexpr uint16_t kCmdReceived = 180;    // a character came from the port
inline constexpr uint16_t kCmdAbort = 181;       // Esc, Alt-E
inline constexpr uint16_t kCmdForumTerm = 182;   // Alt-T
inline constexpr uint16_t kCmdEndTerm = 183;     // Alt-S
inline constexpr uint16_t kCmdConference = 184;  // key table B only
inline constexpr uint16_t kCmdMenu = 210;        // F10

inline constexpr int32_t kDefaultWaitTimeout = 180;  // seconds
inline constexpr int64_t kInactivitySeconds = 180;
inline constexpr uint32_t kSendTimeoutTicks = 36;    // about two seconds
inline constexpr size_t kReceiveBufferKeep = 251;
inline constexpr size_t kScrollbackLimit = 400;

// Key table A, the keys of automatic mode, in packed form (102 bytes).
KeyTable KeyTableA();
// The automatic-mode command processor, on key table A; every session
// window starts with it.
CommandProcessor& AutoModeProcessor();
// Builds the automatic-mode processor afresh: key table A, options 20h, the
// program's mouse cursor, and SessionKeyTest as its key test.
void InitAutoModeProcessor();
// The key-wait idle routine, and idle time for the clock when no key is
// waiting: the session's event loop polls through it without a pause of its
// own.
bool SessionKeyTest();

struct PromptNode {
  std::string text;   // at most 79 characters
  uint16_t index = 0;
};

class SessionWindow : public CommandWindow {
 public:
  using AbortHook = std::function<bool(SessionWindow&)>;    // true: abort
  using TimeoutHook = std::function<bool(SessionWindow&)>;  // true: abort
  using IdleHook = std::function<void(SessionWindow&)>;
  using SendHook = std::function<void(char, SessionWindow&)>;

  // The engine level of the window: a command window on the automatic-mode
  // processor. A window whose Status() is not 0 could not be made and must
  // not be used (the caller reports it).
  SessionWindow(const Rect& interior, const ColourPairs& colours, uint32_t options, SessionFlags initialFlags,
                ComPort& port);
  ~SessionWindow() override;

  // The command window's process loop is the session's.
  void Process() override { ProcessSession(); }

  // The virtual operations, in their order.
  virtual void ProcessSession();
  virtual void ReceiveChar(char c);
  virtual void SendChar(char c);
  virtual void IdleSession();
  virtual void PollSession();
  virtual bool RunScript(std::string_view name);

  // The next event: 180 with the character in key, a key's command, or 0.
  uint16_t NextSessionEvent(uint16_t& key);
  // Polls until the given number of BIOS ticks has passed.
  void PauseTicks(uint32_t ticks);
  void SetInactivityTimer(bool on);
  void SetWaitTimeout(int32_t seconds) { waitTimeout_ = seconds; }
  int32_t WaitTimeout() const { return waitTimeout_; }

  void SetAbortHook(AbortHook hook) { abortHook_ = std::move(hook); }
  void SetTimeoutHook(TimeoutHook hook) { timeoutHook_ = std::move(hook); }
  void SetIdleHook(IdleHook hook) { idleHook_ = std::move(hook); }
  void SetSendHook(SendHook hook) { sendHook_ = std::move(hook); }
  // The error procedure in the form the logs and the port reporter take.
  SessionErrorProc ErrorReporter();

  // The exits through the abort point. HandleAbort returns false when the
  // point is disarmed or the hook declined; otherwise it does not return.
  bool HandleAbort();
  void HandleTimeout();
  // The dispatcher's arming: runs body with the abort point armed; 0 when it
  // returned, 1 when an abort or time-out left it.
  int RunArmed(const std::function<void()>& body) { return abortPoint_.Run(body); }
  bool AbortArmed() const { return abortPoint_.Armed(); }

  // Sends of several characters are one send for the report of characters
  // the port would not take: the report comes once, when the outermost
  // batch ends.
  class SendBatch {
   public:
    explicit SendBatch(SessionWindow& w);
    ~SendBatch();
    SendBatch(const SendBatch&) = delete;
    SendBatch& operator=(const SendBatch&) = delete;

   private:
    SessionWindow& w_;
  };
  // The send hook's way to record a character the port did not take.
  void CountDroppedChar();
  int64_t DroppedChars() const { return droppedTotal_; }

  // State.
  ComPort& Port() { return port_; }
  SessionFlags Flags() const { return flags_; }
  void SetFlags(SessionFlags flags) { flags_ = flags; }
  bool Flag(SessionFlags f) const { return (flags_ & f) != 0; }
  void SetFlag(SessionFlags f, bool on) { flags_ = on ? (flags_ | f) : (flags_ & ~f); }
  bool Online() const { return online_; }
  void SetOnline(bool on) { online_ = on; }
  bool TerminalAfterForum() const { return terminalAfterForum_; }
  void SetTerminalAfterForum(bool on) { terminalAfterForum_ = on; }
  bool TerminalAtEnd() const { return terminalAtEnd_; }
  void SetTerminalAtEnd(bool on) { terminalAtEnd_ = on; }
  bool MouseCursorOn() const { return mouseCursorOn_; }
  void SetMouseCursorOn(bool on) { mouseCursorOn_ = on; }

  std::string& WaitBuffer() { return waitBuffer_; }
  std::string& PassBuffer() { return passBuffer_; }
  std::string& DisplayLine() { return displayLine_; }
  std::deque<std::string>& Scrollback() { return scrollback_; }
  std::vector<PromptNode>& Prompts() { return prompts_; }

  // Conference mode's fields.
  struct CursorPos {
    int col = 1;
    int row = 1;
  };
  CursorPos outputCursor, inputCursor;
  std::string inputLine;      // at most 132 characters
  int inputPosition = 1;      // 1-based
  bool insertMode = true;
  int wrapWidth = 68;

  // The wrap width new windows start with; the terminal's Wrap Width
  // command changes it.
  static int& ModuleWrapWidth();

 protected:
  // The conference line editor's share of a key (conference mode).
  virtual void ConferenceKey(uint16_t command, uint16_t key);
  virtual void EnterConference();
  virtual void LeaveConference();

 private:
  void ToggleTerminalFlag(bool& flag, std::string_view text);
  void RestartInactivity() { inactivity_.StartSeconds(static_cast<uint32_t>(kInactivitySeconds)); }
  void EndSendBatch();

  // Fields of the engine level, in their order.
  ComPort& port_;
  // The B+ transfer object joins here with the transfer layer.
  SessionFlags flags_;
  SendHook sendHook_;
  AbortHook abortHook_;
  IdleHook idleHook_;
  TimeoutHook timeoutHook_;
  TickTimer inactivity_;
  std::deque<std::string> scrollback_;
  std::string displayLine_;
  std::vector<PromptNode> prompts_;
  std::string waitBuffer_;
  std::string passBuffer_;
  int32_t waitTimeout_ = kDefaultWaitTimeout;
  bool online_ = false;
  bool terminalAfterForum_ = false;
  bool terminalAtEnd_ = false;
  bool mouseCursorOn_ = false;
  AbortPoint abortPoint_;

  int sendDepth_ = 0;
  int64_t droppedInSend_ = 0;
  int64_t droppedTotal_ = 0;
};

// The send hook the constructor installs: the port's put with a 36-tick
// time-out; a character the port does not take is counted.
void SendCharHook(char c, SessionWindow& w);

}  // namespace kv
