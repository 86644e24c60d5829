// GO CIS:NEW: the What's New menu of the week's items, one number each;
// a number shows its item's text, and every text and the menu end at the
// service's own prompt at the start of a line.

#include "tools/hostsim/fixture.h"
#include "tools/hostsim/messages.h"
#include "tools/hostsim/session.h"

namespace kv::hostsim {

namespace {

constexpr const char* kWhatsNewArea = "WHATS NEW";

}  // namespace

void RegisterWhatsNew(CommandRegistry& r) {
  r.SetAreaPrompt(kWhatsNewArea, [](Session& s) { return "\r\n!" + s.world().fixture.promptChar; });
  // The week's menu answers GO NEW (the What's New text of the services
  // pass) as it does GO CIS:NEW.
  auto weekMenu = [](Session& s, const std::string&) {
    const std::vector<WhatsNewItem>& items = s.world().fixture.whatsNewItems;
    if (items.empty()) {
      // The service's own answer when the week has no items.
      s.Event("What's New: no items");
      s.Answer("\r\n? What's New is not available now\r\n");
      s.Prompt();
      return;
    }
    std::string menu = "\r\nWhat's New This Week\r\n\r\n";
    for (size_t i = 0; i < items.size(); ++i) menu += " " + std::to_string(i + 1) + " " + items[i].title + "\r\n";
    s.SetArea(kWhatsNewArea);
    s.Answer(menu);
    s.Prompt();
  };
  r.RegisterGo("CIS:NEW", weekMenu);
  r.RegisterGo("NEW", weekMenu);
  // The item numbers (at most 99 items); a number the week does not have
  // is refused.
  for (size_t n = 1; n <= 99; ++n) {
    r.Register(std::to_string(n), [n](Session& s, const std::string&) {
      const std::vector<WhatsNewItem>& items = s.world().fixture.whatsNewItems;
      if (n > items.size()) {
        s.Refuse("What's New item " + std::to_string(n) + ", of " + std::to_string(items.size()),
                 "% Invalid choice\r\n");
        return;
      }
      std::string text = "\r\n" + items[n - 1].title + "\r\n\r\n";
      for (const std::string& line : items[n - 1].lines) text += line + "\r\n";
      s.Event("What's New item " + std::to_string(n) + " shown");
      s.Answer(text);
      s.Prompt();
    }, kWhatsNewArea);
  }
}

}  // namespace kv::hostsim
