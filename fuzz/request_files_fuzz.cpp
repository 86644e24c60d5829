// Reply and request files come from the user's disk: any bytes must give
// lines, replies and requests within their capacities, or an error, never a
// crash, a read past a buffer or a hang.
#include <cstddef>
#include <cstdint>
#include <string>

#include "passes/request_lines.h"
#include "shared/formats/line_reader.h"
#include "shared/formats/reply_file.h"

namespace {

// Traps instead of using assert, so a broken rule still stops the fuzzer in a build with NDEBUG.
void Check(bool ok) {
  if (!ok) __builtin_trap();
}

// The flag changes only how the scan runs; both header parsers get every header found, so each
// also meets text meant for the other kind.
void Replies(const std::string& bytes, bool mail) {
  kv::LineReader lines;
  lines.Open(kv::MemorySource(bytes));
  int64_t last = 0;
  for (const kv::ReplyBlock& r : kv::ScanReplies(lines, mail)) {
    // Blocks may leave gaps but never overlap: with one ending at 40, the following may start at
    // 40 or 52, not 39.
    Check(r.header.start >= last && r.header.next > r.header.start && r.next >= r.bodyStart);
    Check(r.next <= static_cast<int64_t>(bytes.size()));
    last = r.next;
    kv::ForumReplyHeader f = kv::ParseForumReplyHeader(r.header.text);
    Check(f.command.size() <= 20 && f.option.size() <= 20 && f.recipient.size() <= 40 && f.subject.size() <= 60 &&
          f.section.size() <= 3);
    kv::MailReplyHeader m = kv::ParseMailReplyHeader(r.header.text);
    Check(m.file.size() <= 79 && m.recipient.size() <= 79 && m.subject.size() <= 79 + 8 && m.type.size() <= 6);
  }
}

void RequestLines(const std::string& bytes) {
  kv::LineReader lines;
  lines.Open(kv::MemorySource(bytes));
  kv::TextLine line;
  int64_t last = 0;
  while (lines.Next(line)) {
    // Stricter than for replies: each line starts exactly where the last ended, so no byte is
    // skipped, and next > start makes every turn advance.
    Check(line.text.size() <= 255 && line.start == last && line.next > line.start);
    last = line.next;
    kv::ClassifyGetLine(line);
    kv::AbstractRequest a;
    kv::DownloadRequest d;
    std::string number, reason;
    // The limits are checked only for a line the parser accepts.
    if (kv::ParseAbstractLine(line, a, reason) == kv::LineUse::Use) Check(a.library.size() <= 5 && a.file.size() <= 12);
    if (kv::ParseDownloadLine(line, d, reason) == kv::LineUse::Use) Check(d.library.size() <= 3 && d.localFile.size() <= 79);
    // An empty number would pass this too.
    if (kv::ParseDeleteLine(line, number, reason) == kv::LineUse::Use) Check(number.find_first_not_of("0123456789") == std::string::npos);
  }
  // A fresh reader, as the loop above has used up the first.
  kv::LineReader records;
  records.Open(kv::MemorySource(bytes));
  kv::UploadRecord record;
  std::string reason;
  while (kv::NextUploadRecord(records, record, reason) == kv::RecordRead::Record) {
    Check(!record.header.library.empty() && record.answers.size() <= 2);
    // At most six characters may precede the first dot: ABCDEF.TXT passes, ABCDEFG.TXT traps.
    Check(record.header.serviceName.find('.') == std::string::npos || record.header.serviceName.find('.') <= 6);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  Replies(bytes, false);
  Replies(bytes, true);
  RequestLines(bytes);
  return 0;
}
