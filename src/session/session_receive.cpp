// The event step of the session window and its receive path: SESSION.LOG,
// the escape filter, the capture, the receive buffers and the teletype
// display. One file, so the step for a received character (most steps of a
// burst) is one piece of code.

#include <new>

#include "platform/dos/signals.h"
#include "platform/screen/key_codes.h"
#include "session/comm_errors.h"
#include "session/session_context.h"
#include "session/session_window.h"
#include "shared/config/config.h"

namespace kv {

namespace {

constexpr char kBel = 0x07, kBs = 0x08, kLf = 0x0A, kFf = 0x0C, kCr = 0x0D;
constexpr char kEnq = 0x05, kDle = 0x10;

// The port's error reports stay silent while a host-started transfer runs
// (the protocol reports through its own status window), and come back on
// every way out of it.
class SilentPortErrors {
 public:
  explicit SilentPortErrors(SessionWindow& w) : w_(w) {
    w_.Port().SetErrorProc([](ComPort&, int&) {});
  }
  ~SilentPortErrors() {
    SessionWindow* w = &w_;
    w_.Port().SetErrorProc([w](ComPort&, int& code) { ReportCommError(code, w->ErrorReporter()); });
  }
  SilentPortErrors(const SilentPortErrors&) = delete;
  SilentPortErrors& operator=(const SilentPortErrors&) = delete;

