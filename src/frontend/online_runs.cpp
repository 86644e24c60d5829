/*
 * Runs the online program for a menu command and then brings the front end back in step with the
 * files it may have changed. The dispatcher checks the host and the command, and a helper for each
 * kind of pass asks its questions, saves what must survive and starts the program through the
 * module table. Afterwards the helper repeats the follow-up steps that its pass needs. Their order
 * matters: the configuration is read before the mail indicator is decided, and the forums are
 * loaded before the current one is looked up.
 */
#include "frontend/online_runs.h"

#include "datafiles/forum_database.h"
#include "datafiles/host_database.h"
#include "datafiles/pending_work.h"
#include "frontend/config_start.h"
#include "frontend/forum_window.h"
#include "frontend/main_menu.h"
#include "frontend/modules.h"
#include "frontend/shell.h"
#include "frontend/startup.h"
#include "platform/dos/files.h"
#include "platform/screen/keyboard.h"
#include "shared/config/config.h"
#include "shared/helpers.h"
#include "shared/ui/furniture.h"

namespace kv {

namespace {

// Indexed by the pass mode, so the order must follow the mode constants; the terminal mode, 8, has
// no switch.
constexpr std::string_view kPassSwitches[] = {"/P1", "/P2", "/PS1", "/PS2", "/PP", "/PM", "/PC", "/PL"};

// The follow-up steps, in the order each command names them.
void ReadCfg() { RereadConfig(); }  // a file that cannot be read leaves the record as it was
void Reload() { LoadHostForums(); }
void Services() { ClearServiceFlags(); }
// Finds the forum again by name instead of by a kept pointer, because the list may have been
// loaded anew.
void Refind(const std::string& savedBase) {
  MenuState().currentFileBase = savedBase;
  SetCurrentForum(FindForumByPath(BaseNameOf(savedBase)));
}
void Mail() {
  if (Config().MailReceived()) ShowMailIndicator();
}
void AutoExit() {
  // The key is only queued, so the remaining follow-up steps still run before the front end reads
  // it and leaves.
  if (FrontEnd().options.exitAfterPass) TheKeyboard().StuffKey(kKeyCodeAltX);
}
// Only marks both groups of menu items as out of date.
void Items() {
  MenuState().refreshMailItems = true;
  MenuState().refreshForumItems = true;
}

void Run(uint8_t mode, const std::string& argument) {
  TheMainMenu().menu->ClosePullDowns();
  // kvonline reads the host list from the file: a toggle not written yet
  // would be lost for this run.
  SaveChangedHost();
  Modules().runOnlineProcessor(mode, argument);
}

void AutomaticPass(uint8_t mode, bool autoExit, bool mail) {
  // Kept before the run, as the steps in between may change the current file base.
  const std::string saved = MenuState().currentFileBase;
  Run(mode, "");
  ReadCfg();
  Reload();
  RefreshStatusArea();
  Services();
  WhatsNewPending();
  // A services-only pass leaves the highlighted item where it was.
  if (mode != kModeServices) TheMainMenu().highlighted = kItemSelectForum;
  Refind(saved);
  if (mail) Mail();
  if (autoExit) AutoExit();
  Items();
}

void CustomPass() {
  // Used below without a test: RunOnlineCommand has already made sure there is a host. MailPass
  // relies on the same check.
  const HostRecord* host = CurrentHost();
  std::string path = "*.SCR";
  if (!PopupFileSelect(kCustomPassPrompt, "SCR", path)) return;
  const std::string argument = CustomPassArgument(path, host->HostDir());
  // An empty result means that the name is over the limit even after shortening.
  if (argument.empty()) {
    PopupError("The pass file's name is too long for the online processor: " + path);
    return;
  }
  Run(kModeCustom, argument);
  ReadCfg();
  Reload();
  RefreshStatusArea();
  Services();
  WhatsNewPending();
  Mail();
  Items();
}

void Terminal(std::string_view argument) {
  const std::string saved = MenuState().currentFileBase;
  Run(kModeTerminal, std::string(argument));
  RefreshStatusArea();
  WhatsNewPending();
  Refind(saved);
  Items();
}

void Profile() {
  if (PopupYesNo(kProfileQuestion, 0, 0) != 1) return;
  const std::string saved = MenuState().currentFileBase;
  Run(kModeProfile, "");
  RefreshStatusArea();
  Refind(saved);
}

void MailPass() {
  // The question comes up only when there is no mail reply file; with one present the pass starts
  // straight away.
  if (!FileExists(AddDirSep(CurrentHost()->HostDir()) + "CISMAIL.REP") && PopupYesNo(kNoOutboxQuestion, 0, 0) != 1)
    return;
  Run(kModeMail, "");
  RefreshStatusArea();
  ReadCfg();
  Mail();
  MenuState().refreshMailItems = true;
}

void ForumPass(uint8_t mode) {
  ForumNode* forum = CurrentForum();
  if (!forum) return;
  // Only the second pass needs work waiting; a first pass may always run.
  if (mode == kModeForumPass2 && !ForumHasWork(forum)) {
    PopupError(kNoForumPass2Text);
    return;
  }
  // A copy of the id, since the reload below may leave `forum` pointing at a node that is gone.
  const std::string id = forum->ForumId();
  HideForumWindow();
  Run(mode, id);
  ReadCfg();
  Reload();
  // A forum that is no longer listed, or that cannot be made current, leaves no forum current.
  // Otherwise its pass-pending mark is set from the work still left.
  if (ForumNode* again = FindForumByPath(ForumFileBase(id))) {
    if (MakeForumCurrent(again)) again->SetPassPending(ForumHasWork(again));
    else SetCurrentForum(nullptr);
  } else {
    SetCurrentForum(nullptr);
  }
  MainMenu& mm = TheMainMenu();
  mm.highlighted = kItemReadForum;
  mm.menu->SetHighlightedKey(kItemReadForum);
  ShowForumWindow();
  Mail();
}

}  // namespace

// Mode 2 with the argument "ABC" and the full log gives "/PS1", "/FABC" and "/S". The terminal
// mode with an empty argument and no log gives no arguments at all.
std::vector<std::string> OnlineArguments(uint8_t mode, std::string_view argument, bool fullSessionLog) {
  std::vector<std::string> args;
  if (mode < kModeTerminal) args.emplace_back(kPassSwitches[mode]);
  if (mode == kModeForumPass1 || mode == kModeForumPass2 || mode == kModeCustom)
    args.push_back("/F" + std::string(argument));
  if (mode == kModeTerminal && argument == kTerminalNoDial) args.emplace_back(kTerminalNoDial);
  if (fullSessionLog) args.emplace_back("/S");
  return args;
}

void RunOnlineProcessor(uint8_t mode, const std::string& argument) {
  RunHomeProgramArgs(kOnlineProgramName, OnlineArguments(mode, argument, FrontEnd().options.fullSessionLog));
}

bool SecondPassPending() {
  // The first forum with work settles it; the services are asked about only when no forum has any.
  for (const ForumNode& forum : ForumNodeList()) {
    if (ForumHasWork(&forum)) return true;
  }
  return AnyServicePending();
}

std::string CustomPassArgument(const std::string& path, const std::string& hostDir) {
  std::string argument = path;
  // The host directory is tried before the current one, and the first match wins. With the host
  // directory "/kv/h", "/kv/h/sub/A.SCR" becomes "sub/A.SCR".
  for (const std::string& dir : {hostDir, CurrentDirectory()}) {
    // The separator at the end keeps "/kv/h2/A.SCR" from matching "/kv/h".
    const std::string prefix = AddDirSep(dir);
    if (!dir.empty() && argument.size() > prefix.size() && argument.compare(0, prefix.size(), prefix) == 0) {
      argument = argument.substr(prefix.size());
      break;
    }
  }
  // Measured after the prefix is removed: 79 characters pass, 80 give an empty string.
  return argument.size() > kPassArgumentLimit ? std::string() : argument;
}

// A new online command needs its key here as well as a case in RunOnlineCommand.
bool IsOnlineCommand(int key) {
  switch (key) {
    case 24: case 25: case 68: case 26: case 46: case 47: case 35: case 13: case 23: case 36: return true;
    default: return false;
  }
}

void RunOnlineCommand(int key) {
  // Several helpers use the current host without testing it, so this check must come first.
  if (!CurrentHost() || !CommandAvailable(key)) return;
  switch (key) {
    case kItemPass1: AutomaticPass(kModePass1, true, true); break;
    case kItemPass2:
      if (!SecondPassPending()) {
        PopupError(kNoSecondPassText);
        break;
      }
      AutomaticPass(kModePass2, true, true);
      break;
    case kItemServicesOnly:
      if (!AnyServicePending()) {
        PopupError(kNoServicesText);
        break;
      }
      // The last argument is false, so the mail indicator is not looked at after a services pass.
      AutomaticPass(kModeServices, true, false);
      break;
    case kItemCustomPass: CustomPass(); break;
    case kItemAutoLogOn: Terminal(""); break;
    case kItemManualTerminal: Terminal(kTerminalNoDial); break;
    case kItemProfile: Profile(); break;
    case kItemMailPass: MailPass(); break;
    case kItemForumPass1: ForumPass(kModeForumPass1); break;
    case kItemForumPass2: ForumPass(kModeForumPass2); break;
    default: break;
  }
}

}  // namespace kv
