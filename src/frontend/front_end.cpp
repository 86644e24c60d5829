// The main procedure: the menu built, a configuration and a current host
// made sure of, the host's directory made current, then the menu run until
// the user quits, with the command of every chosen item.

#include "datafiles/forum_database.h"
#include "datafiles/host_database.h"
#include "frontend/commands.h"
#include "frontend/config_start.h"
#include "frontend/forum_window.h"
#include "frontend/main_menu.h"
#include "frontend/modules.h"
#include "frontend/startup.h"
#include "platform/kit/commands.h"
#include "platform/kit/key_table.h"
#include "platform/screen/keyboard.h"
#include "platform/screen/screen.h"
#include "shared/config/config.h"
#include "shared/ui/freemem.h"
#include "shared/ui/furniture.h"

namespace kv {

namespace {

constexpr std::string_view kConfigureText = "You need to configure Kivra for your system";
constexpr std::string_view kNeedHostText = "You need to define and select at least one host";

// Alt-X leaves at once, but only while the menu itself reads keys.
const KeyTable& AltXTable() {
  static const KeyTable table{3, 0x00, 0x2D, static_cast<uint8_t>(kCmdLeaveAtOnce), 0};
  return table;
}

// Every way out of the main procedure goes through here.
void Leave() {
  TheScreen().Clear(0x07);
  TheScreen().SetCursor(1, 1);
}

void EndWithoutLoop() {
  DestroyMainMenu();
  Leave();
}

bool FirstConfiguration() {
  FrontEndModules& m = Modules();
  // Without the configuration screen the defaults stand.
  if (!FrontEnd().firstRun || !m.editGeneralConfig) return true;
  PopupError(kConfigureText);
  const bool ext = Config().ExtendedLines(), mono = Config().MonoDisplay();
  if (!m.editGeneralConfig(Config())) {
    CancelFirstConfiguration();
    return false;
  }
  SaveConfig();
  if (ext != Config().ExtendedLines() || mono != Config().MonoDisplay()) {
    ApplyConfiguredScreenMode();
    TheMainMenu().highlighted = kItemGeneralConfig;
  }
  return true;
}

bool MakeSureOfAHost() {
  if (CurrentHost()) return true;
  PopupError(kNeedHostText);
  if (Modules().maintainList) {
    TheKeyboard().StuffKey(kKeyCodeAltA);
    Modules().maintainList(0);
  }
  return CurrentHost() != nullptr;
}

void FirstHighlight() {
  MainMenu& mm = TheMainMenu();
  const FrontEndOptions& o = FrontEnd().options;
  if (ForumNodeList().empty()) {
    mm.highlighted = kItemForumsMaintenance;
  } else if (o.autoFirstPass || o.autoSecondPass) {
    // The pass runs as if the user chose it: preconditions and follow-up.
    mm.highlighted = o.autoFirstPass ? kItemPass1 : kItemPass2;
    TheKeyboard().StuffKey(kKeyCodeEnter);
  } else {
    mm.highlighted = kItemPass1;
  }
}

// The window under a cell, topmost first.
const Window* WindowAt(int row, int col) {
  WindowStack& stack = TheWindowStack();
  for (size_t i = stack.Size(); i-- > 0;) {
    if (stack.At(i)->Outer().Contains(row, col)) return stack.At(i);
  }
  return nullptr;
}

void RunMenuOnce() {
  MainMenu& mm = TheMainMenu();
  MenuGlobals& g = MenuState();
  Menu& menu = *mm.menu;
  ShowFreeMemory();
  if (g.refreshMailItems || g.refreshForumItems || g.refreshWhatsNew) {
    if (g.refreshMailItems) UpdateMailItems();
    if (g.refreshForumItems) UpdateForumItems();
    if (g.refreshWhatsNew) RecheckWhatsNew();
    menu.SetHighlightedKey(mm.highlighted);
    menu.Draw();
  } else {
    menu.SetHighlightedKey(mm.highlighted);
  }
  mm.processor.AttachTable(&AltXTable());
  menu.Process();
  mm.processor.DetachTable();
  // Our menu names the chosen item only for a choice; for the other commands
  // it is the one under the highlight.
  if (menu.LastCommand() != kCmdSelect) menu.SetChosenKey(menu.HighlightedKey());
  mm.highlighted = menu.ChosenKey();

  uint16_t c = menu.LastCommand();
  if (c == kCmdLeaveAtOnce) mm.quit = true;
  if (c == kCmdMouseSelect || c == kCmdMousePress) {
    const int row = menu.MouseRow(), col = menu.MouseCol();
    if (ForumWindowUnder(row, col)) {
      SelectForum();
    } else if (MailIndicatorWindow() && WindowAt(row, col) == MailIndicatorWindow()) {
      c = kCmdSelect;
      menu.SetChosenKey(kItemReadMail);
      mm.highlighted = kItemReadMail;
    } else {
      HideForumWindow();
      menu.ClosePullDowns();
    }
  }
  if (c == kCmdExternals) {
    c = kCmdSelect;
    menu.SetChosenKey(kItemExternals);
    mm.highlighted = kItemExternals;
  }
  if (c == kCmdForumWindow && mm.forumWindowShown) SelectForum();
  const int chosen = menu.ChosenKey();
  if (c == kCmdScriptName && chosen >= kItemFirstService && chosen <= kItemOtherService) ServiceScriptName(chosen - 50);
  if (c == kCmdSelect) RunCommand(menu.ChosenKey());
}

}  // namespace

void RunFrontEnd() {
  MainMenu& mm = TheMainMenu();
  FrontEndModules& m = Modules();
  mm.quit = false;
  mm.highlighted = 0;
  mm.helpReady = m.helpAvailable && m.helpAvailable();

  SetBannerColours();
  if (m.prepareDesktop) m.prepareDesktop();
  SetCurrentForum(nullptr);
  MenuState() = MenuGlobals{};

  if (const uint16_t code = BuildMainMenu(); code != 0) {
    PopupError(std::string(kMenuErrorText) + std::to_string(code % 10000));
    Leave();
    return;
  }
  WhatsNewPending();
  AttachMenu(true);
  DrawMenuScreen();

  if (!FirstConfiguration() || !MakeSureOfAHost()) {
    EndWithoutLoop();
    return;
  }
  EnterHostDirectory();
  LoadHostForums();
  ApplyAvailability();
  FirstHighlight();

  while (!mm.quit && mm.menu) RunMenuOnce();

  // Toggles not written yet are kept, also after Alt-X.
  SaveChangedHost();
  HideMailIndicator();
  EndWithoutLoop();
}

}  // namespace kv
