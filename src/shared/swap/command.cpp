/*
 * Turns a command string into a program name and an argument list without starting anything.
 * BuildSwapCommand chooses the shell form or the direct form, whose tail goes through
 * SplitCommandTail, and records a refusal in the error field.
 */
#include "shared/swap/command.h"

#include "platform/dos/files.h"

namespace kv {

std::string CommandShell() {
  std::string shell = GetEnv("COMSPEC");
  if (shell.empty()) shell = GetEnv("SHELL");
  if (shell.empty()) shell = "/bin/sh";
  return shell;
}

bool CommandShellFound() { return IsExecutableFile(CommandShell()); }

std::vector<std::string> SplitCommandTail(std::string_view tail) {
  std::vector<std::string> args;
  std::string arg;
  bool inArg = false;
  bool quoted = false;
  for (char c : tail) {
    if (!quoted && (c == ' ' || c == '\t')) {
      if (inArg) args.push_back(std::move(arg));
      // A moved-from string has no specified content, so it is cleared before reuse.
      arg.clear();
      inArg = false;
    } else if (c == '"') {
      quoted = !quoted;
      inArg = true;  // "" is an empty argument
    } else {
      arg += c;
      inArg = true;
    }
  }
  // The last argument has no blank after it; an unclosed quote also ends here.
  if (inArg) args.push_back(std::move(arg));
  return args;
}

SwapCommand BuildSwapCommand(std::string_view command, bool useShell) {
  SwapCommand cmd;
  cmd.shell = useShell || command.empty();
  if (cmd.shell) {
    cmd.program = CommandShell();
    cmd.argv.push_back(cmd.program);
    if (!command.empty()) {
      // These three characters count towards the 126, leaving 123 for the command.
      cmd.tail = "-c ";
      cmd.tail += command;
      cmd.argv.push_back("-c");
      cmd.argv.emplace_back(command);
    }
  } else {
    size_t blank = command.find(' ');
    cmd.program = std::string(command.substr(0, blank));
    // The leading blank stays and counts towards the limit: "view a b" gives the tail " a b".
    if (blank != std::string_view::npos) cmd.tail = std::string(command.substr(blank));
    cmd.argv.push_back(cmd.program);
    for (auto& arg : SplitCommandTail(cmd.tail)) cmd.argv.push_back(std::move(arg));
  }
  // A NUL would end the name or an argument early and start something else.
  bool hasNul = command.find('\0') != std::string_view::npos;
  // An overlong name decides the error even when the tail is too long as well.
  if (cmd.program.size() > kMaxProgramName) {
    cmd.error = kDosPathNotFound;  // as DOS says of a name too long
  } else if (cmd.tail.size() > kMaxCommandTail || hasNul) {
    cmd.error = kDosInvalidData;
  }
  return cmd;
}

}  // namespace kv
