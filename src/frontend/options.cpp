/*
 * Turns the program's parameters into a FrontEndOptions record and builds the text that answers a
 * help request. Both scans cut a parameter to kOptionCapacity characters and decide on its first
 * two or three, so "/43" and "/4" mean the same. The help text is the banner followed by the
 * option table, built in code page 437 and turned into UTF-8 only by WriteToStandardOutput. No
 * state is kept between calls.
 */
#include "frontend/options.h"

#include <cstdio>

#include "platform/screen/cp437.h"

namespace kv {

namespace {

constexpr uint8_t kBannerRowChar = 0xB0;
constexpr std::string_view kProductLine = "Kivra 1.0 - offline navigator for an online information service";
constexpr std::string_view kNoticeLines[] = {
    "\"GIF\" and \"Graphics Interchange Format\" are service marks",
    "of the online information service's operator.",
};

constexpr std::string_view kHelpLines[] = {
    "Kivra command line options:",
    "   /S   - Create a full session log file to SESSION.LOG",
    "   /M   - Force monochrome attributes to be used",
    "   /1   - Immediately perform a full 1st Pass",
    "   /2   - Immediately perform a full 2nd Pass",
    "   /X   - Exit Kivra after /1 or /2 is complete",
    "   /43 or",
    "   /50  - Force 43-line mode on EGA, 50-line mode on VGA",
};

std::string Cut(const std::string& arg) { return arg.substr(0, kOptionCapacity); }

bool IsSwitchChar(char c) { return c == '/' || c == '-'; }

// Only a to z change: the letters of the options are ASCII whatever the locale.
int Upper(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u >= 'a' && u <= 'z' ? u - 'a' + 'A' : u;
}

std::string Centred(std::string_view text, int columns) {
  const int len = static_cast<int>(text.size());
  // Text as wide as columns or wider starts at the left edge and is not cut. A 20-character text
  // in 79 columns gets (79 - 20) / 2 = 29 blanks before it and none after.
  const int margin = len >= columns ? 0 : (columns - len) / 2;
  return std::string(static_cast<size_t>(margin), ' ') + std::string(text);
}

}  // namespace

bool AsksForOptionsHelp(const std::vector<std::string>& args) {
  for (const std::string& whole : args) {
    const std::string p = Cut(whole);
    if (!p.empty() && p[0] == '?') return true;
    if (p.size() >= 2 && IsSwitchChar(p[0]) && p[1] == '?') return true;
  }
  return false;
}

FrontEndOptions ParseFrontEndOptions(const std::vector<std::string>& args) {
  FrontEndOptions o;
  for (const std::string& whole : args) {
    const std::string p = Cut(whole);
    // The size test also keeps p[1] within the text; a lone "/" is ignored.
    if (p.size() < 2 || !IsSwitchChar(p[0])) continue;
    switch (Upper(p[1])) {
      case '1': o.autoFirstPass = true; break;
      case '2': o.autoSecondPass = true; break;
      case 'X': o.exitAfterPass = true; break;
      case 'S': o.fullSessionLog = true; break;
      case 'M': o.monoDisplay = true; break;
      case '4':
      case '5': o.extendedLines = true; break;
      case 'V':
        // No upper bound: whatever lies past "A" is taken.
        if (p.size() >= 3) {
          // "/VC" gives 2; "/V1" leaves videoAdapter as it was, since "1" lies below "A".
          const int letter = Upper(p[2]);
          if (letter >= 'A') o.videoAdapter = static_cast<uint8_t>(letter - 'A');
        }
        break;
      default: break;
    }
  }
  // Tested after the loop, so /X may stand before or after /1 and /2.
  if (!o.autoFirstPass && !o.autoSecondPass) o.exitAfterPass = false;
  return o;
}

std::vector<std::string> BannerLines(int width) {
  const int columns = width - 1;
  // A width of 0 gives -1 columns, which as a size_t would ask for a huge string.
  const std::string row(static_cast<size_t>(columns > 0 ? columns : 0), static_cast<char>(kBannerRowChar));
  return {row, Centred(kProductLine, columns), Centred(kNoticeLines[0], columns),
          Centred(kNoticeLines[1], columns), row};
}

std::string OptionsHelpText(int width) {
  std::string text;
  for (const std::string& line : BannerLines(width)) text += line + "\n";
  text += "\n";
  for (std::string_view line : kHelpLines) text += std::string(line) + "\n";
  text += "\n";
  return text;
}

void WriteToStandardOutput(std::string_view cp437Text) {
  // Line ends stay line ends; every other byte shows as its glyph.
  std::string out;
  size_t from = 0;
  while (from < cp437Text.size()) {
    size_t nl = cp437Text.find('\n', from);
    // Without a further line end the rest is the last piece: nl becomes the size, no line end is
    // added, and from passes the size, which ends the loop.
    if (nl == std::string_view::npos) nl = cp437Text.size();
    out += Cp437ToUtf8(cp437Text.substr(from, nl - from));
    if (nl < cp437Text.size()) out += '\n';
    from = nl + 1;
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  std::fflush(stdout);
}

}  // namespace kv
