/*
 * Drives the dialogue that takes a session from wherever it stands to a forum's prompt, by waiting
 * for known fragments of service text and answering each. EnterForum runs the phases in order: GO,
 * arrival, the in-forum announcements, then joining and options. The phases leave their findings
 * in a shared EntryFlags, in the window's pass buffer and in the visit's record, and the later
 * steps act on them. GoForum wraps this with a reload of the forum list and a second try on a
 * forum made up in memory.
 */
#include "passes/forum_entry.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "datafiles/forum_database.h"
#include "datafiles/host_database.h"
#include "passes/forum_options.h"
#include "passes/navigation.h"
#include "passes/screen_text.h"
#include "passes/step.h"
#include "passes/step_waits.h"
#include "passes/sysop_stats.h"
#include "passes/work_files.h"
#include "session/capture.h"
#include "session/online_ui.h"
#include "session/session_context.h"
#include "session/window_talk.h"

namespace kv {

namespace {

constexpr int32_t kGoErrorTimeout = 30;    // seconds, to clear an error at GO
constexpr uint32_t kPromptCharTicks = 36;  // about two seconds
constexpr size_t kSelectionLength = 40;

enum class GoAnswer : uint8_t { ErrorLine = 1, Unavailable = 2, Reaching = 3, More = 4 };
enum class GoErrorAnswer : uint8_t { Continue = 1, Prompt = 2, Ok = 3, Unavailable = 4 };
enum class ArrivalAnswer : uint8_t {
  More = 1,
  Welcome = 2,
  Bang = 3,
  NonMemberMenu = 4,
  ForumPrompt = 5,
  NumberedMenu = 6,
  ErrorLine = 7,
};
enum class InForumAnswer : uint8_t {
  ForumPrompt = 1,
  Messages = 2,
  Choice = 3,
  MenuPrompt = 4,
  PressCr = 5,
  NewsFlash = 6,
  SysOpGreeting = 7,
  Sections = 8,
  Waiting = 9,
};
enum class JoinAnswer : uint8_t { Error = 1, Name = 2 };

// The same text as the arrival prompt; searching for it again in the pass buffer gives the place
// where the forum's name starts.
const std::string kWelcome = "\nWelcome to ";
// A "% " line containing this is no refusal: both phases that meet it go on waiting instead of
// failing.
const std::string kBusy = "% LOGCBU";

// The prompts of each phase, in the order they are registered (the first
// that matches wins).
constexpr PromptRow<GoAnswer> kGoPrompts[] = {
    {"? ", GoAnswer::ErrorLine},
    {"% ", GoAnswer::ErrorLine},
    {"temporarily unavail", GoAnswer::Unavailable},
    {"nrecognized", GoAnswer::Unavailable},
    {"hat page is empty", GoAnswer::Unavailable},
    {"ne moment please...", GoAnswer::Reaching},
    {"MORE !", GoAnswer::More},
    {"MORE!", GoAnswer::More},
};
constexpr PromptRow<GoErrorAnswer> kGoErrorPrompts[] = {
    {"ontinue", GoErrorAnswer::Continue},
    {"!", GoErrorAnswer::Prompt},
    {"OK", GoErrorAnswer::Ok},
    {"temporarily unavail", GoErrorAnswer::Unavailable},
    {"nrecognized", GoErrorAnswer::Unavailable},
    {"hat page is empty", GoErrorAnswer::Unavailable},
};
constexpr PromptRow<ArrivalAnswer> kArrivalPrompts[] = {
    {" <CR> for more :", ArrivalAnswer::More},
    {" <CR> !", ArrivalAnswer::More},
    {"\nWelcome to ", ArrivalAnswer::Welcome},
    {"\n!", ArrivalAnswer::Bang},
    {"Non-member's Menu", ArrivalAnswer::NonMemberMenu},
    {"\nForum !", ArrivalAnswer::ForumPrompt},
    {" 1 ", ArrivalAnswer::NumberedMenu},
    {"\n? ", ArrivalAnswer::ErrorLine},
    {"\n% ", ArrivalAnswer::ErrorLine},
};
// "News Flash" only until it has been met once.
constexpr PromptRow<InForumAnswer> kInForumPrompts[] = {
    {"Forum !", InForumAnswer::ForumPrompt},
    {"Messages !", InForumAnswer::Messages},
    {"nter choice !\x07", InForumAnswer::MenuPrompt},
    {"hoice !", InForumAnswer::Choice},
    {"Press <CR>", InForumAnswer::PressCr},
    {"News Flash", InForumAnswer::NewsFlash},
    {"Greetings, SYSOP", InForumAnswer::SysOpGreeting},
    {"Section(s)", InForumAnswer::Sections},
    {"You have", InForumAnswer::Waiting},
};
static_assert(kPromptChar == '\x07', "the menu prompt above ends in the prompt character");

void Status(SessionWindow& w, std::string_view text) { TheOnlineUi().ShowStatus(w, text); }

// In these modes a pause met on arrival also leads to joining; in the others it is only answered
// with a CR.
bool AutomatedPass(PassMode mode) {
  switch (mode) {
    case PassMode::Auto1:
    case PassMode::Auto2:
    case PassMode::SingleForum1:
    case PassMode::SingleForum2:
    case PassMode::Custom: return true;
    default: return false;
  }
}

bool FirstPass(PassMode mode) { return mode == PassMode::Auto1 || mode == PassMode::SingleForum1; }

// The character after "Forum !", read straight from the port: wrong when
// none comes within about two seconds or it is not the prompt character.
bool PromptCharWrong(SessionWindow& w) {
  // The character is taken from the port even when it is the wrong one, so it is logged here to
  // keep the session log complete. The high bit is dropped before comparing: 0x87 counts as 0x07.
  uint8_t c = 0;
  if (!w.Port().GetCharTimeout(c, kPromptCharTicks)) return true;
  c &= 0x7F;
  LogSessionChar(static_cast<char>(c), w.ErrorReporter());
  return c != static_cast<uint8_t>(kPromptChar);
}

// The shorter "hoice !" always arrives before the menu prompt with its
// prompt character can: when that character is the next one waiting, it
// is taken and the match is the menu prompt, so a forum in menu mode is
// not sent CR after CR.
bool PromptCharFollows(SessionWindow& w) {
  // Peeking leaves a character that does not match in place for the normal reading; nothing is
  // waited for, so a prompt character that has not arrived yet gives false.
  uint8_t c = 0;
  if (!w.Port().PeekChar(c) || (c & 0x7F) != static_cast<uint8_t>(kPromptChar)) return false;
  w.PollSession();
  return true;
}

void SysOpInLobby(SessionWindow& w) {
  w.SetSysOpInLobby(true);
  Status(w, "SYSOP In lobby...");
}

// The non-member's menu: the user must join by hand, in the manual
// terminal, which shows the service's text whatever the display was.
void MustJoinManually(SessionWindow& w) {
  w.WaitForText("!");
  ScreenAlert(w, "\a\r\n*** Must join this forum manually ***\r\n    *** Entering Terminal Mode ***\r\n"
                 "*** Press <ESC> to return to auto ***\a");
  ScreenLine(w, "");
  w.SetFlag(kDisplayOff, false);
  TheSession().parts.manualTerminal(w);
}

// What the phases learned, acted on by EnterForum once the capture is closed. "join" brings the
// JOIN command and the full options dialogue, "options" the dialogue alone, and "promptWrong" the
// short command that sets the prompt character, unless "options" is set.
struct EntryFlags {
  bool join = false;
  bool options = false;
  bool promptWrong = false;
};

enum class GoOutcome { Reaching, Failed };

// Sends GO once and waits until the service is on its way to the forum or refuses. Pauses and busy
// lines go round the loop without a second GO, and the prompts are registered again for each wait.
GoOutcome GoPhase(SessionWindow& w, const ForumNode& forum) {
  w.SetWaitTimeout(kStepWaitTimeout);
  SendGo(w, forum.ServicePrefix() + ":" + forum.ForumId());
  for (;;) {
    AddPrompts<GoAnswer>(w, kGoPrompts);
    switch (w.WaitForPrompt<GoAnswer>()) {
      case GoAnswer::ErrorLine: {
        // The match comes at the start of the error line; the rest is read up to its CR so that
        // the busy text can be looked for in the whole line.
        PollUntil(w, [&] { return EndsWith(w.WaitBuffer(), '\r'); });
        if (w.WaitBuffer().find(kBusy) != std::string::npos) continue;
        Status(w, "Forum entry error detected, clearing forum...");
        w.SetWaitTimeout(kGoErrorTimeout);
        AddPrompts<GoErrorAnswer>(w, kGoErrorPrompts);
        // Which answer comes does not matter, since the entry has failed either way. The wait only
        // lets the service finish its error text, under a shorter time-out that is set back
        // afterwards.
        w.WaitForPrompt<GoErrorAnswer>();
        w.SetWaitTimeout(kStepWaitTimeout);
        return GoOutcome::Failed;
      }
      case GoAnswer::Unavailable: return GoOutcome::Failed;
      case GoAnswer::Reaching: return GoOutcome::Reaching;
      case GoAnswer::More: w.SendLine(""); continue;
    }
  }
}

// Only Welcomed leads on to the entry text and the in-forum phase; AtForumPrompt means the prompt
// is already there, so waiting for it again would hang.
enum class ArrivalOutcome { Welcomed, AtForumPrompt, Failed };

ArrivalOutcome ArrivalPhase(SessionWindow& w, const std::string& id, EntryFlags& flags) {
  // The attempt number counts turns of the loop for the status line and sets no limit; pauses,
  // busy lines and welcomes that do not fit each add one.
  for (int attempt = 1;; ++attempt) {
    // Emptied on each turn, so the welcome search below cannot find a line from an earlier turn.
    w.PassBuffer().clear();
    Status(w, "Entering " + id + " (" + std::to_string(attempt) + ")...");
    AddPrompts<ArrivalAnswer>(w, kArrivalPrompts);
    switch (w.WaitForPrompt<ArrivalAnswer>()) {
      case ArrivalAnswer::More:
        if (AutomatedPass(w.StoredPassMode())) flags.join = true;
        w.SendLine("");
        continue;
      case ArrivalAnswer::Welcome: {
        KeptText& pass = w.PassBuffer();
        // Only "Welcome to " has matched so far; the check needs the rest of the line. "Welcome to
        // Gardening, V. 2A" is accepted, while "Welcome to Gardening" has no ", V. " after the
        // name and the wait goes on.
        PollUntil(w, [&] { return EndsWith(pass, '\r') || EndsWith(pass, '\n'); });
        size_t at = pass.find(kWelcome);
        if (at != std::string::npos && pass.view().find(", V. ", at + kWelcome.size()) != std::string::npos)
          return ArrivalOutcome::Welcomed;
        continue;
      }
      case ArrivalAnswer::Bang:
      case ArrivalAnswer::NonMemberMenu:
      case ArrivalAnswer::NumberedMenu:
        MustJoinManually(w);
        return ArrivalOutcome::Failed;
      case ArrivalAnswer::ForumPrompt:
        // A forum prompt with no welcome before it is taken as a sign that the user still has to
        // join.
        flags.join = true;
        flags.promptWrong = PromptCharWrong(w);
        return ArrivalOutcome::AtForumPrompt;
      case ArrivalAnswer::ErrorLine:
        PollUntil(w, [&] { return EndsWith(w.WaitBuffer(), '\r'); });
        if (w.WaitBuffer().find(kBusy) != std::string::npos) continue;
        return ArrivalOutcome::Failed;
    }
  }
}

// The entry text as a message of the MES file, in a 1st pass: a header of
// its own, then the welcome line; the capture stays open for what follows.
void RecordEntryText(SessionWindow& w) {
  // Relies on the pass buffer still holding the welcome line that ended the arrival phase. Without
  // a file name nothing is captured and the buffer is left as it is.
  std::optional<std::string> mes = VisitWorkFile(work_ext::kMessages);
  if (!mes) return;
  OpenCapture(*mes, true, false);
  CaptureMessageHeader("#: 0 S0/Forum Header Announcement", "Pass 1 Header");
  KeptText& pass = w.PassBuffer();
  size_t at = pass.find(kWelcome);
  if (at == std::string::npos || at == 0) return;
  // "\nWelcome to Gardening, V. 2A\r\n" leaves "Gardening, V. 2A"; the opening words are put back
  // when the line is written, without the line break before them.
  std::string rest(pass.view().substr(at + kWelcome.size()));
  while (!rest.empty() && (rest.back() == '\r' || rest.back() == '\n')) rest.pop_back();
  if (rest.find("Greetings, SYSOP") != std::string::npos) SysOpInLobby(w);
  CaptureLine("Welcome to " + rest);
  pass.clear();
}

// Answers what the forum shows after its welcome until a prompt is reached. Announcements only
// leave a note and the wait goes on; the forum prompt and the menu prompt end the phase.
void InForumPhase(SessionWindow& w, EntryFlags& flags) {
  bool newsSeen = false;
  for (;;) {
    w.SetWaitTimeout(kStepWaitTimeout);
    for (const PromptRow<InForumAnswer>& row : kInForumPrompts)
      if (row.prompt != InForumAnswer::NewsFlash || !newsSeen) w.AddPrompt(row.text, row.prompt);
    InForumAnswer answer = w.WaitForPrompt<InForumAnswer>();
    // Must come before the switch: a plain choice prompt is answered with a CR, the menu prompt is
    // not.
    if (answer == InForumAnswer::Choice && PromptCharFollows(w)) answer = InForumAnswer::MenuPrompt;
    switch (answer) {
      case InForumAnswer::ForumPrompt:
        flags.promptWrong = PromptCharWrong(w);
        return;
      case InForumAnswer::Messages:
      case InForumAnswer::Choice:
        // The forum stopped at a menu, so its options are not the ones the steps need. The CR
        // moves on from there, and the dialogue is run later.
        flags.options = true;
        w.SendLine("");
        continue;
      case InForumAnswer::MenuPrompt:
        flags.options = true;
        return;
      case InForumAnswer::PressCr:
        flags.join = true;
        w.SendLine("");
        continue;
      case InForumAnswer::NewsFlash:
        newsSeen = true;
        continue;
      case InForumAnswer::SysOpGreeting:
        if (ForumNode* forum = CurrentForum()) forum->SetIsSysOp(true);
        SysOpInLobby(w);
        continue;
      case InForumAnswer::Sections: {
        w.PassBuffer().clear();
        // With the buffer emptied just before, it holds only what follows "Section(s)" up to the
        // end of the line.
        w.WaitForChar('\n');
        std::string selection(w.PassBuffer().view().substr(0, kSelectionLength));
        // The cast to unsigned char is needed because toupper is undefined for negative values,
        // which characters above 127 can have.
        for (char& c : selection) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        NormaliseSectionList(selection);
        // Cut a second time, so the stored text keeps to 40 characters whatever the normalising
        // did to its length.
        TheForumVisit().sectionSelection = selection.substr(0, kSelectionLength);
        continue;
      }
      case InForumAnswer::Waiting:
        TheForumVisit().waitingAnnounced = true;
        continue;
    }
    return;
  }
}

// Both answers end in waiting for the forum prompt; after an error line no name is sent. "ame"
// matches "Name" and "name" alike, and with no host record an empty line is sent as the name.
void Join(SessionWindow& w) {
  w.SendLine("JOIN");
  w.AddPrompt("% ", JoinAnswer::Error);
  w.AddPrompt("ame", JoinAnswer::Name);
  if (w.WaitForPrompt<JoinAnswer>() == JoinAnswer::Name) {
    const HostRecord* host = CurrentHost();
    w.SendLine(host ? host->UserName() : std::string());
    w.WaitForText("(Y or N)");
    w.SendLine("Y");
  }
  w.WaitForText("Forum !");
}

}  // namespace

// The current forum is set before the null test, so an unknown id also clears the one from the
// last visit. No command goes to the service until the id has been found.
EntryResult EnterForum(SessionWindow& w, std::string_view forumId) {
  w.SetForumLabel("");
  ForumNode* forum = FindForum(forumId);
  SetCurrentForum(forum);
  if (!forum) return EntryResult::NotInList;
  const std::string id(forumId);
  BeginForumVisit(WorkFileBase(*forum));
  talk::StartStepTimer(w);
  Status(w, "GOing to " + id + "...");
  w.SetForumLabel(id);
  // Cleared for each entry, so a greeting from the last forum does not count for this one.
  w.SetSysOpInLobby(false);
  AllowHostTransfers(w, false);
  EntryFlags flags;

  if (GoPhase(w, *forum) == GoOutcome::Failed) return EntryResult::NotEntered;
  ArrivalOutcome arrival = ArrivalPhase(w, id, flags);
  if (arrival == ArrivalOutcome::Failed) return EntryResult::NotEntered;
  if (arrival == ArrivalOutcome::Welcomed) {
    Status(w, "Processing forum entry");
    if (FirstPass(w.StoredPassMode())) RecordEntryText(w);
    InForumPhase(w, flags);
  }
  // Ends the capture RecordEntryText may have left open, before the join and options dialogues, so
  // their text stays out of the message file.
  OpenCapture("", false, false);

  if (flags.join) Join(w);
  if (flags.join || flags.options) SetForumOptions(w);
  if (!flags.options && flags.promptWrong) {
    w.SendLine("OPT;CHA;P");
    w.WaitForText("New prompt: ");
    // The character is sent in caret form: 0x07 with 0x40 added is 0x47, the letter G, so the line
    // reads "^G".
    w.SendLine(std::string("^") + static_cast<char>(kPromptChar | 0x40));
    WaitServicePrompt(w);
  }
  w.SetWaitTimeout(kStepWaitTimeout);
  w.SendLine("OPT;EDI EDIT;PAU N;S");
  WaitServicePrompt(w);

  // Looked up afresh after the dialogues, and null is allowed for below. The SysOp mark is written
  // both ways, so a forum that no longer greets the user as SysOp loses it.
  forum = CurrentForum();
  if (w.SysOpInLobby()) {
    if (forum) forum->SetIsSysOp(true);
    if (forum && !forum->NoSysOpStats()) SysOpStatistics(w);
  } else if (forum) {
    forum->SetIsSysOp(false);
  }
  return EntryResult::InForum;
}

EntryResult GoForum(SessionWindow& w, std::string_view forumId) {
  // A script's EN in the middle of a visit must not lose what the visit
  // changed in its forum's record (one-shot settings cleared, pending bits).
  if (ForumNode* visiting = CurrentForum(); visiting && visiting->RecordIndex() >= 0) SaveForumRecord(visiting);
  LoadForums();
  EntryResult r = EnterForum(w, forumId);
  // A forum that is in the list but could not be entered returns here too; only an unknown id gets
  // a node made for it.
  if (r != EntryResult::NotInList) return r;
  ForumNode node;
  std::string title(forumId.substr(0, 40));
  for (char& c : title) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  node.SetTitle(title);
  size_t colon = title.find(':');
  if (colon != std::string::npos) {
    // "abc:gardening" gives the prefix ABC and the id GARDENING. The prefix is cut to 3 characters
    // and the id to 20; without a colon the prefix is CIS.
    node.SetServicePrefix(title.substr(0, std::min<size_t>(colon, 3)));
    node.SetForumId(title.substr(colon + 1, 20));
  } else {
    node.SetForumId(title.substr(0, 20));
    node.SetServicePrefix("CIS");
  }
  // Copied before the node is moved into the list, since a moved-from node may no longer hold it.
  // The second try needs this form, in upper case and without the prefix, because that is the id
  // the new node carries.
  std::string id = node.ForumId();
  ForumNodeList().push_front(std::move(node));
  return EnterForum(w, id);
}

}  // namespace kv
