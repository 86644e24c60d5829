#pragma once
// The service's pictures: VIEW NAME sends a picture of the fixture the way
// the service sends its weather maps and photos: the picture escape
// ESC [ > 1 g, then the picture in a B+ picture session (or with its
// signature as plain characters first, or nothing at all for a silent
// one), then it waits for the terminal's CR before the prompt comes again.
//
// Transcript events: "picture NAME: escape sent", the B+ host's records,
// "picture NAME: CR after the picture"; anything but an empty line after
// the picture is an error.

#include <functional>

#include "tools/hostsim/commands.h"
#include "tools/hostsim/picture_fixture.h"

namespace kv::hostsim {

class Session;

void RegisterPictures(CommandRegistry& registry);

// For a dialogue that shows a picture on its way (the weather map): sends
// it, and runs `after` once the terminal's CR has come.
void SendHostPicture(Session& s, const PictureSpec& picture, std::function<void(Session&)> after);

// The weather dialogue's picture hook: map n sends the world's picture MAPn,
// or else its WEATHER picture; a world with neither sends none ("picture
// for map n: none in the world").
void SendWeatherMap(Session& s, int map, int region, std::function<void(Session&)> then);

}  // namespace kv::hostsim
