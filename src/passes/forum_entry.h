#pragma once
// Getting into a forum: the GO, what the service answers on the way, the
// forum's welcome, joining when the service asks for it, the SysOp's
// greeting, the prompt character and options, and the entry text recorded
// as a message in the forum's MES file (in a 1st pass).

#include <cstdint>
#include <string_view>

namespace kv {

class SessionWindow;

enum class EntryResult : uint8_t {
  NotInList = 0,   // the id is not in the forum list
  NotEntered = 1,  // the forum could not be entered; the caller skips it
  InForum = 2,
};

// Enters the forum of the list whose id is exactly forumId; it becomes
// CurrentForum (none when there is no such forum).
EntryResult EnterForum(SessionWindow& w, std::string_view forumId);

// Reloads the forum list (the record of the forum being visited written
// back first, so nothing changed during the visit is lost) and enters the
// forum; an id not in the list gets a forum of its own in memory first
// ("PFX:NAME" gives the service prefix PFX). Callers find the forum again
// through CurrentForum afterwards.
EntryResult GoForum(SessionWindow& w, std::string_view forumId);

}  // namespace kv
