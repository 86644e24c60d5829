/*
 * Carries out the menu's commands. RunCommand drops a key that is not available, passes the online
 * ones on, runs the window and program items itself and sends the rest to the mail, forum, service
 * or configuration handler. The handlers do their work through the Modules() table and share the
 * file base, the current forum and host, the highlighted item and the refresh flags, which they
 * set for the items a command may have changed. A handler that needs the whole screen closes the
 * pull-downs first. After a change of colours the menu is destroyed, built, attached and drawn
 * again, in that order.
 */
#include "frontend/commands.h"

#include <functional>

#include "datafiles/forum_database.h"
#include "datafiles/host_database.h"
#include "datafiles/pending_work.h"
#include "frontend/config_start.h"
#include "frontend/forum_window.h"
#include "frontend/main_menu.h"
#include "frontend/modules.h"
#include "frontend/online_runs.h"
#include "frontend/startup.h"
#include "platform/dos/files.h"
#include "platform/screen/screen.h"
#include "shared/config/config.h"
#include "shared/ui/frames.h"
#include "shared/ui/freemem.h"
#include "shared/ui/furniture.h"

namespace kv {

namespace {

constexpr std::string_view kFolderPrompt = "Folder:";

Menu& TheMenu() { return *TheMainMenu().menu; }
void ClosePullDowns() { TheMenu().ClosePullDowns(); }
std::string& FileBase() { return MenuState().currentFileBase; }

// Uses the current host without a test, so a command that builds a path here needs a host to be
// current.
std::string HostPath(std::string_view name) { return AddDirSep(CurrentHost()->HostDir()) + std::string(name); }

// The step runs with the Mail indicator off the screen and comes back as it
// was.
void KeepingMailIndicator(const std::function<void()>& step) {
  // Asked before the hiding, which would otherwise make the answer false every time.
  const bool shown = MailIndicatorWindow() && MailIndicatorWindow()->IsShown();
  HideMailIndicator();
  step();
  if (shown) ShowMailIndicator();
}

// A mail command works on its own paths and leaves the forum's base as it was.
void WithMailBase(const std::string& base, const std::function<void()>& step) {
  // A copy, because FileBase() is a reference to the shared string that the next line overwrites.
  // Whatever the step does to the base is dropped afterwards.
  const std::string saved = FileBase();
  FileBase() = base;
  step();
  FileBase() = saved;
  MenuState().refreshMailItems = true;
}

// Passes no forum to the reader, where the forum commands pass the current one. The path may be
// FileBase() itself, so it has to be used before WithMailBase puts the old base back.
void ReadMailFolder(const std::string& path) {
  KeepingMailIndicator([&] {
    ClosePullDowns();
    Modules().readMessages(path, nullptr);
  });
  TheMainMenu().highlighted = kItemMailFolders;
}

void MailCommand(int key) {
  FrontEndModules& m = Modules();
  switch (key) {
    case kItemReadMail:
      WithMailBase(HostPath("CISMAIL"), [&] {
        // The flag is cleared and saved as well as the window hidden, because DrawMenuScreen shows
        // the indicator again as long as the flag is set.
        Config().SetMailWaiting(false);
        SaveConfig();
        HideMailIndicator();
        HideForumWindow();
        ClosePullDowns();
        // By its bare name: the host's directory is the current one.
        m.readMessages("CISMAIL.MES", nullptr);
      });
      break;
    case kItemComposeMail: WithMailBase(HostPath("CISMAIL"), [&] { m.composeMessage(1, nullptr); }); break;
    case kItemMailAsFile:
      m.uploadFileAsMail();
      MenuState().refreshMailItems = true;
      break;
    case kItemOutbox:
      ClosePullDowns();
      m.viewOutbox(HostPath("CISMAIL.REP"));
      MenuState().refreshMailItems = true;
      break;
    case 64: case 65: case 66: {
      // In the order of the keys: 65 - 64 = 1 picks CISMAIL.OBS. The base carries its extension
      // here, so it can be read as it stands.
      const char* names[] = {"CISMAIL.SAV", "CISMAIL.OBS", "CISMAIL.PRG"};
      WithMailBase(HostPath(names[key - 64]), [&] { ReadMailFolder(FileBase()); });
      break;
    }
    case 67:
      // The file selection works on the base itself, so the chosen folder is the base while it is
      // read, and WithMailBase undoes that afterwards.
      WithMailBase(HostPath("CISMAIL.SAV"), [&] {
        if (PopupFileSelect(kFolderPrompt, "SAV", FileBase()) && !FileBase().empty()) ReadMailFolder(FileBase());
      });
      break;
    case kItemMailFolders:
      WithMailBase(HostPath("CISMAIL"), [&] {
        // The choice goes into a local path this time, so the base stays at CISMAIL while the
        // folder is read.
        std::string path = HostPath("CISMAIL.SAV");
        if (PopupFileSelect(kFolderPrompt, "SAV", path) && !path.empty()) ReadMailFolder(path);
      });
      break;
    case kItemAddressBook:
      ClosePullDowns();
      m.maintainList(2);
      break;
    default: break;
  }
}

// The usual frame of a forum command: the forum window and the pull-downs
// out of the way, the step, the highlight made current, the window back.
void ForumFrame(const std::function<void()>& step, bool keepMail = false) {
  HideForumWindow();
  ClosePullDowns();
  if (keepMail) KeepingMailIndicator(step);
  else step();
  // Read after the step, so that an item the step itself highlights is the one the menu shows.
  MainMenu& mm = TheMainMenu();
  mm.menu->SetHighlightedKey(mm.highlighted);
  ShowForumWindow();
}

// The mark is worked out anew from the forum's work, so removing the last piece clears it just as
// adding the first one sets it. Without a current forum nothing happens.
void PendingMark() {
  if (ForumNode* forum = CurrentForum()) forum->SetPassPending(ForumHasWork(forum));
}

// Looks the forum up by the base's name after a step instead of relying on the pointer from before
// it. When no forum matches, none is current.
void FindForumAgain() { SetCurrentForum(FindForumByPath(BaseNameOf(FileBase()))); }

void ForumCommand(int key) {
  FrontEndModules& m = Modules();
  MenuGlobals& g = MenuState();
  MainMenu& mm = TheMainMenu();
  // Selecting is the one command here that makes sense without a current forum, so it comes before
  // the test for one.
  if (key == kItemSelectForum) {
    SelectForum();
    return;
  }
  ForumNode* forum = CurrentForum();
  if (!forum) return;
  switch (key) {
    case kItemReadForum:
      ForumFrame([&] {
        m.readMessages(WithExtension(FileBase(), "MES"), CurrentForum());
        FindForumAgain();
      }, true);
      mm.highlighted = kItemReadForum;
      g.refreshForumItems = true;
      break;
    case 60: case 61: case 62: {
      // In the order of the keys: 61 - 60 = 1 reads the OBS file beside the forum's base.
      const char* exts[] = {"SAV", "OBS", "PRG"};
      ForumFrame([&] { m.readMessages(WithExtension(FileBase(), exts[key - 60]), CurrentForum()); }, true);
      mm.highlighted = kItemForumFolders;
      g.refreshForumItems = true;
      break;
    }
    case 63: {
      // The forum's own folder file is offered first, and the SAV file beside its base when it
      // names none. The selection comes before ForumFrame, so giving it up leaves the forum
      // window, the highlight and the refresh flags alone.
      std::string path = forum->FolderFile();
      if (path.empty()) path = WithExtension(FileBase(), "SAV");
      if (PopupFileSelect(kFolderPrompt, "SAV", path) && !path.empty()) {
        ForumFrame([&] {
          m.readMessages(path, CurrentForum());
          PendingMark();
        }, true);
        mm.highlighted = kItemForumFolders;
        g.refreshForumItems = true;
      }
      break;
    }
    case kItemQuickScan: ForumFrame([&] { m.tagQuickScanList(WithExtension(FileBase(), "QS")); }); break;
    case kItemComposeForum:
      ForumFrame([&] {
        m.composeMessage(0, nullptr);
        PendingMark();
      });
      g.refreshForumItems = true;
      break;
    case kItemForumOutbox:
      ForumFrame([&] {
        m.viewOutbox(WithExtension(FileBase(), "REP"));
        FindForumAgain();
      });
      g.refreshForumItems = true;
      break;
    case kItemEditProcessFile:
      ForumFrame([&] {
        // An empty name means there is nothing to edit. The frame still puts the window back, and
        // the item is still refreshed.
        const std::string name = m.onlineProcessFileName(forum->IsSysOp());
        if (!name.empty()) m.editTextFile(name, 0, 1);
      });
      g.refreshForumItems = true;
      break;
    case kItemCustomMessages: case kItemCustomScans:
      ForumFrame([&] {
        if (key == kItemCustomMessages) m.customMessageProcessing();
        else m.customLibraryScans();
        PendingMark();
        // The literal is split after the first \x01 because F and 1 are hexadecimal digits and
        // would be taken into the escape.
        std::string help = "\x01" "F1\x01-Help";
        // The two \x01 bytes switch the attribute and take no column. On 80 columns the string is
        // 82 characters long, which fills the line exactly and wipes what stood there.
        help.resize(static_cast<size_t>(TheScreen().Cols() + 2), ' ');
        TheScreen().WriteSwitching(TheScreen().Rows(), 1, help, BannerAttributes());
      });
      g.refreshForumItems = true;
      break;
    case kItemUploads:
      ForumFrame([&] {
        m.editUploadList();
        PendingMark();
      });
      break;
    case 37: case 38: case 40:
      ForumFrame([&] {
        if (key == 37) m.shortListings();
        else if (key == 38) m.longListings();
        else m.editDownloadList();
        PendingMark();
      });
      break;
    case 39:
      // Called without ForumFrame, so this command does not take the forum window and the
      // pull-downs away itself.
      m.enterDownloadRequests("", "", "", "");
      PendingMark();
      break;
    case kItemPassOptions:
      ForumFrame([&] {
        m.editPassOptions(*CurrentForum(), 0);
        PendingMark();
        // Saved last, after both the options and the pending mark have been brought up to date.
        SaveForumList();
      });
      break;
    default: break;
  }
}

void ServiceCommand(int key) {
  HostRecord* host = CurrentHost();
  MenuGlobals& g = MenuState();
  if (key == kItemWhatsNew) {
    Modules().whatsNewThisWeek();
    g.refreshWhatsNew = true;
    return;
  }
  if (key == kItemUpdateWhatsNew) {
    // A toggle: choosing the item twice leaves the host as it was. hostChanged tells the menu that
    // the record differs from before.
    host->SetGetWhatsNew(!host->GetWhatsNew());
    g.hostChanged = true;
    return;
  }
  // The service items have consecutive keys, so the distance from the first one is the host's slot
  // number.
  const int slot = key - kItemFirstService;
  if (key == kItemOtherService) {
    // This slot needs a script before it can be marked. Clearing comes first, so a marked slot can
    // be cleared even when its script has since been emptied.
    if (host->SlotPending(slot)) host->SetSlotPending(slot, false);
    else if (host->SlotScript(slot).empty()) PopupMessage(kNoScriptText);
    else host->SetSlotPending(slot, true);
  } else {
    host->SetSlotPending(slot, !host->SlotPending(slot));
  }
  g.hostChanged = true;
  g.refreshWhatsNew = true;
}

// Gives false when the menu could not be built. The old one is gone by then, so the caller must
// not go on using the menu and has to end the program. The banner's colours are set before the
// desktop is painted with them.
bool RebuildMenu() {
  MainMenu& mm = TheMainMenu();
  HideMailIndicator();
  DestroyMainMenu();
  Screen& s = TheScreen();
  s.Clear(0x07);
  SetBannerColours();
  if (Modules().prepareDesktop) Modules().prepareDesktop();
  // Zero is success. The user sees the last four decimal digits of any other code, so 12008 is
  // shown as 8.
  if (const uint16_t code = BuildMainMenu(); code != 0) {
    PopupError(std::string(kMenuErrorText) + std::to_string(code % 10000));
    return false;
  }
  // The hooks belong to the menu just built, so they have to be attached before it is drawn.
  AttachMenu(false);
  DrawMenuScreen();
  mm.highlighted = kItemColours;
  return true;
}

void ConfigCommand(int key) {
  FrontEndModules& m = Modules();
  MenuGlobals& g = MenuState();
  MainMenu& mm = TheMainMenu();
  switch (key) {
    case kItemForumsMaintenance:
      ClosePullDowns();
      m.maintainList(1);
      if (m.forumsChanged) m.forumsChanged();
      g.refreshMailItems = g.refreshForumItems = true;
      break;
    case kItemHostsMaintenance: {
      ClosePullDowns();
      // Only compared, never followed: the list may have been loaded anew.
      const HostRecord* before = CurrentHost();
      // Copied as text, since the record it comes from may no longer exist after the maintenance.
      const std::string beforeDir = before ? before->HostDir() : std::string();
      m.maintainList(0);
      const HostRecord* after = CurrentHost();
      // A list loaded anew may put another host at the old address, so the directory is compared
      // as well as the pointer. With both unchanged the forums stay loaded and just the hook runs.
      if (after != before || (after && after->HostDir() != beforeDir)) FollowCurrentHost();
      else if (m.forumsChanged) m.forumsChanged();
      g.refreshWhatsNew = g.refreshMailItems = g.refreshForumItems = true;
      break;
    }
    case kItemExternalsMaintenance:
      ClosePullDowns();
      m.maintainList(3);
      break;
    case kItemGeneralConfig: {
      // Noted before the edit, because the form writes into the live record. The screen is
      // switched only when one of the two differs afterwards.
      const bool ext = Config().ExtendedLines(), mono = Config().MonoDisplay();
      if (!m.editGeneralConfig(Config())) break;
      SaveConfig();
      // An accepted configuration is no longer a first one, so CancelFirstConfiguration will not
      // delete its file.
      FrontEnd().firstRun = false;
      SetMouseCursor(mm.processor);
      if (ext != Config().ExtendedLines() || mono != Config().MonoDisplay()) {
        ApplyConfiguredScreenMode();
        mm.menu->SetHighlightedKey(mm.highlighted);
      }
      break;
    }
    case kItemColours:
      if (!m.selectColours()) break;
      SaveConfig();
      // No menu is left to return to after a failed rebuild, so the program ends.
      if (!RebuildMenu()) mm.quit = true;
      break;
    default: break;
  }
}

}  // namespace

void EnterHostDirectory() {
  const HostRecord* host = CurrentHost();
  const std::string dir = host ? host->HostDir() : std::string();
  ChangeDirectory(dir.empty() ? StartDir() : dir);
}

// The directory comes first and the availability test last, since that test looks at the host,
// forum and work settled before it. With an empty base no forum is searched for.
void FollowCurrentHost() {
  EnterHostDirectory();
  std::string& base = FileBase();
  // Taken before the forums are loaded, to find the same forum in the new list.
  const std::string name = BaseNameOf(base);
  LoadHostForums();
  if (!base.empty()) {
    ForumNode* again = FindForumByPath(name);
    // A forum that is not found and one that cannot be made current end alike: forum and base are
    // cleared together, so the base never names the files of a forum that is not current.
    if (!again || !MakeForumCurrent(again)) {
      SetCurrentForum(nullptr);
      base.clear();
    }
  }
  WhatsNewPending();
  ApplyAvailability();
}

// The order of the tests decides: the online keys go first, then the items named in the switch,
// then the key groups. Whatever is left goes to ConfigCommand, which ignores a key it does not
// know.
void RunCommand(int key) {
  if (!CommandAvailable(key)) return;
  FrontEndModules& m = Modules();
  MainMenu& mm = TheMainMenu();
  if (IsOnlineCommand(key)) {
    RunOnlineCommand(key);
    return;
  }
  switch (key) {
    case kItemEditor:
      ClosePullDowns();
      m.editTextFile("", 0, 1);
      return;
    case kItemViewGif:
      ClosePullDowns();
      m.viewGif();
      return;
    case kItemExternals:
      ClosePullDowns();
      if (std::optional<ExternalEntry> entry = m.chooseExternal()) m.startExternal(*entry);
      return;
    case kItemAbout:
      ClosePullDowns();
      m.showAbout();
      return;
    case kItemHelp: m.showHelp(3); return;
    case kItemQuit:
      // The question is skipped when the configuration does not ask for it. The flag is all that
      // is set here, and the menu's own loop acts on it.
      if (!Config().ConfirmExit() || PopupYesNo(kExitQuestion, 1, 0) == 1) mm.quit = true;
      return;
    case kItemMessageManager:
      ClosePullDowns();
      m.runMessageManager();
      return;
    default: break;
  }
  if (IsMailKey(key)) MailCommand(key);
  else if (IsForumKey(key)) ForumCommand(key);
  else if (IsServiceKey(key)) ServiceCommand(key);
  else ConfigCommand(key);
}

void AttachMenu(bool bindAlt1) {
  MainMenu& mm = TheMainMenu();
  Menu& menu = *mm.menu;
  // Without its help ready the item stays on the menu but cannot be chosen.
  SetItemEnabled(kItemHelp, mm.helpReady);
  menu.SetItemChangedHook(MenuItemChanged);
  if (Modules().attachMenuHelp) Modules().attachMenuHelp(menu, 2);
  menu.SetItemTextHook(ServiceItemText);
  mm.processor.Bind(kKeyCodeTab, static_cast<uint8_t>(kCmdForumWindow));
  mm.processor.Bind(kKeyCodeF2, static_cast<uint8_t>(kCmdScriptName));
  if (bindAlt1) mm.processor.Bind(kKeyCodeAlt1, static_cast<uint8_t>(kCmdExternals));
}

void DrawMenuScreen() {
  TheMenu().Draw();
  RefreshStatusArea();
  ShowFreeMemory();
  if (Config().MailWaiting()) ShowMailIndicator();
}

// The module's ApplyScreenMode takes every window off, so the forum window is laid out for the new
// rows and the menu drawn again afterwards. The help line comes last, as the repainted desktop has
// covered it.
void ApplyConfiguredScreenMode() {
  FrontEndModules& m = Modules();
  if (!m.applyScreenMode) return;
  m.applyScreenMode(Config().ExtendedLines(), Config().MonoDisplay());
  RelayForumWindow();
  DrawMenuScreen();
  WriteHelpLine(TheMenu().HighlightedKey());
}

}  // namespace kv
