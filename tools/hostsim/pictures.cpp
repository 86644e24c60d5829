/*
 * Sends pictures from the fixture to the terminal, for the VIEW command and for weather maps. Both
 * go through SendHostPicture, which sends an escape, runs a transfer unless the picture is silent,
 * and then waits for the terminal's CR. The work is spread over callbacks, so the caller passes
 * what should happen next as a function.
 */
#include "tools/hostsim/pictures.h"

#include <string>
#include <vector>

#include "tools/hostsim/bplus_host.h"
#include "tools/hostsim/session.h"
#include "tools/hostsim/text.h"

namespace kv::hostsim {

namespace {

// The terminal ends every picture, shown or not, with CR.
void AwaitCr(Session& s, const std::string& name, std::function<void(Session&)> after) {
  // The name and the continuation are captured by value, since this function returns before the
  // line arrives.
  s.Ask(
      "",
      [name, after](Session& s, const std::string& line) {
        if (line.empty()) s.Event("picture " + name + ": CR after the picture");
        else s.world().transcript.Error("picture " + name + ": expected CR after the picture, got \"" + line + "\"");
        // Runs after a wrong line as well, so a terminal that answers badly does not leave the
        // session stuck.
        after(s);
      },
      false);
}

}  // namespace

void SendHostPicture(Session& s, const PictureSpec& picture, std::function<void(Session&)> after) {
  const std::string name = picture.name;
  s.Event("picture " + name + ": escape sent");
  s.Answer("\x1b[>1g");
  if (picture.form == PictureSpec::Form::Silent) {
    // Nothing follows the escape, but the CR is still awaited.
    AwaitCr(s, name, std::move(after));
    return;
  }
  BpJob job;
  job.picture = true;
  job.rawSignature = picture.form == PictureSpec::Form::Raw;
  job.fileType = 'I';
  job.fileName = name;
  job.data = picture.data;
  // The outcome of the transfer is not looked at: the CR is due after a failed one too.
  s.StartTransfer(std::move(job), [name, after](Session& s, const BpHost&) { AwaitCr(s, name, after); });
}

void SendWeatherMap(Session& s, int map, int, std::function<void(Session&)> then) {
  const std::vector<PictureSpec>& pictures = s.world().fixture.pictures;
  // A map's own picture comes first, then the general one: map 3 tries "MAP3" and then "WEATHER".
  const PictureSpec* p = FindPicture(pictures, "MAP" + std::to_string(map));
  if (!p) p = FindPicture(pictures, "WEATHER");
  if (!p) {
    s.Event("picture for map " + std::to_string(map) + ": none in the world");
    // Without a picture no CR is awaited, but the continuation must still run or the session would
    // stop here.
    then(s);
    return;
  }
  SendHostPicture(s, *p, std::move(then));
}

void RegisterPictures(CommandRegistry& registry) {
  registry.Register("VIEW", [](Session& s, const std::string& args) {
    const PictureSpec* p = FindPicture(s.world().fixture.pictures, Trim(args));
    if (!p) {
      s.Refuse("VIEW of a picture the world does not have: \"" + args + "\"", "% No such picture\r\n");
      return;
    }
    // The prompt is left to the continuation, so it appears only after the terminal's CR.
    SendHostPicture(s, *p, [](Session& s) { s.Prompt(); });
  });
}

}  // namespace kv::hostsim
