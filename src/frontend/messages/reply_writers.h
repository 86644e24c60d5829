#pragma once
// Writing pending replies back: the whole reply file anew from the pending
// replies held in memory (with the split of a reply into parts where the
// user put a split mark), and copies of them appended to the saved-copy
// (OBS) file at once, as the online program writes them after sending.

#include <string_view>

#include "frontend/messages/message_files.h"

namespace kv {

// ^S in a reply's text: the reply is cut into two parts there.
inline constexpr char kSplitMark = 0x13;

// The reply file's bytes for these replies (what SaveReplies writes). An
// error (a header that cannot be written) leaves its DOS code in `error`.
std::string ReplyFileBytes(MessageFile& file, int* error);

// Replaces the reply file (atomically) with the replies; with none left the
// file is deleted. A forum's file sets its forum's replies-pending bit (the
// forum found by the file's own name) and that record is saved. False on
// any error, shown as "Error n saving replies"; the old file and the bit
// stay as they were.
bool SaveReplies(MessageFile& file);

// Asks, then appends a copy of every reply to the OBS file. The host's or
// forum's save-sent flag is reset (and saved) only when the copies were
// written without error.
void SaveOutboxCopies(MessageFile& file);

}  // namespace kv
