// The mail area's settings, as the profile pass answers them: ADDRESS
// INSERT puts the user into the address book (name, address, comment),
// SET RETAIN and SET EDITOR set one switch each, and SET alone opens the
// mail settings menu, answered as one strict dialogue.

#include <memory>

#include "tools/hostsim/dialogue.h"
#include "tools/hostsim/service_areas.h"
#include "tools/hostsim/session.h"
#include "tools/hostsim/text.h"

namespace kv::hostsim {

namespace {

// Used twice: as the opening of the dialogue and again after the display setting, when the user is
// back at this menu.
const char* const kSettingsMenuText =
    "\r\nMail Settings\r\n 1 Retain read mail\r\n 2 Mail display\r\n 3 Editor\r\n\r\nEnter choice !";

// Each callback copies the earlier answers, since the one that received them has returned by the
// time the next line arrives. The entry is only logged, not stored.
void AddressInsert(Session& s) {
  s.Ask("\r\nName: ", [](Session& s2, const std::string& name) {
    s2.Ask("\r\nAddress: ", [name](Session& s3, const std::string& address) {
      s3.Ask("\r\nComment: ", [name, address](Session& s4, const std::string& comment) {
        s4.Event("mail: address book entry \"" + name + "\" at \"" + address + "\"" +
                 (comment.empty() ? "" : " (" + comment + ")"));
        s4.Answer("\r\nEntry added to your address book\r\n");
        s4.Prompt();
      });
    });
  });
}

std::shared_ptr<const Dialogue> SettingsMenu() {
  auto d = std::make_shared<Dialogue>();
  d->name = "mail settings";
  // The steps depend on their order. The 3 answers the display menu that 2 opened, where it means
  // full review; in the settings menu the same digit stands for the editor.
  d->steps = {
      {{"2"}, "\r\nMail display\r\n 1 Continuous\r\n 2 Paged\r\n 3 Full review\r\n\r\nEnter choice !", nullptr},
      {{"3"},
       std::string("\r\nMail display is now full review\r\n") + kSettingsMenuText,
       [](Session& s, const std::string&) { s.Event("mail: display = full review"); }},
      {{""}, "\r\nKeep these settings for later sessions (Y or N) !", nullptr},
      {{"Y"}, "\r\nSettings kept\r\n", [](Session& s, const std::string&) { s.Event("mail: settings kept"); }},
  };
  d->done = [](Session& s) { s.Prompt(); };
  return d;
}

void SetCommand(Session& s, const std::string& args) {
  std::string a = Upper(Trim(args));
  if (a.empty()) {
    // Built on the first bare SET and shared from then on. That works because the dialogue is
    // const and its actions receive the session as an argument instead of capturing one.
    static const std::shared_ptr<const Dialogue> menu = SettingsMenu();
    RunDialogue(s, menu, kSettingsMenuText);
    return;
  }
  // Compared as whole strings after trimming and raising, so a doubled space inside is refused. An
  // accepted switch is only recorded as an event.
  if (a == "RETAIN YES" || a == "RETAIN NO" || a == "EDITOR LINE" || a == "EDITOR NOLINE" || a == "EDITOR EDIT") {
    s.Event("mail: " + a);
    s.Prompt();
    return;
  }
  s.Refuse("mail: unexpected SET \"" + args + "\"", "% Invalid option\r\n");
}

}  // namespace

void RegisterMailOptions(CommandRegistry& r) {
  r.Register(
      "ADDRESS",
      [](Session& s, const std::string& args) {
        if (Upper(Trim(args)) != "INSERT") {
          s.Refuse("mail: unexpected ADDRESS \"" + args + "\"", "% Invalid option\r\n");
          return;
        }
        AddressInsert(s);
      },
      kMailArea);
  // Bound to the command area only; the mail menu has its own SET, which accepts just MODE
  // COMMAND.
  r.Register("SET", SetCommand, kMailArea);
}

}  // namespace kv::hostsim
