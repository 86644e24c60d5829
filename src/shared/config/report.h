#pragma once
// Where the data-file code sends the failures it shows to the user (a save of
// the configuration that failed, a list that could not be loaded). The screen
// services install their message box here; until then, and in tests, the
// texts are kept in memory in the order they were reported.

#include <functional>
#include <string>
#include <vector>

namespace kv {

using MessageReporter = std::function<void(const std::string&)>;

// Installs the reporter; an empty function goes back to the in-memory log.
void SetMessageReporter(MessageReporter reporter);
void ReportMessage(const std::string& text);

// The in-memory log of the default reporter.
const std::vector<std::string>& ReportedMessages();
void ClearReportedMessages();

}  // namespace kv
