/*
 * Plays a scripted dialogue with the service: each line sent is followed by a wait for its answer,
 * so nothing is typed ahead of the menu it is meant for. ProfilePass sets the mail options first,
 * then enters the profile menus and hands the rows of the table to RunRow in order. Answers are
 * not examined beyond the awaited text, so the table's order alone keeps choices and menus in
 * step.
 */
#include "passes/profile_pass.h"

#include <cstdint>
#include <string>

#include "datafiles/host_database.h"
#include "passes/navigation.h"
#include "passes/pass_steps.h"
#include "passes/service_steps.h"
#include "session/online_ui.h"
#include "session/session_window.h"
#include "shared/config/config.h"

namespace kv {

namespace {

// One row of the profile dialogue: a line sent and the answer awaited,
// then, when the row has one, a second line and its answer. A wait of
// nullptr is the menu-choice wait (WaitMenuChoice).
struct ProfileRow {
  // What the row's second line is: a fixed text, or the log-on style
  // ("1", brief, when the configuration asks for the brief log-on, else
  // "4").
  enum class Then : uint8_t { Nothing, Text, LogOnStyle };
  const char* send;
  const char* waitFor;
  Then then = Then::Nothing;
  // Must be set when then is Text, since RunRow builds a std::string from it; a LogOnStyle row
  // leaves it null.
  const char* thenSend = nullptr;
  const char* thenWaitFor = nullptr;
  // Host-started transfers are taken during the second wait.
  bool hostTransfers = false;
};

using Then = ProfileRow::Then;

constexpr const char* kChoice = nullptr;
constexpr const char* kChanged = "changed!";
constexpr const char* kOice = "oice!";

// Each number answers the menu the rows before it led to, so moving or dropping a row changes what
// the later ones select. Row 5, for example, sends "2", waits for "changed!", sends "2" again and
// waits for the menu choice.
constexpr ProfileRow kRows[] = {
    /* 1 */ {"1", kChoice},
    /* 2 */ {"2", kChoice},
    /* 3 */ {"2", kChoice},
    /* 4 */ {"1", kChanged, Then::LogOnStyle, nullptr, kChoice},
    /* 5 */ {"2", kChanged, Then::Text, "2", kChoice},
    /* 6 */ {"4", kChanged, Then::Text, "1", kChoice},
    /* 7 */ {"5", kChanged, Then::Text, "1", kChoice},
    /* 8 */ {"6", kChanged, Then::Text, "2", kChoice},
    /* 9 */ {"", kChoice},
    /* 10 */ {"3", kChoice},
    /* 11 */ {"1", kChanged, Then::Text, "2", kChoice},
    /* 12 */ {"2", kChanged, Then::Text, "1", "page!"},
    /* 13 */ {"", kChoice},
    /* 14 */ {"3", kChanged, Then::Text, "2", kChoice},
    /* 15 */ {"4", kChanged, Then::Text, "1", kChoice},
    /* 16 */ {"5", kChanged, Then::Text, "1", kChoice},
    /* 17 */ {"", kOice},
    /* 18 */ {"4", kOice},
    /* 19 */ {"1", kChanged, Then::Text, "1", "page!", true},
    /* 20 */ {"", kOice},
    /* 21 */ {"3", "page:", Then::Text, "23", kOice},
    /* 22 */ {"4", kChanged, Then::Text, "1", kOice},
    /* 23 */ {"5", kChanged, Then::Text, "2", kOice},
    /* 24 */ {"6", kChanged, Then::Text, "1", kOice},
    /* 25 */ {"7", kChanged, Then::Text, "1", kOice},
    /* 26 */ {"8", kChanged, Then::Text, "3", kOice},
    /* 27 */ {"9", "value:", Then::Text, "0", kOice},
    /* 28 */ {"10", kChanged, Then::Text, "2", kOice},
    /* 29 */ {"11", kChanged, Then::Text, "2", kOice},
    /* 30 */ {"", kOice},
    /* 31 */ {"5", kOice},
    /* 32 */ {"1", kChanged, Then::Text, "1", kOice},
    /* 33 */ {"2", kChanged, Then::Text, "1", kOice},
    /* 34 */ {"3", kChanged, Then::Text, "2", kOice},
    /* 35 */ {"4", kChanged, Then::Text, "2", kOice},
    /* 36 */ {"", kOice},
};
// Stops the build when a row is lost or added; it cannot notice two rows swapped.
static_assert(std::size(kRows) == 36);

void Await(SessionWindow& w, const char* text) {
  // Compares pointers, not text: kChoice is null, so a null never reaches WaitForText.
  if (text == kChoice) WaitMenuChoice(w);
  else w.WaitForText(text);
}

void RunRow(SessionWindow& w, const ProfileRow& row) {
  w.SendLine(row.send);
  Await(w, row.waitFor);
  // Without this return a one-line row would go on to build a string from its null thenSend.
  if (row.then == Then::Nothing) return;
  const std::string second = row.then == Then::LogOnStyle ? (Config().BriefLogOn() ? "1" : "4") : row.thenSend;
  bool allowedBefore = w.Flag(kHostTransferAllowed);
  // Raised before the second line goes out, so a transfer the host starts at once is already
  // allowed.
  if (row.hostTransfers) w.SetFlag(kHostTransferAllowed, true);
  w.SendLine(second);
  Await(w, row.thenWaitFor);
  // Restores the earlier value rather than false, so a window that already allowed transfers still
  // does.
  if (row.hostTransfers) w.SetFlag(kHostTransferAllowed, allowedBefore);
}

void MailOptions(SessionWindow& w) {
  TheOnlineUi().ShowStatus(w, "Setting Mail options");
  // Straight, not through SendGo; GO commands after it go with the slash.
  w.SendLineEcho("GO MAIL");
  ClearFirstGo();
  w.WaitForText("!");
  const HostRecord* host = CurrentHost();
  // With no host record or an empty user name only the address entry is left out; the settings
  // below are still sent.
  if (host && !host->UserName().empty()) {
    // Copied before the first wait, so the dialogue below does not read the host record again.
    const std::string name = host->UserName(), id = host->UserId();
    w.SendLineEcho("ADDRESS INSERT");
    w.WaitForChar(':');
    w.SendLine(name);
    w.WaitForChar(':');
    w.SendLine(id);
    w.WaitForChar(':');
    w.SendLine("");
    w.WaitForText("!");
  }
  w.SendLineEcho("SET RETAIN YES");
  w.WaitForText("!");
  w.SendLineEcho("SET EDITOR NOLINE");
  w.WaitForText("!");
  w.SendLineEcho("SET");
  w.WaitForText("!");
  for (const char* line : {"2", "3", "", "Y"}) {
    w.SendLine(line);
    w.WaitForText("!");
  }
}

}  // namespace


void ProfilePass(SessionWindow& w) {
  MailOptions(w);
  TheOnlineUi().ShowStatus(w, "Setting system-wide profile");
  w.SendLineEcho("/GO PROFILE");
  w.WaitForText("!");
  for (const ProfileRow& row : kRows) RunRow(w, row);
  w.SendLine("EXIT");
  w.WaitForChar('!');
  w.SendLine("1");
  w.WaitForChar('!');
  // Called through its slot, and only after the last "!" has arrived, so the index step starts
  // from a finished profile dialogue.
  ThePassSteps().fetchForumIndex(w);
}

}  // namespace kv
