#pragma once
// The online session's state, in one object: what the start-up settled,
// the parts the later layers plug in, the connection's port and what the
// modem and the service said, the count of received characters, the
// capture file and SESSION.LOG, and the engine's automatic-mode processor.
//
// The online main owns the one context of a run and installs it before
// anything else of the session starts; a test rig installs a fresh one, so
// it starts from a clean state by replacing one object. Without an
// installed context the session works on a built-in one.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/comms/com_port.h"
#include "platform/kit/command_processor.h"
#include "session/capture.h"
#include "session/command_line.h"
#include "session/session_parts.h"

namespace kv {

class OnlineUi;

// State that a layer above the session keeps for the run (the passes'
// forum visit and first-GO mark): it lives, and is reset, with the session
// context. The layer derives its own struct and reaches it through an
// accessor of its own.
struct LayerState {
  virtual ~LayerState() = default;
};

// What the online start-up leaves for the whole run.
struct OnlineSettings {
  PassMode passMode = PassMode::Manual;
  std::string passArgument;  // as the passes receive it
  bool passArgumentTooLong = false;
  bool noDialSwitch = false;      // /N
  bool sessionLogSwitch = false;  // /S
  bool option4Switch = false;     // /4
  std::string bannerText;
  // The graphics adapter for the picture display: 0..10, or 0 (the
  // standard adapter) when the configuration asks for detection.
  int graphicsChip = 0;
};

struct SessionContext {
  SessionContext();
  ~SessionContext();
  SessionContext(const SessionContext&) = delete;
  SessionContext& operator=(const SessionContext&) = delete;

  OnlineSettings settings;
  SessionParts parts;
  // Where the run shows and asks things; none: the screen's.
  OnlineUi* ui = nullptr;

  // The connection's: the port of the run (held here from OpenHostPort
  // until the online main takes it), what the modem sent during the last
  // command, the characters per second of the last connect line (0 until
  // one named a speed), and the "Present system" text of the log-on.
  std::unique_ptr<ComPort> driverPort;
  std::string modemReply;
  int32_t connectCps = 0;
  std::string systemName;

  // The characters received since the log-on: what the display shows and
  // what the file transfer moves, while counting is on (from the log-on to
  // the log-off).
  bool charCountOn = false;
  int32_t charsReceived = 0;

  Capture capture;
  SessionLog sessionLog;

  // The engine's: the processor on key table A that every session window
  // starts with, and the wrap width new windows take (the terminal's Wrap
  // Width command changes it).
  std::unique_ptr<CommandProcessor> autoProcessor;
  int wrapWidth = 68;

  // The manual terminal's: the capture file name its Capture command
  // offers, the one typed last.
  std::string offeredCaptureName = "CAPTURE.CAP";

  // The name under which the next picture from the host is saved without
  // asking (79 characters at most); the weather-map step and the script's
  // GIF command set it, the picture display clears it.
  std::string gifSaveName;

  // The passes' state (made by the passes when first needed).
  std::unique_ptr<LayerState> passState;
  // The script interpreter's runs (made by it when first needed).
  std::unique_ptr<LayerState> scriptState;
};

namespace detail {
inline SessionContext* gSession = nullptr;
SessionContext& BuiltInSession();
}  // namespace detail
// The installed context (the built-in one when none is). Inline: the
// receive path asks for it at every character.
inline SessionContext& TheSession() { return detail::gSession ? *detail::gSession : detail::BuiltInSession(); }
// Installs one (not owned); nullptr goes back to the built-in one. Returns
// the one installed before.
SessionContext* SetSession(SessionContext* session);

// A fresh context, installed for as long as this object lives (the online
// main's for the run, a test rig's for its test); the one installed before
// comes back after.
class ScopedSession {
 public:
  ScopedSession() : previous_(SetSession(&context_)) {}
  ~ScopedSession() { SetSession(previous_); }
  ScopedSession(const ScopedSession&) = delete;
  ScopedSession& operator=(const ScopedSession&) = delete;

  SessionContext& context() { return context_; }
  SessionContext* operator->() { return &context_; }

 private:
  SessionContext context_;
  SessionContext* previous_;
};

}  // namespace kv
