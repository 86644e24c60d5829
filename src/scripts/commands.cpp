// What each script command does: the steps through the pass-step table,
// the session window's sends, waits and screen, the variables and the
// flow of control.

#include <string>

#include "datafiles/forum_database.h"
#include "passes/pass_state.h"
#include "passes/pass_steps.h"
#include "passes/step.h"
#include "platform/dos/files.h"
#include "platform/screen/keyboard.h"
#include "scripts/interpreter.h"
#include "scripts/run.h"
#include "session/activity_log.h"
#include "session/capture.h"
#include "session/connection.h"
#include "session/dispatcher.h"
#include "session/online_shell.h"
#include "session/online_ui.h"
#include "session/session_context.h"
#include "session/terminal_level.h"
#include "shared/dates.h"
#include "shared/formats/text.h"
#include "shared/ui/sound.h"

namespace kv {

namespace {

using C = ScriptCommand;

constexpr uint32_t kBreakMs = 500;
// The limit counts the extension GifName may add: a bare name of 75 characters becomes 79 and is
// taken, one of 76 becomes 80 and is refused.
constexpr size_t kGifNameLimit = 79;
// Once this many characters are typed, further ones are ignored; Backspace and Enter still work.
constexpr size_t kPromptInputLimit = 255;
// Colour pairs that PromptVariable copies over the window's text pair: this one for the prompt,
// the next for the typed answer.
constexpr int kPromptPair = 7;
constexpr int kInputPair = 10;

// How ScriptArgument prepares the text after the keyword. Text and Names both expand it, in
// different modes; Libraries is Names with an empty list read as ALL and the result trimmed.
enum class ArgKind { None, Raw, Upper, Text, Names, Libraries };

// A command not listed here gets its text raw. IF depends on that: the command behind its
// condition goes through RunScriptCommand again and is expanded there by its own kind, so
// expanding it here too would do it twice. For the commands under None, whatever follows the
// keyword is dropped.
ArgKind KindOf(ScriptCommand code) {
  switch (code) {
    case C::SendReplies: case C::ReadWaiting: case C::Upload: case C::Get: case C::SectionNames:
    case C::ForumOptions: case C::Profile: case C::Terminal: case C::Deletes: case C::ScanWaiting:
    case C::ClearScreen: case C::Break: case C::MessageHeader: case C::ForumIndex: case C::Return:
    case C::End: case C::Fail: case C::LogOff:
      return ArgKind::None;
    case C::EnterForum: return ArgKind::Upper;
    case C::SendEcho: case C::SendRaw: case C::Wait: case C::LineSendEcho: case C::LineSend:
    case C::Write: case C::WriteLine:
      return ArgKind::Text;
    case C::Announcements: case C::Go: return ArgKind::Names;
    case C::LongScan: case C::ShortScan: return ArgKind::Libraries;
    default: return ArgKind::Raw;
  }
}


// A jump's outcome: the run goes on, or ends with false when it failed.
CommandResult Flow(ScriptRun& run, bool ok, std::string_view what) {
  if (!ok) {
    TraceFlow(run, std::string(what) + " failed: the run ends");
    return CommandResult::EndFalse;
  }
  // The caller has already made the jump while working out ok, so Where reports the place arrived
  // at, not the line that held the command.
  TraceFlow(run, std::string(what) + " " + Where(run.script));
  return CommandResult::Next;
}

// JU, RT and PUR: the message, then the error label or the end.
CommandResult Unhandled(ScriptRun& run, const std::string& line) {
  // The box is shown and closed before the script position changes, so its trace entry comes
  // before that of the jump.
  ShowUnknownCommand(run, line);
  if (run.script.ErrorLabel().empty()) {
    TraceFlow(run, "no error label: the run ends");
    return CommandResult::EndFalse;
  }
  // An error label that Goto cannot reach ends the run with false through Flow, just as having no
  // label does.
  return Flow(run, run.script.Goto(run.script.ErrorLabel()), "goto " + run.script.ErrorLabel());
}

// Without a teletype screen the text is dropped silently. Control characters go to Put like any
// other, which the rub-out and line ends in PromptVariable rely on.
void WriteText(SessionWindow& w, std::string_view text) {
  if (TeletypeScreen* screen = w.Teletype())
    for (char c : text) screen->Put(c);
}

// The text pair of the window's colours taken from another pair while a
// prompt is written or typed.
void UsePair(SessionWindow& w, const ColourPairs& base, int pair) {
  // Starting from base rather than from the window's present colours keeps two calls in a row
  // independent: the second takes its pair from the untouched set. The change lasts until the
  // caller sets base again.
  ColourPairs c = base;
  c.Set(kTextPair, base.Colour(pair), base.Mono(pair));
  w.SetColours(c);
}

// PRO: the prompt, then a line typed at the keyboard. Keys that run out
// (an unattended run) end the line as Enter does.
void PromptVariable(SessionWindow& w, ScriptRun& run, std::string_view argument) {
  const std::string text = TrimText(argument);
  // The argument is a type character, a digit and the prompt, with a blank somewhere: "#3 How
  // many?" gives number variable 3 and the prompt "How many?". A first character other than #
  // means a text variable. An argument that does not fit is ignored before the beep, and no
  // variable changes.
  if (text.size() < 2 || text.find(' ') == std::string::npos || text[1] < '0' || text[1] > '9') return;
  const int d = text[1] - '0';
  const bool number = text[0] == '#';
  const std::string prompt = ExpandScriptText(TrimText(text.substr(2)), ExpandMode::Quoted, run.vars);

  ErrorBeep();
  const ColourPairs base = w.Colours();
  UsePair(w, base, kPromptPair);
  WriteText(w, prompt + " ");
  UsePair(w, base, kInputPair);
  OnlineUi& ui = TheOnlineUi();
  std::string input;
  for (;;) {
    // ReadKey is called only when a key is waiting, so the loop can notice that the keyboard has
    // run out instead of blocking for a key that will not come.
    if (!ui.KeyPressed()) {
      if (TheKeyboard().Exhausted()) break;
      continue;
    }
    const uint16_t key = ui.ReadKey();
    // The low byte is the character. Extended keys such as the arrows carry 0 or E0h there, and
    // the tests below drop both along with the control codes.
    const uint8_t c = key & 0xFF;
    if (c == 0x0D) break;
    if (c == 0x08) {
      // On an empty answer nothing is rubbed out, otherwise Backspace would eat into the prompt.
      // The three characters written step back, blank the cell and step back again.
      if (!input.empty()) {
        input.pop_back();
        WriteText(w, "\b \b");
      }
    } else if (c >= 0x20 && c != 0x7F && c != 0xE0 && input.size() < kPromptInputLimit) {
      input += static_cast<char>(c);
      WriteText(w, std::string(1, static_cast<char>(c)));
    }
  }
  // The window's own colours return before the closing line end, so that the output after the
  // prompt is not left in the input pair.
  w.SetColours(base);
  WriteText(w, " \r\n");
  // The digit test above keeps d within 0 to 9. An answer ScriptNumber32 does not accept stores 0;
  // a text answer is kept as typed, outer blanks included.
  if (number) run.vars.number[d] = ScriptNumber32(TrimText(input)).value_or(0);
  else run.vars.text[d] = input;
}

void EnterForum(SessionWindow& w, const std::string& id) {
  PassSteps& steps = ThePassSteps();
  // The manual terminal comes first, while the session is still where the previous command left
  // it.
  if (w.TerminalAfterForum()) TheSession().parts.manualTerminal(w);
  ShowStatus("GOing to " + id + "...", w);
  const EntryResult r = steps.goForum(w, id);
  // Set on failure as well as success: a refused entry clears the flag, and RunScriptCommand then
  // skips the in-forum commands until a later entry succeeds.
  ThePassState().scriptInForum = r == EntryResult::InForum;
  if (r != EntryResult::InForum) {
    SetCurrentForum(nullptr);
    return;
  }
  w.SetForumLabel(id);
  // Section names are fetched only when the visit has a name for the SEC file and that file does
  // not exist yet. The flag set afterwards keeps a later SectionNames command from fetching them
  // again.
  std::optional<std::string> sec = VisitWorkFile("SEC");
  if (sec && !FileExists(*sec)) {
    steps.getSectionNames(w);
    TheForumVisit().sectionsFetched = true;
  }
}

// SL: a list whose last character is "U" asks for new files only; that
// letter and the separator before it go.
void LongScan(SessionWindow& w, std::string list) {
  bool newOnly = false;
  if (!list.empty() && list.back() == 'U') {
    newOnly = true;
    // Two characters go, whatever the separator is: "1,2,U" becomes "1,2". A lone "U" leaves an
    // empty list.
    list = TrimText(list.substr(0, list.size() >= 2 ? list.size() - 2 : 0));
  }
  ThePassSteps().scanLibraries(w, true, newOnly, list);
}

// "12 3" gives 12 and 3; "12" alone gives 12 and 0. An unusable second number also counts as 0,
// but without a usable first number no map is requested.
void WeatherMap(SessionWindow& w, const std::string& arg) {
  std::string nText = arg;
  int16_t m = 0;
  if (size_t blank = arg.find(' '); blank != std::string::npos) {
    nText = arg.substr(0, blank);
    m = ScriptNumber16(TrimText(arg.substr(blank + 1))).value_or(0);
  }
  if (std::optional<int16_t> n = ScriptNumber16(TrimText(nText))) ThePassSteps().getWeatherMap(w, *n, m);
}

void GifName(ScriptRun& run, const std::string& arg) {
  std::string name = arg;
  // "MAP" becomes "MAP.GIF", and "MAP." gets only the letters so the dot is not doubled. Calling
  // back() needs a name that is not empty, which the caller checks.
  if (ExtensionOf(name).empty()) name += name.back() == '.' ? "GIF" : ".GIF";
  // A name cut to fit would be another file: one too long is not taken.
  if (name.size() > kGifNameLimit) {
    TraceFlow(run, "GIF name longer than 79 characters: not taken");
    return;
  }
  // Only the name is remembered here. A refused name returns earlier and leaves the previous one
  // in force.
  TheSession().gifSaveName = name;
}

void MessageHeader() {
  CaptureLine("Date:  " + DateString() + " " + TimeString());
  CaptureLine("From:  Kivra!");
  CaptureLine("Subj:  Dummy Header\r\n");
}

// Either terminal setting opens the manual terminal, once, before the line is given up. The script
// itself is not ended: the caller goes on to the next line.
void LogOffCommand(SessionWindow& w) {
  if (w.TerminalAfterForum() || w.TerminalAtEnd()) TheSession().parts.manualTerminal(w);
  LogOff(w);
}

}  // namespace

std::string Where(const Script& s) {
  return "to line " + std::to_string(s.Current() + 1) + ", depth " + std::to_string(s.Depth());
}

// Commands listed here are skipped while scriptInForum is false. EnterForum must stay out of the
// list, since it is the command that sets the flag. A new command that needs an open forum has to
// be added, or it will run outside one.
bool InForumCommand(ScriptCommand code) {
  switch (code) {
    case C::SendReplies: case C::ReadNew: case C::ReadWaiting: case C::SelectSections: case C::Upload:
    case C::Download: case C::QuickScan: case C::Get: case C::SectionNames: case C::DownloadVu:
    case C::LongScan: case C::ShortScan: case C::ForumOptions: case C::Announcements: case C::Deletes:
    case C::ScanWaiting: case C::HighMessage: case C::DownloadOne:
      return true;
    default: return false;
  }
}

std::string ScriptArgument(ScriptCommand code, std::string_view raw, const ScriptVariables& vars) {
  switch (KindOf(code)) {
    case ArgKind::None: return {};
    case ArgKind::Raw: return std::string(raw);
    case ArgKind::Upper: return UpperAscii(raw);
    case ArgKind::Text: return ExpandScriptText(raw, ExpandMode::Quoted, vars);
    case ArgKind::Names: return ExpandScriptText(raw, ExpandMode::Names, vars);
    case ArgKind::Libraries:
      // ALL stands in only when nothing at all follows the keyword; the choice is made before
      // expansion, so a variable that expands to nothing still gives an empty list.
      return TrimText(ExpandScriptText(raw.empty() ? std::string_view("ALL") : raw, ExpandMode::Names, vars));
  }
  return std::string(raw);
}

std::string UnknownCommandText(std::string_view line) { return "Inknown command \"" + std::string(line) + "\""; }

void ShowUnknownCommand(ScriptRun& run, std::string_view line) {
  OnlineUi& ui = TheOnlineUi();
  const std::string text = UnknownCommandText(line);
  // Logged before the box opens, so the entry does not depend on how the box is closed.
  WriteActivityLog("*Script: " + text);
  // Like the other questions of an unattended run, it does not wait for
  // ever: a key or 30 seconds close it.
  ui.OpenMessageBox(text);
  // The filter accepts whatever character is typed; an empty result means the time ran out.
  bool key = AwaitAnswer(false, [](char) { return true; }).has_value();
  ui.CloseMessageBox();
  TraceFlow(run, "message box " + text + (key ? ", closed by a key" : ", closed after 30 seconds"));
}

CommandResult RunScriptCommand(SessionWindow& w, ScriptRun& run, const std::string& line) {
  Script& script = run.script;
  std::string raw = line;
  // LookupKeyword works on the copy and leaves the argument in it, while line stays whole for the
  // trace and the messages.
  const ScriptCommand code = LookupKeyword(raw);
  const std::string arg = ScriptArgument(code, raw, run.vars);
  const bool skipped = InForumCommand(code) && !ThePassState().scriptInForum;
  // Traced before the skip test takes effect, so a skipped command still appears, with its
  // expanded argument.
  if (run.tracer && run.tracer->line)
    run.tracer->line(ScriptTraceLine{script.Current() + 1, line, code, arg, skipped, script.Depth()});
  if (skipped) return CommandResult::Next;

  PassSteps& steps = ThePassSteps();
  switch (code) {
    // An unknown command only shows its message and the run continues, unlike the commands sent to
    // Unhandled.
    case C::Unknown: ShowUnknownCommand(run, line); break;

    // Forum commands.
    case C::EnterForum: EnterForum(w, arg); break;
    case C::SendReplies: steps.sendForumReplies(w); break;
    case C::ReadNew: steps.readNewMessages(w, arg); break;
    case C::ReadWaiting: steps.scanOrReadWaiting(w, false); break;
    case C::ScanWaiting: steps.scanOrReadWaiting(w, true); break;
    case C::SelectSections: steps.selectSections(w, arg); break;
    case C::Upload: steps.uploadRequests(w); break;
    case C::Download:
      if (arg.empty()) steps.downloadRequests(w);
      else steps.downloadOne(w, arg);
      break;
    case C::QuickScan: steps.getQuickScan(w, arg); break;
    case C::Get: steps.runRequestFile(w, RequestFileKind::Get); break;
    case C::SectionNames:
      if (!TheForumVisit().sectionsFetched) steps.getSectionNames(w);
      break;
    case C::DownloadVu:
      if (!arg.empty()) steps.downloadOneVu(w, arg);
      break;
    case C::LongScan: LongScan(w, arg); break;
    case C::ShortScan: steps.scanLibraries(w, false, false, arg); break;
    case C::ForumOptions:
      if (!TheForumVisit().forumOptionsSet) steps.setForumOptions(w);
      break;
    case C::Announcements:
      if (!arg.empty()) steps.getAnnouncements(w, arg);
      break;
    case C::Deletes: steps.deleteRequests(w); break;
    case C::HighMessage:
      // Only the first character decides: "1234" sets that number, while an empty argument or a
      // word takes the latest.
      if (!arg.empty() && arg[0] >= '0' && arg[0] <= '9') steps.setHighMessage(w, arg);
      else steps.setHighLatest(w);
      break;
    case C::DownloadOne:
      if (!arg.empty()) steps.downloadOne(w, arg);
      break;

    // Service commands, anywhere.
    case C::Profile: steps.profilePass(w); break;
    case C::Terminal: TheSession().parts.manualTerminal(w); break;
    case C::Go:
      if (!arg.empty()) {
        steps.goService(w, arg);
        // Going to a service leaves the forum as far as the script is concerned, so in-forum
        // commands are skipped until EnterForum succeeds again.
        ThePassState().scriptInForum = false;
      }
      break;
    case C::Capture:
      if (!arg.empty()) steps.captureCommand(w, arg);
      break;
    case C::WeatherMap: WeatherMap(w, arg); break;
    case C::Scrub: steps.scrub(w, arg); break;
    case C::ChangeSubject: steps.changeSubject(w, arg); break;
    case C::ReadActionFma: steps.readActionFma(w, arg); break;
    case C::ReadActionFmb: steps.readActionFmb(w, arg); break;
    case C::Hold: steps.holdMessage(w, arg); break;
    case C::ForumIndex: steps.fetchForumIndex(w); break;

    // The line and the screen.
    case C::SendEcho:
      if (!arg.empty()) w.SendEcho(arg);
      break;
    case C::SendRaw:
      if (!arg.empty()) w.SendRaw(arg);
      break;
    case C::Wait:
      if (!arg.empty()) w.WaitForText(arg);
      break;
    // The line sends have no test for an empty argument, unlike SendEcho and SendRaw, so an empty
    // line can be sent.
    case C::LineSendEcho: w.SendLineEcho(arg); break;
    case C::LineSend: w.SendLine(arg); break;
    case C::Erase:
      if (!arg.empty() && FileExists(arg)) RemoveFile(arg);
      break;
    case C::Timeout:
      // A negative time would make every wait endless or a pause of days.
      if (std::optional<int32_t> s = ScriptNumber32(arg); s && *s >= 0) w.SetWaitTimeout(*s);
      break;
    case C::Delay:
      if (std::optional<int32_t> t = ScriptNumber32(arg); t && *t >= 0) w.PauseTicks(static_cast<uint32_t>(*t));
      break;
    case C::Dos: RunExternalProgram(w, arg, true, false); break;
    case C::Gif:
      if (!arg.empty()) GifName(run, arg);
      break;
    case C::Write: WriteText(w, arg); break;
    case C::WriteLine: WriteText(w, arg + "\r\n"); break;
    case C::ClearScreen:
      if (w.Teletype()) w.Teletype()->ClearWindow();
      break;
    case C::Break: w.Port().SendBreak(kBreakMs); break;
    case C::MessageHeader: MessageHeader(); break;
    case C::LogOff: LogOffCommand(w); break;

    // No action: as unknown, but the run leaves for the error label.
    case C::Jump2: case C::Rt: case C::Purge: return Unhandled(run, line);

    // Flow.
    case C::Goto: return Flow(run, script.Goto(arg), "goto " + Script::LabelText(arg));
    case C::Gosub: return Flow(run, script.Gosub(arg), "gosub " + Script::LabelText(arg));
    case C::Return: return Flow(run, script.Return(), "return");
    case C::Run: return Flow(run, script.RunFile(arg), "run " + arg);
    case C::End: TraceFlow(run, "end"); return CommandResult::EndTrue;
    case C::Fail: TraceFlow(run, "fail"); return CommandResult::EndFalse;
    case C::OnError: {
      script.SetErrorLabel(arg);
      // The hook keeps a pointer, not a copy, so it sees the run's label and variables as they are
      // when a wait times out. The run must therefore outlive the hook.
      ScriptRun* self = &run;
      w.SetTimeoutHook([self](SessionWindow& win) { return RunErrorHook(win, *self); });
      break;
    }

    // Variables.
    case C::Set: SetVariable(arg, run.vars); break;
    case C::Inc: IncVariable(arg, run.vars, false); break;
    case C::Dec: IncVariable(arg, run.vars, true); break;
    case C::Upcase: UpcaseVariable(arg, run.vars); break;
    case C::Prompt: PromptVariable(w, run, arg); break;
    case C::If: {
      std::string command = arg;
      // EvalCondition takes the condition off the front of command and leaves what is to be run.
      if (!EvalCondition(command, run.vars)) {
        TraceFlow(run, "condition false");
        break;
      }
      TraceFlow(run, "condition true");
      // The inner command gets its own lookup, forum check and trace entry, and its result is
      // passed on, so a jump or an end behind IF acts on the whole run.
      return RunScriptCommand(w, run, command);
    }
  }
  // Commands that break out of the switch arrive here, whatever their step achieved: a failed step
  // does not stop the script.
  return CommandResult::Next;
}

}  // namespace kv
