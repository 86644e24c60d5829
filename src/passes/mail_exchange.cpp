// The mail exchange's retrieval and its way into the mail area; the outbox
// is mail_outbox.cpp.

#include "passes/mail_exchange.h"

#include <cctype>
#include <cstdio>
#include <string>

#include "datafiles/host_database.h"
#include "passes/mail_waits.h"
#include "passes/navigation.h"
#include "passes/step.h"
#include "passes/work_files.h"
#include "platform/comms/event_timer.h"
#include "platform/dos/clock.h"
#include "platform/dos/files.h"
#include "platform/dos/signals.h"
#include "platform/screen/key_codes.h"
#include "session/activity_log.h"
#include "session/capture.h"
#include "session/dispatcher.h"
#include "session/file_names.h"
#include "session/online_ui.h"
#include "session/session_window.h"
#include "session/terminal_level.h"
#include "session/window_talk.h"
#include "shared/config/config.h"
#include "shared/dates.h"
#include "shared/file_helpers.h"
#include "shared/formats/received.h"
#include "shared/formats/text.h"
#include "shared/ui/sound.h"

namespace kv {

namespace {

constexpr std::string_view kBinaryMark = "% Message is Binary";
constexpr int64_t kQuestionSeconds = 15;
constexpr uint16_t kEsc = 0x1B;

enum class GoAnswer : uint8_t { MailPrompt = 1, OtherPrompt = 2, Error = 3 };
enum class AfterError : uint8_t { Colon = 1, Prompt = 2 };
enum class DownloadAnswer : uint8_t { FileName = 1, Action = 2 };

// The 15-second question; no answer is yes. Enter and Y are yes, Esc and N
// no; the error beep sounds each time the seconds gone turn odd.
bool AskFifteenSeconds(std::string_view question) {
  OnlineUi& ui = TheOnlineUi();
  ui.OpenMessageBox(question);
  EventTimer timer;
  timer.StartSeconds(kQuestionSeconds);
  int64_t lastSecond = 0;
  bool yes = true;
  for (;;) {
    if (EndSignal() || timer.Expired()) break;
    ui.RefreshClock();
    int64_t second = timer.ElapsedMs() / 1000;
    if (second != lastSecond && second % 2 == 1) ErrorBeep();
    lastSecond = second;
    if (!ui.KeyPressed()) continue;
    uint16_t key = ui.ReadKey();
    char c = static_cast<char>(std::toupper(KeyChar(key)));
    if (c == '\r' || c == 'Y') break;
    if (KeyChar(key) == kEsc || c == 'N') {
      yes = false;
      break;
    }
  }
  ui.CloseMessageBox();
  return yes;
}

// The letter just shown is safely in CISMAIL.MES only when the capture is
// open and everything it was given is in the file.
bool LetterStored() { return CaptureOpen() && FlushCapture(); }

// The letter shown before the action prompt is a binary file: the service's
// notice is the last line before the prompt, a line of its own.
bool ShownAsBinary(std::string_view shown) {
  size_t at = shown.rfind(kActionPrompt);
  if (at == std::string_view::npos) return false;
  std::string_view before = shown.substr(0, at + 1);
  while (!before.empty() && (before.back() == '\r' || before.back() == '\n')) before.remove_suffix(1);
  if (!before.ends_with(kBinaryMark)) return false;
  before.remove_suffix(kBinaryMark.size());
  return before.empty() || before.back() == '\n';
}

// "CM" and today as month, day and two-digit year: CM031594.
std::string BinaryMailBase() {
  DosDate d = TheClock().Date();
  char text[16];
  std::snprintf(text, sizeof text, "CM%02d%02d%02d", d.month, d.day, d.year % 100);
  return text;
}

std::string DownloadBinaryLetter(SessionWindow& w) {
  const HostRecord* host = CurrentHost();
  if (host && host->AskBinaryMail() && !AskFifteenSeconds("Download this file now? (15 seconds to respond) [Y]")) {
    CaptureLine("** File saved in CISMail storage for later retrieval **");
    return "SAVE ";
  }
  w.SendLine("DOW /PROTO:B");
  w.AddPrompt("omputer:", DownloadAnswer::FileName);
  w.AddPrompt(kActionPrompt, DownloadAnswer::Action);
  if (w.WaitForPrompt<DownloadAnswer>() == DownloadAnswer::Action) {
    // The service would not send it: the letter stays there.
    w.WaitBuffer().clear();
    return "SAVE ";
  }
  // Unique in the directory the file will be stored in; the service gets
  // the bare name, and only a transfer of that name may use it.
  std::string local = UniqueFileName(AddDirSep(CurrentDownloadDir()) + BinaryMailBase());
  HostTransfer& transfer = w.Transfer();
  transfer.OfferTransfer('D', local);
  AllowHostTransfers(w, true);
  w.SendLine(BareName(local));
  w.SetInactivityTimer(false);
  w.SetWaitTimeout(0);
  w.WaitBuffer().clear();
  WaitForFinalPrompt(w, {kActionPrompt});
  w.WaitBuffer().clear();
  w.SetWaitTimeout(kStepWaitTimeout);
  transfer.WithdrawOffer();
  AllowHostTransfers(w, false);
  if (transfer.TransferOk()) return "DEL ";
  if (AskFifteenSeconds("Transfer aborted, save file on CIS? (15 seconds to respond) [Y]")) {
    CaptureLine("!! File transfer failed; file saved for later retry !!");
    return "SAVE ";
  }
  CaptureLine("!! File transfer failed; file deleted from CIS storage !!");
  return "DEL ";
}

void AnswerLetter(SessionWindow& w, bool binary) {
  std::string action;
  if (binary) {
    action = DownloadBinaryLetter(w);
    // A binary letter's header went to the capture too; unless it is there,
    // the user has no record of it.
    if (action == "DEL " && !LetterStored()) action = "SAVE ";
  } else {
    action = LetterStored() ? "DEL " : "SAVE ";
  }
  w.SendEcho(action);
  TheCapture().ClearLine();
  w.SendLine("");
  TheCapture().ClearLine();
}

void RetrieveMail(SessionWindow& w) {
  const HostRecord* host = CurrentHost();
  bool append = host && host->AppendMail();
  if (append && FileExists(ResolveDosName(kMailMessagesFile))) StripCtrlZ(ResolveDosName(kMailMessagesFile));
  w.SendLineEcho("READ ALL");
  if (!OpenCapture(kMailMessagesFile, true, !append)) LogCaptureFailed(kMailMessagesFile, TheCapture().FailError());
  CaptureLine(SomCaptureText(DateString(), TimeString()));
  w.WaitBuffer().clear();
  for (;;) {
    const bool action = WaitForFinalPrompt(w, {kActionPrompt, kMailPrompt}) == 0;
    if (!action) break;
    bool binary = ShownAsBinary(w.WaitBuffer().view());
    AllowHostTransfers(w, false);
    w.SetInactivityTimer(true);
    w.WaitBuffer().clear();
    // The prompt and the answer never reach CISMAIL.MES.
    TheCapture().ClearLine();
    AnswerLetter(w, binary);
  }
  OpenCapture("", false, false);
  w.SetInactivityTimer(true);
  Config().SetMailReceived(true);
}

// GO MAIL from anywhere, to the mail prompt in command mode. False when the
// service answered with an error (nothing more is done in this run).
bool EnterMailArea(SessionWindow& w, std::string_view status, bool* noMail) {
  TheOnlineUi().ShowStatus(w, status);
  SendGo(w, "MAIL");
  w.PassBuffer().clear();
  w.AddPrompt(kMailPrompt, GoAnswer::MailPrompt);
  w.AddPrompt("!", GoAnswer::OtherPrompt);
  if (noMail) {
    w.AddPrompt("% ", GoAnswer::Error);
    w.AddPrompt("? ", GoAnswer::Error);
  }
  GoAnswer answer = w.WaitForPrompt<GoAnswer>();
  if (noMail) *noMail = Config().BriefLogOn() && w.PassBuffer().find("No messages pending") != std::string::npos;
  if (answer == GoAnswer::Error) {
    w.AddPrompt(":", AfterError::Colon);
    w.AddPrompt("!", AfterError::Prompt);
    w.WaitForPrompt<AfterError>();
    return false;
  }
  if (answer == GoAnswer::OtherPrompt) {
    w.SendLine("SET MODE COMMAND");
    w.WaitForText(kMailPrompt);
  }
  return true;
}

}  // namespace

void ExchangeMail(SessionWindow& w) {
  w.SetWaitTimeout(kStepWaitTimeout);
  AllowHostTransfers(w, false);
  bool inMailArea = false;
  if (w.MailWaitingSeen() || Config().BriefLogOn()) {
    bool noMail = false;
    if (!EnterMailArea(w, "Retrieving waiting CISMail", &noMail)) return;
    inMailArea = true;
    if (!noMail) RetrieveMail(w);
  }
  if (!FileExists(ResolveDosName(kMailRepliesFile))) return;
  if (!inMailArea) EnterMailArea(w, "Sending Outbox CISMail", nullptr);
  SendOutboxMail(w);
}

void MailPass(SessionWindow& w) {
  if (!HasOutboxMail(w)) return;
  talk::StartStepTimer(w);
  ExchangeMail(w);
  LogStepTime("CISMAIL", talk::StepTimerSeconds(w));
}

}  // namespace kv
