// GO to a forum and the forum's entry dialogue: what GO answers (the
// forum unavailable, an error line, pages, busy notices), the notice that
// the forum is being reached, and the arrival: a member's welcome (the
// SysOp's greeting, the news flash, the sections line, the waiting
// messages) before the forum prompt, or a visitor's way in.

#include <string>

#include "tools/hostsim/forums.h"
#include "tools/hostsim/session.h"

namespace kv::hostsim {

namespace {

constexpr int64_t kBusyRetryMs = 2000;  // between two "% LOGCBU" notices
const std::string kBusy = "\r\n% LOGCBU - Forum busy, trying again\r\n";


// The member's (or visitor's) welcome: the welcome line with the forum's
// version, and what follows it up to the prompt.
std::string Welcome(Session& s, const ForumSpec& f) {
  std::string text;
  for (const std::string& line : f.notice) text += "\r\n" + line + "\r\n";
  text += "\r\nWelcome to " + f.title + ", V. " + f.version + "\r\n";
  if (f.sysop) text += "Greetings, SYSOP.\r\n";
  for (const std::string& line : f.welcome) text += line + "\r\n";
  if (!f.news.empty()) text += "\r\nNews Flash: " + f.news + "\r\n";
  const ForumUser& u = UserOf(s, f);
  if (f.showsSelection) {
    std::string list;
    for (int n : u.selected) list += (list.empty() ? "" : " ") + std::to_string(n);
    text += "\r\nSection(s): " + (list.empty() ? std::string() : "[" + list + "]") + "\r\n";
  }
  if (f.waiting > 0) text += "\r\nYou have " + std::to_string(f.waiting) + " message(s) waiting.\r\n";
  return text;
}

// A line where only an empty one is right (a page, a pause): anything else
// is an error and the same prompt again.
void AskForEnter(Session& s, const std::string& prompt, const std::string& where,
                 std::function<void(Session&)> then) {
  s.Ask(prompt, [prompt, where, then](Session& s2, const std::string& line) {
    if (!line.empty()) {
      s2.world().transcript.Error("\"" + line + "\" at " + where + ", where only <CR> goes on");
      AskForEnter(s2, prompt, where, then);
      return;
    }
    then(s2);
  });
}

void InForumPrompt(Session& s, const ForumSpec& f) {
  s.SetArea(kForumArea);
  if (f.entryPrompt.empty()) {
    s.Prompt();
    return;
  }
  AskForEnter(s, f.entryPrompt, "the entry prompt of " + f.id, [](Session& s2) { s2.Prompt(); });
}

void VisitorArrives(Session& s, const ForumSpec& f, int page) {
  switch (f.join) {
    case ForumSpec::Join::Manual:
      s.Event("forum " + f.id + ": a visitor, at the non-member's menu");
      s.SetArea(kForumVisitorArea);
      s.Answer("\r\n" + f.title + " Non-member's Menu\r\n\r\n 1 Join this forum\r\n 2 Leave the forum\r\n");
      s.Prompt();
      return;
    case ForumSpec::Join::Prompt:
      s.Event("forum " + f.id + ": a visitor, at the forum prompt");
      s.SetArea(kForumArea);
      s.Prompt();
      return;
    case ForumSpec::Join::Pages:
      if (page < f.pages) {
        AskForEnter(s,
                    "\r\n" + f.title + " is open to its members; visitors may read " + "its introduction (page " +
                        std::to_string(page + 1) + ").\r\nPress <CR> for more :",
                    "a visitor's page of " + f.id, [&f, page](Session& s2) { VisitorArrives(s2, f, page + 1); });
        return;
      }
      s.Event("forum " + f.id + ": a visitor, after " + std::to_string(f.pages) + " page(s)");
      s.Answer(Welcome(s, f));
      InForumPrompt(s, f);
      return;
    case ForumSpec::Join::Press:
      s.Event("forum " + f.id + ": a visitor, asked to press <CR>");
      s.Answer(Welcome(s, f) + "\r\nYou are visiting this forum; members may join at the forum prompt.\r\n");
      AskForEnter(s, PausePrompt(s), "the visitor's pause of " + f.id, [&f](Session& s2) {
        s2.SetArea(kForumArea);
        s2.Prompt();
      });
      return;
  }
}

// fromMs: when the notice that the forum is being reached goes out.
void Arrive(Session& s, const ForumSpec& f, int64_t fromMs) {
  for (int i = 0; i < f.arrivalBusy; ++i) s.AnswerLater(kBusy, fromMs + kBusyRetryMs * (i + 1));
  const int64_t after = fromMs + kBusyRetryMs * f.arrivalBusy;
  if (!f.arrivalError.empty()) {
    s.Event("forum " + f.id + ": error line at arrival");
    s.AnswerLater("\r\n? " + f.arrivalError + "\r\n", after);
    s.Prompt();
    return;
  }
  SetCurrentForumSpec(s, &f);
  // The area is the forum's from here, so the prompts carry its character.
  s.SetArea(kForumArea);
  if (!UserOf(s, f).member) {
    if (after > 0) s.AnswerLater("", after);
    VisitorArrives(s, f, 0);
    return;
  }
  s.Event("forum " + f.id + ": a member arrives");
  s.AnswerLater(Welcome(s, f), after);
  InForumPrompt(s, f);
}

void Reach(Session& s, const ForumSpec& f) {
  for (int i = 0; i < f.goBusy; ++i) s.AnswerLater(kBusy, kBusyRetryMs * (i + 1));
  const int64_t reached = kBusyRetryMs * f.goBusy;
  s.AnswerLater("\r\nOne moment please...\r\n", reached);
  Arrive(s, f, reached);
}

void GoPages(Session& s, const ForumSpec& f, int page) {
  if (page >= f.goPages) {
    Reach(s, f);
    return;
  }
  AskForEnter(s, "\r\nOn the way to " + f.title + " (page " + std::to_string(page + 1) + ")\r\nMORE !",
              "a page on the way to " + f.id, [&f, page](Session& s2) { GoPages(s2, f, page + 1); });
}

}  // namespace

bool ResolveForumGo(Session& s, const std::string& target) {
  // "CIS:IBMNET", ":IBMNET" (a forum without its service prefix) or "IBMNET".
  std::string id = target;
  std::string prefix;
  size_t colon = target.find(':');
  if (colon != std::string::npos) {
    prefix = target.substr(0, colon);
    id = target.substr(colon + 1);
  }
  if (!prefix.empty() && prefix != "CIS") return false;
  const ForumSpec* f = FindForumSpec(s.world().fixture.forums, id);
  if (!f) return false;
  s.Event("GO " + f->id + (s.Slashed() ? " as \"/GO\"" : " as \"GO\", without the slash") +
          (prefix.empty() && colon != std::string::npos ? ", with an empty prefix" : ""));
  // A GO that does not get there: the answer, and the prompt the user was at.
  std::string refusal;
  switch (f->go) {
    case ForumSpec::Go::Ok: break;
    case ForumSpec::Go::Unavailable: refusal = f->title + " is temporarily unavailable, please try later"; break;
    case ForumSpec::Go::Unrecognized: refusal = "Unrecognized service name " + f->id; break;
    case ForumSpec::Go::Empty: refusal = "That page is empty"; break;
    case ForumSpec::Go::Error: refusal = "% " + f->goError; break;
  }
  if (refusal.empty()) {
    GoPages(s, *f, 0);
    return true;
  }
  s.Answer("\r\n" + refusal + "\r\n");
  s.Prompt();
  return true;
}

}  // namespace kv::hostsim
