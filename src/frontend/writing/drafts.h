#pragma once
// What the composer, the outbox and the file-as-mail dialog write into a
// reply file: the header lines (each field kept to the capacity the online
// program's reader keeps), a composed mail's recipient lines, and one reply
// added to a reply file, which is then written anew.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

// The commands the forum reply upload sends as they stand (a reply) or
// reads by their first letter (mail, a new message).
inline constexpr std::string_view kForumReplyCommand = "REPLY";
inline constexpr std::string_view kForumMailCommand = "MAIL";
inline constexpr std::string_view kForumNewCommand = "COMP";
// A composed mail's command: anything that does not begin with "UPL".
inline constexpr std::string_view kMailCommand = "MAIL";
inline constexpr std::string_view kUploadCommand = "UPL";
inline constexpr std::string_view kDefaultUploadType = "BIN";

struct ForumDraft {
  std::string command;    // 20
  std::string option;     // 20
  std::string recipient;  // 40
  std::string subject;    // 60
  std::string section;    // 3
};
// "REPLY 1234".
std::string ForumReplyCommand(int32_t number);
std::string ForumHeaderLine(const ForumDraft& draft);

struct MailDraft {
  bool receipt = false;
  std::vector<std::string> recipients;  // 79 each
  std::string subject;                  // 79
};
// The header names the first recipient; with more than one, the body begins
// with a "TO:" line for each (the exchange then sends those instead).
std::string MailHeaderLine(const MailDraft& draft);
// A mail reply's first answers: the address in the author's text (the part
// in brackets, else its last word when that holds ",", "@" or ":", else the
// whole text), and the subject with "Re: " before it (once).
std::string ReplyAddress(std::string_view from);
std::string ReplySubject(std::string_view subject);
std::string MailBody(const MailDraft& draft, std::string_view text);

struct UploadDraft {
  std::string path;       // 79
  std::string recipient;  // 79
  std::string subject;    // 79
  std::string type;       // 6, empty: BIN
};
std::string UploadHeaderLine(const UploadDraft& draft);

class MessageFile;
// The parts of a split reply, as a reply file holds them, joined back into
// one reply with the split mark where they were cut, so that writing the
// file again gives the same bytes and the outbox shows one reply.
void JoinSplitReplies(MessageFile& file);

// Adds one reply at the end of the reply file (made when missing or empty)
// and writes the file anew. False when it could not be read or written
// (shown to the user); the file is then as it was.
bool QueueReply(const std::string& repPath, std::string header, std::string body);

}  // namespace kv
