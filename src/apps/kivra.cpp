// kivra, the front end: menus, message files, configuration, printing and
// the shell; it starts kvonline for every online run. Its modules start in a
// fixed order, each before those that use it; the exit procedures undo them
// in reverse order. It ends with exit code 1 after a start-up refusal and 0
// otherwise.

#include <cstdio>
#include <string>
#include <vector>

#include "datafiles/data_files.h"
#include "datafiles/host_database.h"
#include "frontend/keyboard_hook.h"
#include "frontend/main_menu.h"
#include "frontend/modules.h"
#include "frontend/startup.h"
#include "platform/dos/files.h"
#include "shared/swap/swap.h"

namespace kv {
namespace {

int FrontEndMain(const std::vector<std::string>& args) {
  const std::string refusal = CheckStartup();
  if (!refusal.empty()) {
    std::printf("%s\n", refusal.c_str());
    return 1;
  }
  KeyboardHookInit();

  switch (FrontEndStartup(args, OpenFrontEndScreen)) {
    case StartOutcome::kRun: break;
    case StartOutcome::kEnd:
      RunExitProcs();
      return 0;
    case StartOutcome::kNoTerminal:
      RunExitProcs();
      return 1;
  }
  // The host list (the default host is the current one), its failures
  // shown; a first start has none yet, which is no failure. The main menu
  // loads the host's forums itself. Then the interactive modules.
  SetShowLoadErrors(false);
  InitHostDatabase();
  SetShowLoadErrors(true);
  if (FileExists(HostsPath())) LoadHosts();
  InstallBuiltModules();
  SwapInit();

  // Other programs run with this one stepped aside, without its messages.
  SetRunProgramHook(RunSwapped);
  SetRunDirectHook(RunSwappedDirect);
  SwapMessages(false);

  RunFrontEnd();
  RunExitProcs();
  return 0;
}

}  // namespace
}  // namespace kv

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return kv::FrontEndMain(args);
}
