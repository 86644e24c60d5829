/*
 * Runs the session window's polling loop, key bindings, sends and early exits. ProcessSession
 * keeps calling PollSession, reads the outcome from LastCommand, and returns on an error or a
 * closing command. Outgoing characters pass through SendChar to the installed send hook, while a
 * nesting count groups them into one send. Aborts, time-outs and end signals leave through the
 * abort point, which RunArmed must have armed; otherwise those calls just return. The key
 * processor lives in the session context, so it outlasts a single window.
 */
#include "session/session_window.h"

#include <exception>

#include "platform/dos/clock.h"
#include "platform/dos/signals.h"
#include "platform/screen/key_codes.h"
#include "platform/screen/keyboard.h"
#include "platform/screen/screen.h"
#include "session/activity_log.h"
#include "session/online_ui.h"
#include "session/session_context.h"
#include "shared/config/colour_sets.h"
#include "shared/ui/frames.h"
#include "shared/ui/furniture.h"
#include "session/stats.h"

namespace kv {

namespace {

constexpr size_t kTableASize = 102;

std::unique_ptr<CommandProcessor>& AutoProcessor() { return TheSession().autoProcessor; }

}  // namespace

bool SessionKeyTest() {
  if (KeyWaitIdle()) return true;
  TheClock().Idle();
  return false;
}

KeyTable KeyTableA() {
  KeyTable table(kTableASize);
  const std::pair<uint16_t, uint16_t> bindings[] = {
      {kKeyEsc, kCmdAbort},                // abort request
      {kKeyAltX, kCmdQuit},                // ends ProcessSession
      {kKeyAltT, kCmdForumTerm},           // terminal after this forum
      {kKeyAltS, kCmdEndTerm},             // terminal at the end
      {kKeyMouseRelease, kCmdMouseSelect},
      {kKeyMousePress, kCmdMousePress},
      {kKeyF10, kCmdMenu},
      {kKeyAltE, kCmdAbort},               // abort request, as Esc
  };
  // The table takes commands as one byte, so a number bound here must stay below 256; kCmdMenu, at
  // 210, fits.
  for (const auto& [key, command] : bindings) table.Bind(key, static_cast<uint8_t>(command));
  BindConferenceEditingKeys(table);
  return table;
}

void BindConferenceEditingKeys(KeyTable& table) {
  const std::pair<uint16_t, uint16_t> bindings[] = {
      {kKeyHome, kCmdHome}, {kKeyEnd, kCmdEnd}, {kKeyLeft, kCmdLeft}, {kKeyRight, kCmdRight},
      {kKeyIns, kCmdInsert}, {kKeyDel, kCmdDelete}, {kKeyCtrlLeft, kCmdWordLeft}, {kKeyCtrlRight, kCmdWordRight},
  };
  for (const auto& [key, command] : bindings) table.Bind(key, static_cast<uint8_t>(command));
}

void InitAutoModeProcessor() {
  auto p = std::make_unique<CommandProcessor>(KeyTableA());
  p->SetOptions(0x20);
  SetMouseCursor(*p);
  p->SetKeyTest(SessionKeyTest);
  // The assignment destroys any earlier processor, so references obtained from AutoModeProcessor
  // before this point become invalid.
  AutoProcessor() = std::move(p);
}

CommandProcessor& AutoModeProcessor() {
  if (!AutoProcessor()) InitAutoModeProcessor();
  return *AutoProcessor();
}

SessionWindow::SessionWindow(const Rect& interior, const ColourPairs& colours, uint32_t options,
                             SessionFlags initialFlags, ComPort& port)
    : CommandWindow(interior, colours, options, &AutoModeProcessor()), port_(port), flags_(initialFlags) {
  sendHook_ = SendCharHook;
  wrapWidth = TheSession().wrapWidth;
  RestartInactivity();
  // The error line is the window's error procedure from the start, so a
  // SESSION.LOG that cannot be made is told, and the session goes on.
  SetErrorProc([](uint16_t code, const std::string& text) { TheOnlineUi().ErrorLine(code, text); });
  if (Status() == 0 && TheSession().settings.sessionLogSwitch) OpenSessionLog(ErrorReporter());
}

SessionWindow::~SessionWindow() {
  CloseSessionLog();
  // Closing the capture flushes it; a failure is recorded (and logged
  // unless an abort is unwinding).
  OpenCapture("", false, false);
}

SessionErrorProc SessionWindow::ErrorReporter() {
  return [this](uint16_t code, std::string_view text) { ReportError(code, std::string(text)); };
}

// ---- virtual operations

void SessionWindow::ProcessSession() {
  if (!Draw()) {
    ReportError(static_cast<uint16_t>(Status() + 10000), "");
    return;
  }
  for (;;) {
    PollSession();
    uint16_t c = LastCommand();
    if (c == kCmdError) {
      // The remainder keeps a code that already carries the 10000 offset from gaining it twice: 8
      // and 10008 both become 10008.
      ReportError(static_cast<uint16_t>(LastError() % 10000 + 10000), "");
      return;
    }
    if (c == kCmdQuit || c == kCmdMouseSelect || c == kCmdMousePress || c == kCmdMouseQuit || c >= kCmdUser) return;
  }
}

// The batch here makes a lone character its own send, reported at once. Under SendLine the depth
// runs 1, then 2 in SendRaw, then 3 here, so nothing is reported until SendLine ends.
void SessionWindow::SendChar(char c) {
  SendBatch batch(*this);
  if (sendHook_) sendHook_(c, *this);
}

void SessionWindow::IdleSession() {
  if (idleHook_) idleHook_(*this);
}

bool SessionWindow::RunScript(std::string_view name) { return TheSession().parts.runScript(*this, name); }

HostTransfer& SessionWindow::Transfer() {
  if (!transfer_) transfer_ = TheSession().parts.makeTransfer(*this);
  return *transfer_;
}

// ---- event loop

void SessionWindow::PauseTicks(uint32_t ticks) {
  TickTimer timer;
  timer.Start(ticks);
  while (!timer.Expired()) PollSession();
}

void SessionWindow::RestartInactivity() {
  activity_ = false;
  inactivity_.StartSeconds(static_cast<uint32_t>(kInactivitySeconds));
}

// Switching on grants a full new period; switching off clears only the flag and leaves the timer
// as it was.
void SessionWindow::SetInactivityTimer(bool on) {
  if (on) RestartInactivity();
  SetFlag(kInactivityOn, on);
}

// ---- abort point

bool SessionWindow::HandleAbort() {
  if (!abortPoint_.Armed()) return false;
  // With no hook set, the abort counts as agreed. Leave does not return, so reaching the next line
  // means the hook declined.
  if (!abortHook_ || abortHook_(*this)) abortPoint_.Leave();
  return false;
}

void SessionWindow::LeaveOnEndSignal() {
  if (!abortPoint_.Armed()) return;
  // Asked from outside to end: the session ends as an abort the user agreed
  // to, without the question.
  std::string stats;
  int32_t cps = 0;
  SessionStats(stats, cps);
  // Logged before Leave, since nothing after that call runs.
  LogSessionAborted(AbortReason::UserAbort, stats);
  abortPoint_.Leave();
}

// Returns when unarmed or when the hook declines, so waits that call it restart their timer and
// carry on.
void SessionWindow::HandleTimeout() {
  if (!abortPoint_.Armed()) return;
  if (!timeoutHook_ || timeoutHook_(*this)) abortPoint_.Leave();
}

// ---- sends

SessionWindow::SendBatch::SendBatch(SessionWindow& w) : w_(w) { ++w_.sendDepth_; }

// Also runs when an abort unwinds through a send, which keeps the depth balanced for later sends.
SessionWindow::SendBatch::~SendBatch() {
  if (--w_.sendDepth_ == 0) w_.EndSendBatch();
}

void SessionWindow::CountDroppedChar() {
  ++droppedInSend_;
  ++droppedTotal_;
}

void SessionWindow::EndSendBatch() {
  if (droppedInSend_ == 0) return;
  int64_t n = droppedInSend_;
  // Cleared even when nothing gets logged, so drops from an aborted send are not added to the next
  // report.
  droppedInSend_ = 0;
  // While an abort unwinds nothing is logged; the total keeps the count.
  if (std::uncaught_exceptions() == 0) LogSendDropped(n);
}

void SendCharHook(char c, SessionWindow& w) {
  if (!w.Port().PutCharTimeout(static_cast<uint8_t>(c), kSendTimeoutTicks)) w.CountDroppedChar();
}

// ---- kit-facing parts

void SessionWindow::ToggleTerminalFlag(bool& flag, std::string_view text) {
  flag = !flag;
  Screen& screen = TheScreen();
  // Switching off blanks ten columns, so the label must fit within them or its tail stays on the
  // screen.
  std::string cells = flag ? "\x03" + std::string(text) + "\x03" : std::string(10, ' ');
  screen.WriteSwitching(screen.Rows(), 48, cells, BannerAttributes());
}

}  // namespace kv
