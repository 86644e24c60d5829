/*
 * Builds the two expected texts as plain strings; the options help begins with the banner, so a
 * change to the banner changes both.
 */
#pragma once
// What `kivra /?` prints, byte for byte (UTF-8: the shade rows are B0h).

#include <string>

namespace kv::testutil {

inline std::string ExpectedBanner() {
  std::string row;
  // The escape is one character but three bytes in UTF-8, so a shade row is 79 columns wide and
  // 237 bytes long, without its line end.
  for (int i = 0; i < 79; ++i) row += "\u2591";
  return row + "\n" +
         "        Kivra 1.0 - offline navigator for an online information service\n"
         "           \"GIF\" and \"Graphics Interchange Format\" are service marks\n"
         "                 of the online information service's operator.\n" +
         row + "\n";
}

inline std::string ExpectedOptionsHelp() {
  return ExpectedBanner() +
         "\n"
         "Kivra command line options:\n"
         "   /S   - Create a full session log file to SESSION.LOG\n"
         "   /M   - Force monochrome attributes to be used\n"
         "   /1   - Immediately perform a full 1st Pass\n"
         "   /2   - Immediately perform a full 2nd Pass\n"
         "   /X   - Exit Kivra after /1 or /2 is complete\n"
         "   /43 or\n"
         "   /50  - Force 43-line mode on EGA, 50-line mode on VGA\n"
         "\n";
}

}  // namespace kv::testutil
