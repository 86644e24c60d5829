/*
 * Sends the commands that delete, hold or change messages and move the high-message pointer,
 * answering the service's questions in their fixed order. The read actions cut their fields from
 * the argument first, then pass ReadAction a small function that holds the dialogue of their own
 * command. ReadAction opens the message, runs that function and leaves the message again. The
 * functions return only when a prompt has come back, so the next command can follow at once.
 */
#include "passes/message_maintenance.h"

#include <functional>
#include <string>

#include "datafiles/forum_database.h"
#include "passes/request_lines.h"
#include "passes/request_step.h"
#include "passes/step.h"
#include "passes/step_waits.h"
#include "passes/work_files.h"
#include "session/online_ui.h"
#include "session/session_window.h"
#include "shared/helpers.h"

namespace kv {

namespace {

enum class DeleteAnswer : uint8_t { Question = 1, Prompt = 2 };
enum class ReadAnswer : uint8_t { ReadAction = 1, Prompt = 2 };

constexpr PromptRow<DeleteAnswer> kDeletePrompts[] = {{"N)", DeleteAnswer::Question},
                                                       {kServicePrompt, DeleteAnswer::Prompt}};
const std::string kReadActionPrompt = std::string("Read action !") + kPromptChar;

// Longer fields are cut, shorter ones are not padded, and an empty field stays empty:
// Field("4567;12345", 2, 4) gives "1234".
std::string Field(std::string_view arg, int n, size_t width) { return NthField(arg, n).substr(0, width); }

std::string OrNo(std::string text) { return text.empty() ? "N" : text; }

bool IsYes(std::string_view field) { return !field.empty() && (field[0] == 'Y' || field[0] == 'y'); }

// REA NUM: the message, then its read-action prompt; the action; back at
// the read-action prompt, "M" or (deleteAfter) "DEL"; then the service
// prompt. A message that cannot be read brings the service prompt back at
// once: nothing more is sent.
void ReadAction(SessionWindow& w, std::string_view number, const std::function<void()>& action, bool deleteAfter) {
  // This must come before REA, because it may send a command of its own and wait for its prompt.
  SetReadPauseOnce(w);
  w.SendLineEcho("REA NUM:" + std::string(number));
  w.AddPrompt(kReadActionPrompt, ReadAnswer::ReadAction);
  w.AddPrompt(kServicePrompt, ReadAnswer::Prompt);
  if (w.WaitForPrompt<ReadAnswer>() == ReadAnswer::Prompt) return;
  action();
  // The action sends its last answer without waiting for the result; this wait takes it, so DEL or
  // M is not sent into an unfinished dialogue.
  w.WaitForText(kReadActionPrompt);
  if (deleteAfter) {
    w.SendLineEcho("DEL");
  } else {
    w.SendLine("M");
  }
  WaitServicePrompt(w);
}

}  // namespace

int DeleteRequests(SessionWindow& w) {
  RequestFileStep file;
  // A file that does not open ends the step before any status is shown or command sent.
  if (int rc = file.Open(work_ext::kDeletes)) return rc;
  TheOnlineUi().ShowStatus(w, "Deleting messages");
  std::string number;
  while (file.NextItem(ParseDeleteLine, number)) SendConfirmedDelete(w, "MESS;DEL " + number + ";T");
  // A read error keeps the file and its bit: its lines are still wanted.
  return file.Finish(true, kPendingDeletes);
}

void SendConfirmedDelete(SessionWindow& w, std::string_view command) {
  w.SendLine(command);
  AddPrompts<DeleteAnswer>(w, kDeletePrompts);
  // Without the question the service prompt has already been matched, so another wait for it here
  // would find nothing to end it.
  if (w.WaitForPrompt<DeleteAnswer>() == DeleteAnswer::Question) {
    w.SendLine("Y");
    WaitServicePrompt(w);
  }
}

void SetHighMessage(SessionWindow& w, std::string_view number) {
  w.SendLine("HI " + std::string(number));
  WaitServicePrompt(w);
}

void SetHighLatest(SessionWindow& w) {
  w.SendLine("HIGH;L");
  WaitServicePrompt(w);
}

void SetReadPauseOnce(SessionWindow& w) {
  ForumVisit& visit = TheForumVisit();
  if (visit.readPauseChanged) return;
  // Marked before the command goes out, so a wait that is left early does not cause a second
  // change in the same visit.
  visit.readPauseChanged = true;
  w.SendLineEcho("OPT;PAU A;S");
  w.WaitForText("!");
}

void HoldMessage(SessionWindow& w, std::string_view arg) {
  // The value comes first here and the message number second, unlike the other read actions:
  // "12;4567" sends REA NUM:4567, then HOLD 12.
  const std::string value = Field(arg, 1, 4);
  ReadAction(w, Field(arg, 2, 10), [&] { w.SendLine("HOLD " + value); }, false);
}

void ChangeSubject(SessionWindow& w, std::string_view arg) {
  const std::string section = Field(arg, 2, 4), subject = Field(arg, 3, 40);
  ReadAction(w, Field(arg, 1, 10), [&] {
    w.SendLine("CHA");
    w.WaitForText("# :");
    w.SendLineEcho(section);
    w.WaitForText("subject:");
    w.SendLineEcho(subject);
  }, false);
}

void ReadActionFma(SessionWindow& w, std::string_view arg) {
  const std::string answer = Field(arg, 2, 60);
  ReadAction(w, Field(arg, 1, 10), [&] {
    w.SendLine("FMA");
    w.WaitForText("same):");
    // An empty answer goes out as an empty line; only the delete field falls back to "N".
    w.SendLineEcho(answer);
  }, IsYes(OrNo(Field(arg, 3, 3))));
}

void ReadActionFmb(SessionWindow& w, std::string_view arg) {
  // With "4567;ALL;;y;Y" the first answer becomes "N", the second goes out as "y", and the fifth
  // field has the message deleted afterwards.
  const std::string to = Field(arg, 2, 60), first = OrNo(Field(arg, 3, 3)), second = OrNo(Field(arg, 4, 3));
  ReadAction(w, Field(arg, 1, 10), [&] {
    w.SendLine("FMB");
    w.WaitForText("To:");
    w.SendLineEcho(to);
    w.WaitForText("message?");
    w.SendLineEcho(first);
    w.WaitForText("message?");
    w.SendLineEcho(second);
  }, IsYes(OrNo(Field(arg, 5, 3))));
}

}  // namespace kv
