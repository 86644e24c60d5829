// kvonline, the online processor: started by the front end for every online
// run with a command line that names the pass. Its modules start in a fixed
// order, each before those that use it; the exit procedures undo them in
// reverse order. It always ends with exit code 0.

#include <cstdio>
#include <string>
#include <vector>

#include "datafiles/address_book.h"
#include "datafiles/data_files.h"
#include "datafiles/externals.h"
#include "datafiles/forum_database.h"
#include "datafiles/host_database.h"
#include "platform/dos/files.h"
#include "session/command_line.h"
#include "session/connection.h"
#include "session/dispatcher.h"
#include "session/manual_terminal.h"
#include "session/pass_table.h"
#include "session/online_unit.h"
#include "session/startup.h"
#include "shared/swap/swap.h"

namespace kv {
namespace {

int OnlineMain(const std::vector<std::string>& args) {
  // The screen and keyboard, the window kit; the port layer needs no start.
  StartOnlineScreen();

  // The online processor's own start-up; a FATAL text ends the program.
  std::string fatal = ProcessorStartup(args);
  if (!fatal.empty()) {
    ShowFatal(fatal);
    RunExitProcs();
    return 0;
  }

  // The host list (the default host becomes current) and its forums; their
  // load failures stay quiet here and the results are acted on later.
  SetShowLoadErrors(false);
  InitHostDatabase();
  InitForumDatabase();

  // The session engine's unit with key table A.
  InitSessionUnit();

  InitAddressBook();
  InitOnlineLists();
  InitSessionDriver();
  SwapInit();

  // Other programs run with this one stepped aside, without its messages.
  SetRunProgramHook(RunSwapped);
  SwapMessages(false);

  Passes().manualTerminal = ManualTerminal;

  RunOnline(Online().passMode, Online().passArgument);
  RunExitProcs();
  return 0;
}

}  // namespace
}  // namespace kv

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return kv::OnlineMain(args);
}
