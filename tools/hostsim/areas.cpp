/*
 * Builds the one registry that holds the whole simulated service, starting from the standard
 * commands and passing it through the Register function of each area; an area left out here has no
 * commands in it.
 */
#include "tools/hostsim/areas.h"

#include "tools/hostsim/forum_editor.h"
#include "tools/hostsim/forums.h"
#include "tools/hostsim/messages.h"
#include "tools/hostsim/libraries.h"
#include "tools/hostsim/mail.h"
#include "tools/hostsim/pictures.h"
#include "tools/hostsim/service_areas.h"
#include "tools/hostsim/strict_script.h"

namespace kv::hostsim {

CommandRegistry ServiceCommands() {
  CommandRegistry r = CommandRegistry::Standard();
  RegisterStrictScript(r);
  RegisterForums(r);
  RegisterForumEditor(r);
  RegisterMessages(r);
  RegisterWhatsNew(r);
  RegisterLibraries(r);
  RegisterMail(r);
  RegisterForumIndex(r);
  RegisterMailOptions(r);
  RegisterProfile(r);
  RegisterAnnouncements(r);
  RegisterGoServices(r);
  // The weather area gets the function that sends its map as an argument.
  RegisterWeather(r, SendWeatherMap);
  RegisterPictures(r);
  return r;
}

}  // namespace kv::hostsim
