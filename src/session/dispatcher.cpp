/*
 * Runs one online session, from opening the port to writing the configuration. Control goes down
 * from RunOnline, which owns the port and the window, through RunPass, which sets the two hooks
 * and restores the current forum, to RunSession, which connects, runs the pass and logs off inside
 * the window's armed call. A hook that returns true has already written its log line, so the path
 * after the armed call only has to hang up. Both hooks ask through AwaitAnswer, which watches for
 * the end signal as well as for keys.
 */
#include "session/dispatcher.h"

#include <cctype>
#include <memory>
#include <optional>

#include "datafiles/forum_database.h"
#include "datafiles/host_database.h"
#include "platform/comms/event_timer.h"
#include "platform/dos/files.h"
#include "platform/dos/signals.h"
#include "platform/screen/key_codes.h"
#include "session/activity_log.h"
#include "session/capture.h"
#include "session/connection.h"
#include "session/manual_terminal.h"
#include "session/online_ui.h"
#include "session/session_context.h"
#include "session/session_window.h"
#include "session/startup.h"
#include "session/stats.h"
#include "session/window_talk.h"
#include "shared/config/config.h"

namespace kv {

namespace {

constexpr uint16_t kCustomPassMissing = 2;
constexpr uint16_t kCarrierDropped = 162;
constexpr int64_t kAnswerSeconds = 30;

// Counts characters, not screen columns, so switch characters such as 01h use up width without
// showing. A width of 0 returns the text unpadded, which the manual terminal relies on when it
// calls AutomaticLine(0) and pads by columns itself.
std::string Padded(std::string text, int width) {
  if (width > 0 && static_cast<int>(text.size()) < width) text.append(width - text.size(), ' ');
  return text;
}

void WriteBanner(OnlineUi& ui) {
  ui.WriteRow(ui.ScreenRows(), 1, Padded(TheSession().settings.bannerText, ui.ScreenCols()));
}

// 1 for the first host of the list.
int HostPosition() {
  // Compares addresses, so the current host must be a node of this very list; with no current
  // host, or one outside the list, the result is 0.
  HostRecord* current = CurrentHost();
  int n = 1;
  for (HostRecord& h : HostList()) {
    if (&h == current) return n;
    ++n;
  }
  return 0;
}

void RunManualTerminal(SessionWindow& w) {
  RunTimedTerminal(w);
  // Both requests are cleared once the terminal has run, so the check after the pass in RunSession
  // does not open it a second time.
  w.SetTerminalAtEnd(false);
  w.SetTerminalAfterForum(false);
}

std::string Stats() {
  std::string text;
  int32_t cps = 0;
  SessionStats(text, cps);
  return text;
}

}  // namespace

std::optional<char> AwaitAnswer(bool attention, const std::function<bool(char)>& accept) {
  OnlineUi& ui = TheOnlineUi();
  EventTimer timer;
  timer.StartSeconds(kAnswerSeconds);
  int64_t lastSecond = 0;
  for (;;) {
    // The signal is tested before the timer and the keys, so a request to end wins over a key that
    // is already waiting. Keys that accept refuses are dropped and do not restart the 30 seconds.
    if (EndSignal()) return kEndedBySignal;
    if (timer.Expired()) return std::nullopt;
    if (ui.KeyPressed()) {
      char c = static_cast<char>(std::toupper(KeyChar(ui.ReadKey())));
      if (accept(c)) return c;
    }
    int64_t second = timer.ElapsedMs() / 1000;
    // Sounds on the step from an even to an odd second, at 1, 3, 5 and so on. Keeping the last
    // second stops the fast loop from repeating the cue within the same second.
    if (attention && second % 2 == 1 && lastSecond % 2 == 0) ui.SuccessSound();
    lastSecond = second;
  }
}

bool HasOutboxMail(SessionWindow& w) { return w.MailWaitingSeen() || FileExists(ResolveDosName("CISMAIL.REP")); }

std::string ConnectingLine(int screenCols) {
  // Padded as a text: the two switches take no column, so the clock's
  // columns stay free.
  return Padded("\x01" "Connecting - please wait..." "\x01", screenCols - 6);
}

std::string AutomaticLine(int screenCols) {
  return Padded("\x03" "Auto" "\x03" "  " "\x01" "Esc" "\x01" "=Abort  " "\x01" "Alt-T" "\x01"
                "=ForumTerm  " "\x01" "Alt-S" "\x01" "=EndTerm",
                screenCols);
}

// ---- hooks

bool AbortHook(SessionWindow& w) {
  OnlineUi& ui = TheOnlineUi();
  // With the line gone there is nothing to ask: the loss is reported and logged, and the session
  // ends without a question.
  if (!HostCarrier(w)) {
    w.ReportError(kCarrierDropped, "Carrier dropped - aborting session");
    ui.FailureSound();
    DelayMs(2000);
    LogSessionAborted(AbortReason::CarrierDropped, Stats());
    if (ui.MessageBoxOpen()) ui.CloseMessageBox();
    return true;
  }

  ui.OpenMessageBox("Abort requested - [Y]es, (N)o, (T)erminal (30 seconds to respond) [Y]");
  ui.SuccessSound();
  std::optional<char> answer =
      AwaitAnswer(true, [](char c) { return c == '\r' || c == 'Y' || c == 'N' || c == 'T'; });
  ui.CloseMessageBox();
  // An empty answer equals no character, so a timeout passes both tests and aborts, as do Enter, Y
  // and the end signal.
  if (answer == 'N') return false;
  if (answer == 'T') {
    // The question may have come while the log-on hid the password's echo;
    // the terminal must show the line.
    w.SetFlag(kDisplayOff, false);
    LogSessionStopped();
    // The terminal runs inside the hook. Whatever happens there, the hook then returns true, so
    // the interrupted pass is not taken up again.
    TheSession().parts.manualTerminal(w);
    std::string text;
    int32_t cps = 0;
    SessionStats(text, cps);
    LogSessionTerminated(text, cps);
    return true;
  }
  LogSessionAborted(AbortReason::UserAbort, Stats());
  return true;
}

bool WaitTimeoutHook(SessionWindow&) {
  OnlineUi& ui = TheOnlineUi();
  ui.OpenMessageBox("A WAIT timed out.  Abort session? (30 seconds to respond) [N]");
  std::optional<char> answer = AwaitAnswer(true, [](char c) { return c == 'Y' || c == 'N'; });
  bool abort = !answer || *answer == 'Y' || *answer == kEndedBySignal;
  if (abort) LogSessionAborted(answer == kEndedBySignal ? AbortReason::UserAbort : AbortReason::Timeout, Stats());
  ui.CloseMessageBox();
  return abort;
}

// ---- the dispatcher

void RunSession(PassMode mode, const std::string& argument, SessionWindow& w) {
  OnlineUi& ui = TheOnlineUi();
  // Told to end before anything began: there is no session to end.
  if (EndSignal()) return;
  SessionParts& parts = TheSession().parts;
  // A manual session with this switch counts as online: it skips connecting and leaves the top row
  // without the automatic-mode line.
  bool noDial = mode == PassMode::Manual && TheSession().settings.noDialSwitch;
  bool online = w.Online() || noDial;
  w.SetPassMode(mode);
  // The mouse needs no handling of its own here: the terminal delivers its
  // events as keys.

  int resumed = w.RunArmed([&] {
    if (!online) {
      ui.WriteRow(1, 1, ConnectingLine(ui.ScreenCols()));
      // Leaves only the armed function, before the start line, so a failed connection gets no
      // start or end line from here.
      if (!ConnectHost(w)) return;
    }
    if (!noDial) ui.WriteRow(1, 1, AutomaticLine(ui.ScreenCols()));

    HostRecord* host = CurrentHost();
    LogSessionStart(HostPosition(), host ? host->HostName() : std::string(), PassModeWord(mode, argument));
    if (!SystemName().empty()) LogSystemLine(SystemName());
    w.SetInactivityTimer(true);

    bool forumPass = mode == PassMode::Auto1 || mode == PassMode::Auto2 || mode == PassMode::SingleForum1 ||
                     mode == PassMode::SingleForum2;
    host = CurrentHost();
    // Mail goes first only in the four forum passes, and only when the host asks for it and there
    // is either a brief log-on or mail waiting.
    if (forumPass && host && host->MailFirst() && (Config().BriefLogOn() || HasOutboxMail(w))) {
      talk::StartStepTimer(w);
      parts.exchangeMail(w);
      LogStepTime("CISMAIL", talk::StepTimerSeconds(w));
    }

    switch (mode) {
      case PassMode::Auto1: parts.autoPass1(w); break;
      case PassMode::Auto2: parts.autoPass2(w); break;
      case PassMode::SingleForum1: parts.singleForumPass1(w); break;
      case PassMode::SingleForum2: parts.singleForumPass2(w); break;
      case PassMode::Profile: parts.profilePass(w); break;
      case PassMode::Mail: parts.mailPass(w); break;
      // The argument is the script's file name here; RunPass has already checked that it exists.
      case PassMode::Custom: w.RunScript(argument); break;
      case PassMode::Services: parts.servicesPass(w); break;
      case PassMode::Manual: RunManualTerminal(w); break;
    }

    // Serves a terminal requested during another pass. After a manual pass both flags are already
    // false.
    if (w.TerminalAfterForum() || w.TerminalAtEnd()) RunManualTerminal(w);

    // Either sign is enough, since a session started without dialling can have a carrier while the
    // window does not count as online.
    if (HostCarrier(w) || w.Online()) LogOff(w);

    ui.WriteRow(1, 1, std::string(ui.ScreenCols() - 7, ' '));
    WriteBanner(ui);
    std::string stats = Stats();
    ui.StopTimer(kTimeOnlineTimer);
    LogSessionOff(stats);
  });

  // An agreed abort arrives here having skipped the rest of the armed function, including LogOff
  // and the session-end line.
  if (resumed == 1) {
    // The hook has written its line. Hang up, and make sure no call stays
    // open when the modem did not let go of the line with DTR.
    ComPort& port = w.Port();
    port.SetDtr(false);
    DelayMs(1000);
    HostRecord* host = CurrentHost();
    if (host && host->NetworkKind() != kNetworkDirect && CallOutlastsDtr(w)) {
      // DTR is raised again, with a short pause, before the disconnect is sent through the window.
      // Direct connections skip this step.
      port.SetDtr(true);
      DelayMs(100);
      SoftDisconnect(w);
    }
  }
}

void RunPass(PassMode mode, const std::string& argument, SessionWindow& w) {
  // By its id: the passes reload the forum list, which frees every node.
  ForumNode* forum = CurrentForum();
  // Kept as an optional so that having had no current forum stays distinct from any id.
  std::optional<std::string> forumId;
  if (forum) forumId = forum->ForumId();

  // Checked before the hooks are set and before any dialling, so a missing file costs no call.
  if (mode == PassMode::Custom && !FileExists(ResolveDosName(argument))) {
    w.ReportError(kCustomPassMissing, "Custom pass file " + argument + " not found");
    return;
  }
  w.SetAbortHook(AbortHook);
  w.SetTimeoutHook(WaitTimeoutHook);
  RunSession(mode, argument, w);
  // Stopped here as well because an abort or a failed connection never reaches the stop inside
  // RunSession.
  TheOnlineUi().StopTimer(kTimeOnlineTimer);
  SetCurrentForum(forumId ? FindForum(*forumId) : nullptr);
}

void RunOnline(PassMode mode, const std::string& argument) {
  OnlineUi& ui = TheOnlineUi();
  uint16_t opened = OpenHostPort();
  if (opened != 0) {
    ui.ShowMessage(OpenPortErrorText(opened));
    return;
  }
  // The window is built on this port and must go first. The reset order below does that, and on an
  // early return the reverse order of declaration does the same.
  std::unique_ptr<ComPort> port = TakeDriverPort();

  int status = 0;
  std::unique_ptr<SessionWindow> w = talk::MakeSessionWindow(*port, status);
  if (!w) {
    ui.ShowMessage("Error " + std::to_string(status) + " initializing online processor");
    return;
  }
  w->SetForumLabel("");

  ui.WriteRow(1, 1, std::string(ui.ScreenCols(), ' '));
  WriteBanner(ui);
  talk::DrawSessionWindow(*w);

  RunPass(mode, argument, *w);

  if (w->Flag(kConferenceOn)) talk::LeaveConference(*w);
  // The records go to disk while the error line can still tell that they
  // could not; the window's destructor would close them without a word.
  CloseSessionLog(w->ErrorReporter());
  // An empty name with both switches false ends a running capture, just as the terminal's capture
  // command does.
  OpenCapture("", false, false);
  talk::EraseSessionWindow(*w);
  w.reset();

  port->SetDtr(false);
  port->SetRts(false);
  port.reset();
  WriteConfig();
  ui.RisingSound();
}

}  // namespace kv
