/*
 * Sends message commands to the service and captures the answers into the visit's work files. The
 * capturing steps share one path: a CaptureStep readies the target, the command goes out, and a
 * prompt table tells whether message text or only the service prompt came; End takes that verdict
 * with a rule for an empty capture. The quick scan has no such table and is judged afterwards by
 * reading its file back. Request files are worked through line by line, each command answered
 * before the next line is read.
 */
#include "passes/message_retrieval.h"

#include "datafiles/forum_database.h"
#include "datafiles/host_database.h"
#include "passes/capture_step.h"
#include "passes/message_maintenance.h"
#include "passes/navigation.h"
#include "passes/request_lines.h"
#include "passes/request_step.h"
#include "passes/step.h"
#include "passes/step_waits.h"
#include "passes/work_files.h"
#include "session/capture.h"
#include "session/online_ui.h"
#include "session/session_window.h"
#include "shared/dates.h"
#include "shared/formats/received.h"
#include "shared/formats/text.h"
#include "shared/helpers.h"

namespace kv {

namespace {

// "\n!": a prompt at the start of a line ends the What's New menu and each
// item's text.
constexpr std::string_view kLinePrompt = "\n!";

enum class MenuAnswer : uint8_t { Menu = 1, Error = 2 };
enum class AfterError : uint8_t { Colon = 1, Bang = 2 };
enum class WaitingAnswer : uint8_t { Header = 1, Prompt = 2 };
enum class NewAnswer : uint8_t { Header = 1, Pause = 2, Prompt = 3 };
enum class CommandAnswer : uint8_t { Content = 1, Prompt = 2 };

constexpr PromptRow<MenuAnswer> kMenuPrompts[] = {
    {kLinePrompt, MenuAnswer::Menu}, {"% ", MenuAnswer::Error}, {"? ", MenuAnswer::Error}};
constexpr PromptRow<AfterError> kAfterErrorPrompts[] = {{":", AfterError::Colon}, {"!", AfterError::Bang}};
constexpr PromptRow<WaitingAnswer> kWaitingPrompts[] = {{"#: ", WaitingAnswer::Header},
                                                         {kServicePrompt, WaitingAnswer::Prompt}};
// Joined at run time, so it must stay above kNewPrompts, which reads it: within one file, objects
// that need run-time initialisation are set up from top to bottom.
const std::string kPausePrompt = std::string("<CR> !") + kPromptChar;
const PromptRow<NewAnswer> kNewPrompts[] = {
    {"#: ", NewAnswer::Header}, {kPausePrompt, NewAnswer::Pause}, {kServicePrompt, NewAnswer::Prompt}};
constexpr PromptRow<CommandAnswer> kCommandPrompts[] = {
    {"#: ", CommandAnswer::Content}, {":  ", CommandAnswer::Content}, {kServicePrompt, CommandAnswer::Prompt}};

// Writes to whatever capture is open, so the target must be opened first. The empty last line
// parts the header from the item's text.
void CaptureWhatsNewHeader(std::string_view item) {
  CaptureLine("Date:  " + DateString() + " " + TimeString());
  CaptureLine("From:  Kivra!");
  CaptureLine("Subj:  What's New This Week #" + std::string(item));
  CaptureLine("");
}

// A message command of a request file, its answer captured. False when its
// result file has no name (the step stops there).
bool CaptureCommandLine(SessionWindow& w, const GetLine& g) {
  w.SetWaitTimeout(0);
  CaptureStep step(w);
  std::string_view ext = g.scan ? work_ext::kQuickScan : work_ext::kMessages;
  if (!step.Prepare(g.scan ? "Getting QuickScan headers" : "Getting messages", VisitWorkFile(ext), true)) return false;
  w.SendLineEcho(g.text);
  step.OpenTarget();
  AddPrompts<CommandAnswer>(w, kCommandPrompts);
  bool content = w.WaitForPrompt<CommandAnswer>() == CommandAnswer::Content;
  if (content) {
    // Scan is tested first, so a line marked both scan and waiting counts as QuickScan. The wait
    // below belongs in this branch only: after Content the service prompt is still to come, while
    // a Prompt answer has already used it up.
    SetArrival(g.scan ? Arrival::QuickScan : g.waiting ? Arrival::WaitingMessages : Arrival::NewMessages);
    w.WaitForText(kServicePrompt);
  }
  step.End(content, g.scan ? EmptyCapture::DeleteFile : EmptyCapture::KeepFile);
  return true;
}

}  // namespace

// For example, " 1,a " gives "1,A" and "default" gives "ALL". The empty test comes first, so
// text[0] is read only when there is a character.
std::string SectionText(std::string_view sections) {
  std::string text = UpperAscii(TrimText(sections));
  if (text.empty() || text[0] == 'D') return "ALL";
  return text;
}

int FetchWhatsNewItems(SessionWindow& w) {
  const HostRecord* host = CurrentHost();
  std::optional<std::string> path = PathIn(host ? host->HostDir() : std::string(), kWhatsNewFile);
  if (!path) return kNameTooLong;
  RequestFileStep file;
  // A file that cannot be opened ends the step before the GO is sent, so the service stays where
  // it is and the run's first GO is not used up.
  if (int rc = file.OpenPath(*path)) return rc;
  SendGo(w, "CIS:NEW");
  AddPrompts<MenuAnswer>(w, kMenuPrompts);
  if (w.WaitForPrompt<MenuAnswer>() != MenuAnswer::Menu) {
    // Not the menu: wait for the next prompt and leave the file for a
    // later pass.
    AddPrompts<AfterError>(w, kAfterErrorPrompts);
    w.WaitForPrompt<AfterError>();
    file.Finish(false, 0);
    return 0;
  }
  std::string item;
  while (file.NextItem(ParseWhatsNewLine, item)) {
    w.SendLineEcho(item);
    // Opened afresh for each item and in append mode (the last argument is false), so the items
    // follow one another in the file.
    OpenCapture(kMailMessagesFile, true, false);
    CaptureWhatsNewHeader(item);
    w.WaitForText(kLinePrompt);
    OpenCapture("", false, false);
  }
  return file.Finish(true, 0);
}

void ScanOrReadWaiting(SessionWindow& w, bool scanOnly) {
  CaptureStep step(w);
  const bool begun = scanOnly ? step.Begin("Scanning waiting messages", "MESS;SCA WAI",
                                           VisitWorkFile(work_ext::kWaitingHeaders), true)
                              : step.Begin("Getting waiting messages", "MESS;REA WAI;SCR",
                                           VisitWorkFile(work_ext::kMessages), true);
  if (!begun) return;
  AddPrompts<WaitingAnswer>(w, kWaitingPrompts);
  bool content = w.WaitForPrompt<WaitingAnswer>() == WaitingAnswer::Header;
  if (content) {
    // A scan brings headers only and sets no arrival flag.
    if (!scanOnly) SetArrival(Arrival::WaitingMessages);
    WaitServicePrompt(w);
  }
  // An empty capture deletes a file it created, never one it could not
  // open (the cut-back leaves a length of -1 alone).
  step.End(content, EmptyCapture::DeleteFile);
}

void ReadNewMessages(SessionWindow& w, std::string_view sections) {
  // Done before the capture begins: SelectSections waits for the service prompt itself, so its
  // answer is over by then and cannot be taken for the answer to the read command.
  SelectSections(w, SectionText(sections));
  CaptureStep step(w);
  if (!step.Begin("Getting new messages", "MESS;SEL;ALL;ALL;SCR;T", VisitWorkFile(work_ext::kMessages), true)) return;
  AddPrompts<NewAnswer>(w, kNewPrompts);
  bool content = false;
  switch (w.WaitForPrompt<NewAnswer>()) {
    case NewAnswer::Header:
      SetArrival(Arrival::NewMessages);
      content = true;
      WaitServicePrompt(w);
      break;
    case NewAnswer::Pause:
      // Answers the pause so that the service returns to its prompt. No header was seen, so
      // content stays false and no arrival is set.
      w.SendLine("T");
      WaitServicePrompt(w);
      break;
    case NewAnswer::Prompt: break;
  }
  step.End(content, EmptyCapture::KeepFile);
}

void GetQuickScan(SessionWindow& w, std::string_view sections) {
  const std::string text = SectionText(sections);
  CaptureStep step(w);
  if (!step.Prepare("Getting QuickScan Headers", VisitWorkFile(work_ext::kQuickScan), false)) return;
  w.SendLineEcho("MESS;SCA QUI NEW SEC:" + text + ";T");
  w.SetWaitTimeout(0);
  step.OpenTarget();
  // Needs the target open and must come before the wait, during which the answer is captured, so
  // that it stays the first line.
  CaptureLine(QuickScanFirstLine(WorkFileStem(step.Target()), DateString(), TimeString()));
  WaitServicePrompt(w);
  step.End(true, EmptyCapture::KeepFile);
  ValidateQuickScanFile();
}

int ValidateQuickScanFile() {
  std::optional<std::string> qs = VisitWorkFile(work_ext::kQuickScan);
  if (!qs) return kNameTooLong;
  LineReader lines;
  if (int rc = lines.Open(*qs)) return rc;
  bool found = false;
  TextLine line;
  // Reads on after a header is found, so an error further down is still reported. With an error
  // the flag reflects the lines read so far and the file stays; if the file could not be opened,
  // the flag is not touched. Finding no header is not an error: the file is erased and the code is
  // 0.
  while (lines.Next(line)) {
    if (IsQuickScanHeaderLine(line.text)) found = true;
  }
  SetArrival(Arrival::QuickScan, found);
  if (int rc = lines.Error()) {
    lines.Close();
    return rc;
  }
  if (lines.Close() == 0 && !found) EraseFile(*qs);
  return 0;
}

int RunRequestFile(SessionWindow& w, RequestFileKind kind) {
  RequestFileStep file;
  if (int rc = file.Open(kind == RequestFileKind::Get ? work_ext::kGet : work_ext::kCms)) return rc;
  AllowHostTransfers(w, false);
  TheOnlineUi().ShowStatus(w, "Performing special services");
  // Ctrl-Z marks the end of a DOS text file. Left in place, it would hide the answers appended
  // behind it from a reader that stops there.
  if (std::optional<std::string> mes = VisitWorkFile(work_ext::kMessages)) StripCtrlZ(*mes);
  TextLine line;
  while (file.Next(line)) {
    GetLine g = ClassifyGetLine(line);
    if (g.use == LineUse::Skip) continue;
    if (g.use == LineUse::Bad) {
      // The break leaves the loop, so no line after a bad one is sent. Skipped lines only move on
      // to the next.
      file.Refuse(g.reason);
      break;
    }
    switch (g.command) {
      case GetCommand::HighMessage:
        w.SendLineEcho(g.text);
        WaitServicePrompt(w);
        break;
      case GetCommand::DeleteMessage:
        TheOnlineUi().ShowStatus(w, "Deleteing message");
        SendConfirmedDelete(w, g.text);
        break;
      case GetCommand::MessageCommand:
        if (!CaptureCommandLine(w, g)) file.Refuse("has no result file (its name is too long)");
        break;
    }
  }
  return file.Finish(true, kind == RequestFileKind::Get ? kPendingGets : kPendingCustomCmds);
}

}  // namespace kv
