// GO to a service of services.txt: its pages that ask to continue (an
// empty line each), then its menu and the service's prompt. The pages end
// "Press <CR> to continue :" and "Press <CR> to continue:" in turn, as the
// service's pages do.

#include "tools/hostsim/fixture.h"
#include "tools/hostsim/service_areas.h"
#include "tools/hostsim/session.h"
#include "tools/hostsim/text.h"

namespace kv::hostsim {

namespace {

const GoServiceSpec* FindService(Session& s, const std::string& name) {
  for (const GoServiceSpec& spec : s.world().fixture.services)
    if (spec.name == name) return &spec;
  return nullptr;
}

std::string AreaOf(const GoServiceSpec& spec) { return "SERVICE " + spec.name; }

void ShowMenu(Session& s, const GoServiceSpec& spec) {
  s.SetArea(AreaOf(spec));
  s.Answer("\r\n" + spec.title + "\r\n\r\n 1 About this service\r\n 2 Latest news\r\n");
  s.Prompt();
}

void ShowPage(Session& s, const GoServiceSpec& spec, int page) {
  if (page > spec.pages) return ShowMenu(s, spec);
  std::string text = "\r\n" + spec.title + ", page " + std::to_string(page) + " of " + std::to_string(spec.pages) +
                     "\r\n\r\n" + (page % 2 == 1 ? "Press <CR> to continue :" : "Press <CR> to continue:");
  s.Ask(text, [&spec, page](Session& s2, const std::string& line) {
    if (!Trim(line).empty()) {
      s2.world().transcript.Error("service " + spec.name + ": \"" + line + "\" at a page (an empty line goes on)");
      return ShowPage(s2, spec, page);
    }
    ShowPage(s2, spec, page + 1);
  });
}

}  // namespace

void RegisterGoServices(CommandRegistry& r) {
  r.AddGoResolver([](Session& s, const std::string& target) {
    const GoServiceSpec* spec = FindService(s, target);
    if (!spec) return false;
    s.Event(s.GoEventText(spec->name) + ": " + std::to_string(spec->pages) + " page(s)");
    ShowPage(s, *spec, 1);
    return true;
  });
}

}  // namespace kv::hostsim
