#pragma once
// What becomes of every character the session reads from the port: it goes
// to SESSION.LOG, through the escape filter, into the capture and the two
// receive buffers, and to the teletype display with its scrollback.

#include <cstdint>
#include <string>
#include <string_view>

#include "session/capture.h"
#include "session/escape_filter.h"
#include "session/receive_buffers.h"
#include "session/scrollback.h"

namespace kv {

// The window's standard text output, one character at a time: CR returns
// to the first column, LF moves down a row (scrolling at the bottom), BS
// moves back one column, anything else is drawn at the cursor and wraps at
// the right edge.
class TeletypeScreen {
 public:
  virtual ~TeletypeScreen() = default;
  virtual void Put(char c) = 0;
  virtual void ClearWindow() = 0;
  virtual void ErrorBeep() = 0;
};

// What the receive path needs of the window it serves.
class ReceiveHost {
 public:
  virtual ~ReceiveHost() = default;
  virtual bool HostTransferAllowed() const = 0;
  virtual bool DisplayOff() const = 0;
  virtual bool ConferenceOn() const = 0;
  virtual bool ScrollbackOn() const = 0;
  // The port's put-string: answers go out here, not through the send hook.
  virtual void PutString(std::string_view text) = 0;
  // The file-transfer object: ESC I, ENQ, and DLE (which runs a whole
  // host-started transfer with the port's error reports silenced).
  virtual void SendTerminalId() = 0;
  virtual void AnswerEnq() = 0;
  virtual void RunHostTransfer() = 0;
  // The host announced a picture.
  virtual void ShowPicture() = 0;
  virtual TeletypeScreen& Teletype() = 0;
  // Conference mode draws received text in its own area: the cursor moves
  // there before a character is drawn and back to the input line after.
  virtual void EnterOutputArea() {}
  virtual void LeaveOutputArea() {}
  // How SESSION.LOG reports a failed write.
  virtual const SessionErrorProc& ErrorProc() const = 0;
};

class ReceivePath {
 public:
  static constexpr size_t kScrollbackLines = 400;
  static constexpr size_t kDisplayLineLimit = 251;

  explicit ReceivePath(ReceiveHost& host) : host_(host), scrollback_(kScrollbackLines) {}

  // One received character, already cut to 7 bits.
  void ReceiveChar(char c);

  // From the moment a password is sent until the next LF, what the host
  // sends back (its echo of the password) goes nowhere: not to SESSION.LOG,
  // the capture, the buffers or the screen. The LF itself is handled as
  // usual, so a wait for it still ends.
  void BeginSecretEcho() { secretEcho_ = true; }
  void EndSecretEcho() { secretEcho_ = false; }
  bool SecretEcho() const { return secretEcho_; }

  // Adds a finished line to the scrollback while the scrollback is on; a
  // line that cannot be stored is lost without a message.
  void ScrollbackLine(std::string_view text);

  ReceiveBuffer& WaitBuffer() { return waitBuffer_; }
  ReceiveBuffer& PassBuffer() { return passBuffer_; }
  const std::string& DisplayLine() const { return displayLine_; }
  BoundedLineList& Scrollback() { return scrollback_; }
  const EscapeFilter& Filter() const { return filter_; }

 private:
  void Answer(EscapeFilter::Action action);
  void DisplayText(char c);

  ReceiveHost& host_;
  EscapeFilter filter_;
  ReceiveBuffer waitBuffer_;
  ReceiveBuffer passBuffer_;
  std::string displayLine_;
  BoundedLineList scrollback_;
  bool secretEcho_ = false;
};

}  // namespace kv
