// The network log-ins, the service's log-on with the user id and password,
// the dialogue after the log-on (brief or full, with the What's New
// capture) and the log-off with every way of hanging up.

#include "session/connection.h"

#include <string>

#include "datafiles/host_database.h"
#include "platform/comms/event_timer.h"
#include "platform/dos/files.h"
#include "session/capture.h"
#include "session/modem_text.h"
#include "session/online_ui.h"
#include "session/session_context.h"
#include "session/session_window.h"
#include "session/window_talk.h"
#include "shared/config/config.h"
#include "shared/dates.h"

namespace kv {

namespace {

constexpr char kCr = '\r';
constexpr char kLf = '\n';
constexpr char kDle = 0x10;
constexpr char kEot = 0x04;
constexpr size_t kSystemNameCapacity = 79;
constexpr size_t kPasswordInputLength = 25;

// What the service answers to the user id: the password prompt, or an
// error line after which it asks for the id again.
enum class UserIdAnswer : uint8_t { Password = 1, Error = 2, Invalid = 3 };
// The brief log-on, after the DLE: the answer to it, or the service prompt.
enum class BriefLogOnAnswer : uint8_t { Ok = 1, ServicePrompt = 2 };
// The full log-on: the What's New list, the answer "OK", the service
// prompt, or one more numbered news line, which is waited past.
enum class LogOnAnswer : uint8_t { WhatsNew = 1, Ok = 2, ServicePrompt = 3, NewsLine = 4 };

std::string& SystemNameSlot() { return TheSession().systemName; }

// The current host's record, copied: a reload of the list frees the nodes.
HostRecord Host() {
  HostRecord* h = CurrentHost();
  return h ? *h : HostRecord();
}

// Overwrites a secret before its memory is given back.
void Wipe(std::string& s) {
  for (char& c : s) c = '\0';
  s.clear();
}

// Polls the session until the time is over or the pass buffer holds one of
// the texts; true when it did.
bool PollUntil(SessionWindow& w, int64_t ms, std::initializer_list<std::string_view> texts) {
  EventTimer timer;
  timer.StartMs(ms);
  while (!timer.Expired()) {
    w.PollSession();
    std::string buffer = w.PassBuffer().str();
    for (std::string_view t : texts)
      if (!t.empty() && buffer.find(t) != std::string::npos) return true;
  }
  return false;
}

}  // namespace

const std::string& SystemName() { return SystemNameSlot(); }
void ClearSystemName() { SystemNameSlot().clear(); }

std::string NetworkHostName(int networkKind) {
  std::string value = GetEnv(networkKind == kNetworkSecond ? "KV_NETWORK_B_HOST" : "KV_NETWORK_A_HOST");
  if (!value.empty()) return value;
  return networkKind == kNetworkSecond ? "CPS" : "CIS";
}

// ---- the ways to the service's "ID:" prompt

bool NetworkLoginA(SessionWindow& w) {
  w.PauseTicks(36);
  w.Port().FlushIn();
  w.SendRaw(std::string(1, kCr));
  w.SetWaitTimeout(20);
  w.WaitForText(":");
  w.SetFlag(kWatchCarrier, true);
  w.SendLine(NetworkHostName(kNetworkService));
  w.WaitForText("ID:");
  return true;
}

bool NetworkLoginB(SessionWindow& w) {
  w.SetWaitTimeout(15);
  DelayMs(1000);
  w.Port().FlushIn();
  // The network speaks first; whatever it says, the identifier follows.
  for (int i = 0; i < 16; ++i) {
    uint8_t c = 0;
    if (w.Port().GetCharTimeout(c, 18)) {
      LogSessionChar(static_cast<char>(c & 0x7F), w.ErrorReporter());
      break;
    }
  }
  w.SetFlag(kWatchCarrier, true);
  w.SendRaw("A");
  w.SetWaitTimeout(10);
  w.WaitForText("in:");
  w.SendLine(NetworkHostName(kNetworkSecond));
  w.WaitForText("ID:");
  return true;
}

bool RunLogonScript(SessionWindow& w) {
  HostRecord host = Host();
  bool ok = w.RunScript(AddDirSep(host.HostDir()) + "LOGON.SCR");
  if (!ok) TheOnlineUi().ShowMessage("Logon script failed - aborting session");
  if (host.NetworkKind() != kNetworkDirect) w.SetFlag(kWatchCarrier, true);
  return ok;
}

// ---- log-on

bool HostLogon(SessionWindow& w) {
  HostRecord host = Host();
  bool reached = false;
  switch (host.NetworkKind()) {
    case kNetworkService: reached = NetworkLoginA(w); break;
    case kNetworkSecond: reached = NetworkLoginB(w); break;
    default: reached = RunLogonScript(w); break;
  }
  if (!reached) return false;

  w.SendLine("@?");
  SystemNameSlot().clear();
  w.PassBuffer().clear();
  w.WaitForText("ID:");
  std::string seen = w.PassBuffer().str();
  size_t at = seen.find("Present system");
  if (at != std::string::npos) {
    seen.erase(0, at);
    size_t cr = seen.find(kCr);
    if (cr != std::string::npos) {
      seen.erase(cr);
      std::string name = TrimBlanks(seen);
      if (name.size() > kSystemNameCapacity) name.resize(kSystemNameCapacity);
      SystemNameSlot() = name;
    }
  }

  bool profile = w.StoredPassMode() == PassMode::Profile;
  for (;;) {
    w.SendLine(host.UserId() + (profile ? "*OTHER/INT" : "/INT"));
    w.SetWaitTimeout(20);
    w.AddPrompt("Password:", UserIdAnswer::Password);
    w.AddPrompt("% ", UserIdAnswer::Error);
    w.AddPrompt("?? ", UserIdAnswer::Invalid);
    if (w.WaitForPrompt<UserIdAnswer>() == UserIdAnswer::Password) break;
    w.WaitForText("ID:");
  }

  w.SetFlag(kDisplayOff, true);
  std::string password = host.Password();
  if (password.empty()) {
    if (!TheOnlineUi().InputLine("Password:", kPasswordInputLength, true, password) || password.empty()) {
      Wipe(password);
      LogOff(w);
      return false;
    }
  }
  w.SendSecretLine(password);
  Wipe(password);
  w.WaitForChar(kLf);
  // A line that never sent its LF must not hide what comes next.
  w.EndSecretEcho();
  w.SetFlag(kDisplayOff, false);

  OnlineUi& ui = TheOnlineUi();
  ui.StartTimer(kTimeOnlineTimer, ui.ScreenRows(), ui.ScreenCols() - 8);
  TheSession().charCountOn = true;
  TheSession().charsReceived = 0;
  return true;
}

// ---- the dialogue after the log-on

bool ConnectHost(SessionWindow& w) {
  w.SetMailWaitingSeen(false);
  w.SetFlag(kHostTransferAllowed, false);
  if (!DialHost(w)) return false;

  if (Config().BriefLogOn()) {
    w.SetWaitTimeout(60);
    w.WaitForText("CompuServe");
    w.Port().PutChar(static_cast<uint8_t>(kDle));
    w.AddPrompt("OK", BriefLogOnAnswer::Ok);
    w.AddPrompt("\n!", BriefLogOnAnswer::ServicePrompt);
    if (w.WaitForPrompt<BriefLogOnAnswer>() == BriefLogOnAnswer::ServicePrompt) {
      for (const char* setting : {"SET BRIEF YES", "SET BLANK YES", "SET PAGED NO"}) {
        w.SendLineEcho(setting);
        w.WaitForChar('!');
      }
    }
    return true;
  }

  w.SetWaitTimeout(60);
  LogOnAnswer answer = LogOnAnswer::Ok;
  for (;;) {
    w.AddPrompt("What's New", LogOnAnswer::WhatsNew);
    w.AddPrompt("OK", LogOnAnswer::Ok);
    w.AddPrompt("!", LogOnAnswer::ServicePrompt);
    w.AddPrompt(" 1 ", LogOnAnswer::NewsLine);
    answer = w.WaitForPrompt<LogOnAnswer>();
    if (talk::WaitBufferHas(w, "Electronic Mail waiting")) w.SetMailWaitingSeen(true);
    if (answer != LogOnAnswer::NewsLine) break;
  }
  if (answer == LogOnAnswer::WhatsNew) {
    w.WaitForChar(kCr);
    OpenCapture("WHATSNEW", true, true);
    CaptureLine("What's New This Week, " + DateString() + " (FREE)");
    w.SetWaitTimeout(30);
    w.AddPrompt("OK", LogOnAnswer::Ok);
    w.AddPrompt("!", LogOnAnswer::ServicePrompt);
    answer = w.WaitForPrompt<LogOnAnswer>();
  }
  OpenCapture("", false, false);

  if (w.StoredPassMode() == PassMode::Profile) {
    if (answer == LogOnAnswer::Ok) {
      w.SendLine("GO TOP");
      w.WaitForChar('!');
    }
    w.SendLineEcho("SET BRIEF YES");
    w.WaitForChar('!');
    w.SendLineEcho("SET PAGED NO");
    w.WaitForChar('!');
  }
  return true;
}

// ---- log-off

void LogOff(SessionWindow& w) {
  OnlineUi& ui = TheOnlineUi();
  ComPort& port = w.Port();
  w.SetFlag(kWatchCarrier, false);
  DelayMs(500);

  if (w.Online() && HostCarrier(w)) {
    ui.ShowStatus(w, "Logging off...");
    w.SendLine("OFF");
    if (Host().NetworkKind() == kNetworkDirect) {
      port.PutChar(static_cast<uint8_t>(kEot));
      DelayMs(1000);
      port.FlushIn();
    } else {
      w.PassBuffer().clear();
      if (PollUntil(w, 15000, {std::string_view("\x04", 1), "Host", "NO "}) &&
          w.PassBuffer().find("Host") != std::string::npos) {
        w.SendLine("OFF");
        w.PassBuffer().clear();
        PollUntil(w, 2000, {});
      }
      ui.ShowStatus(w, "Disconnecting modem...");
      port.SetDtr(false);
      DelayMs(1000);
      port.SetDtr(true);
      DelayMs(100);
      if (CallOutlastsDtr(w)) SoftDisconnect(w);
      ui.RefreshClock();
    }
  }

  w.SetOnline(false);
  w.SetFlag(kDisplayOff, false);
  port.FlushIn();
  TheSession().charCountOn = false;
}

}  // namespace kv
