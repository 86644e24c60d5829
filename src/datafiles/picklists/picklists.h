#pragma once
// The online pick lists: a forum of the current host, an external program
// or an address-book entry, each chosen from a framed list on the left of
// the screen.

#include <memory>
#include <string>

#include "datafiles/externals.h"
#include "datafiles/forum_database.h"
#include "platform/kit/picklist.h"

namespace kv {

enum PickListKind : int { kPickForums = 1, kPickAddresses = 2, kPickExternals = 3 };

// Builds the list window: items 40 wide in interior columns 4 to 43, its
// frame on rows 5 and (screen rows - 6), a title by kind, the scroll bar,
// the close box and, for the address book, the letter search. Returns the
// kit's error code of the construction (0 when the window was made).
int ShowPickList(int kind, int count, PickList::ItemText itemText, std::unique_ptr<PickList>& list);

// The pick dialogs; each returns the chosen entry or nullptr. The pointers
// stay good until the list they point into is loaded again (the forum list
// at the next forum entry, the externals at the next pick).
ForumNode* PickForum();
const ExternalEntry* PickExternal();
const std::string* PickAddressEntry();

}  // namespace kv
