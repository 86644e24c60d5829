/*
 * Reads a strict script into steps: an "expect" line opens a step and the "reply" lines after it
 * are attached to that step. Blank lines and lines starting with # are skipped but still counted,
 * so messages and steps carry the real line number. The first bad line ends the load with a reason
 * in error, and script may then hold the steps read so far.
 */
#include "tools/hostsim/script_fixture.h"

#include <algorithm>
#include <cctype>
#include <fstream>

#include "tools/hostsim/fixture.h"

namespace kv::hostsim {

bool LoadStrictScript(const std::string& path, bool required, StrictScript& script, std::string& error) {
  std::vector<std::string> lines;
  if (!ReadFixtureLines(path, lines)) {
    // Returns before script is touched, so the caller's value stays as it was.
    if (!required) return true;
    error = path + ": cannot be read";
    return false;
  }
  script = StrictScript{path, {}};
  int n = 0;
  for (const std::string& raw : lines) {
    ++n;
    size_t b = raw.find_first_not_of(" \t");
    if (b == std::string::npos || raw[b] == '#') continue;
    size_t e = raw.find_first_of(" \t", b);
    std::string word = raw.substr(b, e == std::string::npos ? std::string::npos : e - b);
    std::string value;
    auto fail = [&](const std::string& what) {
      error = path + ":" + std::to_string(n) + ": " + what;
      return false;
    };
    if (!ParseValue(e == std::string::npos ? "" : raw.substr(e), value)) return fail("malformed quoted text");
    if (std::any_of(value.begin(), value.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
      return fail("the service sends 7-bit text");
    if (word == "expect") {
      if (value.find_first_of("\r\n") != std::string::npos) return fail("an expected line holds no CR or LF");
      script.steps.push_back(ScriptStep{value, {}, n});
    } else if (word == "reply") {
      if (script.steps.empty()) return fail("a reply before the first expect");
      script.steps.back().replies.push_back(value);
    } else {
      return fail("expected: expect LINE or reply TEXT");
    }
  }
  // An empty script is refused only when one was asked for.
  if (script.steps.empty() && required) {
    error = path + ": the script expects no line";
    return false;
  }
  return true;
}

}  // namespace kv::hostsim
