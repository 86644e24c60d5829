/*
 * Turns reply-file text into received-message text and appends it to the OBS file beside the reply
 * file. The two entry points differ only in where the replies are read from, the file itself or a
 * string; the path decides in both whether the headers are parsed as mail or as forum headers.
 * CopyReplies then writes a new header for each reply, followed by its body lines.
 */
#include "shared/formats/saved_copy.h"

#include "shared/formats/line_reader.h"
#include "shared/formats/markers.h"
#include "shared/formats/reply_file.h"
#include "shared/formats/text.h"
#include "shared/helpers.h"

namespace kv {

CopyStamp StampNow() { return {DateString(), TimeString()}; }

bool IsMailReplyFile(std::string_view replyPath) {
  return UpperAscii(BareName(replyPath)).find("CISMAIL") != std::string::npos;
}

std::string SavedCopyPath(std::string_view replyPath) { return WithExtension(replyPath, "OBS"); }

std::string SavedCopyHeader(std::string_view header, bool mail, const CopyStamp& at, const CopyAuthor& author) {
  std::string out = "\r\n";
  auto line = [&out](const std::string& text) { out += text + "\r\n"; };
  if (mail) {
    MailReplyHeader h = ParseMailReplyHeader(header);
    std::string text = HeaderText(header);
    line("Date:  " + at.date + " " + at.time);
    line("MsTo:  " + h.recipient);
    // The subject is taken from the raw field and not from h.subject, which the parser fills with
    // "Upload: " and a file name when an upload has none; the copy keeps it empty.
    line("Subj:  " + NthField(text, 4).substr(0, 79));
  } else {
    ForumReplyHeader h = ParseForumReplyHeader(header);
    // Section "3", command "R" and no option give "#: 0 S3/Saved Msg <R>".
    std::string first = "#: 0 S" + h.section + "/Saved Msg <" + h.command + ">";
    if (!h.option.empty()) first += " <" + h.option + ">";
    line(first);
    line("    " + at.date + " " + at.time);
    line("Sb: " + h.subject);
    line("Fr: " + author.userName + " " + author.userId);
    line("To: " + h.recipient);
  }
  line("");
  return out;
}

int WriteSavedCopyHeader(TextWriter& out, std::string_view header, bool mail, const CopyStamp& at,
                         const CopyAuthor& author) {
  return out.Write(SavedCopyHeader(header, mail, at, author));
}

namespace {

bool CopyReplies(LineReader& reply, std::string_view obsPath, bool mail, const CopyAuthor& author,
                 const CopyStamp* at) {
  // This has to come before the append, or the old ^Z bytes would end up in the middle of the
  // file.
  if (FileExists(obsPath)) StripCtrlZ(obsPath);
  TextWriter obs;
  if (obs.Append(obsPath) != 0) return false;
  bool ok = true;
  TextLine header;
  while (ok && NextReplyHeader(reply, header)) {
    if (WriteSavedCopyHeader(obs, header.text, mail, at ? *at : StampNow(), author) != 0) ok = false;
    // A file sent as mail has no body; the next header follows it.
    if (mail && IsUploadMailHeader(header.text)) continue;
    TextLine line;
    BodyLine kind;
    // The end line stops the loop unwritten; a read error stops it as well and is picked up from
    // the reader afterwards.
    while (ok && (kind = NextBodyLine(reply, line)) == BodyLine::Text) {
      if (obs.WriteLine(line.text) != 0) ok = false;
    }
  }
  if (reply.Error() != 0) ok = false;
  reply.Close();
  // The close runs after a failure too, and an error it reports makes the whole copy fail.
  if (obs.Close() != 0) ok = false;
  return ok;
}

}  // namespace

bool SaveSentCopy(std::string_view replyPath, const CopyAuthor& author, const CopyStamp* at) {
  // The reply file is opened first, so one that cannot be read leaves no
  // empty OBS file behind.
  LineReader reply;
  if (reply.Open(replyPath) != 0) return false;
  return CopyReplies(reply, SavedCopyPath(replyPath), IsMailReplyFile(replyPath), author, at);
}

bool SaveSentCopyOf(std::string_view replyPath, std::string replies, const CopyAuthor& author,
                    const CopyStamp* at) {
  LineReader reply;
  reply.Open(MemorySource(std::move(replies)));
  return CopyReplies(reply, SavedCopyPath(replyPath), IsMailReplyFile(replyPath), author, at);
}

}  // namespace kv
