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
#include <type_traits>
#include <vector>

#include "platform/comms/com_port.h"
#include "platform/comms/event_timer.h"
#include "platform/kit/command_window.h"
#include "platform/kit/commands.h"
#include "platform/kit/key_table.h"
#include "platform/kit/menu.h"
#include "session/abort_point.h"
#include "session/capture.h"
#include "session/command_line.h"
#include "session/escape_filter.h"
#include "session/host_transfer.h"
#include "session/kept_text.h"
#include "session/prompt_match.h"
#include "session/scrollback.h"
#include "session/teletype.h"
#include "session/window_teletype.h"
#include "shared/ui/statusclock.h"

namespace kv {

struct SessionContext;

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
// The conference line editor's keys (Home, End, Left, Right, Ins, Del,
// Ctrl-Left, Ctrl-Right), bound last in both key tables.
void BindConferenceEditingKeys(KeyTable& table);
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

class SessionWindow final : public CommandWindow {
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
  // Runs a script file through the script interpreter, the session's
  // runScript part (session_parts.h).
  bool RunScript(std::string_view name);

  // The next event: 180 with the character in key, a key's command, or 0.
  uint16_t NextSessionEvent(uint16_t& key);
  // Polls until the given number of BIOS ticks has passed.
  void PauseTicks(uint32_t ticks);
  void SetInactivityTimer(bool on);
  void SetWaitTimeout(int32_t seconds) { waitTimeout_ = seconds; }
  int32_t WaitTimeout() const { return waitTimeout_; }

  void SetAbortHook(AbortHook hook) { abortHook_ = std::move(hook); }
  void SetTimeoutHook(TimeoutHook hook) { timeoutHook_ = std::move(hook); }
  const TimeoutHook& CurrentTimeoutHook() const { return timeoutHook_; }
  void SetIdleHook(IdleHook hook) { idleHook_ = std::move(hook); }
  void SetSendHook(SendHook hook) { sendHook_ = std::move(hook); }
  // The error procedure in the form the logs and the port reporter take.
  SessionErrorProc ErrorReporter();

  // The exits through the abort point. HandleAbort returns false when the
  // point is disarmed or the hook declined; otherwise it does not return.
  bool HandleAbort();
  void HandleTimeout();
  // A signal noted that the program must end (platform/dos/signals.h):
  // while the point is armed, writes the user-abort line and leaves through
  // it; otherwise returns. The event step asks first of all.
  void LeaveOnEndSignal();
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

  KeptText& WaitBuffer() { return waitBuffer_; }
  KeptText& PassBuffer() { return passBuffer_; }
  KeptText& DisplayLine() { return displayLine_; }
  BoundedLineList& Scrollback() { return scrollback_; }
  std::vector<PromptNode>& Prompts() { return prompts_; }

  // ---- The receive path (what becomes of every received character).

  // The teletype display of one character.
  void DisplayText(char c);
  // Adds a finished line to the scrollback while the scrollback is on; a
  // line that cannot be stored is lost without a message.
  void ScrollbackLine(std::string_view text);
  const EscapeFilter& Filter() const { return escapeFilter_; }
  // The display writes into the window itself; another output can take
  // its place (tests record with one); none draws nothing.
  void SetTeletype(TeletypeScreen* screen) { teletype_ = screen; }
  TeletypeScreen* Teletype() const { return teletype_; }
  // The review of the scrollback (the manual terminal's Review command).
  void ShowScrollback();
  // The file-transfer object that ENQ, DLE and ESC I go to, made by the
  // session's makeTransfer part when it is first needed.
  HostTransfer& Transfer();
  // From the moment a password is sent until the next LF, what the host
  // sends back goes nowhere: not to SESSION.LOG, the capture, the buffers or
  // the screen. The LF itself is handled as usual, so a wait for it ends.
  void BeginSecretEcho() { secretEcho_ = true; }
  void EndSecretEcho() { secretEcho_ = false; }
  bool SecretEcho() const { return secretEcho_; }
  // Characters added to WaitBuffer since the window was built (the echo
  // send counts with it; the buffer itself keeps only 251).
  uint64_t WaitBufferCount() const { return waitCount_; }
  // Each wait (and each echo wait or step poll) counts itself when it
  // starts, so a time-out hook can tell the time-outs of one wait from
  // those of the next.
  void BeginWait() { ++waitSerial_; }
  uint64_t WaitSerial() const { return waitSerial_; }

  // ---- Waits and sends.

