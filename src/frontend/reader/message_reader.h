#pragma once
// The message reader: a message file's threads (one per forum visit or
// mail retrieval), the messages of a thread, and a message's text, with
// the next and previous message and thread. On a message: the delete mark
// (forum messages; written as delete requests when the reader is left),
// Reply (the composer gets the message's number and subject), Save (a copy
// into the folder), Purge (a copy into the purged messages, after a
// question) and Print.
//
// Keys: arrows, PgUp/PgDn, Home/End move; Enter opens; Esc goes back a
// level and leaves from the top. Del or D marks, R replies, S saves, U
// purges, P prints; in a message N (or Enter) and B go to the next and
// previous message, "]" and "[" (or Ctrl-PgDn and Ctrl-PgUp) to the next
// and previous thread, which the message list knows too. F1 shows the
// reader's help.

#include <cstdint>
#include <string>

namespace kv {

class ForumNode;

// The main menu's entry point: reads the file (its kind from its name).
// The forum is the one whose folders the copies go to; none: the file's
// own forum, found by its name.
void ReadMessages(const std::string& path, ForumNode* forum);

// The reader's commands of its keys.
enum ReaderCommand : uint8_t {
  kReaderNext = 201,
  kReaderPrevious,
  kReaderNextThread,
  kReaderPreviousThread,
  kReaderMark,
  kReaderReply,
  kReaderSave,
  kReaderPurge,
  kReaderPrint,
  kReaderHelp,
};

}  // namespace kv
