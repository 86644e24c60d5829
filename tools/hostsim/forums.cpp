/*
 * Simulates a visit to a forum: its prompts, joining, the lists of names, the choice of sections
 * and the SysOp's message counts. The session keeps a pointer to the fixture's description of the
 * current forum, which is only read; what a user changes lives in a record in the world's state,
 * and UserOf ties the two together. Command handlers look up both, update the record, and finish
 * with a prompt, a refusal or a further question. SetCurrentForumSpec has to come before the
 * commands, and RegisterForums binds handlers and prompts to the areas in which they apply.
 */
#include "tools/hostsim/forums.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>

#include "tools/hostsim/session.h"
#include "tools/hostsim/text.h"

namespace kv::hostsim {

namespace {

// What the forums keep for the life of the line: each user's standing in
// each forum, made from the fixture on the first visit.
struct ForumWorld {
  // A map keeps its elements in place when others are added, so a ForumUser reference from UserOf
  // stays good while further records are made.
  std::map<std::string, ForumUser> users;  // by user id and forum id
};

// The forum a session is in.
struct ForumVisit {
  // Not owned: the ForumSpec pointed at must outlive the visit. Null until a forum is set.
  const ForumSpec* forum = nullptr;
};

// Pads on the left and never cuts: with width 2, 7 becomes " 7" and 123 stays "123".
std::string Right(int n, size_t width) {
  std::string s = std::to_string(n);
  return s.size() < width ? std::string(width - s.size(), ' ') + s : s;
}

std::string SectionList(const std::vector<int>& sections, const char* separator) {
  std::string out;
  for (int n : sections) out += (out.empty() ? "" : separator) + std::to_string(n);
  return out;
}

// The first entry with the number wins. The pointer leads into the caller's list, and null means
// there is no such section.
const ForumSection* FindSection(const std::vector<ForumSection>& list, int number) {
  for (const ForumSection& s : list)
    if (s.number == number) return &s;
  return nullptr;
}

// A forum command outside a forum cannot happen (the areas see to it), but
// a forum area entered without a forum would be a fault of the simulation.
const ForumSpec& Forum(Session& s) {
  // Static, so the returned reference stays valid after the call. Its id is empty, which gives
  // UserOf a key apart from those of the named forums.
  static const ForumSpec kNone{};
  const ForumSpec* f = CurrentForumSpec(s);
  return f ? *f : kNone;
}

void Join(Session& s, const std::string&) {
  ForumUser& u = UserOf(s, Forum(s));
  if (u.member) {
    s.Refuse("JOIN in " + Forum(s).id + ", where the user is a member", "% You are already a member of this forum\r\n");
    return;
  }
  JoinDialogue(s);
}

// NAM: the names menu; "1" the message sections, "2" the libraries.
void ListNames(Session& s, const char* heading, const std::vector<ForumSection>& list) {
  std::string text = std::string("\r\n") + heading + "\r\n\r\n";
  for (const ForumSection& n : list) text += Right(n.number, 2) + " " + n.name + "\r\n";
  s.Answer(text);
  // The area is still the names area, so this shows the names menu again for another choice.
  s.Prompt();
}

// SS 1,2,4 (or ALL): the sections the user reads in.
void SelectSections(Session& s, const std::string& args) {
  const ForumSpec& f = Forum(s);
  ForumUser& u = UserOf(s, f);
  std::string a = Upper(Trim(args));
  // SS without words counts as ALL. The section numbers are written out as well, so the list
  // itself names every section.
  if (a == "ALL" || a.empty()) {
    u.allSelected = true;
    u.selected.clear();
    for (const ForumSection& sec : f.sections) u.selected.push_back(sec.number);
  } else {
    std::vector<int> chosen;
    std::string item;
    // Runs one step past the end so that the end of the text closes the last item as a comma
    // would: "1,2 4" gives 1, 2 and 4.
    for (size_t i = 0; i <= a.size(); ++i) {
      if (i < a.size() && a[i] != ',' && a[i] != ' ') {
        item += a[i];
        continue;
      }
      // Skips the gap between neighbouring separators, as in "1, 2".
      if (item.empty()) continue;
      bool digits = std::all_of(item.begin(), item.end(), [](char c) { return c >= '0' && c <= '9'; });
      // The limit of three digits keeps std::stoi within range. "12A" and "1234" both become -1
      // and are refused below.
      int n = digits && item.size() <= 3 ? std::stoi(item) : -1;
      if (n < 0 || !FindSection(f.sections, n)) {
        // The user's record has not been touched yet, so one bad number leaves the whole earlier
        // selection in force.
        s.Refuse("SS names section \"" + item + "\", which " + f.id + " does not have",
                 "% No such section: " + item + "\r\n");
        return;
      }
      chosen.push_back(n);
      item.clear();
    }
    u.allSelected = false;
    u.selected = chosen;
  }
  s.Event("forum " + f.id + ": sections " + (u.allSelected ? "ALL" : SectionList(u.selected, ",")));
  s.Prompt();
}

// SEL DAYS:n in the messages area: the count of each section's messages
// over the last day (n = 1) or the last seven days (n > 1), as the SysOp's
// statistics read them.
void SelectDays(Session& s, const std::string& args) {
  const ForumSpec& f = Forum(s);
  std::string a = Upper(Trim(args));
  int days = 0;
  // "DAYS:" takes five characters, so a length of 6 to 8 means one to three characters after it,
  // and days cannot exceed 999. The length test must come before the look past the fifth
  // character.
  bool ok = a.rfind("DAYS:", 0) == 0 && a.size() > 5 && a.size() <= 8 &&
            std::all_of(a.begin() + 5, a.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (ok) days = std::stoi(a.substr(5));
  // "DAYS:0" has the right form and is turned away only here.
  if (!ok || days < 1) {
    s.Refuse("SEL \"" + args + "\": only SEL DAYS:n is simulated so far", "% Invalid selection\r\n");
    return;
  }
  // The fixture has just two kinds of counts, so DAYS:3 and DAYS:7 list the same lines under
  // different headings.
  const bool day = days == 1;
  std::string text = "\r\nMessages of the last " + std::string(day ? "day" : std::to_string(days) + " days") +
                     ", by section:\r\n\r\n";
  for (const ForumCounts& c : f.counts) {
    if (c.day != day) continue;
    const ForumSection* sec = FindSection(f.sections, c.section);
    // A name given with the count goes first, even an empty one, then the section's own; a number
    // the forum does not list gets blanks.
    std::string name = c.ownName ? c.name : sec ? sec->name : "";
    if (name.size() < 22) name.resize(22, ' ');
    text += Right(c.section, 2) + " " + name + " (" + c.counts + ")\r\n";
  }
  s.Event("forum " + f.id + ": counts of the last " + std::to_string(days) + " day(s) listed");
  s.Answer(text);
  s.Prompt();
}

// The forum menu's choices (menu mode); the commands work there too.
void MenuChoice(Session& s, int choice) {
  ForumUser& u = UserOf(s, Forum(s));
  // The digits are registered for the forum area in either mode, so the mode has to be checked
  // here.
  if (!u.menuMode) {
    s.Refuse("menu choice " + std::to_string(choice) + " at the forum prompt in command mode",
             "% Invalid command\r\n");
    return;
  }
  if (choice == 1) {
    s.SetArea(kForumMessagesArea);
    s.Prompt();
    return;
  }
  s.Refuse("forum menu choice " + std::to_string(choice) + " is not simulated", "% Not available\r\n");
}

}  // namespace

// The fixture supplies only the starting values. Once the record exists, joining, a new name or a
// new selection outlasts leaving the forum and coming back. Without an account the user part of
// the key is empty.
ForumUser& UserOf(Session& s, const ForumSpec& forum) {
  ForumWorld& w = s.world().state.Get<ForumWorld>();
  std::string key = (s.account() ? s.account()->userId : std::string()) + " " + forum.id;
  auto it = w.users.find(key);
  if (it == w.users.end()) {
    ForumUser u;
    u.member = forum.member;
    u.menuMode = forum.menuMode;
    u.promptChar = forum.promptChar;
    u.name = forum.name;
    u.allSelected = !forum.showsSelection;
    u.selected = forum.selected;
    it = w.users.emplace(key, u).first;
  }
  return it->second;
}

const ForumSpec* CurrentForumSpec(Session& s) { return s.state().Get<ForumVisit>().forum; }

void SetCurrentForumSpec(Session& s, const ForumSpec* forum) { s.state().Get<ForumVisit>().forum = forum; }

// Both tests are needed: going to TOP from the visitor's menu leaves the forum pointer set, and
// only the area shows that the user has left. The names of the forum's areas must therefore begin
// with kForumArea.
bool InForum(Session& s) { return CurrentForumSpec(s) && s.area().rfind(kForumArea, 0) == 0; }

std::string PromptChar(Session& s) {
  if (!InForum(s)) return s.world().fixture.promptChar;
  return UserOf(s, *CurrentForumSpec(s)).promptChar;
}

std::string ForumPrompt(Session& s) {
  const ForumSpec& f = Forum(s);
  if (!UserOf(s, f).menuMode) return "\r\nForum !" + PromptChar(s);
  return "\r\n" + f.title + " Forum Menu\r\n\r\n 1 Messages\r\n 2 Libraries\r\n 3 Conferencing\r\n" +
         " 4 Announcements\r\n 5 Member directory\r\n 6 Options\r\n" + MenuPrompt(s);
}

std::string MenuPrompt(Session& s) { return "\r\nEnter choice !" + PromptChar(s); }
std::string LibraryPrompt(Session& s, int library) { return "\r\nLIB " + std::to_string(library) + " !" + PromptChar(s); }
std::string ReadActionPrompt(Session& s) { return "\r\nRead action !" + PromptChar(s); }
std::string PausePrompt(Session& s) { return "\r\nPress <CR> !" + PromptChar(s); }

// The area is set first because the prompt shown belongs to the current area.
void ToForum(Session& s) {
  s.SetArea(kForumArea);
  s.Prompt();
}

// An empty text is valid and means no prompt character. On failure promptChar keeps its old value.
bool ParsePromptChar(const std::string& text, std::string& promptChar) {
  std::string t = Trim(text);
  if (t.empty()) {
    promptChar.clear();
    return true;
  }
  if (t.size() == 2 && t[0] == '^') {
    // The letters after "^" may be "@" to "_", 0x40 to 0x5F, and the low five bits give the
    // control character: "^g" becomes "G", 0x47, and then 0x07.
    unsigned char c = static_cast<unsigned char>(std::toupper(static_cast<unsigned char>(t[1])));
    if (c < 0x40 || c > 0x5F) return false;
    promptChar = std::string(1, static_cast<char>(c & 0x1F));
    return true;
  }
  // A lone "^" is refused, being the start of an unfinished control form.
  if (t.size() == 1 && t[0] != '^') {
    promptChar = t;
    return true;
  }
  return false;
}

std::string ShowPromptChar(const std::string& promptChar) {
  if (promptChar.empty()) return "none";
  unsigned char c = static_cast<unsigned char>(promptChar[0]);
  // Undoes the masking in ParsePromptChar: 0x07 becomes 0x47 and shows as "^G".
  if (c < 0x20) return std::string("^") + static_cast<char>(c | 0x40);
  return promptChar;
}

// Nothing is stored until the user confirms with Y, so an abandoned dialogue leaves the visitor a
// visitor.
void JoinDialogue(Session& s) {
  s.Ask("\r\nPlease enter your name: ", [](Session& s2, const std::string& line) {
    std::string name = Trim(line);
    if (name.empty()) {
      s2.world().transcript.Error("JOIN: an empty name");
      s2.Answer("% A name is needed to join\r\n");
      JoinDialogue(s2);
      return;
    }
    s2.Ask("\r\nYou will be known as " + name + " in this forum. Is that right (Y or N)? ",
           [name](Session& s3, const std::string& answer) {
             std::string a = Upper(Trim(answer));
             if (a == "Y") {
               ForumUser& u = UserOf(s3, Forum(s3));
               u.member = true;
               u.name = name;
               s3.Event("forum " + Forum(s3).id + ": joined as \"" + name + "\"");
               s3.Answer("\r\nThank you for joining " + Forum(s3).title + ".\r\n");
               ToForum(s3);
               return;
             }
             // N is a proper answer and any other is logged as an error, but both start over with
             // the name.
             if (a != "N") s3.world().transcript.Error("JOIN: \"" + answer + "\" where Y or N was asked");
             JoinDialogue(s3);
           });
  });
}

void RegisterForums(CommandRegistry& r) {
  r.AddGoResolver(ResolveForumGo);
  // The prompts are given as functions because they depend on the user's mode and prompt character
  // at the time they are shown.
  r.SetAreaPrompt(kForumArea, ForumPrompt);
  r.SetAreaPrompt(kForumMessagesArea, [](Session& s) { return "\r\nMessages !" + PromptChar(s); });
  r.SetAreaPrompt(kForumOptionsArea, [](Session& s) { return "\r\nOptions !" + PromptChar(s); });
  r.SetAreaPrompt(kForumNamesArea, [](Session& s) {
    return "\r\nNames of:\r\n\r\n 1 Message sections\r\n 2 Libraries\r\n" + MenuPrompt(s);
  });
  r.SetAreaPrompt(kForumVisitorArea, MenuPrompt);

  r.Register("JOIN", Join, kForumArea);
  r.Register("NAM", [](Session& s, const std::string&) {
    s.SetArea(kForumNamesArea);
    s.Prompt();
  }, kForumArea);
  // The same digit means something else in the forum, names and visitor areas; the area given at
  // registration keeps them apart.
  r.Register("1", [](Session& s, const std::string&) {
    ListNames(s, "Message Sections Available:", Forum(s).sections);
  }, kForumNamesArea);
  r.Register("2", [](Session& s, const std::string&) {
    ListNames(s, "Libraries Available:", Forum(s).libraries);
  }, kForumNamesArea);
  r.Register("SS", SelectSections, kForumArea);
  r.Register("MESS", [](Session& s, const std::string&) {
    s.SetArea(kForumMessagesArea);
    s.Prompt();
  }, kForumArea);
  r.Register("SEL", SelectDays, kForumMessagesArea);
  for (int choice = 1; choice <= 6; ++choice)
    r.Register(std::to_string(choice), [choice](Session& s, const std::string&) { MenuChoice(s, choice); },
               kForumArea);
  // T goes back to the forum prompt from each of the forum's areas.
  for (const char* area : {kForumArea, kForumMessagesArea, kForumOptionsArea, kForumNamesArea})
    r.Register("T", [](Session& s, const std::string&) { ToForum(s); }, area);

  // The non-member's menu: 1 joins, 2 (or T) leaves for the top.
  r.Register("1", [](Session& s, const std::string&) { JoinDialogue(s); }, kForumVisitorArea);
  for (const char* leave : {"2", "T"})
    r.Register(leave, [](Session& s, const std::string&) {
      s.SetArea("TOP");
      s.Prompt();
    }, kForumVisitorArea);

  RegisterForumOptions(r);
}

}  // namespace kv::hostsim
