// GO WEATHER: the weather maps. Its prompt is the map menu's "MORE !"; a
// map number there runs that map's dialogue, the picture comes through the
// picture hook, and the prompt follows. The maps, by the way they come:
//   1  "Accu-Weather" and its name, the picture, the prompt;
//   2  the region question ("!"), a region 1-6, the picture, the prompt;
//   3  a notice ending "<CR> to continue", an empty line, the picture, the prompt;
//   4  "Acu-Weather" (as the service spells it there), the picture, the prompt;
//   5  not available: a line and the prompt at once;
//   6  the region question, then the notice, then as 3.

#include <string>

#include "tools/hostsim/service_areas.h"
#include "tools/hostsim/session.h"
#include "tools/hostsim/text.h"

namespace kv::hostsim {

namespace {

const char* const kMapMenu =
    "\r\nWeather Maps\r\n\r\n 1 US surface map\r\n 2 Regional radar\r\n 3 Satellite view\r\n"
    " 4 Extended forecast\r\n 5 Ski conditions\r\n 6 Regional forecast\r\n";
const char* const kPrompt = "\r\nEnter a map number, or <CR> for MORE !";

void Picture(Session& s, const WeatherPicture& picture, int map, int region) {
  s.Event("weather: map " + std::to_string(map) + (region ? ", region " + std::to_string(region) : "") +
          (picture ? "" : " (no picture sent)"));
  std::function<void(Session&)> then = [](Session& s2) { s2.Prompt(); };
  if (picture) picture(s, map, region, then);
  else then(s);
}

void Notice(Session& s, const WeatherPicture& picture, int map, int region) {
  s.Ask("\r\nThe map comes as a picture: have your viewer ready. Press <CR> to continue",
        [picture, map, region](Session& s2, const std::string& line) {
          if (!Trim(line).empty()) s2.world().transcript.Error("weather: \"" + line + "\" at the notice");
          Picture(s2, picture, map, region);
        });
}

void Region(Session& s, const WeatherPicture& picture, int map) {
  s.Ask("\r\nRegion (1 Northeast ... 6 National) !", [picture, map](Session& s2, const std::string& line) {
    std::string t = Trim(line);
    if (t.size() != 1 || t[0] < '1' || t[0] > '6') {
      s2.world().transcript.Error("weather: \"" + line + "\" is no region (1 to 6)");
      s2.Answer("% Invalid region\r\n");
      return Region(s2, picture, map);
    }
    int region = t[0] - '0';
    s2.Answer("\r\nRegion " + t + "\r\n");
    if (map == 6) return Notice(s2, picture, map, region);
    Picture(s2, picture, map, region);
  });
}

void Map(Session& s, const WeatherPicture& picture, const std::string& line) {
  std::string t = Trim(line);
  if (t.empty()) {
    s.Answer(kMapMenu);
    s.Prompt();
    return;
  }
  int map = t.size() == 1 && t[0] >= '1' && t[0] <= '6' ? t[0] - '0' : 0;
  switch (map) {
    case 1: s.Answer("\r\nAccu-Weather US surface map\r\n"); return Picture(s, picture, map, 0);
    case 2:
    case 6: return Region(s, picture, map);
    case 3: return Notice(s, picture, map, 0);
    case 4: s.Answer("\r\nAcu-Weather extended forecast\r\n"); return Picture(s, picture, map, 0);
    case 5:
      s.Event("weather: map 5 not available");
      s.Answer("\r\nSki conditions are not available now\r\n");
      s.Prompt();
      return;
    default:
      s.Refuse("weather: no map \"" + line + "\"", "% Invalid choice\r\n");
  }
}

}  // namespace

void RegisterWeather(CommandRegistry& r, WeatherPicture picture) {
  r.RegisterGo("WEATHER", [](Session& s, const std::string&) {
    s.Event(s.GoEventText("WEATHER"));
    s.SetArea(kWeatherArea);
    s.Answer(kMapMenu);
    s.Prompt();
  });
  r.SetAreaPrompt(kWeatherArea, kPrompt);
  // Every line at the map prompt is a map number (or empty: the menu).
  r.AddLineFilter([picture](Session& s, const std::string& line) {
    if (s.area() != kWeatherArea) return false;
    std::string t = Upper(Trim(line));
    if (t.rfind("GO ", 0) == 0 || t.rfind("/GO ", 0) == 0 || t == "OFF" || t == "BYE") return false;
    Map(s, picture, line);
    return true;
  });
}

}  // namespace kv::hostsim
