/*
 * Simulates a modem between a terminal and a far side created for each call. Bytes from the
 * terminal enter through Input, which routes them by state_: to the command buffer, to the dial
 * abort, or to the remote. A finished command line runs through ExecuteLine, Execute and Apply;
 * dialling sets a timer that ends in DialResult, which brings the call up, and EndCall takes it
 * down again. Modem answers and remote text share one output queue, and callNumber_ ties delayed
 * hang-ups to the call they were meant for. Start must run first, since it loads the registers and
 * reports the first carrier level.
 */
#include "tools/hostsim/modem.h"

#include <cctype>
#include <cstdio>

namespace kv::hostsim {

namespace {

constexpr size_t kMaxCommand = 40;  // characters after "AT", as Hayes modems take them

// The cast to unsigned char matters: toupper is undefined for negative values, which a plain char
// can hold.
char Up(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

// Reads an optional decimal number at s[i]; def when there are no digits.
int Number(const std::string& s, size_t& i, int def, bool* had = nullptr) {
  if (i >= s.size() || !std::isdigit(static_cast<unsigned char>(s[i]))) {
    if (had) *had = false;
    return def;
  }
  int v = 0;
  while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
    v = v * 10 + (s[i++] - '0');
    // The cap stops int overflow while the loop still consumes every digit. "12345" becomes 9999,
    // which the callers' range checks then refuse.
    if (v > 9999) v = 9999;
  }
  if (had) *had = true;
  return v;
}

// Takes the first run of digits and stops at the next other character: "CONNECT 2400/ARQ" gives
// 2400, a bare "CONNECT" gives 0.
int SpeedOf(const std::string& connect) {
  int v = 0;
  for (char c : connect) {
    if (std::isdigit(static_cast<unsigned char>(c))) v = v * 10 + (c - '0');
    else if (v > 0) break;
    // Leaving above one million keeps the next multiplication by ten within int.
    if (v > 1000000) break;
  }
  return v;
}

}  // namespace

int NumericResult(const std::string& word) {
  if (word == "OK") return 0;
  if (word == "RING") return 2;
  if (word == "NO CARRIER") return 3;
  if (word == "ERROR") return 4;
  if (word == "NO DIALTONE") return 6;
  if (word == "BUSY") return 7;
  if (word == "NO ANSWER") return 8;
  // A prefix test, so text after the speed does no harm. A missing or unlisted speed falls to code
  // 1: "CONNECT 300" gives 1, "CONNECT 2400" gives 10.
  if (word.rfind("CONNECT", 0) == 0) {
    switch (SpeedOf(word)) {
      case 1200: return 5;
      case 2400: return 10;
      case 4800: return 11;
      case 9600: return 12;
      case 7200: return 13;
      case 12000: return 14;
      case 14400: return 15;
      case 19200: return 16;
      case 38400: return 17;
      case 57600: return 18;
      case 115200: return 19;
      default: return 1;
    }
  }
  // An unknown word is reported with the same code as ERROR.
  return 4;
}

Modem::Modem(World& world, Line& line, RemoteFactory factory)
    : world_(world), line_(line), factory_(std::move(factory)), timers_(world.scheduler) {}

Modem::~Modem() = default;

// Resets everything, registers included, then fills in the registers with non-zero defaults. It
// also sets &C back to 0 without telling the line, so callers follow it with UpdateDcd.
void Modem::Factory() {
  settings_ = Settings{};
  static const uint8_t kRegs[][2] = {{2, 43}, {3, 13}, {4, 10}, {5, 8},  {6, 2},
                                     {7, 50}, {8, 2},  {9, 6},  {10, 14}, {11, 95}, {12, 50}};
  for (const auto& r : kRegs) settings_.s[r[0]] = r[1];
}

void Modem::Start() {
  Factory();
  // A bad profile is reported but not undone: the commands before the bad one stay in effect on
  // top of the factory settings.
  if (!Apply(world_.fixture.modem.profile, true))
    world_.transcript.Error("modem: the stored profile \"" + world_.fixture.modem.profile + "\" is not valid");
  UpdateDcd();
}

void Modem::UpdateDcd() {
  // With &C0 the carrier line is held up whether or not there is a call; otherwise it follows
  // carrier_. As dcd_ starts at -1, the first call reports a level in either case.
  int want = settings_.ampC == 0 || carrier_ ? 1 : 0;
  if (want == dcd_) return;
  dcd_ = want;
  line_.SetCarrier(want != 0);
  world_.transcript.LineState(want ? "DCD up" : "DCD down");
}

void Modem::Emit(const std::string& bytes, int64_t delayMs, bool endOfAnswer) {
  // Output of a stalled modem is discarded, not kept for later.
  if (world_.faults.Stalled(Layer::Modem)) return;
  world_.output.Queue(Source::Modem, bytes, NowMs() + delayMs, endOfAnswer);
}

// Low X levels hide detail. With X0 "CONNECT 2400" shrinks to "CONNECT", and BUSY is only reported
// from X3 up.
std::string Modem::Mapped(const std::string& word) const {
  const int x = settings_.x;
  if (word == "BUSY" && x < 3) return "NO CARRIER";
  if (word == "NO ANSWER" && x < 3) return "NO CARRIER";
  if (word == "NO DIALTONE" && x != 2 && x != 4) return "NO CARRIER";
  if (word.rfind("CONNECT", 0) == 0 && x == 0) return "CONNECT";
  return word;
}

void Modem::Result(const std::string& word, int64_t delayMs) {
  if (settings_.quiet) {
    // Quiet mode still queues an empty piece, so the end of the answer is marked even though no
    // text is sent.
    Emit("", delayMs, true);
    return;
  }
  const std::string cr(1, static_cast<char>(settings_.s[3]));
  const std::string lf(1, static_cast<char>(settings_.s[4]));
  // Mapping comes before the numeric lookup, so V0 follows the X level too: "CONNECT 2400" is sent
  // as 10 with X4 but as 1 with X0. The verbose form is framed by S3 and S4, the numeric one is
  // followed by S3 alone.
  std::string w = Mapped(word);
  if (settings_.verbose) Emit(cr + lf + w + cr + lf, delayMs, true);
  else Emit(std::to_string(NumericResult(w)) + cr, delayMs, true);
}

void Modem::Input(uint8_t byte) {
  // With &D0 the DTR level does not matter and input goes on. Otherwise the bytes are lost, with
  // one error for each period of low DTR, as Dtr clears the flag on the next drop.
  if (!dtr_ && settings_.ampD != 0) {
    if (!dtrLowNoted_) world_.transcript.Error("modem: input while DTR is low, ignored");
    dtrLowNoted_ = true;
    return;
  }
  switch (state_) {
    case State::Online:
      OnlineByte(byte);
      return;
    case State::Dialing:
      // The line feed a terminal sends after the command's CR is no key press.
      if ((byte & 0x7F) == settings_.s[4]) return;
      AbortDial("dial aborted by a character from the terminal");
      return;
    case State::Command:
    case State::OnlineCommand:
      // A stalled modem takes no commands. This test is not made for Online, where OnlineByte
      // checks the remote layer instead.
      if (world_.faults.Stalled(Layer::Modem)) return;
      CommandByte(static_cast<uint8_t>(byte & 0x7F));
      return;
  }
}

void Modem::CommandByte(uint8_t c) {
  // The echo is queued before the command runs, so it stands ahead of the result. A change by ATE0
  // therefore first shows on the following line.
  if (settings_.echo) Emit(std::string(1, static_cast<char>(c)), 0, c == settings_.s[3]);
  if (c == settings_.s[3]) {
    // The buffer is emptied before the line runs, so the next command starts clean whatever this
    // one does.
    std::string line = buffer_;
    buffer_.clear();
    ExecuteLine(line);
    return;
  }
  if (c == settings_.s[5]) {
    if (!buffer_.empty()) buffer_.pop_back();
    return;
  }
  // A/ repeats the last command at once, without waiting for a CR. It calls Execute directly
  // because lastCommand_ is stored without its "AT".
  if (c == '/' && (buffer_ == "A" || buffer_ == "a")) {
    buffer_.clear();
    Execute(lastCommand_);
    return;
  }
  // Other control characters are dropped here, after CR and backspace have had their turn, since
  // both are below 0x20 by default.
  if (c < 0x20 || c == 0x7F) return;
  if (buffer_.size() < 255) buffer_ += static_cast<char>(c);
}

void Modem::ExecuteLine(const std::string& line) {
  size_t b = 0;
  while (b < line.size() && line[b] == ' ') ++b;
  if (b == line.size()) return;  // a bare CR does nothing
  std::string rest = line.substr(b);
  // A modem waits for "AT" and lets whatever came before it go (line noise,
  // a "+++" sent to a modem already in command mode).
  size_t at = 0;
  while (at + 1 < rest.size() && !(Up(rest[at]) == 'A' && Up(rest[at + 1]) == 'T')) ++at;
  // The search ended without finding a pair, as with "A" or "+++". With "+++ATH" it stops at 3 and
  // the body is "H".
  if (at + 1 >= rest.size()) {
    world_.transcript.Error("modem: ignored \"" + rest + "\" (no AT)");
    return;
  }
  if (at > 0) world_.transcript.Event("modem: skipped \"" + rest.substr(0, at) + "\" before AT");
  std::string body = rest.substr(at + 2);
  size_t n = 0;
  // Spaces do not count towards the limit, so a generously spaced number can still be dialled.
  for (char c : body) n += c != ' ';
  if (n > kMaxCommand) {
    world_.transcript.Error("modem: command line too long");
    Result("ERROR", world_.fixture.modem.okDelayMs);
    return;
  }
  // Stored only after the length check, so A/ never repeats a line refused as too long.
  lastCommand_ = body;
  Execute(body);
}

// Applies a run of commands; false at the first one it does not know (those
// before it have taken effect). Used for the stored profile as well.
bool Modem::Apply(const std::string& s, bool fromProfile) {
  size_t i = 0;
  while (i < s.size()) {
    char c = Up(s[i++]);
    if (c == ' ') continue;
    int n = 0;
    bool had = false;
    switch (c) {
      // A missing digit counts as 0 for these settings, so "ATE" is the same as "ATE0". The range
      // is checked before storing, and a refused value leaves the old one in place.
      case 'E': n = Number(s, i, 0); if (n > 1) return false; settings_.echo = n; break;
      case 'V': n = Number(s, i, 0); if (n > 1) return false; settings_.verbose = n; break;
      case 'Q': n = Number(s, i, 0); if (n > 1) return false; settings_.quiet = n; break;
      case 'X': n = Number(s, i, 0); if (n > 4) return false; settings_.x = n; break;
      case 'M': n = Number(s, i, 0); if (n > 3) return false; settings_.speaker = n; break;
      case 'L': n = Number(s, i, 0); if (n > 3) return false; settings_.loudness = n; break;
      case '&': {
        if (i >= s.size()) return false;
        char c2 = Up(s[i++]);
        n = Number(s, i, 0);
        if (c2 == 'C' && n <= 1) settings_.ampC = n;
        else if (c2 == 'D' && n <= 3) settings_.ampD = n;
        else if (c2 == 'F' && n == 0 && !fromProfile) Factory();
        else return false;
        // &C and &F can change what the carrier line should show, so the level is worked out again
        // at once.
        UpdateDcd();
        break;
      }
      case 'S': {
        int reg = Number(s, i, 0, &had);
        // The register number must be given and fit the 256 entries of s. The bound also
        // guarantees that s[i] below can be read.
        if (!had || reg > 255 || i >= s.size()) return false;
        if (s[i] == '=') {
          ++i;
          n = Number(s, i, 0);
          // Registers are single bytes, so a larger value is refused rather than cut. "S7="
          // without a number stores 0.
          if (n > 255) return false;
          settings_.s[reg] = static_cast<uint8_t>(n);
        } else if (s[i] == '?' && !fromProfile) {
          ++i;
          char buf[16];
          std::snprintf(buf, sizeof buf, "%03d", settings_.s[reg]);
          const std::string cr(1, static_cast<char>(settings_.s[3]));
          const std::string lf(1, static_cast<char>(settings_.s[4]));
          // The value is not the end of the answer, as Execute still sends OK for the line. S7 at
          // its default reads as "050".
          Emit(settings_.verbose ? cr + lf + buf + cr + lf : std::string(buf) + cr + lf,
               world_.fixture.modem.okDelayMs, false);
        } else {
          return false;
        }
        break;
      }
      default:
        // D, Z, H and O also end up here, because Execute takes them itself. A stored profile
        // therefore cannot dial, reset or hang up.
        return false;
    }
  }
  return true;
}

void Modem::Execute(const std::string& body) {
  const ModemSettings& ms = world_.fixture.modem;
  int64_t delay = ms.okDelayMs;
  size_t i = 0;
  // The commands that end a line or act on the call are taken here; the
  // settings go through Apply one at a time.
  while (i < body.size()) {
    char c = Up(body[i]);
    if (c == ' ') {
      ++i;
      continue;
    }
    if (c == 'D') {
      // Leaves i on the D, so the check after the loop answers ERROR and the present call stays
      // up.
      if (state_ != State::Command) break;  // no dialling while a call is up
      world_.faults.Pass("command", Layer::Modem);
      // The whole rest of the line belongs to the number, so nothing after D is read as a command.
      // The result comes later, from the dial timer.
      StartDial(body.substr(i + 1), 0);
      return;
    }
    if (c == 'Z') {
      ++i;
      int n = Number(body, i, 0);
      if (n > 1) break;
      // No result is passed, since the OK below already answers the command; NO CARRIER would be a
      // second answer.
      if (state_ == State::OnlineCommand) EndCall("hang-up by ATZ", nullptr);
      Factory();
      Apply(ms.profile, true);
      UpdateDcd();
      world_.transcript.Event("modem reset (ATZ)");
      Faults::Action a = world_.faults.Pass("reset", Layer::Modem);
      Result("OK", ms.resetDelayMs + a.extraDelayMs);
      return;  // the rest of the line is not read
    }
    if (c == 'H') {
      ++i;
      int n = Number(body, i, 0);
      if (n > 1) break;
      if (n == 0 && (state_ == State::OnlineCommand || state_ == State::Online))
        EndCall("hang-up by ATH", nullptr);
      continue;
    }
    if (c == 'O') {
      ++i;
      int n = Number(body, i, 0);
      if (n > 1) break;
      Faults::Action a = world_.faults.Pass("command", Layer::Modem);
      if (state_ != State::OnlineCommand) {
        Result("NO CARRIER", delay + a.extraDelayMs);
        return;
      }
      Result(connectText_, delay + a.extraDelayMs);
      state_ = State::Online;
      // The guard time starts anew on the way back, so escape characters sent right after ATO do
      // not count until the line has been quiet long enough.
      escapeCount_ = 0;
      lastOnlineByteMs_ = NowMs();
      world_.transcript.Event("back online (ATO)");
      return;
    }
    // One setting: find where it ends and apply it.
    size_t j = i + 1;
    // Finds the end of one setting without judging it. In "&C1S7=45" the first pass cuts out "&C1"
    // (0 to 3) and the second "S7=45" (3 to 8).
    if (c == '&' && j < body.size()) ++j;
    if (c == 'S') {
      while (j < body.size() && std::isdigit(static_cast<unsigned char>(body[j]))) ++j;
      if (j < body.size() && (body[j] == '=' || body[j] == '?')) ++j;
    }
    while (j < body.size() && std::isdigit(static_cast<unsigned char>(body[j]))) ++j;
    if (!Apply(body.substr(i, j - i), false)) {
      world_.transcript.Error("modem: ERROR for \"AT" + body + "\"");
      Result("ERROR", delay);
      return;
    }
    i = j;
  }
  if (i < body.size()) {
    world_.transcript.Error("modem: ERROR for \"AT" + body + "\"");
    Result("ERROR", delay);
    return;
  }
  // One OK answers the whole line, however many settings it held; an empty body, from a plain
  // "AT", gets it as well.
  Faults::Action a = world_.faults.Pass("command", Layer::Modem);
  Result("OK", delay + a.extraDelayMs);
}

void Modem::StartDial(const std::string& dial, int64_t afterMs) {
  std::string number;
  int pauses = 0;
  bool stay = false;
  for (char ch : dial) {
    char c = Up(ch);
    // T and P change tone_ for later dials too, not just this one. Characters without a meaning
    // here are skipped: "T0,555-1234" gives the number "05551234" and one pause.
    if (c == 'T') tone_ = true;
    else if (c == 'P') tone_ = false;
    else if (c == ',') ++pauses;
    else if (c == ';') {
      stay = true;
      break;
    } else if (std::isdigit(static_cast<unsigned char>(c)) || c == '*' || c == '#') {
      number += c;
    }
  }
  const ModemSettings& ms = world_.fixture.modem;
  // Attempts are counted separately for each number, from 1, so the fixture can let a redial end
  // differently.
  int attempt = ++attempts_[number];
  DialOutcome o;
  auto it = ms.dials.find(number);
  const std::vector<DialOutcome>* list = it != ms.dials.end() ? &it->second : nullptr;
  if (!list && !ms.anyNumber.empty()) list = &ms.anyNumber;
  if (list) {
    // The last outcome repeats once the list is used up: with two entries, attempts 1, 2 and 3
    // take entries 0, 1 and 1. The list must have at least one entry.
    o = (*list)[std::min<size_t>(attempt - 1, list->size() - 1)];
  } else {
    world_.transcript.Error("modem: dialled " + (number.empty() ? std::string("no number") : number) +
                            ", which the fixture does not list");
    o.result = "NO CARRIER";
    o.delayMs = settings_.s[7] * 1000;
  }
  Faults::Action a = world_.faults.Pass("dial", Layer::Modem);
  // Each comma adds S8 seconds. An outcome after 8000 ms with two commas and S8 at 2 comes after
  // 12000 ms, plus any fault delay.
  int64_t delay = afterMs + o.delayMs + int64_t{pauses} * settings_.s[8] * 1000 + a.extraDelayMs;
  bool connect = o.result.rfind("CONNECT", 0) == 0;
  // Only a connection is bound by S7. With S7 at 50 a CONNECT due after 52000 ms becomes NO
  // CARRIER at 50000 ms, while a late BUSY keeps its time.
  if (connect && delay > settings_.s[7] * 1000) {
    o.result = "NO CARRIER";  // no carrier within S7 seconds
    delay = settings_.s[7] * 1000;
  }
  // Set after the S7 check, so a trailing semicolon turns any outcome into OK. DialResult then
  // goes back to the Command state without a carrier.
  if (stay) o.result = "OK";
  char secs[32];
  std::snprintf(secs, sizeof secs, "%lld.%03lld", static_cast<long long>(delay / 1000),
                static_cast<long long>(delay % 1000));
  world_.transcript.Event("dial " + number + (tone_ ? " (tone)" : " (pulse)") + " attempt " +
                          std::to_string(attempt) + ": " + o.result + " after " + secs + " s");
  state_ = State::Dialing;
  timers_.Cancel(dialTimer_);
  // The outcome is captured by value because the local is gone when the timer fires.
  dialTimer_ = timers_.After(delay, [this, o] {
    dialTimer_ = 0;
    DialResult(o);
  });
}

void Modem::DialResult(const DialOutcome& o) {
  // The state stays Dialing with no timer running. A character from the terminal ends it, or a DTR
  // drop with &D2 or &D3.
  if (o.result == "SILENCE") return;  // it stays off-hook and says nothing
  if (o.result.rfind("CONNECT", 0) != 0) {
    state_ = State::Command;
    Result(o.result, 0);
    return;
  }
  connectText_ = o.result;
  Result(o.result, 0);
  // Must be Online before the remote starts, because Say discards text in other states.
  state_ = State::Online;
  carrier_ = true;
  // A new number makes any delayed Drop or HangUp from an earlier call stale.
  ++callNumber_;
  escapeCount_ = 0;
  lastOnlineByteMs_ = NowMs();
  int cps = world_.fixture.paceCps;
  // A negative pace means to follow the line speed, at ten bits a character: 2400 gives 240
  // characters a second. A CONNECT without a speed counts as 2400.
  if (cps < 0) {
    int speed = SpeedOf(o.result);
    cps = (speed > 0 ? speed : 2400) / 10;
  }
  world_.output.SetRate(cps);
  UpdateDcd();
  world_.transcript.Event("connect: " + o.result + ", network " + NetworkName(o.network));
  remote_ = factory_(o.network, *this);
  Faults::Action a = world_.faults.Pass("connect", Layer::Modem);
  if (remote_) remote_->Start();
  // Armed after the call number has been raised, so the drop belongs to this call.
  if (a.drop) Drop("carrier lost (fault)", a.dropAfterMs);
}

void Modem::AbortDial(const std::string& why) {
  timers_.Cancel(dialTimer_);
  state_ = State::Command;
  world_.transcript.Event(why);
  Result("NO CARRIER", 0);
}

void Modem::OnlineByte(uint8_t b) {
  const int64_t now = NowMs();
  const int64_t guard = GuardMs();
  const uint8_t esc = settings_.s[2];
  // An S2 above 127 turns the escape off.
  if (esc <= 127 && b == esc) {
    bool first = escapeCount_ == 0;
    // The first escape character needs silence before it, the others must follow quickly. With S12
    // at 50 the guard is 1000 ms: after a byte at 5000, "+" at 6200, 6300 and 6400 counts to
    // three, and Escape comes at 7400 if nothing else arrives.
    if (first ? now - lastOnlineByteMs_ >= guard : now - lastOnlineByteMs_ < guard) ++escapeCount_;
    else escapeCount_ = 0;
  } else {
    escapeCount_ = 0;
  }
  lastOnlineByteMs_ = now;
  // Any further byte breaks the closing silence, so the pending escape is called off, even by a
  // fourth escape character.
  timers_.Cancel(escapeTimer_);
  if (escapeCount_ == 3) {
    escapeTimer_ = timers_.After(guard, [this] {
      escapeTimer_ = 0;
      Escape();
    });
  }
  // The escape characters go across too, as on a real modem.
  if (remote_ && !world_.faults.Stalled(Layer::Remote)) remote_->Input(b);
}

void Modem::Escape() {
  escapeCount_ = 0;
  // The call stays up, but Say now discards what the far side sends until ATO.
  state_ = State::OnlineCommand;
  world_.output.DropRemote();
  // An XON typed in command mode goes to CommandByte, which drops it, so a hold left from the call
  // could not be lifted that way.
  world_.output.SetHold(Output::kXoffHold, false);
  world_.transcript.Event("escape to command mode (+++)");
  Result("OK", 0);
}

void Modem::EndCall(const std::string& event, const char* result) {
  timers_.Cancel(escapeTimer_);
  // Destroys the far side, so this must not run while code of remote_ is still on the stack.
  remote_.reset();
  world_.output.SetHold(Output::kXoffHold, false);  // an XOFF meant for the far side goes with it
  size_t dropped = world_.output.DropRemote();
  state_ = State::Command;
  carrier_ = false;
  escapeCount_ = 0;
  // Hang-ups still pending for this call no longer match and do nothing.
  ++callNumber_;
  world_.transcript.Event(event + (dropped ? " (" + std::to_string(dropped) + " bytes unsent)" : ""));
  UpdateDcd();
  // Null means that the caller gives its own answer, as ATH and ATZ do, or that none is wanted, as
  // with &D3.
  if (result) Result(result, 0);
}

void Modem::Dtr(bool up) {
  // Only a change counts, and of the two only the drop has an action.
  if (up == dtr_) return;
  dtr_ = up;
  if (up) return;
  dtrLowNoted_ = false;
  const bool inCall = state_ == State::Online || state_ == State::OnlineCommand;
  switch (settings_.ampD) {
    case 0:
      if (inCall) world_.transcript.Event("DTR dropped: ignored (&D0)");
      break;
    case 1:
      // The call and its carrier stay up. Input is ignored until DTR rises again, after which ATO
      // can return to the call.
      if (state_ == State::Online) {
        state_ = State::OnlineCommand;
        world_.output.DropRemote();
        world_.transcript.Event("DTR dropped: command mode (&D1)");
        Result("OK", 0);
      }
      break;
    case 2:
      if (inCall) EndCall("hang-up by DTR", "NO CARRIER");
      else if (state_ == State::Dialing) AbortDial("dial aborted by DTR");
      break;
    case 3:
      if (inCall) EndCall("hang-up by DTR", nullptr);
      else if (state_ == State::Dialing) timers_.Cancel(dialTimer_);
      state_ = State::Command;
      Factory();
      Apply(world_.fixture.modem.profile, true);
      UpdateDcd();
      world_.transcript.Event("modem reset by DTR (&D3)");
      break;
  }
}

void Modem::Break() {
  if (state_ == State::Online && remote_) remote_->Break();
}

bool Modem::SecretInput() const { return state_ == State::Online && remote_ && remote_->SecretInput(); }

void Modem::Say(const std::string& text, int64_t delayMs, bool endOfAnswer, int tag) {
  // Text said outside the Online state is lost, not saved for the return to the call.
  if (state_ != State::Online || world_.faults.Stalled(Layer::Remote)) return;
  world_.output.Queue(Source::Remote, text, NowMs() + delayMs, endOfAnswer, tag);
}

size_t Modem::Unsay(int tag) { return world_.output.DropTag(tag); }

void Modem::Drop(const std::string& why, int64_t afterMs) {
  uint64_t call = callNumber_;
  // Even a delay of 0 goes through a timer, so a far side that asks for the drop is not destroyed
  // inside its own call. The number and carrier checks skip a call that has ended meanwhile.
  timers_.After(afterMs, [this, call, why] {
    if (call == callNumber_ && carrier_) EndCall(why, "NO CARRIER");
  });
}

void Modem::HangUp(const std::string& why) {
  uint64_t call = callNumber_;
  // Waits for the queued output, so a farewell said just before still reaches the terminal.
  world_.output.WhenDrained([this, call, why] {
    if (call == callNumber_ && carrier_) EndCall(why, "NO CARRIER");
  });
}

}  // namespace kv::hostsim
