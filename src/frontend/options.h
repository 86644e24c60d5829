#pragma once
// The front end's command line, its option help and the banner that the
// help and the program's end print on standard output.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

// Parameters are looked at as texts of at most this many characters.
inline constexpr size_t kOptionCapacity = 40;

struct FrontEndOptions {
  bool autoFirstPass = false;   // /1
  bool autoSecondPass = false;  // /2
  bool exitAfterPass = false;   // /X, kept only with /1 or /2
  bool fullSessionLog = false;  // /S
  // The display options: kept apart, because they change the configuration
  // record in memory each time it is read.
  bool monoDisplay = false;             // /M
  bool extendedLines = false;           // /4..., /5...
  std::optional<uint8_t> videoAdapter;  // /V + letter: the letter minus "A"
};

// "?x", "/?x", "-?" and the like: the first character "?", or "/" or "-"
// followed by "?".
bool AsksForOptionsHelp(const std::vector<std::string>& args);

// Every parameter first to last; unknown parameters and letters are
// ignored. /X is dropped unless /1 or /2 is given.
FrontEndOptions ParseFrontEndOptions(const std::vector<std::string>& args);

// The five banner lines (rows of B0h, the product line and the two-line
// notice, centred) in width - 1 columns, code page 437.
std::vector<std::string> BannerLines(int width);

// The whole option help: the banner, an empty line, the options, an empty
// line; each line ends in "\n". Code page 437.
std::string OptionsHelpText(int width);

// Lines of code page 437 text on standard output, as UTF-8.
void WriteToStandardOutput(std::string_view cp437Text);

}  // namespace kv
