#pragma once
// The maintenance of the front end's lists: hosts, forums, the address
// book and the external programs, each a list with its forms; the forum's
// pass options; the choice and the start of an external program; the
// status area on the desktop; and what follows forum or host maintenance.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "datafiles/externals.h"
#include "datafiles/forum_record.h"
#include "datafiles/host_record.h"

namespace kv {

enum MaintainedList : int { kListHosts = 0, kListForums = 1, kListAddressBook = 2, kListExternals = 3 };

// The list's commands: Alt-A (and Ins) add, Enter edits, Del deletes after
// a question, Alt-D makes the entry the default (hosts and forums), Esc
// leaves. Every change is written at once.
void MaintainList(int list);

// The pass settings and one-shot requests of a forum, edited in place when
// accepted; mode 0 is the whole set.
void EditPassOptions(ForumRecord& forum, int mode);

// The external programs to pick from (the command shell when EXTRN.DB is
// not there); none when the user gave up.
std::optional<ExternalEntry> ChooseExternal();
// Runs the entry's command (empty: the command shell) in the current
// directory, through the shell when it says so, waiting for a key after it
// when it says so.
void StartExternal(const ExternalEntry& entry);

// The status area: the current host, and with the highlight on a mail item
// the mail files there are, on a forum item the current forum's title and
// pending work.
void DrawStatusArea();
std::vector<std::string> StatusAreaLines();
// Takes the status area off the screen (before the screen is laid out anew).
void HideStatusArea();

// After forum or host maintenance: the current host's directory made
// current, its forums loaded again, the current forum found again by its
// id with its work-file base made anew, or dropped when it is gone.
void ForumListChanged();

// The screens' pieces, for the tests.
namespace maintenance {

// The forum index (KIVRA.FN in the data directory): the title and the forum
// id of each line that names a forum.
struct IndexEntry {
  std::string title;
  std::string forumId;
};
std::vector<IndexEntry> ParseForumIndex(std::string_view text);

// The address book sorted by name (letter case aside), with the sort
// engine; false (the order left as it was) when the sort could not be made.
bool SortAddressBook();
// One line from its fields: the empty fields at the end left out.
std::string AddressLine(const std::vector<std::string>& fields);

// The host, forum, address and external forms on a record; true when the
// user accepted (the record then holds the changes).
bool EditHost(HostRecord& host, bool isNew);
bool EditForum(ForumRecord& forum, bool isNew);
bool EditAddress(std::string& line);
bool EditExternal(ExternalEntry& entry);

}  // namespace maintenance

}  // namespace kv
