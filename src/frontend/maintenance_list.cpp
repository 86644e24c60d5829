/*
 * A single loop serves every maintenance list: MaintainList has a ListScreen filled for the list
 * asked for, and RunListScreen shows it as a pick list and turns each command into a call of one
 * of its functions. The entries are not kept here. Count and text are asked for anew, so a change
 * made by add, edit or remove shows on the next pass.
 */
#include "frontend/maintenance_list.h"

#include <algorithm>

#include "datafiles/picklists/picklists.h"
#include "frontend/help.h"
#include "frontend/maintenance.h"
#include "frontend/modules.h"
#include "frontend/shell.h"
#include "platform/kit/commands.h"
#include "platform/kit/picklist.h"
#include "platform/screen/key_codes.h"
#include "platform/screen/screen.h"
#include "shared/ui/frames.h"
#include "shared/ui/ui_state.h"

namespace kv {

namespace {

// Bind takes the command as one byte, so these numbers must stay below 256.
constexpr uint16_t kCmdAdd = 201;
constexpr uint16_t kCmdRemove = 202;
constexpr uint16_t kCmdDefault = 203;
constexpr uint16_t kCmdListHelp = 204;
constexpr uint16_t kKeyAltA = 0x1E00;
constexpr int kItemWidth = 68;
constexpr std::string_view kNone = "** NONE **";

// Both tables are built once and live until the program ends, so the pick list can hold a pointer
// to one. The second starts as a copy of the first, which must therefore be set up before it.
CommandProcessor& ListCommands(bool withDefault) {
  static CommandProcessor plain = [] {
    CommandProcessor p = PickListCommands();
    p.Bind(kKeyAltA, static_cast<uint8_t>(kCmdAdd));
    p.Bind(kKeyIns, static_cast<uint8_t>(kCmdAdd));
    p.Bind(kKeyDel, static_cast<uint8_t>(kCmdRemove));
    p.Bind(kKeyF1, static_cast<uint8_t>(kCmdListHelp));
    return p;
  }();
  static CommandProcessor defaults = [] {
    CommandProcessor p = plain;
    p.Bind(kKeyAltD, static_cast<uint8_t>(kCmdDefault));
    return p;
  }();
  return withDefault ? defaults : plain;
}

}  // namespace

std::string Column(std::string_view text, size_t width) {
  std::string out(text.substr(0, std::min(text.size(), width)));
  out.resize(width, ' ');
  return out;
}

void RunListScreen(const ListScreen& screen) {
  const Screen& s = TheScreen();
  const bool withDefault = static_cast<bool>(screen.makeDefault);
  // An empty list still has one row, and item numbers mean nothing then, so the count is tested
  // first. The ten characters of the placeholder get (68 - 10) / 2 = 29 blanks before them.
  auto text = [&screen](int item) {
    if (screen.count() == 0) {
      const size_t left = (kItemWidth - kNone.size()) / 2;
      return std::string(left, ' ') + std::string(kNone);
    }
    return screen.text(item);
  };
  // On 80 columns this gives 7, and the right edge becomes 7 + 68 - 1 = 74.
  const int left = (s.Cols() - kItemWidth) / 2 + 1;
  PickList list(Rect{left, 5, left + kItemWidth - 1, s.Rows() - 5}, SetColours(2),
                kDefaultWindowOptions | kWinFramed | kWinShadow, kItemWidth, std::max(1, screen.count()), text,
                &ListCommands(withDefault));
  UseDialogFrame(list);
  list.SetTitle(screen.title);
  list.SetFooter(withDefault ? " Alt-A Add  Enter Edit  Del Delete  Alt-D Default  Esc Done "
                             : " Alt-A Add  Enter Edit  Del Delete  Esc Done ");
  list.SetScrollBar(true);
  list.SetLetterSearch(true);
  list.SetErrorProc([](uint16_t code, const std::string& t) {
    PopupError(t.empty() ? "Error " + std::to_string(code % 10000) : t);
  });
  for (;;) {
    list.SetItemCount(std::max(1, screen.count()));
    list.Process();
    const uint16_t cmd = list.LastCommand();
    if (cmd == kCmdQuit || cmd == kCmdError) break;
    const int n = screen.count();
    const int item = list.Choice();
    int chosen = 0;
    // Enter on the placeholder row adds an entry, as there is nothing to edit.
    if (cmd == kCmdAdd || (cmd == kCmdSelect && n == 0)) {
      chosen = screen.add();
    } else if (cmd == kCmdSelect) {
      chosen = screen.edit(item);
    } else if (cmd == kCmdRemove && n > 0) {
      if (PopupYesNo(screen.deleteQuestion(item), 0, 0) == 1) {
        screen.remove(item);
        // Deleting entry 5 of 5 moves the choice to 4, deleting 2 of 5 leaves it on 2, and
        // deleting the only entry leaves it on the placeholder row.
        chosen = std::min(item, std::max(1, screen.count()));
      }
    } else if (cmd == kCmdDefault && withDefault && n > 0) {
      screen.makeDefault(item);
    } else if (cmd == kCmdListHelp && Modules().showHelp) {
      Modules().showHelp(kHelpListKeys);
    }
    // The new count goes in before the choice, which may be an entry just added beyond the old
    // count.
    list.SetItemCount(std::max(1, screen.count()));
    if (chosen > 0) list.SetChoice(chosen);
  }
  list.Erase();
}

void MaintainList(int list) {
  ListScreen screen;
  switch (list) {
    case kListHosts: screen = HostListScreen(); break;
    case kListForums:
      if (!ForumListScreen(screen)) return;
      break;
    case kListAddressBook:
      if (!AddressListScreen(screen)) return;
      break;
    case kListExternals:
      if (!ExternalListScreen(screen)) return;
      break;
    default: return;
  }
  RunListScreen(screen);
}

// The entry is copied out, so the caller does not depend on the storage PickExternal points into.
std::optional<ExternalEntry> ChooseExternal() {
  if (const ExternalEntry* entry = PickExternal()) return *entry;
  return std::nullopt;
}

void StartExternal(const ExternalEntry& entry) {
  DosShell(entry.Command(), entry.RunThroughShell(), entry.WaitForKey(), false);
}

}  // namespace kv
