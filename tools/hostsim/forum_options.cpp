// A forum's options, two ways: OPT alone opens the options menu with its
// session settings, one question at a time; OPT followed by a chain
// ("OPT;CHA;P", "OPT;EDI EDIT;PAU N;S", "OPT;SS 1,2;P") sets them by
// command, P keeping them and S for this session only.

#include <cctype>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tools/hostsim/forums.h"
#include "tools/hostsim/session.h"
#include "tools/hostsim/text.h"

namespace kv::hostsim {

namespace {

// Reads the visit's forum without a null check, so a handler here may run only after
// SetCurrentForumSpec has stored a forum.
const ForumSpec& Forum(Session& s) { return *CurrentForumSpec(s); }

// Only writes the event. A setting kept in ForumUser, such as the prompt character, is stored by
// the caller before this call.
void Changed(Session& s, const std::string& what) { s.Event("forum " + Forum(s).id + ": option " + what); }

// Declared ahead because the menus call each other in a circle: the options menu opens the
// settings, whose questions lead back to the settings and from there to the options menu.
void MainMenu(Session& s, bool changed);
void SessionSettings(Session& s, bool full);

// A question of the settings: the answers it takes (upper-cased) and what
// each one sets.
void Question(Session& s, const std::string& prompt, const std::string& option, std::vector<std::string> answers) {
  // The captures are copies, so the handler does not depend on this call's parameters still being
  // alive.
  s.Ask(prompt, [prompt, option, answers](Session& s2, const std::string& line) {
    std::string a = Upper(Trim(line));
    for (const std::string& ok : answers) {
      if (a != ok) continue;
      // The answer goes into the event and nowhere else. Setting 2 answered with "3" logs "option
      // message order = 3" and leaves ForumUser as it was.
      Changed(s2, option + " = " + a);
      SessionSettings(s2, false);
      return;
    }
    s2.world().transcript.Error("options: \"" + line + "\" is not an answer to \"" + Trim(prompt) + "\"");
    s2.Answer("% Invalid answer\r\n");
    // Asks the same question again until an answer matches. None of the lists holds an empty
    // answer, so an empty line is refused too.
    Question(s2, prompt, option, answers);
  });
}

// The caller passes in what follows a good answer: the settings submenu returns to itself, while
// the CHA command shows the options prompt. A bad answer repeats the question with the same
// continuation.
void NewPrompt(Session& s, std::function<void(Session&)> then) {
  s.Ask("\r\nNew prompt: ", [then](Session& s2, const std::string& line) {
    std::string pc;
    if (!ParsePromptChar(line, pc)) {
      s2.world().transcript.Error("options: \"" + line + "\" is no prompt character (^X, one character or none)");
      s2.Answer("% Invalid prompt character\r\n");
      NewPrompt(s2, then);
      return;
    }
    // Stored before the continuation runs, because the next prompt is built from this record
    // through PromptChar.
    UserOf(s2, Forum(s2)).promptChar = pc;
    Changed(s2, "prompt character = " + ShowPromptChar(pc));
    then(s2);
  });
}

const char* const kSettingsMenu =
    "\r\nSession Settings\r\n\r\n"
    " 1 Command mode\r\n 2 Message order\r\n 3 Messages written by you\r\n 4 Your name\r\n"
    " 5 Prompt character\r\n 6 Editor\r\n 7 Page length\r\n 8 Line width\r\n 9 Message display\r\n"
    "10 High message pointers\r\n11 Blank lines\r\n12 Header display\r\n";

// The settings submenu; an empty line goes back to the options menu.
void SessionSettings(Session& s, bool full) {
  // The list of settings is shown only on arrival from the options menu. After an answer just the
  // prompt follows, built afresh so that a new prompt character shows at once.
  s.Ask(std::string(full ? kSettingsMenu : "") + MenuPrompt(s), [](Session& s2, const std::string& line) {
    std::string a = Upper(Trim(line));
    ForumUser& u = UserOf(s2, Forum(s2));
    if (a.empty()) return MainMenu(s2, true);
    if (a == "1") {
      // From here on ForumPrompt gives the short "Forum !" and MenuChoice refuses the digits. No
      // setting in this menu turns menu mode back on.
      u.menuMode = false;
      Changed(s2, "command mode");
      return SessionSettings(s2, false);
    }
    if (a == "2")
      return Question(s2, "\r\nMessage order: 1 Oldest first, 2 Newest first, 3 By thread\r\nEnter choice: ",
                      "message order", {"1", "2", "3"});
    if (a == "3") return Question(s2, "\r\nShow the messages written by you:", "own messages", {"Y", "N"});
    if (a == "4") {
      // The fixture decides this for each forum. When changes are disabled the name is never asked
      // for, and the user stays in the settings.
      if (!Forum(s2).nameChange) {
        s2.Answer("\r\nThe SysOp has disabled name changes in this forum.\r\n");
        return SessionSettings(s2, false);
      }
      return s2.Ask("\r\nYour name is " + u.name + ".\r\nNew name: ", [](Session& s3, const std::string& name) {
        UserOf(s3, Forum(s3)).name = Trim(name);
        Changed(s3, "name = \"" + Trim(name) + "\"");
        SessionSettings(s3, false);
      });
    }
    if (a == "5") return NewPrompt(s2, [](Session& s3) { SessionSettings(s3, false); });
    if (a == "6")
      return Question(s2, "\r\nEditor: 1 Line editor, 2 Full-screen editor\r\nEditor choice:", "editor", {"1", "2"});
    if (a == "7") return Question(s2, "\r\nLines per page, 0 for no pauses:", "page length", {"0", "24"});
    if (a == "8") return Question(s2, "\r\nLine width:", "line width", {"80", "132"});
    if (a == "9") return Question(s2, "\r\nMessage display (C)ontinuous or (L)ist:", "display", {"C", "L"});
    if (a == "10")
      return Question(s2, "\r\nUse high message pointers, YES or NO: ", "high message pointers", {"YES", "NO"});
    if (a == "11") return Question(s2, "\r\nSkip blank lines, YES or NO: ", "blank lines", {"YES", "NO"});
    if (a == "12") return Question(s2, "\r\nHeader display (L)ong or (S)hort:", "headers", {"L", "S"});
    s2.world().transcript.Error("options: no setting \"" + line + "\"");
    s2.Answer("% Invalid choice\r\n");
    SessionSettings(s2, false);
  });
}

// The options menu: "1" the settings, P keeps what changed, S keeps it for
// this session. Once something changed, its prompt says so.
void MainMenu(Session& s, bool changed) {
  std::string prompt = changed ? "\r\nEnter choice, P to make the changes permanent, S for this session, or H for help:"
                               : MenuPrompt(s);
  // The flag travels with the handler, so H or a wrong choice brings the menu back with the same
  // prompt as before.
  s.Ask("\r\nForum Options\r\n\r\n 1 Session settings\r\n" + prompt, [changed](Session& s2, const std::string& line) {
    std::string a = Upper(Trim(line));
    if (a == "1") return SessionSettings(s2, true);
    if (a == "P" || a == "S") {
      // P and S differ only in the event and the reply. Whatever ForumUser holds was already
      // stored when its question was answered, so nothing is copied or undone here.
      s2.Event("forum " + Forum(s2).id + ": options kept " + (a == "P" ? "for good" : "for this session"));
      s2.Answer(a == "P" ? "\r\nYour options have been saved.\r\n" : "\r\nOptions set for this session.\r\n");
      return ToForum(s2);
    }
    if (a == "H") {
      s2.Answer("\r\nChoose 1 for the session settings; P or S to leave.\r\n");
      return MainMenu(s2, changed);
    }
    s2.world().transcript.Error("options menu: no choice \"" + line + "\"");
    s2.Answer("% Invalid choice\r\n");
    MainMenu(s2, changed);
  });
}

// A setting given by command: "EDI EDIT", "PAU N", the value one word.
void CommandSetting(Session& s, const std::string& name, const std::string& args,
                    const std::vector<std::string>& values) {
  // Blanks around the value and its letter case do not count: "edit" given to EDI becomes "EDIT",
  // matches the list and logs "option editor = EDIT".
  std::string v = Upper(Trim(args));
  for (const std::string& ok : values) {
    if (v != ok) continue;
    Changed(s, name + " = " + v);
    s.Prompt();
    return;
  }
  s.Refuse("OPT " + name + " \"" + args + "\"", "% Invalid value for " + name + "\r\n");
}

}  // namespace

void RegisterForumOptions(CommandRegistry& r) {
  r.Register("OPT", [](Session& s, const std::string& args) {
    if (!args.empty()) {
      s.Refuse("OPT \"" + args + "\": the options take a chain (OPT;...)", "% Invalid command\r\n");
      return;
    }
    // With more of the chain to come, OPT only moves to the options area, where CHA, EDI, PAU, SS,
    // P and S are registered. In "OPT;PAU N;S" the area must change before PAU is looked up, and S
    // ends with the return to the forum. Without a chain the menu asks its questions and the area
    // stays as it is.
    if (s.ChainPending()) {
      s.SetArea(kForumOptionsArea);
      s.Prompt();
      return;
    }
    MainMenu(s, false);
  }, kForumArea);
  // CHA ignores any words after it, since the character comes from the question NewPrompt asks.
  r.Register("CHA", [](Session& s, const std::string&) { NewPrompt(s, [](Session& s2) { s2.Prompt(); }); },
             kForumOptionsArea);
  r.Register("EDI", [](Session& s, const std::string& a) { CommandSetting(s, "editor", a, {"EDIT", "LINE"}); },
             kForumOptionsArea);
  r.Register("PAU", [](Session& s, const std::string& a) { CommandSetting(s, "read pause", a, {"A", "N"}); },
             kForumOptionsArea);
  r.Register("SS", [](Session& s, const std::string& a) {
    // Borrows the forum area's own SS, so both places select sections by the same rules. The
    // lookup happens when the command runs, and SS must stay registered for kForumArea because the
    // result is used unchecked.
    const CommandHandler* ss = s.commands().Find(kForumArea, "SS");
    (*ss)(s, a);
  }, kForumOptionsArea);
  for (const char* keep : {"P", "S"})
    r.Register(keep, [keep](Session& s, const std::string&) {
      s.Event("forum " + CurrentForumSpec(s)->id + ": options kept " +
              (std::string(keep) == "P" ? "for good" : "for this session"));
      ToForum(s);
    }, kForumOptionsArea);
}

}  // namespace kv::hostsim
