#pragma once
// The online commands of the main menu: each starts kvonline for one pass
// (in the current host's directory) and waits for it, then brings the
// screen up to date with what kvonline may have changed on disk.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

inline constexpr std::string_view kOnlineProgramName = "kvonline";
inline constexpr size_t kPassArgumentLimit = 79;

inline constexpr std::string_view kNoSecondPassText = "No pending 2nd Pass operations";
inline constexpr std::string_view kNoServicesText = "No pending Special Service operations";
inline constexpr std::string_view kNoForumPass2Text = "No pending pass 2 operations in this Forum";
inline constexpr std::string_view kProfileQuestion = "This will make a Profile reconfiguration pass.  Continue?";
inline constexpr std::string_view kNoOutboxQuestion = "No outbox mail - perform Mail pass anyway?";
inline constexpr std::string_view kCustomPassPrompt = "Custom Pass file:";
inline constexpr std::string_view kTerminalNoDial = "/N";

// The pass modes.
inline constexpr uint8_t kModePass1 = 0, kModePass2 = 1, kModeForumPass1 = 2, kModeForumPass2 = 3,
                         kModeProfile = 4, kModeMail = 5, kModeCustom = 6, kModeServices = 7, kModeTerminal = 8;

// kvonline's arguments for a mode and its argument, each one whole: the
// pass switch, "/F" with the forum id or pass file, "/N" for the terminal
// without dialling, "/S" for the full session log.
std::vector<std::string> OnlineArguments(uint8_t mode, std::string_view argument, bool fullSessionLog);

// kvonline from the home directory, run in the current directory; returns
// when it has ended. Nothing it returns is looked at.
void RunOnlineProcessor(uint8_t mode, const std::string& argument);

// The test behind "2nd Automated Pass": a forum with work for the pass, or
// a service request.
bool SecondPassPending();

// A custom pass file as kvonline gets it: relative to the host directory
// when it lies under it. Empty when it is longer than kvonline keeps.
std::string CustomPassArgument(const std::string& path, const std::string& hostDir);

// The online commands: 24, 25, 68, 26, 46, 47, 35, 13, 23 and 36.
bool IsOnlineCommand(int key);
void RunOnlineCommand(int key);

}  // namespace kv
