#pragma once
// The online processor's command line: the pass to run and its argument,
// and the switches that adjust the configuration in memory.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

// The kind of online session; the front end's launcher uses the same numbers.
enum class PassMode : uint8_t {
  Auto1 = 0,         // /P1
  Auto2 = 1,         // /P2
  SingleForum1 = 2,  // /PS1
  SingleForum2 = 3,  // /PS2
  Profile = 4,       // /PP
  Mail = 5,          // /PM
  Custom = 6,        // /PC, the pass file named by /F
  Services = 7,      // /PL
  Manual = 8,        // no pass switch
};

// The mode's word in the activity log ("CUSTOM(" + argument + ")" for 6).
std::string PassModeWord(PassMode mode, std::string_view argument);

inline constexpr size_t kPassArgumentCapacity = 79;

struct OnlineSwitches {
  PassMode passMode = PassMode::Manual;
  std::string passArgument;           // /F text, case kept, at most 79 characters
  bool passArgumentTooLong = false;   // /F text was longer than 79 characters
  bool noDial = false;                // /N
  bool sessionLog = false;            // /S
  bool option4 = false;               // /4: accepted, nothing reads it
  // Changes to the configuration record:
  std::optional<uint8_t> videoAdapter;  // /V + letter: 0..10, above 10 = detect
  bool monoDisplay = false;             // /M
  bool extendedLines = false;           // /5
};

// Reads the parameters (program name excluded) first to last; a later
// switch overrides an earlier one; anything unknown is ignored.
OnlineSwitches ParseOnlineSwitches(const std::vector<std::string>& args);

// True when a parameter asks for the switches: --help, -h or /? (any case,
// "-" or "/"). The program then prints OnlineHelpText() and places no call.
bool OnlineHelpAsked(const std::vector<std::string>& args);
const char* OnlineHelpText();

// What the passes receive as their argument: a custom pass file's name is
// looked up as an existing file (case-insensitively, path kept); a forum id
// is upper-cased.
std::string ResolvePassArgument(PassMode mode, std::string_view argument);

}  // namespace kv
