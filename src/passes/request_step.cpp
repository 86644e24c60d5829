#include "passes/request_step.h"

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

}  // namespace kv
