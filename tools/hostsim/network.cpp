/*
 * Plays what answers after the carrier: one of two networks or a direct line. Input drives a state
 * machine that takes the caller from a CR or an identifier, past the host prompt where there is
 * one, to a Session, which then gets the bytes itself. When the session logs off it calls
 * ServiceEnded, which prompts again, clears the call or waits for an EOT. Text and hang-ups go
 * back through call_, and delays and faults come from the shared world.
 */
#include "tools/hostsim/network.h"

#include <cctype>

#include "tools/hostsim/text.h"

namespace kv::hostsim {

namespace {

std::string Shown(uint8_t c) {
  std::string s(1, static_cast<char>(c));
  return Transcript::Escape(s);
}

}  // namespace

NetworkFront::NetworkFront(World& world, Call& call, const CommandRegistry& commands, NetworkKind kind)
    : world_(world), call_(call), commands_(commands), kind_(kind), timers_(world.scheduler) {}

NetworkFront::~NetworkFront() = default;

std::string NetworkFront::Name() const {
  return kind_ == NetworkKind::Direct ? "direct line" : std::string("network ") + NetworkName(kind_);
}

// Not a plain getter: it passes a fault point and may arm a carrier drop, so call it once for each
// answer.
int64_t NetworkFront::AnswerDelay(const std::string& point) {
  Faults::Action a = world_.faults.Pass(point, Layer::Remote);
  if (a.drop) call_.Drop("carrier lost (fault)", a.dropAfterMs);
  return net().promptDelayMs + world_.faults.EveryAnswerDelayMs() + a.extraDelayMs;
}

void NetworkFront::Start() {
  switch (kind_) {
    case NetworkKind::A:
    case NetworkKind::Direct:
      state_ = State::AwaitCr;
      break;
    case NetworkKind::B:
      state_ = State::AwaitIdent;
      // The timer belongs to this object's own set. Until it fires the network is silent but
      // already accepts the identifier.
      timers_.After(net().bannerDelayMs, [this] { SendBanner(); });
      break;
  }
}

void NetworkFront::SendBanner() {
  // The identifier may have arrived before the banner was due; the host prompt is then already out
  // and the banner would be wrong.
  if (state_ != State::AwaitIdent) return;
  Faults::Action a = world_.faults.Pass("network", Layer::Remote);
  if (a.drop) call_.Drop("carrier lost (fault)", a.dropAfterMs);
  // The prompt delay is left out here, because bannerDelayMs has already been waited.
  call_.Say(net().banner, world_.faults.EveryAnswerDelayMs() + a.extraDelayMs, true);
}

void NetworkFront::ShowPrompt(const std::string& before) {
  state_ = State::HostName;
  line_.clear();
  // The prompt after a log-off has its own fault point, so a fault can be aimed at the second
  // prompt alone.
  call_.Say(before + net().prompt, AnswerDelay(afterOff_ ? "network-again" : "network"), true);
}

void NetworkFront::Unexpected(const std::string& what, uint8_t c) {
  if (c == '\n') return;  // a line feed after a CR is harmless everywhere
  world_.transcript.Error(Name() + ": unexpected " + Shown(c) + " " + what);
}

void NetworkFront::Input(uint8_t byte) {
  // A B+ transfer needs all eight bits; the dialogue is 7-bit text.
  const bool transfer = state_ == State::Service && session_ && session_->InTransfer();
  const uint8_t c = transfer ? byte : byte & 0x7F;
  // The networks take XON and XOFF from the terminal as flow control.
  if (c == 0x13 || c == 0x11) {
    world_.transcript.Event(c == 0x13 ? "XOFF: output held" : "XON: output goes on");
    world_.output.SetHold(Output::kXoffHold, c == 0x13);
    return;
  }
  switch (state_) {
    case State::Service:
      // In this state session_ is set: StartSession creates it, and ServiceEnded changes the state
      // when it takes it away.
      session_->Input(c);
      return;
    case State::AwaitCr:
      if (c != '\r') {
        Unexpected(kind_ == NetworkKind::Direct ? "before the log-on" : "before the host prompt", c);
        return;
      }
      if (kind_ == NetworkKind::Direct) {
        call_.Say("\r\n", 0, true);
        StartSession();
      } else {
        ShowPrompt("");
      }
      return;
    case State::AwaitIdent: {
      ident_ += static_cast<char>(c);
      const std::string& want = net().ident;
      if (ident_ == want) {
        world_.transcript.Event("network B: terminal identifier \"" + ident_ + "\"");
        ident_.clear();
        ShowPrompt("");
      } else if (want.compare(0, ident_.size(), ident_) != 0) {
        world_.transcript.Error("network B: unexpected terminal identifier " + Transcript::Escape(ident_));
        ident_.clear();
        call_.Say(net().banner, AnswerDelay("network"), true);
      }
      return;
    }
    case State::HostName:
      if (c == '\r') {
        call_.Say("\r\n", 0, true);
        // Copied out first, because HostLine takes a reference and ShowPrompt clears line_.
        std::string line = line_;
        line_.clear();
        HostLine(line);
      } else if (c == '\b' || c == 0x7F) {
        // Nothing is echoed for an empty line, so the user cannot rub out the prompt.
        if (!line_.empty()) {
          line_.pop_back();
          call_.Say("\b \b", 0, false);
        }
      } else if (c >= 0x20 && line_.size() < 80) {
        line_ += static_cast<char>(c);
        call_.Say(std::string(1, static_cast<char>(c)), 0, false);
      }
      return;
    case State::AwaitEot:
      if (c == 0x04) {
        world_.transcript.Event("EOT received");
        // The call stays up, and another CR starts a new session on the same line.
        state_ = State::AwaitCr;
      } else {
        Unexpected("after OFF (EOT expected)", c);
      }
      return;
    case State::Cleared:
      // Only the first character is looked at, so typing on does not fill the transcript with
      // errors.
      if (!noted_) Unexpected("after the network cleared the call", c);
      noted_ = true;
      return;
  }
}

void NetworkFront::HostLine(const std::string& line) {
  std::string name = Trim(line);
  if (name.empty()) {
    ShowPrompt("");
    return;
  }
  // OFF has this meaning only after a session has ended. At the first prompt it is looked up as a
  // host name like any other.
  if (afterOff_ && Upper(name) == "OFF") {
    world_.transcript.Event(Name() + ": OFF at the host prompt, call cleared");
    state_ = State::Cleared;
    call_.Say(net().bye, 0, true);
    // Must follow the farewell, as HangUp waits for the output queued so far.
    call_.HangUp(Name() + " cleared the call");
    return;
  }
  if (Upper(name) != Upper(net().host)) {
    world_.transcript.Error(Name() + ": unknown host \"" + name + "\"");
    ShowPrompt(net().unknownHost);
    return;
  }
  world_.transcript.Event(Name() + ": host " + name);
  // Called even when there is no text to send, because it also passes the "host" fault point.
  int64_t delay = AnswerDelay("host");
  if (!net().connected.empty()) call_.Say(net().connected, delay, true);
  StartSession();
}

void NetworkFront::StartSession() {
  afterOff_ = false;
  // Set before Start, so that a state set by ServiceEnded during the start would not be
  // overwritten.
  state_ = State::Service;
  session_ = std::make_unique<Session>(world_, call_, commands_, *this);
  session_->Start();
}

void NetworkFront::ServiceEnded() {
  // Called from inside the session: keep it alive until this turn is over.
  retired_ = std::move(session_);
  timers_.After(0, [this] { retired_.reset(); });
  if (kind_ == NetworkKind::Direct) {
    state_ = State::AwaitEot;
    return;
  }
  switch (net().ending) {
    case Ending::HostPrompt:
      afterOff_ = true;
      // The farewell and the new prompt go out as one answer.
      ShowPrompt(net().bye);
      break;
    case Ending::Hangup:
      state_ = State::Cleared;
      call_.Say(net().bye, net().promptDelayMs, true);
      call_.HangUp(Name() + " cleared the call after OFF");
      break;
    case Ending::Eot:
      state_ = State::Cleared;
      // The EOT is part of the farewell text, so it is sent before the hang-up that waits for the
      // queue.
      call_.Say(net().bye + "\x04", net().promptDelayMs, true);
      call_.HangUp(Name() + " sent EOT and cleared the call after OFF");
      break;
  }
}

}  // namespace kv::hostsim
