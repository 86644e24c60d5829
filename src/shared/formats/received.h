#pragma once
// The received-message file: what the online program captures from the
// service (CISMAIL.MES, a forum's MES, MHD and QS files) and the folder files
// kept in the same form (SAV, OBS, PRG). Only a few lines carry structure;
// these are the tests for them and the SOM block that opens a mail
// retrieval.

#include <cstdint>
#include <string>
#include <string_view>

namespace kv {

// CR LF, a blank, the SOM marker, "|", the date ("dd-Mmm-yy"), "|", the time
// ("hh:mm:ss"), CR LF, CR LF: 31 bytes with a date and time of their sizes.
std::string SomBlock(std::string_view date, std::string_view time);
// The same block as the mail exchange writes it through the capture's line
// writer, which adds the last CR LF itself.
std::string SomCaptureText(std::string_view date, std::string_view time);

// A line that holds the SOM marker: a mail retrieval (thread) begins.
bool IsSomLine(std::string_view line);
// "Date:  " (two blanks) at the start of a line of 25 to 31 characters: a
// mail message begins.
bool IsMailStartLine(std::string_view line);
// "#: " at the start: a forum message begins.
bool IsForumStartLine(std::string_view line);
// "#: 0 S0/Forum Header Ann" at the start: a forum visit (thread) begins.
bool IsForumVisitLine(std::string_view line);
// "Sb: " at the start: the subject of the current message.
bool IsSubjectLine(std::string_view line);
// A QuickScan header line: its first character a digit 0 to 9 and its first
// ":" at position 2 to 8 (from 1).
bool IsQuickScanHeaderLine(std::string_view line);

// The kind of a message file, from its name alone.
enum class MessageKind : uint8_t {
  ForumMessages = 0,   // extension MES, base name other than CISMAIL
  Mail = 1,            // CISMAIL.MES
  ForumFolder = 2,     // any other extension, base name other than CISMAIL
  MailFolder = 3,      // base name CISMAIL, extension other than MES and REP
  PendingReplies = 4,  // extension REP
};
// Looks at the bare name only (a directory called CISMAIL does not count);
// letters compare without case, which for the upper-case names the programs
// write is the same as comparing them as they are.
MessageKind MessageKindOf(std::string_view fileName);

}  // namespace kv
