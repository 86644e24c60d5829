/*
 * Plays the service's side of one call: typed bytes become lines, which lead through user id and
 * password to commands. state_ decides who gets a finished line: a log-on step, the command runner
 * or the single handler left by Ask(). Prompt() also starts the next item of a semicolon chain, so
 * a command moves the chain on by ending there. While a transfer runs, it takes the bytes instead
 * of the line editor. In the Stopped state input is ignored and Answer() sends nothing.
 */
#include "tools/hostsim/session.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "tools/hostsim/text.h"

namespace kv::hostsim {

namespace {

bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The service's user ids are two numbers joined by a comma.
bool WellFormedId(const std::string& id) {
  // "12,34" passes; ",34" and "12," lack a number, and "1,2,3" fails because its second comma is
  // not a digit.
  size_t comma = id.find(',');
  if (comma == std::string::npos || comma == 0 || comma + 1 == id.size()) return false;
  for (size_t i = 0; i < id.size(); ++i)
    if (i != comma && !std::isdigit(static_cast<unsigned char>(id[i]))) return false;
  return true;
}

void ReplaceAll(std::string& s, const std::string& from, const std::string& to) {
  // The search goes on behind the inserted text, so a replacement that contains the searched name
  // cannot loop forever.
  for (size_t p = s.find(from); p != std::string::npos; p = s.find(from, p + to.size())) s.replace(p, from.size(), to);
}

}  // namespace

Session::Session(World& world, Call& call, const CommandRegistry& commands, SessionHost& host)
    : world_(world), call_(call), commands_(commands), host_(host), timers_(world.scheduler) {}

Session::~Session() = default;

void Session::Start() { ShowIdPrompt(""); }

void Session::Echo(const std::string& text) { call_.Say(text, 0, false); }

// Passes a fault point; the extra delay it asks for goes to the next answer.
int64_t Session::Point(const std::string& name) { return PassPoint(name).extraDelayMs; }

Faults::Action Session::PassPoint(const std::string& name) {
  Faults::Action a = world_.faults.Pass(name, Layer::Remote);
  // The drop is only scheduled here; the caller carries on, and its text goes out as far as the
  // time allows.
  if (a.drop) call_.Drop("carrier lost (fault)", a.dropAfterMs);
  return a;
}

void Session::Answer(const std::string& text) { AnswerLater(text, 0); }

void Session::AnswerLater(const std::string& text, int64_t extraMs) {
  if (state_ == State::Stopped) return;
  call_.Say(text, world_.fixture.answerDelayMs + world_.faults.EveryAnswerDelayMs() + extraMs, true);
}

void Session::AnswerNow(const std::string& text) {
  if (state_ == State::Stopped) return;
  call_.Say(text, 0, true);
}

void Session::Event(const std::string& what) { world_.transcript.Event(what); }

void Session::SetArea(const std::string& area) {
  if (area == area_) return;
  world_.transcript.Event("area " + area_ + " -> " + area);
  area_ = area;
}

void Session::Stop(const std::string& why) {
  chain_.clear();
  world_.transcript.Error(why);
  state_ = State::Stopped;
}

void Session::ShowIdPrompt(const std::string& before) {
  int64_t extra = Point("userid");
  call_.Say(before + "User ID: ", world_.fixture.answerDelayMs + world_.faults.EveryAnswerDelayMs() + extra, true);
}

void Session::Input(uint8_t c) {
  if (state_ == State::Closed || state_ == State::Stopped) return;
  // This comes before all line editing, because 0x10, CR and backspace are plain data to a
  // transfer. The poll follows at once since the byte may have finished it.
  if (transfer_) {
    transfer_->Input(c);
    PollTransfer();
    return;
  }
  // After the log-on the registry sees each byte first, and a false result means the byte goes no
  // further.
  if ((state_ == State::Ready || state_ == State::Asking) && !commands_.TapInput(*this, c)) return;
  if (c == 0x10) {  // DLE: skip the rest of the greeting
    if (state_ == State::Ready || state_ == State::Asking) {
      // Only text sent under the greeting tag is withdrawn. The prompt behind it carries no such
      // tag and still comes.
      size_t n = call_.Unsay(kGreetingTag);
      world_.transcript.Event(n ? "DLE: greeting cut short (" + std::to_string(n) + " bytes unsent)"
                                : "DLE: nothing left to skip");
    } else {
      world_.transcript.Error("DLE during the log-on");
    }
    return;
  }
  if (c == '\r') {
    // Sent whatever echo_ says, so the cursor moves on after a hidden password too.
    call_.Say("\r\n", 0, true);
    std::string line = line_;
    line_.clear();
    HandleLine(line);
    return;
  }
  if (c == '\b' || c == 0x7F) {
    if (!line_.empty()) {
      line_.pop_back();
      if (echo_) Echo("\b \b");
    }
    return;
  }
  if (c < 0x20) return;  // LF and other control characters are not part of a line
  // Characters past 255 are neither stored nor echoed; CR and backspace are handled above and
  // still work on a full line.
  if (line_.size() >= 255) return;
  line_ += static_cast<char>(c);
  if (echo_) Echo(std::string(1, static_cast<char>(c)));
}

void Session::HandleLine(const std::string& line) {
  switch (state_) {
    case State::UserId: UserIdLine(line); break;
    case State::Password: PasswordLine(line); break;
    case State::Ready: Command(line); break;
    case State::Asking: {
      // The handler is taken out and the state reset before the call, because it may call Ask()
      // again. Resetting afterwards would wipe out the new question.
      LineHandler next = std::move(next_);
      next_ = nullptr;
      state_ = State::Ready;
      echo_ = true;
      next(*this, line);
      break;
    }
    case State::Closed:
    case State::Stopped: break;
  }
}

void Session::UserIdLine(const std::string& line) {
  std::string t = Trim(line);
  if (t.empty()) {
    ShowIdPrompt("");
    return;
  }
  if (t == "@?") {
    world_.transcript.Event("system query (@?)");
    ShowIdPrompt("Present system is " + world_.fixture.systemName + "\r\n\r\n");
    return;
  }
  std::string id = t;
  form_.clear();
  // The endings come off from the right: "12,34*other/int" loses "/int", then "*other", leaving
  // "12,34" and form_ "*OTHER/INT". In the opposite order "/int" stays on the id, which is then
  // refused as malformed.
  if (EndsWith(Upper(id), "/INT")) {
    id.resize(id.size() - 4);
    form_ = "/INT";
  }
  if (EndsWith(Upper(id), "*OTHER")) {
    id.resize(id.size() - 6);
    form_ = "*OTHER" + form_;
  }
  if (!WellFormedId(id)) {
    world_.transcript.Error("log-on refused: malformed user id \"" + t + "\"");
    Refused("?? Invalid user ID\r\n");
    return;
  }
  // Held apart from account_, which is set only once the password matches.
  candidate_ = world_.fixture.FindAccount(id);
  if (!candidate_) {
    world_.transcript.Error("log-on refused: unknown user id \"" + id + "\"");
    Refused("% Unknown user ID\r\n");
    return;
  }
  world_.transcript.Event("user id " + id + form_);
  int64_t extra = Point("password");
  state_ = State::Password;
  echo_ = false;
  call_.Say("Password: ", world_.fixture.answerDelayMs + world_.faults.EveryAnswerDelayMs() + extra, true);
}

void Session::PasswordLine(const std::string& line) {
  echo_ = true;
  if (!candidate_ || line != candidate_->password) {
    // The typed text is not recorded: it may be someone's real password.
    world_.transcript.Error("log-on refused: wrong password for " + (candidate_ ? candidate_->userId : "?"));
    Refused("?LOGINE Invalid entry - try again\r\n");
    return;
  }
  account_ = candidate_;
  logonMs_ = NowMs();
  std::string how = account_->briefLogon ? "brief" : "full";
  if (account_->mailWaiting) how += ", mail waiting";
  if (!form_.empty()) how += ", " + form_;
  world_.transcript.Event("log-on " + account_->userId + " (" + how + ")");
  Greeting();
}

void Session::Refused(const std::string& text) {
  state_ = State::UserId;
  echo_ = true;
  // Malformed ids, unknown ids and wrong passwords share this count; an empty line or "@?" does
  // not add to it. With a limit of 3 the third refusal closes the session. HangUp() waits for
  // queued text, so the last message is still sent.
  if (++tries_ >= world_.fixture.maxLogonTries) {
    state_ = State::Closed;
    Answer(text + "Too many log-on attempts\r\n");
    call_.HangUp("service hung up after " + std::to_string(tries_) + " failed log-on attempts");
    return;
  }
  ShowIdPrompt(text + "\r\n");
}

void Session::Greeting() {
  const Fixture& fx = world_.fixture;
  int64_t extra = Point("greeting");
  std::string g = Expand(fx.greeting);
  if (account_->mailWaiting) g += "\r\nYou have Electronic Mail waiting.\r\n";
  if (!account_->briefLogon) {
    if (!fx.whatsNew.empty()) g += "\r\n" + Expand(fx.whatsNew);
    if (!fx.menu.empty()) g += "\r\n" + Expand(fx.menu);
  }
  call_.Say(g, fx.answerDelayMs + world_.faults.EveryAnswerDelayMs() + extra, true, kGreetingTag);
  state_ = State::Ready;
  okPrompt_ = account_->okPrompt;
  Prompt();
}

std::string Session::PromptText() {
  // The account's OK prompt wins over the area's own prompt, and the plain "!" is used when there
  // is neither.
  if (okPrompt_) return "\r\nOK\r\n";
  if (const PromptMaker* p = commands_.AreaPrompt(area_)) return (*p)(*this);
  return "\r\n!" + world_.fixture.promptChar;
}

void Session::Prompt() {
  if (state_ == State::Stopped) return;
  // The item is removed before it runs, as its handler may come back here for the next one. No
  // prompt text is sent between items. While a question is open the state is Asking, so the chain
  // waits for its answer.
  if (!chain_.empty() && state_ == State::Ready) {
    std::string item = std::move(chain_.front());
    chain_.pop_front();
    RunItem(item);
    return;
  }
  int64_t extra = Point("prompt");
  call_.Say(PromptText(), world_.fixture.answerDelayMs + world_.faults.EveryAnswerDelayMs() + extra, true);
}

void Session::Ask(const std::string& prompt, LineHandler next, bool echo) {
  // The next finished line goes to the handler once, instead of being run as a command. With echo
  // false it is typed unseen; HandleLine() turns the echo on again.
  state_ = State::Asking;
  echo_ = echo;
  next_ = std::move(next);
  Answer(prompt);
}

void Session::Refuse(const std::string& transcriptText, const std::string& serviceText) {
  // The rest of a chain is not run after a refused item.
  chain_.clear();
  world_.transcript.Error(transcriptText);
  Answer(serviceText);
  Prompt();
}

void Session::Command(const std::string& line) {
  // A newly typed line discards whatever is left of the previous chain, even if the filter then
  // takes it.
  chain_.clear();
  if (commands_.FilterLine(*this, line)) return;
  std::string t = Trim(line);
  if (t.empty()) {
    RunItem("");
    return;
  }
  world_.transcript.Event("command " + t);
  // "A;B;C": A now, B and C at the prompts they lead to.
  size_t semi = t.find(';');
  // For "A;B;C" first is "A", and the loop queues "B" and "C". Without a semicolon semi is npos,
  // so first is the whole line and the loop does not run.
  std::string first = t.substr(0, semi);
  for (size_t at = semi; at != std::string::npos;) {
    size_t next = t.find(';', at + 1);
    chain_.push_back(t.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1));
    at = next;
  }
  RunItem(first);
}

