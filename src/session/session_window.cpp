#include "session/session_window.h"

#include <exception>

#include "session/activity_log.h"
#include "session/seam.h"
#include "session/startup.h"

namespace kv {

namespace {

// Key, command. One-byte keys match the character of a key; two-byte keys
// (00h, scan code) the keys without a character.
struct KeyBinding {
  uint16_t key;
  uint8_t command;
};

const KeyBinding kTableA[] = {
    {0x001B, 181},  // Esc: abort request
    {0x2D00, 4},    // Alt-X: ends ProcessSession
    {0x1400, 182},  // Alt-T: terminal after this forum
    {0x1F00, 183},  // Alt-S: terminal at the end
    {0xEF00, 6},    // mouse left release
    {0xE800, 134},  // mouse press
    {0x4400, 210},  // F10: menu
    {0x1200, 181},  // Alt-E: abort request, as Esc
    {0x4700, 8},    // Home, End, Left, Right, Ins, Del, Ctrl-Left, Ctrl-Right:
    {0x4F00, 9},    // the conference line editor's keys
    {0x4B00, 10},
    {0x4D00, 11},
    {0x5200, 30},
    {0x5300, 25},
    {0x7300, 16},
    {0x7400, 17},
};

constexpr size_t kTableASize = 102;

}  // namespace

const std::vector<uint8_t>& KeyTableA() {
  static const std::vector<uint8_t> table = [] {
    std::vector<uint8_t> t;
    for (const KeyBinding& b : kTableA) {
      if ((b.key & 0xFF00) == 0) {
        t.insert(t.end(), {1, static_cast<uint8_t>(b.key), b.command});
      } else {
        t.insert(t.end(), {2, 0x00, static_cast<uint8_t>(b.key >> 8), b.command});
      }
    }
    t.resize(kTableASize, 0);  // the rest is room for bindings added at run time
    return t;
  }();
  return table;
}

int& SessionWindow::ModuleWrapWidth() {
  static int width = 68;
  return width;
}

SessionWindow::SessionWindow(SessionFlags initialFlags, ComPort& port, KeyInput keys, SessionErrorProc errorProc)
    : port_(port), flags_(initialFlags), keys_(std::move(keys)), errorProc_(std::move(errorProc)) {
  transfer_ = std::make_unique<HostTransferStandIn>(port_);
  sendHook_ = SendCharHook;
  wrapWidth = ModuleWrapWidth();
  RestartInactivity();
  if (kv::Online().sessionLogSwitch) OpenSessionLog(errorProc_);
}

SessionWindow::~SessionWindow() {
  CloseSessionLog();
  // Closing the capture flushes it; a failure is recorded (and logged
  // unless an abort is unwinding).
  OpenCapture("", false, false);
}

void SessionWindow::ReportError(uint16_t code, std::string_view text) {
  if (errorProc_) errorProc_(code, text);
}

// ---- virtual operations

void SessionWindow::ProcessSession() {
  int kitError = 0;
  if (!DrawWindow(kitError)) {
    ReportError(static_cast<uint16_t>(kitError + 10000), "");
    return;
  }
  for (;;) {
    PollSession();
    uint16_t c = lastCommand_;
    if (c == kCmdKitError) {
      ReportError(10000, "");
      return;
    }
    if (c == kCmdQuit || c == kCmdMouseSelect || c == kCmdMousePress || c == kCmdMouseOther || c >= 200) return;
  }
}

void SessionWindow::SendChar(char c) {
  SendBatch batch(*this);
  if (sendHook_) sendHook_(c, *this);
}

void SessionWindow::IdleSession() {
  if (idleHook_) idleHook_(*this);
}

void SessionWindow::PollSession() {
  uint16_t key = 0;
  uint16_t command = NextSessionEvent(key);
  lastCommand_ = command;
  switch (command) {
    case kCmdNone:
      break;
    case kCmdReceived:
      ReceiveChar(static_cast<char>(key));
      break;
    case kCmdConference:
      lastCommand_ = 0;
      if (Flag(kConferenceOn)) LeaveConference();
      else EnterConference();
      break;
    case kCmdForumTerm:
      ToggleTerminalFlag(terminalAfterForum_, "Forum Term");
      break;
    case kCmdEndTerm:
      ToggleTerminalFlag(terminalAtEnd_, "FINAL Term");
      break;
    case kCmdChar:
      if (Flag(kConferenceOn)) ConferenceKey(command, lastKey_);
      else SendChar(static_cast<char>(lastKey_ & 0xFF));  // typed during a pass: to the service
      break;
    default:
      if (Flag(kConferenceOn)) ConferenceKey(command, lastKey_);
      break;
  }
}

bool SessionWindow::RunScript(std::string_view name) {
  // The script interpreter supplies this operation.
  NoteSeam("RunScript(" + std::string(name) + ")");
  return false;
}

// ---- event loop

uint16_t SessionWindow::NextSessionEvent(uint16_t& key) {
  uint8_t c = 0;
  if (port_.CharReady() && port_.GetChar(c)) {
    key = static_cast<uint16_t>(c & 0x7F);
    RestartInactivity();
    return kCmdReceived;
  }
  if (keys_.keyReady && keys_.keyReady()) {
    uint16_t k = 0;
    uint16_t command = keys_.readCommand ? keys_.readCommand(k) : kCmdNone;
    lastKey_ = k;
    key = k;
    RestartInactivity();
    return command;
  }
  if (Flag(kInactivityOn) && inactivity_.Expired()) {
    HandleTimeout();
    RestartInactivity();
  }
  return kCmdNone;
}

void SessionWindow::PauseTicks(uint32_t ticks) {
  EventTimer timer;
  timer.StartTicks(ticks);
  while (!timer.Expired()) PollSession();
}

void SessionWindow::SetInactivityTimer(bool on) {
  if (on) RestartInactivity();
  SetFlag(kInactivityOn, on);
}

// ---- abort point

bool SessionWindow::HandleAbort() {
  if (!abortPoint_.Armed()) return false;
  if (!abortHook_ || abortHook_(*this)) abortPoint_.Leave();
  return false;
}

void SessionWindow::HandleTimeout() {
  if (!abortPoint_.Armed()) return;
  if (!timeoutHook_ || timeoutHook_(*this)) abortPoint_.Leave();
}

// ---- sends

SessionWindow::SendBatch::SendBatch(SessionWindow& w) : w_(w) { ++w_.sendDepth_; }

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
  droppedInSend_ = 0;
  // While an abort unwinds nothing is logged; the total keeps the count.
  if (std::uncaught_exceptions() == 0) LogSendDropped(n);
}

void SendCharHook(char c, SessionWindow& w) {
  if (!w.Port().PutCharTimeout(static_cast<uint8_t>(c), kSendTimeoutTicks)) w.CountDroppedChar();
}

// ---- kit-facing parts

bool SessionWindow::DrawWindow(int& kitError) {
  kitError = 0;
  return true;
}

void SessionWindow::ConferenceKey(uint16_t, uint16_t) {
  // Conference mode's line editor supplies this.
  NoteSeam("the conference line editor");
}

void SessionWindow::EnterConference() { NoteSeam("EnterConference"); }

void SessionWindow::LeaveConference() { NoteSeam("LeaveConference"); }

void SessionWindow::WriteBottomRow(int, std::string_view) {}

void SessionWindow::ToggleTerminalFlag(bool& flag, std::string_view text) {
  flag = !flag;
  if (flag) WriteBottomRow(48, "\x03" + std::string(text) + "\x03");
  else WriteBottomRow(48, std::string(10, ' '));
}

}  // namespace kv
