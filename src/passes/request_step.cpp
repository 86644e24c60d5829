/*
 * Works through a request file one line at a time and decides at the end whether it may be
 * deleted. Open or OpenPath resets the state, Next and NextItem hand out lines, and Refuse records
 * a reason that stops further reading. Finish then either keeps the file with a log entry or
 * clears its pending bits. KeptRequests gathers byte ranges of the file, and Apply rewrites it
 * from them.
 */
#include "passes/request_step.h"

#include <algorithm>

#include "datafiles/forum_database.h"
#include "passes/step.h"
#include "passes/work_files.h"
#include "platform/dos/files.h"
#include "session/activity_log.h"
#include "shared/formats/text.h"
#include "shared/helpers.h"

namespace kv {

int RequestFileStep::Open(std::string_view ext) {
  std::optional<std::string> path = VisitWorkFile(ext);
  if (!path) return kNameTooLong;
  return OpenPath(*path);
}

int RequestFileStep::OpenPath(const std::string& path) {
  path_ = path;
  refused_.clear();
  lineNumber_ = 0;
  return lines_.Open(path);
}

bool RequestFileStep::Next(TextLine& line) {
  // The refusal is tested before the read, so lineNumber_ stays at the refused line.
  if (!refused_.empty() || !lines_.Next(line)) return false;
  ++lineNumber_;
  return true;
}

bool RequestFileStep::NextItem(ItemParser parse, std::string& item) {
  TextLine line;
  while (Next(line)) {
    std::string reason;
    LineUse use = parse(line, item, reason);
    if (use == LineUse::Use) return true;
    if (use == LineUse::Bad) {
      Refuse(reason);
      return false;
    }
  }
  return false;
}

void RequestFileStep::Refuse(std::string_view reason) {
  refused_ = "line " + std::to_string(lineNumber_) + " " + std::string(reason);
}

int RequestFileStep::Finish(bool remove, uint16_t pendingBits) {
  // A refusal outranks a read error: with both present the result is kDosBadFormat.
  int fault = !refused_.empty() ? kDosBadFormat : lines_.Error();
  int closeRc = lines_.Close();
  if (fault != 0) {
    std::string line = "*Request file KEPT - Error " + std::to_string(fault) + " reading " +
                       std::string(BareName(path_));
    if (!refused_.empty()) line += " (" + refused_ + ")";
    WriteActivityLog(line);
    return fault;
  }
  if (remove && closeRc == 0) EraseFile(path_);
  if (pendingBits) ClearForumPending(CurrentForum(), pendingBits);
  return 0;
}

void KeptRequests::Keep(int64_t from, int64_t to) { ranges_.emplace_back(from, to); }

int KeptRequests::Apply(const std::string& path, bool readFailed) const {
  if (readFailed) return 0;
  if (ranges_.empty()) {
    const int rc = RemoveFile(path);
    // Error 2, the file already gone, counts as a successful delete.
    return rc == 2 ? 0 : rc;
  }
  Bytes old;
  if (int rc = ReadWholeFile(path, old); rc != 0) return rc;
  std::string kept;
  const auto size = static_cast<int64_t>(old.size());
  for (auto [from, to] : ranges_) {
    // KeepRest's -1 becomes the file's size: in a file of 100 bytes, (40, -1) keeps bytes 40 to
    // 99. An empty or reversed range is passed over.
    if (to < 0 || to > size) to = size;
    if (from < 0 || from >= to) continue;
    kept.append(reinterpret_cast<const char*>(old.data()) + from, static_cast<size_t>(to - from));
    // A last line without its line end gets one, so the next kept line
    // does not run on from it.
    if (kept.back() != '\n' && kept.back() != '\r') kept += "\r\n";
  }
  if (kept.size() == old.size() && std::equal(kept.begin(), kept.end(), old.begin())) return 0;
  return ReplaceFile(path, kept);
}

}  // namespace kv