void Session::RunItem(const std::string& item) {
  std::string t = Trim(item);
  size_t sp = t.find(' ');
  std::string verb = Upper(t.substr(0, sp));
  std::string args = sp == std::string::npos ? "" : Trim(t.substr(sp + 1));
  // "/x" is looked up as "X" with slashed_ set; a lone "/" keeps its slash and is looked up as it
  // is.
  slashed_ = verb.size() > 1 && verb[0] == '/';
  if (slashed_) verb.erase(0, 1);
  const CommandHandler* h = commands_.Find(area_, verb);
  // The lookup comes first, so an area can give the empty line a meaning of its own; otherwise it
  // just brings the prompt again.
  if (!h && verb.empty()) {
    Prompt();
    return;
  }
  if (!h) {
    std::string where = area_ == "TOP" ? "service prompt" : area_ + " prompt";
    Refuse("unexpected command \"" + t + "\" at " + where, "% Invalid command\r\n");
    return;
  }
  Point("cmd:" + verb);
  (*h)(*this, args);
}

void Session::StartTransfer(BpJob job, TransferDone done) {
  transferDone_ = std::move(done);
  // Queued behind the answer that announced the transfer, as the service
  // does: the ENQ comes once that text is out.
  transfer_ = std::make_unique<BpHost>(std::move(job), world_.transcript,
                                       [this](const std::string& bytes) { call_.Say(bytes, 0, false); });
  transfer_->Start();
  PollTransfer();
}