 private:
  SessionWindow& w_;
};

}  // namespace

// What most of a burst is: a printable character into the window's own
// output, outside conference mode.
inline void SessionWindow::Show(SessionContext& session, char c) {
  if (session.charCountOn) ++session.charsReceived;
  if (static_cast<unsigned char>(c) >= 0x20 && (flags_ & (kDisplayOff | kConferenceOn)) == 0 &&
      teletype_ == &windowTeletype_) [[likely]] {
    windowTeletype_.Put(c);
    displayLine_.push_back(c);
    return;
  }
  ShowOther(c);
}

[[gnu::always_inline]] inline void SessionWindow::ReceiveOne(char c) {
  if (secretEcho_) [[unlikely]] {
    if (c != kLf) return;
    secretEcho_ = false;
  }
  // Looked up once: this runs for every character.
  SessionContext& session = TheSession();
  SessionLog& log = session.sessionLog;
  if (log.IsOpen() && !log.LogBuffered(c)) log.LogChar(c, ErrorReporter());

  EscapeFilter::Action action = escapeFilter_.Feed(c);
  if (action != EscapeFilter::Action::Pass) [[unlikely]] {
    AnswerEscape(action);
    return;
  }

  if (session.capture.IsOpen()) session.capture.Char(c);
  waitBuffer_.push_back(c);
  passBuffer_.push_back(c);
  ++waitCount_;

  if (c == kEnq || c == kDle) [[unlikely]] {
    ReceiveTransferChar(c);
    return;
  }
  Show(session, c);
}

void SessionWindow::ReceiveChar(char c) { ReceiveOne(c); }

// ---- the event step

// Every received character and key restarts the inactivity timer. For a
// character that is only shown, the restart is made when the line falls
// quiet, the moment of the last one, so a burst of text does not read the
// clock for each; ENQ, DLE and ESC (which may start a transfer or a
// picture) and keys restart it as they come.
inline bool SessionWindow::TakeReceived(uint16_t& key) {
  uint8_t c = 0;
  if (!port_.TakeReady(c)) return false;
  key = static_cast<uint16_t>(c & 0x7F);
  if (key == 0x05 || key == 0x10 || key == 0x1B) [[unlikely]] RestartInactivity();
  else activity_ = true;
  return true;
}

uint16_t SessionWindow::NextSessionEvent(uint16_t& key) {
  if (EndSignal()) LeaveOnEndSignal();
  return TakeReceived(key) ? kCmdReceived : NextOtherEvent(key);
}

uint16_t SessionWindow::NextOtherEvent(uint16_t& key) {
  if (Processor().KeyPressed()) {
    uint16_t command = ReadCommand();
    key = LastKey();
    RestartInactivity();
    return command;
  }
  if (activity_) RestartInactivity();
  if (Flag(kInactivityOn) && inactivity_.Expired()) {
    HandleTimeout();
    RestartInactivity();
  }
  return kCmdNone;
}

void SessionWindow::PollSession() {
  // NextSessionEvent, with the step for a received character (most steps
  // of a burst) in one piece.
  if (EndSignal()) LeaveOnEndSignal();
  uint16_t key = 0;
  if (TakeReceived(key)) [[likely]] {
    SetLastCommand(kCmdReceived);
    ReceiveOne(static_cast<char>(key));
    return;
  }
  uint16_t command = NextOtherEvent(key);
  SetLastCommand(command);
  switch (command) {
    case kCmdNone:
      break;
    case kCmdConference:
      SetLastCommand(kCmdNone);
      if (Flag(kConferenceOn)) TheSession().parts.leaveConference(*this);
      else TheSession().parts.enterConference(*this);
      break;
    case kCmdForumTerm:
      ToggleTerminalFlag(terminalAfterForum_, "Forum Term");
      break;
    case kCmdEndTerm:
      ToggleTerminalFlag(terminalAtEnd_, "FINAL Term");
      break;
    case kCmdChar:
      if (Flag(kConferenceOn)) TheSession().parts.conferenceKey(*this, command, LastKey());
      else SendChar(static_cast<char>(KeyChar(LastKey())));  // typed during a pass: to the service
      break;
    default:
      if (Flag(kConferenceOn)) TheSession().parts.conferenceKey(*this, command, LastKey());
      break;
  }
}

void SessionWindow::ReceiveTransferChar(char c) {
  if (Flag(kHostTransferAllowed)) {
    if (c == kEnq) {
      Transfer().AnswerEnq();
    } else {
      SilentPortErrors silent(*this);
      Transfer().RunHostSession();
    }
  } else if (!Flag(kDisplayOff) && teletype_) {
    // Shown as it is, but neither counted nor part of the display line.
    teletype_->Put(c);
  }
}

void SessionWindow::AnswerEscape(EscapeFilter::Action action) {
  switch (action) {
    case EscapeFilter::Action::TerminalId:
      Transfer().SendTerminalId(teletype_ ? teletype_->Rows() : 25, teletype_ ? teletype_->Columns() : 80);
      break;
    case EscapeFilter::Action::Picture:
      TheSession().parts.showPicture(*this);
      break;
    case EscapeFilter::Action::GraphicsCaps:
    case EscapeFilter::Action::AnswerP:
    case EscapeFilter::Action::AnswerQ:
      // Straight to the port, not through the send hook.
      port_.PutString(FixedAnswer(action));
      break;
    case EscapeFilter::Action::Pass:
    case EscapeFilter::Action::Swallow:
      break;
  }
}

void SessionWindow::DisplayText(char c) { Show(TheSession(), c); }

void SessionWindow::ShowOther(char c) {
  if (Flag(kDisplayOff) || !teletype_) return;
  bool conference = Flag(kConferenceOn);
  if (conference) {
    // Received text goes to the upper area; the cursor returns to the
    // input line afterwards.
    teletype_->GetCursor(inputCursor.col, inputCursor.row);
    teletype_->SetCursor(outputCursor.col, outputCursor.row);
  }
  TeletypeScreen& screen = *teletype_;
  switch (c) {
    case kBel:
      // Every service prompt ends in BEL, so outside conference mode a
      // received BEL is silent.
      if (conference) screen.ErrorBeep();
      break;
    case kBs:
      screen.Put(kBs);
      screen.Put(' ');
      screen.Put(kBs);
      if (!displayLine_.empty()) displayLine_.pop_back();
      break;
    case kLf:
      screen.Put(kLf);
      ScrollbackLine(displayLine_);
      displayLine_.clear();
      break;
    case kFf:
      screen.ClearWindow();
      if (!displayLine_.empty()) ScrollbackLine(displayLine_);
      displayLine_.clear();
      ScrollbackLine("");
      ScrollbackLine("");
      break;
    case kCr:
      // Text after a bare CR is added to the same display line.
      screen.Put(kCr);
      break;
    default:
      screen.Put(c);
      displayLine_.push_back(c);
      break;
  }
  if (conference) {
    teletype_->GetCursor(outputCursor.col, outputCursor.row);
    teletype_->SetCursor(inputCursor.col, inputCursor.row);
  }
}

void SessionWindow::ScrollbackLine(std::string_view text) {
  if (!Config().ScrollbackOn()) return;
  try {
    scrollback_.AppendLine(std::string(text));
  } catch (const std::bad_alloc&) {
    // Lost without a message, as when no line node can be made.
  }
}

}  // namespace kv
