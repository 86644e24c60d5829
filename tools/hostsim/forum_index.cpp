// The service's index: GO CIS:INDEX shows its menu; 1 asks for a topic;
// the topic FORUMS lists every forum of the fixture, its title and its GO
// word, and ends with the index's "PAGE!" prompt.

#include "tools/hostsim/fixture.h"
#include "tools/hostsim/service_areas.h"
#include "tools/hostsim/session.h"
#include "tools/hostsim/text.h"

namespace kv::hostsim {

namespace {

constexpr const char* kIndexArea = "INDEX";
constexpr size_t kTitleColumn = 44;

const char* const kIndexMenu =
    "\r\nINDEX\r\n\r\n 1 Find a topic\r\n 2 What's new in the index\r\n\r\nEnter choice !";
const char* const kIndexPagePrompt = "\r\nEnter a GO word, or <CR> for the first PAGE!";

void Topic(Session& s) {
  s.Ask("\r\nEnter a topic: ", [](Session& s2, const std::string& line) {
    std::string topic = Upper(Trim(line));
    if (topic != "FORUMS") {
      s2.world().transcript.Error("index: no topic \"" + line + "\" (the index knows FORUMS)");
      s2.Answer("\r\n% No entries for that topic\r\n");
      Topic(s2);
      return;
    }
    s2.Event("index: the forums listed");
    s2.SetArea(kIndexArea);
    s2.Answer(ForumIndexText(s2));
    s2.Prompt();
  });
}

void IndexMenu(Session& s) {
  s.Ask(kIndexMenu, [](Session& s2, const std::string& line) {
    if (Trim(line) == "1") return Topic(s2);
    s2.world().transcript.Error("index: \"" + line + "\" is not a choice of the index menu");
    s2.Answer("% Invalid choice\r\n");
    IndexMenu(s2);
  });
}

}  // namespace

std::string ForumIndexText(Session& s) {
  std::string text = "\r\nForums of the service\r\n\r\n";
  for (const ForumSpec& f : s.world().fixture.forums) {
    std::string line = f.title + " ";
    if (line.size() < kTitleColumn) line.append(kTitleColumn - line.size(), '.');
    text += line + " " + f.id + "\r\n";
  }
  return text;
}

void RegisterForumIndex(CommandRegistry& r) {
  for (const char* target : {"CIS:INDEX", "INDEX"})
    r.RegisterGo(target, [](Session& s, const std::string&) {
      s.Event(s.GoEventText("INDEX"));
      IndexMenu(s);
    });
  r.SetAreaPrompt(kIndexArea, kIndexPagePrompt);
  // An empty line at the page prompt lists the forums again.
  r.Register(
      "",
      [](Session& s, const std::string&) {
        s.Answer(ForumIndexText(s));
        s.Prompt();
      },
      kIndexArea);
}

}  // namespace kv::hostsim
