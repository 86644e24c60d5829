/*
 * Builds the menu from static tables and decides which items can be chosen, judging by modules,
 * the current host and files on disk. BuildMainMenu adds the bar and the pull-downs;
 * ApplyAvailability then sets the items no file decides and raises refresh flags for the rest,
 * which the update functions clear as they test the files. The menu hooks make the forum window,
 * help line and service marks follow the highlight. State is shared through MenuState and
 * TheMainMenu, and a changed script name waits in memory until SaveChangedHost writes it.
 */
#include "frontend/main_menu.h"

#include <cctype>
#include <vector>

#include "datafiles/data_files.h"
#include "datafiles/forum_database.h"
#include "datafiles/host_database.h"
#include "frontend/forum_window.h"
#include "frontend/modules.h"
#include "frontend/startup.h"
#include "platform/dos/files.h"
#include "platform/screen/screen.h"
#include "shared/ui/furniture.h"
#include "shared/ui/ui_state.h"

namespace kv {

namespace {

// The check mark of code page 437.
constexpr uint8_t kCheckMark = 0xFB;
constexpr std::string_view kWhatsNewFile = "WHATSNEW.GET";

// One item of a pull-down: its row, key and text; hot is the hot letter
// when it is not the first.
struct ItemRow {
  int row;
  int key;
  const char* text;
  char hot = 0;
};

struct SeparatorRow {
  int row;
  SeparatorKind kind;
};

// A pull-down under the item parentKey, with its inner area.
struct PullDown {
  int parentKey;
  Rect area;
  std::vector<ItemRow> items;
  std::vector<SeparatorRow> separators;
};

constexpr SeparatorKind S = SeparatorKind::kSingle;
constexpr SeparatorKind D = SeparatorKind::kDouble;

struct BarItem {
  int key;
  const char* text;
  int column;  // 0: ScreenWidth - 5
};

const BarItem kBar[] = {{0, "Window", 2},   {1, "Mail", 10},           {2, "Forums", 16}, {50, "Services", 24},
                        {3, "Online", 34},  {4, "Configuration", 42},  {41, "Help", 57},  {5, "Quit", 0}};

// In the order they are built; a submenu follows the pull-down that holds
// its item. The services' texts end in a blank, the check mark's place.
const std::vector<PullDown>& PullDowns() {
  // The keys are also listed in CommandAvailable, FileTested and the range tests below, so a new
  // item needs entries there; CommandAvailable's default would otherwise leave it enabled. Items
  // and separators share one row numbering, so a separator takes a row that no item of its
  // pull-down uses.
  static const std::vector<PullDown> table = {
      {0, {3, 4, 13, 10}, {{1, 6, "Editor"}, {3, 7, "View GIF"}, {5, 8, "EXternals", 'X'}, {7, 9, "About"}},
       {{2, S}, {4, S}, {6, S}}},
      {1,
       {11, 4, 45, 15},
       {{1, 10, "Read pending CISMail messages"},
        {2, 14, "Messages stored in folders ..."},
        {4, 11, "New message compose"},
        {6, 34, "Upload a file as mail"},
        {8, 12, "View outgoing mail before sending"},
        {10, 13, "Send/Receive mail online"},
        {12, 15, "Address Book services"}},
       {{3, D}, {7, D}, {9, D}, {11, D}, {5, S}}},
      {14,
       {45, 5, 69, 9},
       {{1, 64, "Saved Received messages", 'R'},
        {2, 65, "Saved Outbox messages", 'O'},
        {3, 66, "Purged messages"},
        {5, 67, "Manual Selection"}},
       {{4, S}}},
      {2,
       {4, 4, 28, 22},
       {{1, 32, "Select Forum"},
        {3, 16, "Read current messages"},
        {4, 33, "Tag QuickScan list"},
        {5, 17, "Messages in folders ..."},
        {7, 18, "New message compose"},
        {9, 19, "View outgoing messages"},
        {11, 42, "Custom services ..."},
        {13, 20, "Upload file(s)"},
        {14, 21, "Download file(s) ..."},
        {16, 22, "Pass options settings"},
        {18, 23, "1st Pass in this forum"},
        {19, 36, "2nd Pass in this forum"}},
       {{2, D}, {10, D}, {12, D}, {15, D}, {17, D}, {6, S}, {8, S}}},
      {17,
       {28, 8, 52, 12},
       {{1, 60, "Saved Received messages", 'R'},
        {2, 61, "Saved Outbox messages", 'O'},
        {3, 62, "Purged messages"},
        {5, 63, "Manual Selection"}},
       {{4, S}}},
      {42,
       {17, 13, 43, 16},
       {{1, 44, "Custom Message Processing", 'M'},
        {2, 72, "Custom Library Scans", 'L'},
        {4, 43, "Edit Online Process File"}},
       {{3, S}}},
      {21,
       {22, 15, 37, 20},
       {{1, 37, "Short listings"}, {2, 38, "Long listings"}, {4, 39, "Manual input"}, {6, 40, "Edit list"}},
       {{3, S}, {5, S}}},
      {50,
       {25, 4, 50, 18},
       {{1, 70, "What's New This Week ", 'N'},
        {2, 71, "Update What's New "},
        {4, 51, "Weather Reports "},
        {5, 52, "Accu-Weather Maps "},
        {7, 53, "Stock Quotes "},
        {8, 54, "TRENDS Charts "},
        {10, 55, "Executive News Service "},
        {12, 56, "IBM File Finder "},
        {13, 57, "Graphics File Finder "},
        {15, 58, "Other nonForum service "}},
       {{3, D}, {6, D}, {11, D}, {14, D}, {9, S}}},
      {3,
       {35, 4, 54, 13},
       {{1, 24, "1st Automated Pass"},
        {2, 25, "2nd Automated Pass"},
        {4, 68, "Services only"},
        {6, 26, "Custom pass"},
        {8, 27, "Manual terminal"},
        {10, 35, "Profile Setup"}},
       {{3, S}, {5, D}, {7, D}, {9, D}}},
      {27, {54, 12, 65, 13}, {{1, 46, "Auto LogOn"}, {2, 47, "Manual"}}, {}},
      {4,
       {43, 4, 65, 9},
       {{1, 28, "Forums maintenance"},
        {2, 29, "Hosts maintenance"},
        {3, 30, "Externals maintenance"},
        {5, 31, "General configuration"},
        {6, 45, "Colors selection"}},
       {{4, D}}},
  };
  return table;
}

// Gives the hot letter's position counted from 1, and 1 as well when none is set or the letter is
// not in the text. The search is case-sensitive: X in "EXternals" is at index 1 and gives 2.
int HotPosition(const std::string& text, char hot) {
  if (hot == 0) return 1;
  const size_t at = text.find(hot);
  return at == std::string::npos ? 1 : static_cast<int>(at) + 1;
}

bool InRange(int key, int low, int high) { return key >= low && key <= high; }

// The items whose state the files decide (UpdateMailItems, UpdateForumItems).
bool FileTested(int key) {
  switch (key) {
    case 10: case 12: case 64: case 65: case 66: case 33: case 36: case 42: case 60: case 61: case 62: return true;
    default: return InRange(key, 16, 23);
  }
}

// Without a current host the path is empty, which FoundThere takes as not found, so callers need
// no host test of their own.
std::string HostFile(std::string_view name) {
  const HostRecord* host = CurrentHost();
  return host ? AddDirSep(host->HostDir()) + std::string(name) : std::string();
}

// A directory search that finds directories too, as the mail and What's New
// tests look.
bool FoundThere(const std::string& path) { return !path.empty() && (FileExists(path) || IsDirectory(path)); }

// Needs a current host for every key but What's New; ServiceItemText checks that first. Service
// slots count from 0 here, so key 53 reads slot 2.
bool ServiceFlag(int key) {
  const HostRecord* host = CurrentHost();
  if (key == kItemWhatsNew) return MenuState().whatsNewMark;
  if (key == kItemUpdateWhatsNew) return host->GetWhatsNew();
  return host->SlotPending(key - kItemFirstService);
}

}  // namespace

MenuGlobals& MenuState() {
  static MenuGlobals state;
  return state;
}

MainMenu& TheMainMenu() {
  static MainMenu menu;
  return menu;
}

bool IsMailKey(int key) { return key == 1 || InRange(key, 10, 15) || key == 34 || InRange(key, 64, 67); }

// The submenu keys belong to the range too, so the forum window stays up while the highlight moves
// through the folders, download and custom services submenus.
bool IsForumKey(int key) {
  return key == 2 || InRange(key, 16, 23) || key == 32 || key == 33 || InRange(key, 36, 40) ||
         InRange(key, 42, 44) || InRange(key, 60, 63) || key == 72;
}

bool IsServiceKey(int key) { return key == kItemWhatsNew || key == kItemUpdateWhatsNew || InRange(key, 51, 58); }

bool CommandAvailable(int key) {
  const FrontEndModules& m = Modules();
  // The mail, services and online items need a host besides their module. The forum items test the
  // module alone, since UpdateForumItems deals with whether a forum is current.
  const bool host = CurrentHost() != nullptr;
  switch (key) {
    case 6: return bool(m.editTextFile);
    case 7: return FrontEnd().gifViewerFound && m.viewGif;
    case 8: return m.chooseExternal && m.startExternal;
    case 9: return bool(m.showAbout);
    case 41: return TheMainMenu().helpReady && m.showHelp;
    case 10: case 14: case 64: case 65: case 66: case 67: return host && m.readMessages;
    case 11: return host && m.composeMessage;
    case 12: return host && m.viewOutbox;
    case 34: return host && m.uploadFileAsMail;
    case 15: return bool(m.maintainList);
    case 16: case 17: case 60: case 61: case 62: case 63: return bool(m.readMessages);
    case 33: return bool(m.tagQuickScanList);
    case 18: return bool(m.composeMessage);
    case 19: return bool(m.viewOutbox);
    case 20: return bool(m.editUploadList);
    // An item that opens a submenu is available when at least one command inside it is, here keys
    // 37 to 40. Key 42 follows the same rule for 43, 44 and 72, so a change to one of those
    // conditions belongs in the parent's as well.
    case 21: return m.shortListings || m.longListings || m.enterDownloadRequests || m.editDownloadList;
    case 37: return bool(m.shortListings);
    case 38: return bool(m.longListings);
    case 39: return bool(m.enterDownloadRequests);
    case 40: return bool(m.editDownloadList);
    case 22: return bool(m.editPassOptions);
    case 42: return m.customMessageProcessing || m.customLibraryScans || (m.onlineProcessFileName && m.editTextFile);
    case 43: return m.onlineProcessFileName && m.editTextFile;
    case 44: return bool(m.customMessageProcessing);
    case 72: return bool(m.customLibraryScans);
    case 70: return host && m.whatsNewThisWeek;
    case 28: case 29: case 30: return bool(m.maintainList);
    case 31: return bool(m.editGeneralConfig);
    case 45: return bool(m.selectColours);
    case 69: return bool(m.runMessageManager);
    case 13: case 23: case 24: case 25: case 26: case 27: case 35: case 36: case 46: case 47: case 68:
      return host && m.runOnlineProcessor;
    case 71: return host;
    default:
      if (InRange(key, 51, 58)) return host;
      return true;  // the bar, Select Forum, Quit
  }
}

void SetItemEnabled(int key, bool enabled) {
  MainMenu& mm = TheMainMenu();
  // Availability has the last word: asking to enable an item whose command cannot run disables it.
  // Without a menu the call does nothing, so the update functions may run before the menu is
  // built.
  if (mm.menu) mm.menu->SetItemEnabled(key, enabled && CommandAvailable(key));
}

void ApplyAvailability() {
  for (const PullDown& p : PullDowns()) {
    for (const ItemRow& item : p.items) {
      // File-tested items are skipped because enabling them here would show them as usable before
      // their files were looked for; the flags raised below bring that test about.
      if (!FileTested(item.key)) SetItemEnabled(item.key, true);
    }
  }
  // Help sits on the bar and not in a pull-down, so the loop above does not reach it.
  SetItemEnabled(kItemHelp, true);
  MenuGlobals& g = MenuState();
  g.refreshMailItems = g.refreshForumItems = g.refreshWhatsNew = true;
}

uint16_t BuildMainMenu() {
  MainMenu& mm = TheMainMenu();
  Screen& s = TheScreen();
  const int width = s.Cols();
  mm.menu = std::make_unique<Menu>(true, Rect{1, 2, width, 2}, SetColours(2), kDefaultWindowOptions | kWinShadow,
                                   &mm.processor);
  if (mm.menu->Status() != 0) {
    const uint16_t code = static_cast<uint16_t>(mm.menu->Status());
    mm.menu.reset();
    return code;
  }
  if (Modules().errorProc) mm.menu->SetErrorProc(Modules().errorProc);
  // The result is not checked: a host without forums still gets a menu. The forums are loaded
  // before the forum window is built.
  LoadHostForums();
  if (const uint16_t code = BuildForumWindow(); code != 0) {
    // A failed forum window takes the menu down with it, so after an error code mm.menu is null
    // and SetItemEnabled does nothing.
    mm.menu.reset();
    return code;
  }
  mm.forumWindowShown = false;

  // The bar goes in first because AddPullDown refers to its items by key. Column 0 places Quit
  // against the screen's width: column 75 on 80 columns.
  for (const BarItem& b : kBar) mm.menu->AddItem(0, b.text, b.column ? b.column : width - 5, 1, b.key);
  for (const PullDown& p : PullDowns()) {
    const int pane = mm.menu->AddPullDown(p.parentKey, p.area);
    for (const ItemRow& item : p.items)
      mm.menu->AddItem(pane, item.text, item.row, HotPosition(item.text, item.hot), item.key);
    for (const SeparatorRow& sep : p.separators) mm.menu->AddSeparator(pane, sep.row, sep.kind);
  }
  mm.menu->SetItemEnabled(kItemViewGif, FrontEnd().gifViewerFound);
  ApplyAvailability();
  return 0;
}

void DestroyMainMenu() {
  MainMenu& mm = TheMainMenu();
  // Both are taken off the screen before either is disposed of, the forum window first.
  HideForumWindow();
  if (mm.menu) mm.menu->Erase();
  DisposeForumWindow();
  mm.menu.reset();
}

bool LoadHostForums() {
  const bool show = ShowLoadErrors();
  // Only the missing host or file is silenced. When FORUMS.DB exists, a load error is reported as
  // the caller's setting says, and that setting is put back afterwards whatever the result.
  if (!CurrentHost() || !FileExists(ForumsPath())) SetShowLoadErrors(false);
  const bool loaded = LoadForums();
  SetShowLoadErrors(show);
  return loaded;
}

void UpdateMailItems() {
  MenuState().refreshMailItems = false;
  const std::pair<std::string_view, int> files[] = {
      {"CISMAIL.MES", 10}, {"CISMAIL.REP", 12}, {"CISMAIL.SAV", 64}, {"CISMAIL.OBS", 65}, {"CISMAIL.PRG", 66}};
  // Each item follows one file in the host's directory. With no host the paths are empty and all
  // five items are disabled.
  for (const auto& [name, key] : files) SetItemEnabled(key, FoundThere(HostFile(name)));
}

void UpdateForumItems() {
  MenuGlobals& g = MenuState();
  g.refreshForumItems = false;
  // Returning here also keeps an empty base from turning the search below into one for ".*" in the
  // current directory.
  if (g.currentFileBase.empty()) {
    for (int key = 16; key <= 23; ++key) SetItemEnabled(key, false);
    for (int key : {33, 36, 42}) SetItemEnabled(key, false);
    return;
  }
  for (int key = 16; key <= 23; ++key) SetItemEnabled(key, true);
  for (int key : {36, 42}) SetItemEnabled(key, true);
  // These depend on files, so they start disabled and the search enables those it finds. Keys 16
  // and 19 were enabled by the range above and are taken back here; the order of the loops
  // matters.
  for (int key : {16, 33, 19, 60, 61, 62}) SetItemEnabled(key, false);
  FileFinder finder;
  // One pass over the directory answers for all the extensions, instead of one test per file. The
  // text after the last dot is compared in upper case, so "mes" counts as MES.
  for (int rc = finder.First(g.currentFileBase + ".*", true); rc == 0; rc = finder.Next()) {
    const std::string& name = finder.Found().name;
    const size_t dot = name.rfind('.');
    std::string ext = dot == std::string::npos ? std::string() : name.substr(dot + 1);
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // a plain char above 7Fh can have.
    for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (ext == "MES") SetItemEnabled(16, true);
    else if (ext == "QS") SetItemEnabled(33, true);
    else if (ext == "REP") SetItemEnabled(19, true);
    else if (ext == "SAV") SetItemEnabled(60, true);
    else if (ext == "OBS") SetItemEnabled(61, true);
    else if (ext == "PRG") SetItemEnabled(62, true);
  }
}

void RecheckWhatsNew() {
  MenuState().refreshWhatsNew = false;
  // Called for its effect on whatsNewMark; the result is not needed here.
  WhatsNewPending();
}

bool WhatsNewPending() {
  MenuGlobals& g = MenuState();
  g.whatsNewMark = CurrentHost() && FoundThere(HostFile(kWhatsNewFile));
  return g.whatsNewMark;
}

bool AnyServicePending() {
  const HostRecord* host = CurrentHost();
  if (!host) return false;
  for (int slot = 0; slot < kServiceSlotCount; ++slot) {
    if (host->SlotPending(slot)) return true;
  }
  // Uses the mark from the last WhatsNewPending call and does not look for the file again.
  return host->GetWhatsNew() || MenuState().whatsNewMark;
}

void ClearServiceFlags() {
  HostRecord* host = CurrentHost();
  if (!host) return;
  host->SetGetWhatsNew(false);
  for (int slot = 0; slot < kServiceSlotCount; ++slot) host->SetSlotPending(slot, false);
  SaveHosts();
  // The save above wrote the whole host list, script names included, so SaveChangedHost has
  // nothing left to write. whatsNewMark stays, since it tells of a file and not of a request.
  MenuState().hostChanged = false;
}

void ServiceScriptName(int slot) {
  HostRecord* host = CurrentHost();
  // Slots count from 1 here and from 0 in the host record, so slot 3 uses index 2. A slot outside
  // the range or a cancelled prompt changes nothing.
  if (!host || slot < 1 || slot > kServiceSlotCount) return;
  std::string name = host->SlotScript(slot - 1);
  if (!PopupInput("Script Name", name)) return;
  if (name.size() > 12) name.resize(12);
  host->SetSlotScript(slot - 1, name);
  // Saved with the toggles, when the highlight leaves the service items.
  MenuState().hostChanged = true;
}

void SaveChangedHost() {
  MenuGlobals& g = MenuState();
  if (!g.hostChanged) return;
  // Cleared first, so a further call without a new change does not write the list again.
  g.hostChanged = false;
  SaveHosts();
}

void WriteHelpLine(int key) {
  // Both fill 72 columns; the 01h bytes switch to the banner's second
  // attribute and back.
  const bool scripts = InRange(key, 51, 58);
  // The literals are split after each 01h because a hex escape takes every hex digit that follows:
  // written in one piece, "\x01F1" would be read as a single character.
  std::string text = scripts ? "\x01" "F1\x01-Help  \x01" "F2\x01-Set Script" : "\x01" "F1\x01-Help";
  // The switch bytes take no column: four of them make 76 and two make 74 for the same 72 columns.
  text.resize(scripts ? 76 : 74, ' ');
  TheScreen().WriteSwitching(TheScreen().Rows(), 1, text, BannerAttributes());
}

void MenuItemChanged(Menu& menu) {
  const int k = menu.HighlightedKey();
  MenuGlobals& g = MenuState();
  // The context flags are set before the status area is refreshed, so code run from there already
  // sees the new item's context.
  g.mailContext = IsMailKey(k);
  g.forumContext = IsForumKey(k);
  RefreshStatusArea();
  WriteHelpLine(k);
  // While the highlight moves among keys 51 to 58 the host list stays unsaved, so several changes
  // there cost one write when it leaves.
  if (!InRange(k, 51, 58)) SaveChangedHost();
  if (g.forumContext) {
    ShowForumWindow();
  } else {
    HideForumWindow();
  }
}

void ServiceItemText(int key, std::string& text) {
  // The host test protects ServiceFlag, which uses the host unchecked, and the empty test protects
  // back(). The mark overwrites the last character, so a service text without its closing blank
  // would lose a letter.
  if (!IsServiceKey(key) || !CurrentHost() || text.empty()) return;
  text.back() = ServiceFlag(key) ? static_cast<char>(kCheckMark) : ' ';
}

}  // namespace kv
