#pragma once
// Saved copies of sent replies: a forum's OBS file and CISMAIL.OBS, the reply
// file's path with the extension OBS. Each copy is a header of its own and
// the reply's body lines, with no end line, so the file is a received-message
// file that the front end indexes as a folder. Both programs write copies
// through these routines.

#include <string>
#include <string_view>

#include "platform/dos/files.h"

namespace kv {

// The current host's user name and id, for the "Fr: " line of forum copies.
struct CopyAuthor {
  std::string userName;
  std::string userId;
};

// The moment a copy header gives: "dd-Mmm-yy" and "hh:mm:ss".
struct CopyStamp {
  std::string date;
  std::string time;
};
// Now, from the program's clock.
CopyStamp StampNow();

// The mail reply file is the one whose bare name holds "CISMAIL" (letters
// without case); a directory of that name does not make a forum file mail.
bool IsMailReplyFile(std::string_view replyPath);
std::string SavedCopyPath(std::string_view replyPath);

// The header lines of one copy, each ended by CR LF, beginning with an empty
// line. The header line may still carry its ";".
//   mail:  "Date:  " date " " time, "MsTo:  " field 3, "Subj:  " field 4, "";
//   forum: "#: 0 S" section "/Saved Msg <" command ">" [" <" option ">"],
//          "    " date " " time, "Sb: " subject, "Fr: " name " " id,
//          "To: " recipient, "".
std::string SavedCopyHeader(std::string_view header, bool mail, const CopyStamp& at, const CopyAuthor& author);
// Writes them; the writer's error (the caller sees it at Close as well).
int WriteSavedCopyHeader(TextWriter& out, std::string_view header, bool mail, const CopyStamp& at,
                         const CopyAuthor& author);

// Appends a copy of every reply of the reply file to its OBS file (created
// when missing; trailing ^Z bytes removed first so the copies stay visible).
// A file-as-mail header of CISMAIL.REP has no body: its copy is the header
// alone. True when the whole reply file was read and copied. `at` pins the
// moment of every header (none: the clock at each header).
bool SaveSentCopy(std::string_view replyPath, const CopyAuthor& author, const CopyStamp* at = nullptr);
// The same for some of the file's replies only (those that were sent), given
// as reply-file text: copied into the OBS file of replyPath.
bool SaveSentCopyOf(std::string_view replyPath, std::string replies, const CopyAuthor& author,
                    const CopyStamp* at = nullptr);

}  // namespace kv
