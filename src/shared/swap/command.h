#pragma once
// How a command handed to the runner becomes the program to start and its
// arguments. The limits are those of a DOS program start: a longer name or
// tail is refused rather than cut into a different command.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

inline constexpr size_t kMaxProgramName = 63;
inline constexpr size_t kMaxCommandTail = 126;
inline constexpr int kDosInvalidData = 13;  // a tail that DOS could not have carried

struct SwapCommand {
  std::string program;            // the file to start, as named
  std::string tail;               // the command tail as DOS would have seen it
  std::vector<std::string> argv;  // argv[0] is the program
  bool shell = false;             // the command shell runs it
  int error = 0;                  // non-zero: refused with this DOS error
};

// The command shell: COMSPEC when set, else SHELL, else /bin/sh.
std::string CommandShell();
// The command shell names a program that can be started.
bool CommandShellFound();

// The program, tail and arguments for a command (see RunSwapped).
SwapCommand BuildSwapCommand(std::string_view command, bool useShell);

// Splits a command tail into arguments at blanks and tabs. A double-quoted
// part keeps its blanks; the quotes themselves are dropped. Nothing else is
// interpreted: no variables, no wildcards, no redirection.
std::vector<std::string> SplitCommandTail(std::string_view tail);

}  // namespace kv