  // Registers a prompt for the next WaitForPrompt (first registered, first
  // tested).
  void AddPrompt(std::string_view text, uint8_t index);
  void ClearPrompts() { prompts_.clear(); }
  // Each wait takes the prompts registered for it when it starts, so a wait
  // run inside a hook (the manual terminal from the abort question) never
  // sees the outer wait's prompts. A wait that ends at all ends with a
  // match: true, with index set to the prompt's.
  bool WaitForPrompt(uint16_t& index);
  // The same with the indexes named: each wait numbers its prompts with an
  // enum class of its own, so a step's many waits cannot mix them up.
  //   enum class UserIdAnswer : uint8_t { Password = 1, Error = 2 };
  //   w.AddPrompt("Password:", UserIdAnswer::Password);
  //   w.AddPrompt("% ", UserIdAnswer::Error);
  //   if (w.WaitForPrompt<UserIdAnswer>() == UserIdAnswer::Error) ...
  template <typename Prompt>
    requires std::is_enum_v<Prompt>
  void AddPrompt(std::string_view text, Prompt prompt) {
    AddPrompt(text, static_cast<uint8_t>(prompt));
  }
  template <typename Prompt>
    requires std::is_enum_v<Prompt>
  Prompt WaitForPrompt() {
    uint16_t index = 0;
    WaitForPrompt(index);
    return static_cast<Prompt>(index);
  }
  bool WaitForText(std::string_view text);
  // False when the wait time-out passed (0: one day); the time-out hook is
  // not asked.
  bool WaitForChar(char c);
  void SendRaw(std::string_view text);
  void SendLine(std::string_view text);
  // Sends the text and polls until as many characters as it has have come
  // back. Esc does not end it; the wait time-out (while the inactivity timer
  // is off) and a lost carrier still reach their hooks.
  void SendEcho(std::string_view text);
  void SendLineEcho(std::string_view text);
  // SendLine of a password: its echo is kept out of every record.
  void SendSecretLine(std::string_view text);

  // ---- The terminal level.

  // The log-on saw "Electronic Mail waiting".
  bool MailWaitingSeen() const { return mailWaitingSeen_; }
  void SetMailWaitingSeen(bool on) { mailWaitingSeen_ = on; }
  bool SysOpInLobby() const { return sysOpInLobby_; }
  void SetSysOpInLobby(bool on) { sysOpInLobby_ = on; }
  // Stopwatch of a forum visit, the mail step or a manual terminal.
  EventTimer& StepTimer() { return stepTimer_; }
  PassMode StoredPassMode() const { return passMode_; }
  void SetPassMode(PassMode mode) { passMode_ = mode; }
  bool ScriptStop() const { return scriptStop_; }
  void SetScriptStop(bool on) { scriptStop_ = on; }
  // The label of the forum entered, shown on the status line (79 at most).
  const std::string& ForumLabel() const { return forumLabel_; }
  void SetForumLabel(std::string_view label) { forumLabel_ = std::string(label.substr(0, 79)); }
  // The manual terminal's menu bar (owned; none until the terminal level
  // built it); on the screen only while the manual terminal runs.
  Menu* MenuBar() { return menuBar_.get(); }
  void SetMenuBar(std::unique_ptr<Menu> menu) { menuBar_ = std::move(menu); }

  // Conference mode's fields.
  struct CursorPos {
    int col = 1;
    int row = 1;
  };
  CursorPos outputCursor, inputCursor;
  std::string inputLine;      // at most 132 characters
  int inputPosition = 1;      // 1-based
  bool insertMode = true;
  int wrapWidth = 68;  // from the session's wrap width when the window is made

 private:
  bool TakeReceived(uint16_t& key);
  void ReceiveOne(char c);
  uint16_t NextOtherEvent(uint16_t& key);
  void ReceiveTransferChar(char c);
  void Show(SessionContext& session, char c);
  void ShowOther(char c);
  void ToggleTerminalFlag(bool& flag, std::string_view text);
  void RestartInactivity();
  void EndSendBatch();
  void AnswerEscape(EscapeFilter::Action action);
  template <typename Matches>
  bool WaitUntil(Matches matches);
  void WatchTheCarrier();
  void CarrierLost();
  void Linger();

  // Fields of the engine level, in their order.
  ComPort& port_;
  std::unique_ptr<HostTransfer> transfer_;
  SessionFlags flags_;
  SendHook sendHook_;
  AbortHook abortHook_;
  IdleHook idleHook_;
  TimeoutHook timeoutHook_;
  TickTimer inactivity_;
  bool activity_ = false;  // a character or key came since the timer was restarted
  BoundedLineList scrollback_{kScrollbackLimit};
  KeptText displayLine_{kReceiveBufferKeep};
  std::vector<PromptNode> prompts_;
  KeptText waitBuffer_{kReceiveBufferKeep};
  KeptText passBuffer_{kReceiveBufferKeep};
  int32_t waitTimeout_ = kDefaultWaitTimeout;
  bool online_ = false;
  bool terminalAfterForum_ = false;
  bool terminalAtEnd_ = false;
  bool mouseCursorOn_ = false;
  AbortPoint abortPoint_;

  // The receive path's state.
  EscapeFilter escapeFilter_;
  WindowTeletype windowTeletype_{*this};
  TeletypeScreen* teletype_ = &windowTeletype_;
  bool secretEcho_ = false;
  uint64_t waitCount_ = 0;
  uint64_t waitSerial_ = 0;

  // Fields of the terminal level, in their order.
  bool mailWaitingSeen_ = false;
  bool sysOpInLobby_ = false;
  EventTimer stepTimer_;
  PassMode passMode_ = PassMode::Manual;
  // The script itself is the interpreter's (in the session context).
  bool scriptStop_ = false;
  std::string forumLabel_;
  std::unique_ptr<Menu> menuBar_;

  int sendDepth_ = 0;
  int64_t droppedInSend_ = 0;
  int64_t droppedTotal_ = 0;
};

// The send hook the constructor installs: the port's put with a 36-tick
// time-out; a character the port does not take is counted.
void SendCharHook(char c, SessionWindow& w);

}  // namespace kv
