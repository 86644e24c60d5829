/*
 * Stores the offset where a reply upload resumes and, on reading, accepts it only if the mark's
 * size, its time and the reply file's present contents all agree with it. Any doubt gives -1,
 * which costs a restart but never a cut reply.
 */
#include "shared/formats/resume_mark.h"

#include <limits>

#include "platform/dos/fields.h"
#include "platform/dos/files.h"
#include "shared/formats/line_reader.h"
#include "shared/formats/reply_file.h"
#include "shared/helpers.h"

namespace kv {

std::string ResumeMarkBytes(int32_t offset) {
  uint8_t bytes[kResumeMarkSize];
  PutI32(bytes, 0, offset);
  return std::string(reinterpret_cast<const char*>(bytes), kResumeMarkSize);
}

int WriteResumeMark(std::string_view flgPath, int64_t offset) {
  // The range is checked before the cast, which would otherwise turn a large offset into a
  // different one.
  if (offset < 0 || offset > std::numeric_limits<int32_t>::max()) return kDosBadFormat;
  return ReplaceFile(flgPath, ResumeMarkBytes(static_cast<int32_t>(offset)));
}

namespace {

bool IsReplyBoundary(std::string_view repPath, int64_t offset) {
  if (offset == 0 || offset == FileSizeOf(repPath)) return true;
  LineReader lines;
  if (lines.Open(repPath) != 0) return false;
  for (const ReplyBlock& b : ScanReplies(lines, false, HeaderTest::Trimmed)) {
    // Blocks come in file order, so once one ends beyond the offset no later one can match.
    if (b.next > offset) break;
    if (b.hasEnd && b.next == offset) return true;
  }
  return false;
}

}  // namespace

int32_t ReadResumeMark(std::string_view flgPath, std::string_view repPath) {
  if (FileSizeOf(flgPath) != static_cast<int64_t>(kResumeMarkSize)) return -1;
  const int64_t repTime = FileModifiedNs(repPath);
  // Equal times are refused too, since they cannot show that the mark is the newer file.
  if (repTime < 0 || FileModifiedNs(flgPath) <= repTime) return -1;
  Bytes data;
  if (ReadWholeFile(flgPath, data, kResumeMarkSize) != 0 || data.size() != kResumeMarkSize) return -1;
  int32_t offset = GetI32(data, 0);
  int64_t size = FileSizeOf(repPath);
  if (offset < 0 || offset > size || !IsReplyBoundary(repPath, offset)) return -1;
  return offset;
}

}  // namespace kv
