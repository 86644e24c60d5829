#include "tools/hostsim/areas.h"

#include "tools/hostsim/forum_editor.h"
#include "tools/hostsim/forums.h"
#include "tools/hostsim/strict_script.h"

namespace kv::hostsim {

CommandRegistry ServiceCommands() {
  CommandRegistry r = CommandRegistry::Standard();
  RegisterStrictScript(r);
  RegisterForums(r);
  RegisterForumEditor(r);
  return r;
}

}  // namespace kv::hostsim
