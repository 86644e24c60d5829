#pragma once
// The front end's main menu: the bar on row 2 with its pull-downs, whose
// item keys are the numbers of the commands the dispatcher runs; the items
// enabled by the files that exist and the modules that are built; the hooks
// the menu calls when the highlight moves and when it draws an item; and the
// main procedure, everything between the start-up and the shut-down.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/kit/command_processor.h"
#include "platform/kit/menu.h"
#include "platform/kit/picklist.h"

namespace kv {

// The program's own commands.
inline constexpr uint16_t kCmdLeaveAtOnce = 200;  // Alt-X while the menu reads keys
inline constexpr uint16_t kCmdToggleActive = 201;  // F2 in the forum window
inline constexpr uint16_t kCmdForumWindow = 220;  // Tab
inline constexpr uint16_t kCmdScriptName = 240;   // F2 on a service item
inline constexpr uint16_t kCmdExternals = 241;    // Alt-1

inline constexpr uint16_t kKeyCodeTab = 0x0F09;
inline constexpr uint16_t kKeyCodeF2 = 0x3C00;
inline constexpr uint16_t kKeyCodeAlt1 = 0x7800;
inline constexpr uint16_t kKeyCodeAltA = 0x1E00;
inline constexpr uint16_t kKeyCodeAltX = 0x2D00;
inline constexpr uint16_t kKeyCodeEnter = 0x1C0D;

// Item keys the code names.
enum MenuKey : int {
  kItemEditor = 6, kItemViewGif = 7, kItemExternals = 8, kItemAbout = 9, kItemQuit = 5, kItemHelp = 41,
  kItemReadMail = 10, kItemComposeMail = 11, kItemOutbox = 12, kItemMailPass = 13, kItemMailFolders = 14,
  kItemAddressBook = 15, kItemMailAsFile = 34,
  kItemReadForum = 16, kItemForumFolders = 17, kItemComposeForum = 18, kItemForumOutbox = 19,
  kItemUploads = 20, kItemDownloads = 21, kItemPassOptions = 22, kItemForumPass1 = 23, kItemForumPass2 = 36,
  kItemSelectForum = 32, kItemQuickScan = 33, kItemCustomServices = 42, kItemEditProcessFile = 43,
  kItemCustomMessages = 44, kItemCustomScans = 72,
  kItemPass1 = 24, kItemPass2 = 25, kItemCustomPass = 26, kItemTerminal = 27, kItemProfile = 35,
  kItemAutoLogOn = 46, kItemManualTerminal = 47, kItemServicesOnly = 68,
  kItemForumsMaintenance = 28, kItemHostsMaintenance = 29, kItemExternalsMaintenance = 30,
  kItemGeneralConfig = 31, kItemColours = 45,
  kItemWhatsNew = 70, kItemUpdateWhatsNew = 71, kItemFirstService = 51, kItemOtherService = 58,
  kItemMessageManager = 69,
};

// The menu's globals.
struct MenuGlobals {
  bool refreshMailItems = true;   // test the mail files again before the menu runs
  bool refreshForumItems = true;  // test the current forum's files again
  bool refreshWhatsNew = true;    // test WHATSNEW.GET again
  bool whatsNewMark = false;      // WHATSNEW.GET is in the current host's directory
  bool hostChanged = false;       // a service toggle changed CurrentHost, not saved yet
  bool mailContext = false;       // the highlighted item is a mail item
  bool forumContext = false;      // the highlighted item is a forum item
  // The current forum's work files without extension (its ForumDir and
  // ForumFileBase); empty without a forum. Mail commands put their own
  // paths here while they run.
  std::string currentFileBase;
};
MenuGlobals& MenuState();

inline constexpr size_t kFileBaseCapacity = 79;

// The one main menu: the kit menu, the forum window beside the Forums
// pull-down, and the key tables of both.
struct MainMenu {
  std::unique_ptr<Menu> menu;
  std::unique_ptr<PickList> forumWindow;
  bool forumWindowShown = false;
  // Kept across a rebuild of the menu, so a binding stays.
  CommandProcessor processor;
  CommandProcessor forumProcessor;
  bool helpReady = false;
  int highlighted = 0;  // the key the menu shows as current when it runs again
  bool quit = false;
};
MainMenu& TheMainMenu();

// Builds the bar, the pull-downs and the forum window in colour set 2 (the
// forums loaded on the way). 0 when built, else the kit's error code.
uint16_t BuildMainMenu();
// The menu and the forum window taken off the screen and disposed of.
void DestroyMainMenu();

// True when the command of the key can run: its module is built and what it
// works on exists (a current host for the mail, services and online items).
bool CommandAvailable(int key);
// Enables the item when enabled is set and its command is available.
void SetItemEnabled(int key, bool enabled);
// Every item that no file decides enabled by CommandAvailable alone; the
// file-tested items are tested again at the next menu run.
void ApplyAvailability();

void UpdateMailItems();
void UpdateForumItems();
void RecheckWhatsNew();
bool WhatsNewPending();
bool AnyServicePending();
// The host's service requests and GetWhatsNew cleared and the host list saved.
void ClearServiceFlags();
// F2 on a service item: the slot's script name (1..8) asked for.
void ServiceScriptName(int slot);
// The host list written when a toggle changed it.
void SaveChangedHost();

// LoadForums for the current host; a host without FORUMS.DB yet simply has
// no forums, which is not reported.
bool LoadHostForums();

// The hooks of the menu.
void MenuItemChanged(Menu& menu);
void ServiceItemText(int key, std::string& text);
// The help line on the last row for the highlighted key.
void WriteHelpLine(int key);

bool IsMailKey(int key);
bool IsForumKey(int key);
bool IsServiceKey(int key);

// The main procedure: runs until the user quits; the exit procedures follow.
void RunFrontEnd();

}  // namespace kv
