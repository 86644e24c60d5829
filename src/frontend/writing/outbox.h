#pragma once
// The outbox's work on the pending replies of a reply file in memory: what
// the list shows of each, deleting and moving replies. The viewer keeps the
// edited file and writes it back when it is left.

#include <string>

#include "frontend/messages/message_files.h"

namespace kv {

// "To: name    Subject" (a file sent as mail: "File upload: path to name").
std::string OutboxItemText(const MessageNode& reply, bool mailFile);
// The n-th reply (from 1); Messages().end() beyond the list.
MessageIt NthReply(MessageFile& file, int n);
// Moves the n-th reply one place up (delta -1) or down (+1); false at an end.
bool MoveReply(MessageFile& file, int n, int delta);
void DeleteReply(MessageFile& file, int n);
// The header text typed by the user, when it can stand as one: it must
// begin with ";".
bool ValidHeaderText(const std::string& header);

}  // namespace kv
