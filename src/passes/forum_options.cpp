/*
 * Walks the service's options menu from "OPT" back to the forum prompt, sending one fixed answer
 * at a time and waiting for the text that shows the next may follow. Two tables hold the fixed
 * rows; the forum name and the prompt character between them are sent by hand. The row order is
 * the menu's own, so a row moved or left out puts the later answers at the wrong question.
 */
#include "passes/forum_options.h"

#include <string>

#include "datafiles/forum_database.h"
#include "passes/step.h"
#include "session/online_ui.h"
#include "session/session_window.h"

namespace kv {

namespace {

// What each row of the dialogue sends and then waits for.
struct OptionsRow {
  const char* send;
  const char* waitFor;
};

// Rows 1 to 7, then (row 8, the forum name, only when the record has one)
// rows 9 to 21; the prompt character (row 10) goes straight to the port.
constexpr OptionsRow kBeforeName[] = {
    {"OPT", "choice !"}, {"1", "choice !"}, {"1", "choice !"}, {"2", "choice:"},
    {"3", "choice !"},   {"3", "you:"},     {"N", "choice !"},
};
constexpr OptionsRow kPromptRow = {"5", "New prompt:"};
// A menu number and the answer to it are separate rows: "10" waits for the yes or no question, and
// the next row answers NO. The last row sends a bare CR.
constexpr OptionsRow kAfterPrompt[] = {
    {"6", "choice:"},    {"2", "choice !"},   {"9", "(L)ist:"},  {"C", "choice !"},  {"10", "YES or NO"},
    {"NO", "choice !"},  {"11", "YES or NO"}, {"NO", "choice !"}, {"12", "(S)hort:"}, {"L", "choice !"},
    {"", "for help:"},
};

enum class NameAnswer : uint8_t { Disabled = 1, Name = 2 };
enum class LeaveAnswer : uint8_t { Forum = 1, Pause = 2 };

void Row(SessionWindow& w, const OptionsRow& row) {
  w.SendLine(row.send);
  w.WaitForText(row.waitFor);
}

}  // namespace

void SetForumOptions(SessionWindow& w) {
  TheOnlineUi().ShowStatus(w, "Setting forum options");
  for (const OptionsRow& row : kBeforeName) Row(w, row);
  ForumNode* forum = CurrentForum();
  std::string name = forum ? forum->ForumName() : std::string();
  if (!name.empty()) {
    w.SendLine("4");
    w.AddPrompt("disabled name chang", NameAnswer::Disabled);
    w.AddPrompt("name:", NameAnswer::Name);
    // When names cannot be changed, none is sent, and both cases go on to the same choice prompt.
    if (w.WaitForPrompt<NameAnswer>() == NameAnswer::Name) w.SendLine(name);
    w.WaitForText("choice !");
  }
  Row(w, kPromptRow);
  std::string promptSetting = "^";
  promptSetting += static_cast<char>(kPromptChar | 0x40);
  // PutString gets the CR explicitly, so "^G" and its line end go out together.
  w.Port().PutString(promptSetting + "\r");
  w.WaitForText("choice !");
  for (const OptionsRow& row : kAfterPrompt) Row(w, row);
  w.SendLine("P");
  for (;;) {
    w.AddPrompt("Forum !", LeaveAnswer::Forum);
    w.AddPrompt("Press <CR>", LeaveAnswer::Pause);
    if (w.WaitForPrompt<LeaveAnswer>() == LeaveAnswer::Forum) break;
    w.SendLine("");
  }
  // Set last, once the forum prompt is back.
  TheForumVisit().forumOptionsSet = true;
}

}  // namespace kv
