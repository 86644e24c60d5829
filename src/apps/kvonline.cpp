// kvonline, the online processor: started by the front end for every online
// run with a command line that names the pass. Its modules start in a fixed
// order, each before those that use it; the exit procedures undo them in
// reverse order. It always ends with exit code 0.

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bplus/transfer_part.h"
#include "datafiles/address_book.h"
#include "datafiles/data_files.h"
#include "datafiles/externals.h"
#include "datafiles/forum_database.h"
#include "datafiles/host_database.h"
#include "gif/online_viewer.h"
#include "gif/svga_detect.h"
#include "platform/dos/files.h"
#include "platform/dos/signals.h"
#include "passes/mail_exchange.h"
#include "platform/screen/keyboard.h"
#include "passes/navigation.h"
#include "passes/pass_drivers.h"
#include "passes/pass_steps.h"
#include "passes/services_pass.h"
#include "scripts/interpreter.h"
#include "platform/video/picture_output.h"
#include "session/command_line.h"
#include "session/connection.h"
#include "session/conference.h"
#include "session/dispatcher.h"
#include "session/manual_terminal.h"
#include "session/online_unit.h"
#include "session/session_context.h"
#include "session/startup.h"
#include "shared/config/config.h"
#include "shared/swap/swap.h"

namespace kv {
namespace {

// The parts that later layers supply go into the session here, one line
// each, as `session.parts.autoPass1 = AutoPass1;` (see session_parts.h).
// Every slot is filled.
void PlugInParts(SessionContext& session) {
  session.parts.manualTerminal = ManualTerminal;
  session.parts.enterConference = EnterConference;
  session.parts.leaveConference = LeaveConference;
  session.parts.conferenceKey = ConferenceKey;
  session.parts.makeTransfer = bplus::MakeSessionTransfer;
  session.parts.sendGo = SendGo;
  session.parts.runScript = RunScript;
  session.parts.showPicture = ShowGifAndSave;
  session.parts.autoPass1 = AutoPass1;
  session.parts.autoPass2 = AutoPass2;
  session.parts.singleForumPass1 = SingleForumPass1;
  session.parts.singleForumPass2 = SingleForumPass2;
  session.parts.servicesPass = ServicesPass;
  // Through the steps' table, so a test's recorder sees it as the drivers'.
  session.parts.profilePass = [](SessionWindow& w) { ThePassSteps().profilePass(w); };
  session.parts.exchangeMail = ExchangeMail;
  session.parts.mailPass = MailPass;
}

int OnlineMain(const std::vector<std::string>& args) {
  if (OnlineHelpAsked(args)) {
    std::fputs(OnlineHelpText(), stdout);
    return 0;
  }
  // SIGTERM, SIGHUP, SIGINT and SIGQUIT end the run as an abort does: the
  // line hung up, the records closed, the configuration written back.
  HoldEndSignals();

  // The session's state for the whole run.
  ScopedSession session;
  PlugInParts(session.context());

  // The screen and keyboard, the window kit; the port layer needs no start.
  StartOnlineScreen();

  // The online processor's own start-up; a FATAL text ends the program.
  std::string fatal = ProcessorStartup(args);
  if (!fatal.empty()) {
    ShowFatal(fatal);
    RunExitProcs();
    if (int sig = EndSignal()) EndBySignal(sig);
    return 0;
  }

  // The graphics adapter (a simulated one, as the settings choose) and, when
  // the configuration asks for it, the SuperVGA chip found on it.
  std::string videoProblem;
  std::unique_ptr<video::VideoSystem> video = video::OpenVideoSystem(videoProblem);
  if (!videoProblem.empty()) std::fprintf(stderr, "kvonline: %s\n", videoProblem.c_str());
  if (Config().VideoAdapter() > 10) {
    SetGraphicsChipSetting(SelectVideoAdapter(*video->adapter, GraphicsChipSetting()));
  }
  // The picture display draws on it; the picture window's keys are keys.
  SetPictureAdapter(video->adapter.get());
  FeedPictureKeys(TheKeyboard(), *video->output);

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

  RunOnline(session->settings.passMode, session->settings.passArgument);
  RunExitProcs();
  // Ended cleanly on a signal: the exit status says which one.
  if (int sig = EndSignal()) EndBySignal(sig);
  return 0;
}

}  // namespace
}  // namespace kv

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return kv::OnlineMain(args);
}
