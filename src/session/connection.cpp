// The network log-ins, the service's log-on with the user id and password,
// the dialogue after the log-on (brief or full, with the What's New
// capture) and the log-off with every way of hanging up.

#include "session/connection.h"

#include <string>

#include "datafiles/host_database.h"
#include "platform/comms/event_timer.h"
#include "platform/dos/files.h"
#include "session/capture.h"
#include "session/char_count.h"
#include "session/modem_text.h"
#include "session/online_ui.h"
#include "session/session_window.h"
#include "session/window_talk.h"
#include "shared/config/config.h"
#include "shared/helpers.h"

namespace kv {

namespace {

constexpr char kCr = '\r';
constexpr char kLf = '\n';
constexpr char kDle = 0x10;
constexpr char kEot = 0x04;
constexpr size_t kSystemNameCapacity = 79;
constexpr size_t kPasswordInputLength = 25;

std::string& SystemNameSlot() {
  static std::string name;
  return name;
}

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
    std::string buffer = talk::PassBufferText(w);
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
  talk::SendRaw(w, std::string(1, kCr));
  w.SetWaitTimeout(20);
  talk::WaitForText(w, ":");
  w.SetFlag(kWatchCarrier, true);
  talk::SendLine(w, NetworkHostName(kNetworkService));
  talk::WaitForText(w, "ID:");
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
  talk::SendRaw(w, "A");
  w.SetWaitTimeout(10);
  talk::WaitForText(w, "in:");
  talk::SendLine(w, NetworkHostName(kNetworkSecond));
  talk::WaitForText(w, "ID:");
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

  talk::SendLine(w, "@?");
  SystemNameSlot().clear();
  talk::ClearPassBuffer(w);
  talk::WaitForText(w, "ID:");
  std::string seen = talk::PassBufferText(w);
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

  bool profile = talk::WindowPassMode(w) == PassMode::Profile;
  for (;;) {
    talk::SendLine(w, host.UserId() + (profile ? "*OTHER/INT" : "/INT"));
    w.SetWaitTimeout(20);
    talk::AddPrompt(w, "Password:", 1);
    talk::AddPrompt(w, "% ", 2);
    talk::AddPrompt(w, "?? ", 3);
    uint16_t prompt = talk::WaitForPrompt(w);
    if (prompt != 2 && prompt != 3) break;
    talk::WaitForText(w, "ID:");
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
  talk::SendSecretLine(w, password);
  Wipe(password);
  talk::WaitForChar(w, kLf);
  // A line that never sent its LF must not hide what comes next.
  w.EndSecretEcho();
  w.SetFlag(kDisplayOff, false);

  OnlineUi& ui = TheOnlineUi();
  ui.StartTimer(kTimeOnlineTimer, ui.ScreenRows(), ui.ScreenCols() - 8);
  CharCountOn = true;
  CharsReceived = 0;
  return true;
}

// ---- the dialogue after the log-on

bool ConnectHost(SessionWindow& w) {
  talk::SetMailWaitingSeen(w, false);
  w.SetFlag(kHostTransferAllowed, false);
  if (!DialHost(w)) return false;

  if (Config().BriefLogOn()) {
    w.SetWaitTimeout(60);
    talk::WaitForText(w, "CompuServe");
    w.Port().PutChar(static_cast<uint8_t>(kDle));
    talk::AddPrompt(w, "OK", 1);
    talk::AddPrompt(w, "\n!", 2);
    if (talk::WaitForPrompt(w) == 2) {
      for (const char* setting : {"SET BRIEF YES", "SET BLANK YES", "SET PAGED NO"}) {
        talk::SendLineEcho(w, setting);
        talk::WaitForChar(w, '!');
      }
    }
    return true;
  }

  w.SetWaitTimeout(60);
  uint16_t prompt = 0;
  for (;;) {
    talk::AddPrompt(w, "What's New", 1);
    talk::AddPrompt(w, "OK", 2);
    talk::AddPrompt(w, "!", 3);
    talk::AddPrompt(w, " 1 ", 4);
    prompt = talk::WaitForPrompt(w);
    if (talk::WaitBufferHas(w, "Electronic Mail waiting")) talk::SetMailWaitingSeen(w, true);
    if (prompt != 4) break;
  }
  if (prompt == 1) {
    talk::WaitForChar(w, kCr);
    OpenCapture("WHATSNEW", true, true);
    CaptureLine("What's New This Week, " + DateString() + " (FREE)");
    w.SetWaitTimeout(30);
    talk::AddPrompt(w, "OK", 2);
    talk::AddPrompt(w, "!", 3);
    prompt = talk::WaitForPrompt(w);
  }
  OpenCapture("", false, false);

  if (talk::WindowPassMode(w) == PassMode::Profile) {
    if (prompt == 2) {
      talk::SendLine(w, "GO TOP");
      talk::WaitForChar(w, '!');
    }
    talk::SendLineEcho(w, "SET BRIEF YES");
    talk::WaitForChar(w, '!');
    talk::SendLineEcho(w, "SET PAGED NO");
    talk::WaitForChar(w, '!');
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
    talk::SendLine(w, "OFF");
    if (Host().NetworkKind() == kNetworkDirect) {
      port.PutChar(static_cast<uint8_t>(kEot));
      DelayMs(1000);
      port.FlushIn();
    } else {
      talk::ClearPassBuffer(w);
      if (PollUntil(w, 15000, {std::string_view("\x04", 1), "Host", "NO "}) &&
          talk::PassBufferText(w).find("Host") != std::string::npos) {
        talk::SendLine(w, "OFF");
        talk::ClearPassBuffer(w);
        PollUntil(w, 2000, {});
      }
      ui.ShowStatus(w, "Disconnecting modem...");
      port.SetDtr(false);
      DelayMs(1000);
      port.SetDtr(true);
      DelayMs(100);
      if (port.Carrier()) SoftDisconnect(w);
      ui.RefreshClock();
    }
  }

  w.SetOnline(false);
  w.SetFlag(kDisplayOff, false);
  port.FlushIn();
  CharCountOn = false;
}

}  // namespace kv
