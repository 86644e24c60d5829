// A forum's announcements: ANN at the forum prompt opens their menu; a
// number there shows that announcement and pauses; an empty line at the
// pause goes back to the menu, and an empty line at the menu back to the
// forum prompt.

#include <algorithm>

#include "tools/hostsim/forums.h"
#include "tools/hostsim/service_areas.h"
#include "tools/hostsim/session.h"
#include "tools/hostsim/text.h"

namespace kv::hostsim {

namespace {

void Menu(Session& s, bool full);

void Pause(Session& s) {
  s.Ask(PausePrompt(s), [](Session& s2, const std::string& line) {
    if (!Trim(line).empty()) {
      s2.world().transcript.Error("announcements: \"" + line + "\" at the pause (an empty line goes on)");
      s2.Answer("% Invalid answer\r\n");
      return Pause(s2);
    }
    Menu(s2, false);
  });
}

void Menu(Session& s, bool full) {
  const ForumSpec& forum = *CurrentForumSpec(s);
  std::string text;
  if (full) {
    text = "\r\n" + forum.title + " Announcements\r\n\r\n";
    for (const ForumAnnouncement& a : forum.announcements)
      text += (a.number < 10 ? " " : "") + std::to_string(a.number) + " " +
              (a.lines.empty() ? std::string() : a.lines.front()) + "\r\n";
  }
  s.Ask(text + MenuPrompt(s), [](Session& s2, const std::string& line) {
    std::string t = Trim(line);
    if (t.empty()) return ToForum(s2);
    const ForumSpec& f = *CurrentForumSpec(s2);
    auto it = std::find_if(f.announcements.begin(), f.announcements.end(),
                           [&t](const ForumAnnouncement& a) { return std::to_string(a.number) == t; });
    if (it == f.announcements.end()) {
      s2.world().transcript.Error("forum " + f.id + ": no announcement \"" + line + "\"");
      s2.Answer("% Invalid choice\r\n");
      return Menu(s2, false);
    }
    s2.Event("forum " + f.id + ": announcement " + t + " shown");
    std::string body;
    for (const std::string& l : it->lines) body += l + "\r\n";
    s2.Answer(body);
    Pause(s2);
  });
}

}  // namespace

void RegisterAnnouncements(CommandRegistry& r) {
  r.Register(
      "ANN", [](Session& s, const std::string&) { Menu(s, true); }, kForumArea);
}

}  // namespace kv::hostsim
