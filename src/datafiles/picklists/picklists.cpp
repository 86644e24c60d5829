/*
 * Shows a list window and turns the user's choice into a pointer to an entry of a shared list. The
 * three Pick functions load their list, hand its size and a text callback to RunPick, and map the
 * returned position back to the entry. RunPick builds the window through ShowPickList, runs it and
 * disposes of it. Positions count from 1, so 0 can stand for no choice.
 */
#include "datafiles/picklists/picklists.h"

#include <iterator>

#include "datafiles/address_book.h"
#include "platform/dos/clock.h"
#include "platform/kit/commands.h"
#include "platform/screen/screen.h"
#include "shared/ui/frames.h"
#include "shared/ui/messages.h"
#include "shared/ui/ui_state.h"

namespace kv {

namespace {

constexpr int kItemWidth = 40;
constexpr uint32_t kAfterPickDelayMs = 250;

const char* TitleOf(int kind) {
  switch (kind) {
    case kPickForums: return " Available Forums ";
    case kPickAddresses: return " Current Address Entries ";
    default: return " Defined Externals ";
  }
}

// Lets the user pick from a built list; the chosen position or 0.
int RunPick(int kind, int count, PickList::ItemText text) {
  std::unique_ptr<PickList> list;
  // On failure the message shows only the code's last four digits: 12008 appears as 2008.
  int code = ShowPickList(kind, count, std::move(text), list);
  if (code != 0) {
    ShowErrorLine("Error " + std::to_string(code % 10000) + " initializing picklist");
    return 0;
  }
  if (!list->Draw()) {
    if (kind == kPickAddresses) ShowErrorLine("Error initializing picklist");
    return 0;
  }
  list->Process();
  // Choice counts only if the list ended with the select command; an ending by another command
  // gives 0.
  int chosen = list->LastCommand() == kCmdSelect ? list->Choice() : 0;
  list.reset();  // erased and disposed
  TheClock().Delay(kAfterPickDelayMs);
  return chosen;
}

}  // namespace

int ShowPickList(int kind, int count, PickList::ItemText itemText, std::unique_ptr<PickList>& list) {
  const int rows = TheScreen().Rows();
  // On a 25-row screen the interior runs from row 6 to row 18. Columns 4 to 43 give exactly
  // kItemWidth.
  Rect interior{4, 6, 43, rows - 7};
  list = std::make_unique<PickList>(interior, SetColours(2), kDefaultWindowOptions | kWinFramed, kItemWidth, count,
                                    std::move(itemText));
  if (list->Status() != 0) {
    // The code is read before the reset destroys the object that holds it.
    int code = list->Status();
    list.reset();
    return code;
  }
  UseDialogFrame(*list);
  list->SetTitle(TitleOf(kind), 0);
  list->SetTitle(TitleOf(kind), 1);
  list->SetScrollBar(true, 0xB0, 0xFE);
  list->SetCloseBox(true);
  list->SetLetterSearch(kind == kPickAddresses);
  SetMouseCursor(list->Processor());
  return 0;
}

ForumNode* PickForum() {
  if (!LoadForums() || ForumNodeList().empty()) return nullptr;
  int n = RunPick(kPickForums, static_cast<int>(ForumNodeList().size()), ForumPickText);
  if (n < 1 || n > static_cast<int>(ForumNodeList().size())) return nullptr;
  // Position 1 is the first node, hence n - 1 steps from begin.
  return &*std::next(ForumNodeList().begin(), n - 1);
}

const ExternalEntry* PickExternal() {
  LoadExternals();
  if (ExternalsList().empty()) return nullptr;
  int n = RunPick(kPickExternals, static_cast<int>(ExternalsList().size()), ExternalPickText);
  if (n < 1 || n > static_cast<int>(ExternalsList().size())) return nullptr;
  return &*std::next(ExternalsList().begin(), n - 1);
}

const std::string* PickAddressEntry() {
  if (!LoadAddressBook()) return nullptr;
  if (AddressBook().empty()) {
    ShowErrorLine("No entries in AddressBook");
    return nullptr;
  }
  int n = RunPick(kPickAddresses, static_cast<int>(AddressBook().size()), AddressPickText);
  return n >= 1 ? NthAddressNode(n) : nullptr;
}

}  // namespace kv
