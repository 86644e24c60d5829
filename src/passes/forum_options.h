#pragma once
// The forum options dialogue: the answers the service's options menu gets,
// in their order, so that every forum prompt ends in "!" and BEL, messages
// are read the way the steps expect and the forum name is the record's.

namespace kv {

class SessionWindow;

// Runs the dialogue and marks the visit's options as set.
void SetForumOptions(SessionWindow& w);

}  // namespace kv
