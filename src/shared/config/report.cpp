/*
 * Sends each message to the installed reporter, or to an in-memory log when none is set. Both are
 * function-local statics built on first use, so reporting already works during static
 * initialisation.
 */
#include "shared/config/report.h"

namespace kv {
namespace {

std::vector<std::string>& Log() {
  static std::vector<std::string> log;
  return log;
}

MessageReporter& Reporter() {
  static MessageReporter reporter;
  return reporter;
}

}  // namespace

void SetMessageReporter(MessageReporter reporter) { Reporter() = std::move(reporter); }

void ReportMessage(const std::string& text) {
  if (Reporter()) {
    Reporter()(text);
  } else {
    Log().push_back(text);
  }
}

const std::vector<std::string>& ReportedMessages() { return Log(); }
void ClearReportedMessages() { Log().clear(); }

}  // namespace kv
