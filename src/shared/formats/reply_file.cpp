/*
 * Reads and writes the text form of replies. A reader alternates NextReplyHeader and NextBodyLine
 * on one LineReader, whose position is the state they share, so a body must be read to its end
 * before the next header is sought; otherwise a body line starting with ";" would pass for a
 * header. ScanReplies runs that loop to the end of the file and records where each reply lies.
 * ReplyWriter produces the same form, in the order Begin, Line, End, into a file or a string.
 */
#include "shared/formats/reply_file.h"

#include "shared/formats/markers.h"
#include "shared/formats/text.h"
#include "shared/helpers.h"

namespace kv {

namespace {

std::string Field(std::string_view text, int n, size_t cap) { return NthField(text, n).substr(0, cap); }

}  // namespace

bool IsReplyHeader(std::string_view line, HeaderTest test) {
  if (test == HeaderTest::Trimmed) return TrimText(line).starts_with(';');
  return line.starts_with(';');
}

std::string HeaderText(std::string_view line, HeaderTest test) {
  std::string text = test == HeaderTest::Trimmed ? TrimText(line) : std::string(line);
  if (text.starts_with(';')) text.erase(0, 1);
  return text;
}

// ";R;;Ann;Hello;3" gives command "R", an empty option, recipient "Ann", subject "Hello" and
// section "3".
ForumReplyHeader ParseForumReplyHeader(std::string_view header) {
  std::string text = HeaderText(header);
  ForumReplyHeader h;
  h.command = UpperAscii(Field(text, 1, 20));
  h.option = Field(text, 2, 20);
  h.recipient = Field(text, 3, 40);
  h.subject = Field(text, 4, 60);
  h.section = Field(text, 5, 3);
  return h;
}

bool IsUploadMailHeader(std::string_view header) { return HeaderText(header).starts_with("UPL"); }

MailReplyHeader ParseMailReplyHeader(std::string_view header) {
  std::string text = HeaderText(header);
  MailReplyHeader h;
  h.upload = text.starts_with("UPL");
  h.recipient = Field(text, 3, 79);
  h.subject = Field(text, 4, 79);
  if (h.upload) {
    h.file = Field(text, 2, 79);
    h.type = Field(text, 5, 6);
    // The defaults go in after the fields are cut, so "UPL;x/A.ZIP;Ann" gets the subject "Upload:
    // A.ZIP" and the type "BIN".
    if (h.subject.empty()) h.subject = "Upload: " + std::string(BareName(h.file));
    if (h.type.empty()) h.type = "BIN";
  } else {
    h.receipt = !TrimText(NthField(text, 2)).empty();
  }
  return h;
}

bool NextReplyHeader(LineReader& lines, TextLine& header, HeaderTest test) {
  while (lines.Next(header)) {
    if (IsReplyHeader(header.text, test)) return true;
  }
  return false;
}

BodyLine NextBodyLine(LineReader& lines, TextLine& line) {
  if (!lines.Next(line)) return lines.Error() ? BodyLine::Error : BodyLine::FileEnd;
  return HasEom(line.text) ? BodyLine::End : BodyLine::Text;
}

std::vector<ReplyBlock> ScanReplies(LineReader& lines, bool mail, HeaderTest test) {
  std::vector<ReplyBlock> blocks;
  ReplyBlock block;
  while (NextReplyHeader(lines, block.header, test)) {
    block.bodyStart = block.header.next;
    block.next = block.header.next;
    if (!(mail && IsUploadMailHeader(HeaderText(block.header.text, test)))) {
      TextLine line;
      BodyLine kind;
      while ((kind = NextBodyLine(lines, line)) == BodyLine::Text) ++block.bodyLines;
      // FileEnd and Error both leave hasEnd false and keep the lines counted so far; the reader's
      // Error() tells them apart.
      if (kind == BodyLine::End) {
        block.hasEnd = true;
        // The mark must be looked for before the line is moved into the block.
        block.ccMark = HasCc(line.text);
        block.end = std::move(line);
      }
      block.next = lines.Position();
    }
    blocks.push_back(std::move(block));
    block = ReplyBlock{};
  }
  return blocks;
}

// The constructors set exactly one of the two targets; writing to memory reports 0.
int ReplyWriter::Write(std::string_view text) {
  if (file_) return file_->Write(text);
  memory_->append(text);
  return 0;
}

int ReplyWriter::WriteLine(std::string_view text) {
  if (file_) return file_->WriteLine(text);
  memory_->append(text);
  memory_->append("\r\n");
  return 0;
}

int ReplyWriter::Checked(std::string_view text) {
  if (text.size() > kMaxWriteLine) return kDosBadFormat;
  return WriteLine(text);
}

int ReplyWriter::Begin(std::string_view header) {
  if (header.size() > kMaxWriteLine) return kDosBadFormat;
  header_ = std::string(header);
  Write("\r\n");
  return WriteLine(header_);
}

int ReplyWriter::Line(std::string_view text) { return Checked(text); }

// A reader sees two complete replies: the first gets its end line here, the second the header kept
// by Begin, which must therefore have run before.
int ReplyWriter::SplitHere() {
  Write("\r\n");
  WriteLine(kContinuedInNext);
  WriteLine(kEomMarker);
  Write("\r\n");
  WriteLine(header_);
  Write("\r\n");
  WriteLine(kContinuedFromPrevious);
  return Write("\r\n");
}

int ReplyWriter::End() {
  WriteLine(kEomMarker);
  return Write("\r\n");
}

}  // namespace kv
