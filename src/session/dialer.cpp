// The serial port of the current host and the Hayes modem dialogue:
// resetting, dialling, the result loop with its redial wait, and the
// modem's hang-up.

#include <memory>
#include <string>

#include "datafiles/host_database.h"
#include "platform/comms/event_timer.h"
#include "platform/comms/open_port.h"
#include "platform/comms/status.h"
#include "platform/dos/clock.h"
#include "platform/dos/files.h"
#include "platform/screen/key_codes.h"
#include "session/comm_errors.h"
#include "session/connection.h"
#include "session/modem_text.h"
#include "session/online_ui.h"
#include "session/session_context.h"
#include "session/session_window.h"
#include "session/window_talk.h"

namespace kv {

namespace {

constexpr char kCr = '\r';
constexpr uint16_t kNoCurrentHost = 8906;
constexpr uint16_t kDialerInitError = 10008;
constexpr uint16_t kDialStringRefused = 19950;  // shown as the modem's "misc" error
constexpr size_t kBufferSize = 4096;
constexpr size_t kFlowHigh = 3700;
constexpr size_t kFlowLow = 3300;
constexpr size_t kReplyCapacity = 255;

std::string& Reply() { return TheSession().modemReply; }

void AppendReply(std::string& reply, char c) {
  if (reply.size() < kReplyCapacity) reply += c;
}

// Waits on the clock with the status clock redrawn before and after.
void ClockedDelay(uint32_t ms) {
  TheOnlineUi().RefreshClock();
  DelayMs(ms);
  TheOnlineUi().RefreshClock();
}

void PutText(ComPort& port, std::string_view text) { port.PutString(text); }

void PulseDtr(ComPort& port) {
  port.SetDtr(false);
  DelayMs(1000);
  port.SetDtr(true);
}

// The key the user pressed while the dialler polls, or 0.
uint16_t PolledKey() {
  OnlineUi& ui = TheOnlineUi();
  return ui.KeyPressed() ? ui.ReadKey() : 0;
}

}  // namespace

// ---- module state

ComPort* DriverPort() { return TheSession().driverPort.get(); }
std::unique_ptr<ComPort> TakeDriverPort() { return std::move(TheSession().driverPort); }
void SetDriverPort(std::unique_ptr<ComPort> port) { TheSession().driverPort = std::move(port); }
void InitSessionDriver() {
  SessionContext& s = TheSession();
  s.driverPort.reset();
  s.connectCps = 0;
  s.systemName.clear();
}
const std::string& ModemReply() { return Reply(); }
int32_t ConnectCharsPerSecond() { return TheSession().connectCps; }

// ---- the port

uint16_t OpenHostPort() {
  HostRecord* current = CurrentHost();
  if (!current) return kNoCurrentHost;
  HostRecord host = *current;

  SetComAddressSet(host.ComAddressOption() == 0 ? 2 : 1);
  PortOptions options;
  options.line.baud = static_cast<uint32_t>(host.LineSpeed() > 0 ? host.LineSpeed() : 0);
  options.line.parity = 'N';
  options.line.dataBits = 8;
  options.line.stopBits = 1;
  options.rxBufferSize = kBufferSize;
  options.txBufferSize = kBufferSize;
  int status = 0;
  std::unique_ptr<ComPort> port = OpenComPort(static_cast<int>(host.ComPort()) - 1, options, &status);
  if (!port) return static_cast<uint16_t>(BaseStatus(status != 0 ? status : ecPortNotFound));

  port->SetBuffered(false);
  port->FlushIn();
  port->FlushOut();
  port->SetDtr(true);
  port->SetRts(true);
  DelayMs(25);
  if (host.HardwareFlow()) port->SetFlow(FlowControl::Hardware, kFlowHigh, kFlowLow);
  else if (host.SoftwareFlow()) port->SetFlow(FlowControl::Software, kFlowHigh, kFlowLow);
  else port->SetFlow(FlowControl::None, kFlowHigh, kFlowLow);
  DelayMs(25);
  if (port->HasFifo()) {
    port->SetFifo(true, 8);
    DelayMs(25);
  }
  port->FlushIn();
  port->FlushOut();
  port->ClearStatus();
  // The session window's error procedure is the error line, so the port
  // reports there from the start.
  port->SetErrorProc(CommErrorReporter([](uint16_t code, std::string_view text) {
    TheOnlineUi().ErrorLine(code, text);
  }));
  DelayMs(host.SettleDelay() == 0 ? 100 : host.SettleDelay() * 1000u);
  TheSession().driverPort = std::move(port);
  return 0;
}

std::string OpenPortErrorText(uint16_t result) {
  if (result == kNoCurrentHost) return "Error 8906: no host is marked as the default host";
  HostRecord* host = CurrentHost();
  std::string port = host ? "COM" + std::to_string(host->ComPort()) : std::string("the port");
  std::string text = "Error " + std::to_string(result) + " opening " + port;
  std::string why = StatusText(result);
  if (!why.empty()) text += ": " + why;
  return text;
}

bool HostCarrier(SessionWindow& w) {
  HostRecord* host = CurrentHost();
  if (host && host->NetworkKind() == kNetworkDirect) return true;
  return w.Port().Carrier();
}

// ---- modem commands

bool WaitModemOk(SessionWindow& w, bool longWait) {
  std::string& reply = Reply();
  EventTimer timer;
  timer.StartTicks(longWait ? 96 : 36);
  for (;;) {
    if (timer.Expired()) return true;
    char c = 0;
    if (talk::ReadPortChar(w, c)) {
      AppendReply(reply, UpperCase(std::string_view(&c, 1))[0]);
    } else if (uint16_t key = PolledKey()) {
      if (key == kKeyEsc || key == kKeyMouseRightRelease) return false;
    }
    if (longWait && reply.find("OK") != std::string::npos) {
      DelayMs(500);
      talk::ReadPortRaw(w, &reply, true);
      if (reply.size() > kReplyCapacity) reply.resize(kReplyCapacity);
      TheOnlineUi().RefreshClock();
      return true;
    }
  }
}

// The text goes out character by character; "~" pauses a second reading
// what comes meanwhile, "|" is a CR. Then the modem's answer is awaited.
// keepReply leaves what the modem sent after the command in the receive
// buffer instead of emptying it, so a quick dial result is not lost.
static bool SendModemStringKeeping(SessionWindow& w, std::string_view text, bool longWait, bool keepReply) {
  std::string& reply = Reply();
  reply.clear();
  ComPort& port = w.Port();
  for (char c : text) {
    if (c == '~') {
      EventTimer pause;
      pause.StartTicks(18);
      while (!pause.Expired()) {
        char r = 0;
        if (talk::ReadPortChar(w, r)) AppendReply(reply, UpperCase(std::string_view(&r, 1))[0]);
        else TheClock().Idle();
      }
    } else {
      port.PutCharTimeout(static_cast<uint8_t>(c == '|' ? kCr : c), 18);
    }
    DelayMs(100);
    TheOnlineUi().RefreshClock();
  }
  bool ok = WaitModemOk(w, longWait);
  DelayMs(1000);
  TheOnlineUi().RefreshClock();
  if (keepReply) {
    talk::ReadPortRaw(w, &reply, true);
    if (reply.size() > kReplyCapacity) reply.resize(kReplyCapacity);
  } else {
    port.FlushIn();
  }
  return ok;
}

bool SendModemString(SessionWindow& w, std::string_view text, bool longWait) {
  return SendModemStringKeeping(w, text, longWait, false);
}

bool RedialWait(SessionWindow& w, std::string_view reply) {
  OnlineUi& ui = TheOnlineUi();
  ComPort& port = w.Port();
  // A line without a carrier signal reads as up all the time; the modem
  // said BUSY or NO ..., so there is no call to clear.
  if (port.HasCarrierSignal() && port.Carrier()) {
    ui.DialerRow(4, "Connect failed, clearing line", true);
    ui.DialerRow(7, "", false);
    port.FlushIn();
    PulseDtr(port);
    ui.RefreshClock();
  }
  ui.DialerRow(4, "", true);
  ui.DialerRow(4, std::string(reply) + " -  waiting 15 seconds", true);
  ui.DialerRow(7, "<ESC> Aborts, <C> Cycles", false);
  port.FlushIn();
  EventTimer timer;
  timer.StartSeconds(15);
  for (;;) {
    if (timer.Expired()) return true;
    uint16_t key = PolledKey();
    if (key == kKeyEsc) return false;
    if (key != 0 && (KeyChar(key) == 'c' || KeyChar(key) == 'C')) return true;
  }
}

bool CallOutlastsDtr(SessionWindow& w) {
  ComPort& port = w.Port();
  if (!port.Carrier()) return false;
  if (port.HasCarrierSignal()) return true;
  // What came during the hang-up counts too.
  std::string late;
  talk::ReadPortRaw(w, &late);
  return (w.PassBuffer().str() + late).find("NO CARRIER") == std::string::npos;
}

void SoftDisconnect(SessionWindow& w) {
  OnlineUi& ui = TheOnlineUi();
  ComPort& port = w.Port();
  ui.ShowStatus(w, "Sending \"soft\" disconnect...");
  DelayMs(2000);
  PutText(port, "+++");
  DelayMs(2000);
  talk::ReadPortRaw(w);
  PutText(port, "ATH0\r");
  DelayMs(1000);
  ui.RefreshClock();
  talk::ReadPortRaw(w);
  port.FlushIn();
}

// ---- dialling

namespace {

enum class DialOutcome { Connected, Redial, Failed, Quit };

// Reads the rest of the connect line: up to its CR, for as long as the dial
// timer runs and the user does not press Esc. False on Esc.
bool ReadConnectLine(SessionWindow& w, std::string& rest, const EventTimer& timer) {
  while (rest.find(kCr) == std::string::npos) {
    if (timer.Expired()) return true;
    char c = 0;
    if (talk::ReadPortChar(w, c)) {
      AppendReply(rest, c);
    } else if (PolledKey() == kKeyEsc) {
      return false;
    }
  }
  rest.erase(rest.find(kCr));
  return true;
}

// One dial attempt from the dial command to its result; status is set for
// the failure report.
DialOutcome DialAttempt(SessionWindow& w, const HostRecord& host, int& status) {
  OnlineUi& ui = TheOnlineUi();
  ComPort& port = w.Port();

  ui.ClearDialer();
  ui.DialerRow(2, "Calling " + host.HostName(), true);
  ui.DialerRow(4, "Clearing modem", true);
  ui.DialerRow(7, "<ESC> Aborts", false);

  port.FlushIn();
  w.SetWaitTimeout(5);
  port.PutChar(static_cast<uint8_t>(kCr));
  ClockedDelay(1000);
  talk::ReadPortRaw(w);

  if (host.ResetModem()) {
    ui.DialerRow(4, "Resetting modem", true);
    port.FlushIn();
    if (!SendModemString(w, "ATZ|", true)) {
      status = ecUserAbort;
      return DialOutcome::Failed;
    }
  }

  std::string command = DialCommand(host.DialPrefix(), host.ToneDial()) + host.PhoneNumber() + kCr;
  ui.DialerRow(4, "Dialing " + host.PhoneNumber(), true);
  port.FlushIn();
  if (!SendModemStringKeeping(w, command, false, true)) {
    status = ecUserAbort;
    return DialOutcome::Failed;
  }

  // What followed the echo of the dial command is the start of the result.
  std::string reply = ReplyAfterEcho(Reply(), ModemStringSent(command));
  if (reply.size() > kReplyCapacity) reply.resize(kReplyCapacity);
  bool fresh = !reply.empty();
  EventTimer timer;
  timer.StartSeconds(host.DialWait());
  for (;;) {
    if (timer.Expired()) {
      PutText(port, "\rAT\r");
      status = ecTimeout;
      return DialOutcome::Failed;
    }
    bool got = fresh;
    fresh = false;
    char c = 0;
    if (talk::ReadPortChar(w, c)) {
      AppendReply(reply, c);
      got = true;
    } else if (!got && PolledKey() == kKeyEsc) {
      PutText(port, "\r\rAT\r");
      DelayMs(500);
      port.FlushIn();
      PulseDtr(port);
      status = ecUserAbort;
      return DialOutcome::Failed;
    }
    if (!got) continue;

    if (reply.find("BUSY") != std::string::npos || reply.find("NO ") != std::string::npos) {
      DelayMs(1000);
      talk::ReadPortRaw(w, &reply);
      return RedialWait(w, BusyReplyText(reply)) ? DialOutcome::Redial : DialOutcome::Quit;
    }
    size_t at = reply.find("CONNECT");
    if (at != std::string::npos) {
      std::string rest = reply.substr(at + 7);
      if (!ReadConnectLine(w, rest, timer)) {
        // Esc while the connect line came in: no half-made call stays up.
        PulseDtr(port);
        status = ecUserAbort;
        return DialOutcome::Failed;
      }
      std::string line = TrimBlanks("Connected" + rest);
      ui.DialerRow(4, "", true);
      ui.DialerRow(7, line, false);
      ui.RisingSound();
      if (std::optional<int32_t> cps = ConnectCps(line)) TheSession().connectCps = *cps;
      for (int i = 0; i < 20; ++i) {
        ui.RefreshClock();
        DelayMs(100);
      }
      talk::ReadPortRaw(w);
      return DialOutcome::Connected;
    }
    if (reply.find("ERROR") != std::string::npos) {
      DelayMs(1000);
      ui.RefreshClock();
      talk::ReadPortRaw(w);
      status = RecordedStatus(ecModemError);
      return DialOutcome::Failed;
    }
  }
}

}  // namespace

bool DialHost(SessionWindow& w) {
  OnlineUi& ui = TheOnlineUi();
  if (!LoadHosts() || !CurrentHost()) return false;
  // A copy: nothing below may hold a node of the list across a reload.
  HostRecord host = *CurrentHost();

  if (host.NetworkKind() == kNetworkDirect) {
    if (!FileExists(ResolveDosName(AddDirSep(host.HostDir()) + "LOGON.SCR"))) {
      ui.ShowMessage("LOGON.SCR not found");
      return false;
    }
    w.SetOnline(HostLogon(w));
    return w.Online();
  }

  // A CR in the number would end the dial command early and leave the rest
  // to the modem as a command of its own: such a number is never dialled.
  for (auto [what, text] : {std::pair{"phone number", host.PhoneNumber()}, {"dial prefix", host.DialPrefix()}}) {
    std::string bad = ControlCharIn(text);
    if (bad.empty()) continue;
    w.ReportError(kDialStringRefused, "The " + std::string(what) + " of " + host.HostName() +
                                          " holds a control character (" + bad + "); nothing was dialled");
    return false;
  }

  if (!ui.OpenDialer()) {
    w.ReportError(kDialerInitError, "Error initializing dialer");
    return false;
  }
  w.SetFlag(kWatchCarrier, false);
  w.SetFlag(kDisplayOff, true);

  bool connected = false;
  for (;;) {
    int status = 0;
    DialOutcome outcome = DialAttempt(w, host, status);
    if (outcome == DialOutcome::Redial) continue;
    if (outcome == DialOutcome::Connected) connected = true;
    if (outcome == DialOutcome::Failed) {
      w.Port().SetLastStatus(RecordedStatus(status));
      w.ReportError(static_cast<uint16_t>(status), StatusText(status % 10000));
    }
    break;
  }

  ui.CloseDialer();
  w.SetFlag(kDisplayOff, false);
  if (!connected) return false;
  w.SetOnline(HostLogon(w));
  return w.Online();
}

}  // namespace kv
