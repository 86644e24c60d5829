#pragma once
// The part of the online processor's start-up that needs no screen: home
// and start directories, the configuration file, the command line and the
// switches that change the configuration in memory.

#include <string>
#include <string_view>
#include <vector>

#include "session/command_line.h"

namespace kv {

inline constexpr std::string_view kVersionText = "1.0(1)";
inline constexpr std::string_view kNoticeText = "Offline navigator for Linux";

inline constexpr std::string_view kFatalCurrentPath = "FATAL: DOS error determining current path";
inline constexpr std::string_view kFatalConfig = "FATAL: Missing or corrupt configuration file";

// "Kivra  v" + version + two blanks + the notice text.
std::string OnlineBannerText();

// Home directory, start directory, configuration path and record, command
// line (into TheSession().settings). Returns the FATAL text that ends the
// program, or an empty text. The configuration's FATAL text has further
// lines that say where the file was looked for. Never creates a file.
std::string LoadOnlineSettings(const std::vector<std::string>& args);

}  // namespace kv
