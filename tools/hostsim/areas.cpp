#include "tools/hostsim/areas.h"

#include "tools/hostsim/forums.h"
#include "tools/hostsim/libraries.h"
#include "tools/hostsim/strict_script.h"

namespace kv::hostsim {

CommandRegistry ServiceCommands() {
  CommandRegistry r = CommandRegistry::Standard();
  RegisterStrictScript(r);
  RegisterForums(r);
  RegisterLibraries(r);
  return r;
}

}  // namespace kv::hostsim
