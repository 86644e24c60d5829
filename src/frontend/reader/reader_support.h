#pragma once
// What the message reader does with a message apart from showing it: the
// fields of its header lines, its text cut into screen lines, where Save and
// Purge put a copy, and the append that puts it there byte for byte.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/messages/message_files.h"

namespace kv {

class ForumRecord;

// The header lines of a message as the service writes them: a forum
// message's "#: " line, its date line, "Sb: ", "Fr: ", "To: "; a mail's
// "Date:  ", "From:  ", "Subj:  ", "To:  " (or a saved copy's "MsTo:  ").
// Fields not found stay empty; they are read up to the first empty line.
struct MessageHeadFields {
  std::string date;  // "dd-Mmm-yy"
  std::string from;
  std::string to;
  std::string subject;  // mail only: forum subjects come from the index
};
MessageHeadFields ParseMessageHead(std::string_view head, bool mail);
// How much of a message's start ParseMessageHead needs.
inline constexpr size_t kMessageHeadBytes = 1024;

// The text as screen lines: CR LF, LF and a bare CR end a line, a tab goes
// to the next column of eight, every other byte stays as it is (it shows as
// its code page 437 character); ^Z bytes at the end are not text.
std::vector<std::string> DisplayLines(std::string_view text);

// Where Save and Purge append a message of the file. A forum's messages go
// to the forum's FolderFile, else its work files' SAV file, and its PRG
// file; mail goes to CISMAIL.SAV and CISMAIL.PRG beside the file. A file of
// no forum keeps its copies beside it under its own name. Nothing when the
// forum's name would be too long.
std::optional<std::string> SaveFolderPath(const MessageFile& file, const ForumRecord* forum);
std::optional<std::string> PurgeFilePath(const MessageFile& file, const ForumRecord* forum);

// Appends the bytes to the file (created when missing) after its trailing
// ^Z bytes are cut; a file that does not end with a line end gets CR LF
// first, so the copy begins on a line of its own. A write that fails takes
// the file back to what it held. The DOS error, 0 when done.
int AppendAtLineStart(std::string_view path, std::string_view bytes);

}  // namespace kv
