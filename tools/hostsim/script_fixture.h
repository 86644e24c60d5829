#pragma once
// A strict script: the exact lines the terminal must send at the service's
// prompts after the log-on, in order, each with the replies the service
// sends for it (see README.md). The service follows it in place of its
// commands; the first line that differs stops the service.

#include <string>
#include <vector>

namespace kv::hostsim {

struct ScriptStep {
  std::string expect;                // the line as typed, without its CR
  std::vector<std::string> replies;  // sent in order after the line's CR
  int line = 0;                      // of the "expect" in the script file
};

struct StrictScript {
  std::string path;  // for messages; empty when there is no script
  std::vector<ScriptStep> steps;
};

// Reads a script file. A missing file is an error only when required
// (the --script option); script.txt of a fixture folder is optional.
bool LoadStrictScript(const std::string& path, bool required, StrictScript& script, std::string& error);

}  // namespace kv::hostsim
