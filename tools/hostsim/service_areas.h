#pragma once
// The service's areas outside the forums that the profile pass and the
// service steps use, each in its own file:
//   forum_index.cpp    GO CIS:INDEX (or INDEX): the index menu, its topic
//                      question and the topic FORUMS, the fixture's forums
//                      one a line, ending "PAGE!";
//   mail_options.cpp   the mail area's ADDRESS INSERT and SET (RETAIN,
//                      EDITOR, and the settings menu), strictly;
//   profile.cpp        GO PROFILE: the profile menus as one strict
//                      dialogue, then EXIT;
//   announcements.cpp  a forum's ANN menu and its announcements;
//   go_services.cpp    GO to a service of services.txt through its pages
//                      that ask to continue, up to its menu;
//   weather.cpp        GO WEATHER: the map menu and each map's dialogue,
//                      with a hook where the picture comes.

#include <functional>
#include <string>

#include "tools/hostsim/commands.h"

namespace kv::hostsim {

class Session;

void RegisterForumIndex(CommandRegistry& registry);
// The index's lines for the fixture's forums, as FORUMS lists them.
std::string ForumIndexText(Session& s);

// The mail area (GO MAIL and its prompt are the mail's, mail.h); these are
// its settings commands.
inline constexpr const char* kMailArea = "MAIL";
void RegisterMailOptions(CommandRegistry& registry);

inline constexpr const char* kProfileArea = "PROFILE";
void RegisterProfile(CommandRegistry& registry);

void RegisterAnnouncements(CommandRegistry& registry);

void RegisterGoServices(CommandRegistry& registry);

// What the weather service sends where a map's picture comes, before its
// prompt: the hook sends what it will and then calls then (which shows the
// prompt). The default sends no picture.
using WeatherPicture =
    std::function<void(Session& s, int map, int region, std::function<void(Session&)> then)>;
inline constexpr const char* kWeatherArea = "WEATHER";
void RegisterWeather(CommandRegistry& registry, WeatherPicture picture = {});

}  // namespace kv::hostsim
