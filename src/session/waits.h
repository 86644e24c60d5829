#pragma once
// The waits and sends everything that talks to the service is built from:
// register prompts and wait for one of them, wait for a text or a single
// character, send raw text, a line, or text whose echo must come back.
// All of them run on the session's event step, so received characters are
// still shown, logged, captured and filtered while they wait.

#include <cstdint>
#include <string_view>

#include "session/receive_buffers.h"

namespace kv {

class ComPort;

// Commands of the event step that the waits act on.
inline constexpr uint16_t kCmdCharReceived = 180;
inline constexpr uint16_t kCmdAbortRequest = 181;

// What the waits need of the session engine.
class WaitEngine {
 public:
  virtual ~WaitEngine() = default;
  virtual void PollSession() = 0;
  virtual uint16_t LastCommand() const = 0;
  // The exits through the abort point: either they leave (SessionAbort) or
  // they return and the wait goes on.
  virtual bool HandleAbort() = 0;
  virtual void HandleTimeout() = 0;
  virtual void SendChar(char c) = 0;
  virtual ComPort& Port() = 0;
  virtual int32_t WaitTimeout() const = 0;
  virtual bool WatchCarrier() const = 0;
  virtual void ClearWatchCarrier() = 0;
  virtual bool InactivityOn() const = 0;
  virtual ReceiveBuffer& WaitBuffer() = 0;
};

class SessionWaits {
 public:
  static constexpr int64_t kOneDaySeconds = 86400;
  static constexpr uint32_t kCarrierRetestMs = 500;
  static constexpr uint32_t kLingerTicks = 2;

  explicit SessionWaits(WaitEngine& engine) : engine_(engine) {}

  // Registers a prompt for the next WaitForPrompt (first registered, first
  // tested).
  void AddPrompt(std::string_view text, uint8_t index) { prompts_.Add(text, index); }
  void ClearPrompts() { prompts_.Clear(); }
  const PromptList& Prompts() const { return prompts_; }

  // Each wait takes the prompts registered for it when it starts, so a wait
  // run inside a hook (the manual terminal from the abort question) never
  // sees the outer wait's prompts. True with `index` set; a wait that ends
  // at all ends with a match.
  bool WaitForPrompt(uint16_t& index);
  bool WaitForText(std::string_view text);
  // False when the wait time-out passed (0: one day); the time-out hook is
  // not asked.
  bool WaitForChar(char c);

  void SendRaw(std::string_view text);
  void SendLine(std::string_view text);
  // Sends the text and polls until as many characters as it has have come
  // back. Esc does not end it; the wait time-out (when the inactivity timer
  // is off) and a lost carrier still reach their hooks.
  void SendEcho(std::string_view text);
  void SendLineEcho(std::string_view text);

 private:
  template <typename Matches>
  bool WaitUntil(Matches matches);
  void WatchTheCarrier();
  void Linger();

  WaitEngine& engine_;
  PromptList prompts_;
};

}  // namespace kv
