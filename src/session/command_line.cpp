/*
 * Turns the command line into the settings of one online run, and supplies the mode words and help
 * text that go with them. ParseOnlineSwitches takes the arguments in order, lets later switches
 * overwrite earlier ones and passes over whatever it does not know. It stores the text of /F
 * uninterpreted, because the mode that gives it meaning may come in a later argument;
 * ResolvePassArgument settles it once the mode is known. The request for help is a separate scan
 * that does not depend on the parsed switches.
 */
#include "session/command_line.h"

#include <cctype>

#include "platform/dos/files.h"

namespace kv {

namespace {

std::string Upper(std::string_view text) {
  std::string s(text);
  // The cast keeps bytes above 127 from reaching toupper as negative values, for which it is
  // undefined.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

std::string PassModeWord(PassMode mode, std::string_view argument) {
  switch (mode) {
    case PassMode::Auto1:
    // A pass over one forum gets the same word as the pass over all forums.
    case PassMode::SingleForum1:
      return "AUTO_1";
    case PassMode::Auto2:
    case PassMode::SingleForum2:
      return "AUTO_2";
    case PassMode::Profile:
      return "PROFILE";
    case PassMode::Mail:
      return "MAIL";
    case PassMode::Custom:
      // Only this mode uses the argument: "SCAN" gives "CUSTOM(SCAN)".
      return "CUSTOM(" + std::string(argument) + ")";
    case PassMode::Services:
      return "SPECIAL";
    case PassMode::Manual:
      break;
  }
  return "MANUAL";
}

OnlineSwitches ParseOnlineSwitches(const std::vector<std::string>& args) {
  OnlineSwitches sw;
  for (const std::string& raw : args) {
    // A switch is recognised on its first 40 characters, upper-cased.
    std::string p = Upper(std::string_view(raw).substr(0, 40));
    // A lone "/" or "-" is skipped here, which also makes p[1] valid below.
    if (p.size() < 2 || (p[0] != '/' && p[0] != '-')) continue;
    // The zero stands for a missing third character and matches no case under P, so a bare "/P"
    // leaves the mode unchanged.
    char third = p.size() > 2 ? p[2] : '\0';
    switch (p[1]) {
      case 'V':
        // "/VA" gives 0 and "/VC" gives 2. A bare "/V", or a character below 'A' such as a digit,
        // leaves the adapter as it was.
        if (p.size() >= 3 && static_cast<unsigned char>(third) >= 'A')
          sw.videoAdapter = static_cast<uint8_t>(static_cast<unsigned char>(third) - 'A');
        break;
      case 'M':
        sw.monoDisplay = true;
        break;
      case 'N':
        sw.noDial = true;
        break;
      case 'F': {
        // The argument may be a Linux path: its case and its length (up to
        // the field's 79) are kept rather than the switch's cut form.
        std::string text = raw.substr(2);
        // Set anew by each /F, so a later argument that fits also clears the flag left by a longer
        // one.
        sw.passArgumentTooLong = text.size() > kPassArgumentCapacity;
        if (sw.passArgumentTooLong) text.resize(kPassArgumentCapacity);
        sw.passArgument = text;
        break;
      }
      case 'P':
        switch (third) {
          case '1': sw.passMode = PassMode::Auto1; break;
          case '2': sw.passMode = PassMode::Auto2; break;
          case 'M': sw.passMode = PassMode::Mail; break;
          case 'C': sw.passMode = PassMode::Custom; break;
          case 'P': sw.passMode = PassMode::Profile; break;
          case 'L': sw.passMode = PassMode::Services; break;
          case 'S':
            // The digit is the fourth character, so "/PS" alone or "/PS3" changes nothing.
            if (p.size() > 3 && p[3] == '1') sw.passMode = PassMode::SingleForum1;
            else if (p.size() > 3 && p[3] == '2') sw.passMode = PassMode::SingleForum2;
            break;
          default: break;
        }
        break;
      case 'S':
        // Characters after the letter are not looked at here, so "/SLOW" counts as "/S".
        sw.sessionLog = true;
        break;
      case '4':
        sw.option4 = true;
        break;
      case '5':
        sw.extendedLines = true;
        break;
      default:
        break;
    }
  }
  return sw;
}

bool OnlineHelpAsked(const std::vector<std::string>& args) {
  for (const std::string& raw : args) {
    std::string p = Upper(raw);
    // The whole argument has to match, unlike the switches above: "/HELPME" does not ask for help.
    if (p == "--HELP" || p == "-HELP" || p == "/HELP" || p == "-H" || p == "/H" || p == "-?" || p == "/?")
      return true;
  }
  return false;
}

const char* OnlineHelpText() {
  // The text is a string literal: it lasts for the whole run, and the caller must not free it.
  return "usage: kvonline [SWITCH...]\n"
         "The online processor: dials the current host, logs on, runs one pass and logs off.\n"
         "Switches begin with / or - in any case; a later switch overrides an earlier one.\n"
         "  /P1  /P2      1st or 2nd automated pass over all forums\n"
         "  /PS1 /PS2     the same for the one forum named by /F\n"
         "  /PP           profile pass\n"
         "  /PM           mail pass\n"
         "  /PC           custom pass file named by /F\n"
         "  /PL           special services pass\n"
         "  (none)        the manual terminal; /N: without dialling\n"
         "  /Ftext        the forum id or pass file, e.g. /FIBMNET (up to 79 characters)\n"
         "  /S            every received character to SESSION.LOG\n"
         "  /M            monochrome\n"
         "  /5            the 50-line screen\n"
         "  /Vletter      the picture adapter: A to K, a later letter detects\n"
         "  -h, --help    this text (no call is placed)\n"
         "Other parameters are ignored.\n"
         "KIVRA.CFG is read from the current directory, else from KVCPATH (or the program's\n"
         "directory). COM1..COM4 are KVCOM1..KVCOM4: a serial device, rfc2217://HOST:PORT\n"
         "or tcp://HOST:PORT (default /dev/ttyS0../dev/ttyS3). KV_SCREEN=headless runs\n"
         "without a terminal (see the README).\n";
}

std::string ResolvePassArgument(PassMode mode, std::string_view argument) {
  // A custom pass names a file, so its name is matched to the disk and not upper-cased; an empty
  // name is not looked up. In the other modes "ibmnet" becomes "IBMNET".
  if (mode == PassMode::Custom) return argument.empty() ? std::string() : ResolveDosName(argument);
  return Upper(argument);
}

}  // namespace kv
