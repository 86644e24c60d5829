/*
 * Builds the ";"-separated header lines and the bodies of replies, and adds a reply by loading the
 * reply file, appending in memory and saving the whole list. Header fields are known by position
 * alone, so an empty field still gets its separator. Field protects that layout by cutting and
 * replacing characters. Replies stored in parts are joined before the append, so that the list
 * being saved holds whole replies.
 */
#include "frontend/writing/drafts.h"

#include <filesystem>
#include <system_error>

#include "frontend/messages/message_files.h"
#include "frontend/messages/reply_writers.h"
#include "platform/dos/files.h"
#include "shared/formats/reply_file.h"
#include "shared/formats/text.h"

namespace kv {

namespace {

// A field of a header line: cut to its capacity, and a ";" (which would
// shift every later field for the readers) becomes ",". Line ends never
// reach a header.
std::string Field(std::string_view text, size_t capacity) {
  // The cut comes first and the replacements are one for one, so the result never exceeds the
  // capacity: "a;b" with capacity 2 gives "a,". A CR LF pair becomes two blanks.
  std::string out(text.substr(0, capacity));
  for (char& c : out) {
    if (c == ';') c = ',';
    if (c == '\r' || c == '\n') c = ' ';
  }
  return out;
}

}  // namespace

std::string ForumReplyCommand(int32_t number) {
  // The longest int32_t takes 11 characters, so with "REPLY " this is at most 17 and fits the
  // command field of 20.
  return std::string(kForumReplyCommand) + " " + std::to_string(number);
}

// A new message to All with subject "Hi" and section "2" gives ";COMP;;All;Hi;2", the empty option
// keeping its place.
std::string ForumHeaderLine(const ForumDraft& d) {
  return ";" + Field(d.command, 20) + ";" + Field(d.option, 20) + ";" + Field(d.recipient, 40) + ";" +
         Field(d.subject, 60) + ";" + Field(d.section, 3);
}

std::string MailHeaderLine(const MailDraft& d) {
  // front() on an empty vector is undefined, so a draft without recipients gives an empty field
  // instead.
  const std::string first = d.recipients.empty() ? std::string() : d.recipients.front();
  return ";" + std::string(kMailCommand) + ";" + (d.receipt ? "Y" : "") + ";" + Field(first, 79) + ";" +
         Field(d.subject, 79);
}

std::string ReplyAddress(std::string_view from) {
  const std::string text = TrimText(from);
  // The last brackets count: "A [b] [1,2]" gives "1,2". When "]" does not follow the last "[", the
  // last word is tried: "Name x@y" gives "x@y", while "Some Name" is returned whole.
  const size_t open = text.rfind('[');
  const size_t close = text.rfind(']');
  if (open != std::string::npos && close != std::string::npos && close > open) return TrimText(text.substr(open + 1, close - open - 1));
  const size_t blank = text.rfind(' ');
  const std::string last = blank == std::string::npos ? text : text.substr(blank + 1);
  if (last.find_first_of(",@:") != std::string::npos) return last;
  return text;
}

std::string ReplySubject(std::string_view subject) {
  const std::string text = TrimText(subject);
  // Any case of "RE:" is accepted, so "re: x" stays as it is, but "Re[2]: x" becomes "Re: Re[2]:
  // x".
  if (UpperAscii(text.substr(0, 3)) == "RE:") return text;
  return "Re: " + text;
}

std::string MailBody(const MailDraft& d, std::string_view text) {
  std::string body;
  // Recipients a and b give "TO: a\rTO: b\r\r" before the text, the empty line ending the list. A
  // single recipient adds nothing, since the header already names it.
  if (d.recipients.size() > 1) {
    for (const std::string& r : d.recipients) body += "TO: " + Field(r, 79) + "\r";
    body += "\r";
  }
  body += text;
  return body;
}

std::string UploadHeaderLine(const UploadDraft& d) {
  return ";" + std::string(kUploadCommand) + ";" + Field(d.path, 79) + ";" + Field(d.recipient, 79) + ";" +
         Field(d.subject, 79) + ";" + Field(d.type.empty() ? kDefaultUploadType : d.type, 6);
}

void JoinSplitReplies(MessageFile& file) {
  // What the writer puts between two parts, seen from each part's body.
  const std::string endOfPart = "\r\n\r\n" + std::string(kContinuedInNext) + "\r\n";
  const std::string startOfPart = "\r\n" + std::string(kContinuedFromPrevious) + "\r\n\r\n";
  MessageList& list = file.Messages();
  for (auto it = list.begin(); it != list.end();) {
    auto next = std::next(it);
    if (next == list.end()) break;
    // The size test must come before the compare: for a body shorter than the ending, the unsigned
    // subtraction would wrap to a huge position and compare would throw. The equal header keeps
    // two different replies apart even when their bodies carry the marks.
    const bool joins = next->headerText == it->headerText && it->body.size() >= endOfPart.size() &&
                       it->body.compare(it->body.size() - endOfPart.size(), endOfPart.size(), endOfPart) == 0 &&
                       next->body.compare(0, startOfPart.size(), startOfPart) == 0;
    if (!joins) {
      it = next;
      continue;
    }
    // "one" plus the ending, followed by the opening plus "two", becomes "one", the split mark and
    // "two". The joined body keeps the second part's own ending, so `it` stays put and can be
    // matched with a third part.
    std::string body = it->body.substr(0, it->body.size() - endOfPart.size());
    body += kSplitMark;
    body += next->body.substr(startOfPart.size());
    file.StoreMessageBody(*it, body);
    file.RemoveMessage(next);  // and look again: a third part may follow
  }
}

bool QueueReply(const std::string& repPath, std::string header, std::string body) {
  const std::string existing = ResolveDosName(repPath);
  std::error_code ec;
  // On failure file_size returns the largest value, which passes the "> 0" test, so ec has to be
  // looked at after it. A missing or empty file starts a new reply file.
  const bool hasReplies = std::filesystem::exists(existing, ec) && std::filesystem::file_size(existing, ec) > 0 && !ec;
  std::unique_ptr<MessageFile> file =
      hasReplies ? MessageFile::Open(existing) : MessageFile::NewReplyFile(repPath);
  if (!file) return false;  // the reason was shown
  JoinSplitReplies(*file);
  file->AppendReply(std::move(header), std::move(body));
  return SaveReplies(*file);
}

}  // namespace kv
