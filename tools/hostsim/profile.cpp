// GO PROFILE: the service's profile menus as one strict dialogue, the
// whole walk through them that the profile pass makes, then EXIT and the
// way back to the top. Each step takes exactly the line the walk types
// there; the log-on style takes "1" (brief) or "4" (full) and says which in
// the transcript.

#include <memory>
#include <string>

#include "tools/hostsim/dialogue.h"
#include "tools/hostsim/fixture.h"
#include "tools/hostsim/service_areas.h"
#include "tools/hostsim/session.h"

namespace kv::hostsim {

namespace {

// The menus of the first part end "Enter choice !", those from the
// transfer settings on "Enter choice!", as the service has them.
std::string Menu(const std::string& title, bool blank) {
  // The flag changes only the space before the exclamation mark. Menu("Log-on Settings", true) is
  // CR LF, the title, an empty line and "Enter choice !". No line end follows, so the answer is
  // typed on the same line.
  return "\r\n" + title + "\r\n\r\n" + (blank ? "Enter choice !" : "Enter choice!");
}
std::string Item(const std::string& name) {
  return "\r\n" + name + "\r\nEnter your choice, or <CR> to leave it unchanged!";
}
std::string Page(const std::string& what) {
  return "\r\n" + what + " set\r\n\r\nThe settings of this page are kept.\r\nPress <CR> for the previous page!";
}

// Collects the steps in the order of the calls. A step holds the lines it accepts, the text that
// answers them and an optional callback. Nothing here tracks which menu is showing, so the text of
// each step has to be the menu or question at which the next step's line is typed.
struct Walk {
  std::vector<DialogueStep> steps;
  void Take(std::vector<std::string> lines, std::string answer,
            std::function<void(Session&, const std::string&)> taken = nullptr) {
    steps.push_back(DialogueStep{std::move(lines), std::move(answer), std::move(taken)});
  }
  // A setting: its number opens it, the value goes back to the menu.
  void Set(const std::string& number, const std::string& name, const std::string& value, const std::string& menu) {
    // This adds two steps. Set("2", "Menus at log-on", "2", logon) takes "2" and asks for the
    // item, then takes "2" as its value and shows the log-on menu again.
    Take({number}, Item(name));
    Take({value}, menu);
  }
};

std::shared_ptr<const Dialogue> ProfileDialogue() {
  // The profile menu exists in two wordings: the dialogue opens with the spaced one, passed to
  // RunDialogue() below, while the walk comes back to top2, without the space.
  const std::string terminal = Menu("Terminal Settings", true), display = Menu("Display Settings", true),
                    logon = Menu("Log-on Settings", true), messages = Menu("Message Settings", true),
                    transfers = Menu("Transfer Settings", false),
                    top2 = Menu("Profile", false), screen = Menu("Screen Settings", false),
                    forums = Menu("Forum Settings", false);
  Walk w;
  w.Take({"1"}, terminal);  // 1
  w.Take({"2"}, display);   // 2
  w.Take({"2"}, logon);     // 3
  w.Take({"1"}, Item("Log-on style: 1 Brief, 4 Full"));
  // Both lines lead to the same menu, so only the event tells them apart. The callback tests for
  // "1" alone and takes the rest as full, which relies on this step accepting just these two
  // lines.
  w.Take({"1", "4"}, logon, [](Session& s, const std::string& line) {
    s.Event(line == "1" ? "profile: log-on brief" : "profile: log-on full");
  });                                             // 4
  w.Set("2", "Menus at log-on", "2", logon);      // 5
  w.Set("4", "What's New at log-on", "1", logon); // 6
  w.Set("5", "Mail notice", "1", logon);          // 7
  w.Set("6", "Greeting", "2", logon);             // 8
  w.Take({""}, display);                          // 9
  w.Take({"3"}, messages);                        // 10
  w.Set("1", "Message order", "2", messages);     // 11
  w.Take({"2"}, Item("Message headers"));
  // Unlike the value of a Set(), this one leads to a page, and an empty line must follow before
  // the menu returns. The file transfer protocol below works the same way.
  w.Take({"1"}, Page("Message headers"));         // 12
  w.Take({""}, messages);                         // 13
  w.Set("3", "Blank lines", "2", messages);       // 14
  w.Set("4", "Read pause", "1", messages);        // 15
  w.Set("5", "Quoting", "1", messages);           // 16
  // This empty line goes straight to the profile menu, not back through the display settings, so
  // the "4" that follows is a choice there.
  w.Take({""}, top2);                             // 17
  w.Take({"4"}, transfers);                       // 18
  w.Take({"1"}, Item("File transfer protocol"));
  w.Take({"1"}, Page("File transfer protocol"));  // 19
  w.Take({""}, top2);                             // 20
  // The screen menu does not come at once: "3" asks for the page length first, and the "23" typed
  // there brings the menu.
  w.Take({"3"}, "\r\nLines per page:");
  w.Take({"23"}, screen);                         // 21
  w.Set("4", "Line width", "1", screen);          // 22
  w.Set("5", "Blank line after prompts", "2", screen);  // 23
  w.Set("6", "Line feeds", "1", screen);          // 24
  w.Set("7", "Tabs", "1", screen);                // 25
  w.Set("8", "Terminal type", "3", screen);       // 26
  w.Take({"9"}, "\r\nCharacter delay, enter new value:");
  w.Take({"0"}, screen);                          // 27
  w.Set("10", "Upper case only", "2", screen);    // 28
  w.Set("11", "Graphics", "2", screen);           // 29
  w.Take({""}, top2);                             // 30
  w.Take({"5"}, forums);                          // 31
  w.Set("1", "Forum mode", "1", forums);          // 32
  w.Set("2", "Forum prompt", "1", forums);        // 33
  w.Set("3", "Forum editor", "2", forums);        // 34
  w.Set("4", "Forum messages on entry", "2", forums);  // 35
  w.Take({""}, top2);                             // 36
  w.Take({"EXIT"}, "\r\nSave the changes to your profile?  1 Yes, 2 No!");
  w.Take({"1"}, "\r\nProfile saved\r\n", [](Session& s, const std::string&) { s.Event("profile: saved"); });

  auto d = std::make_shared<Dialogue>();
  d->name = "profile";
  d->steps = std::move(w.steps);
  // The area changes before the prompt because PromptText() can choose the prompt by area.
  d->done = [](Session& s) {
    s.SetArea("TOP");
    s.Prompt();
  };
  return d;
}

}  // namespace

void RegisterProfile(CommandRegistry& r) {
  r.RegisterGo("PROFILE", [](Session& s, const std::string&) {
    // Built at the first GO PROFILE and shared by later ones, so it must hold nothing that belongs
    // to one session; the callbacks get theirs as an argument.
    static const std::shared_ptr<const Dialogue> dialogue = ProfileDialogue();
    s.Event(s.GoEventText("PROFILE"));
    s.SetArea(kProfileArea);
    RunDialogue(s, dialogue, Menu("Profile", true));
  });
}

}  // namespace kv::hostsim