void Session::PollTransfer() {
  // Each call drops the old timer and sets a new one if needed, so no more than one is pending.
  timers_.Cancel(transferTimer_);
  if (!transfer_) return;
  transfer_->Poll();
  if (transfer_->Finished()) {
    // The done handler may start another transfer; this one lives until it returns.
    std::unique_ptr<BpHost> ended = std::move(transfer_);
    // Handler and transfer are both moved out before the call, so a StartTransfer() inside it can
    // store new ones that nothing here overwrites.
    TransferDone done = std::move(transferDone_);
    transferDone_ = nullptr;
    if (done) done(*this, *ended);
    return;
  }
  int64_t due = transfer_->NextDueMs();
  if (due == INT64_MAX) return;
  // A due time already past becomes a delay of 0. The timer clears its own id when it fires, so
  // the Cancel() in the next poll has nothing to do.
  transferTimer_ = timers_.After(std::max<int64_t>(0, due - NowMs()), [this] {
    transferTimer_ = 0;
    PollTransfer();
  });
}

void Session::Off() {
  Point("off");
  world_.transcript.Event("OFF received");
  Answer(Expand(world_.fixture.goodbye));
  // From here on input is ignored, while the goodbye queued above still goes out.
  state_ = State::Closed;
  host_.ServiceEnded();
}

std::string Session::Expand(const std::string& text) const {
  std::string s = text;
  if (s.find('{') == std::string::npos) return s;
  // Whole minutes since the log-on, and 0 before it: 3725000 ms gives 62, which prints as "1:02".
  int64_t mins = account_ ? (NowMs() - logonMs_) / 60000 : 0;
  char connect[32];
  std::snprintf(connect, sizeof connect, "%lld:%02lld", static_cast<long long>(mins / 60),
                static_cast<long long>(mins % 60));
  ReplaceAll(s, "{TIME}", ServiceTime());
  ReplaceAll(s, "{TZ}", world_.fixture.timeZone);
  ReplaceAll(s, "{DATE}", ServiceDate());
  ReplaceAll(s, "{DAY}", ServiceDay());
  ReplaceAll(s, "{SYSTEM}", world_.fixture.systemName);
  ReplaceAll(s, "{USER}", account_ ? account_->userId : "");
  ReplaceAll(s, "{CONNECT}", connect);
  return s;
}

}  // namespace kv::hostsim
