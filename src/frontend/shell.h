#pragma once
// The front end leaves its screen to other programs three ways: the
// command shell (also for the user's external programs), a program run
// directly without a shell (the message manager), and the picture viewer on
// one file. Each puts everything back afterwards: the screen, the current
// directory, the keyboard hook, and the elapsed-time timers, which leave
// the time away out.

#include <string>
#include <string_view>
#include <vector>

namespace kv {

inline constexpr std::string_view kShellNotFoundText = "Unable to locate Shell";
inline constexpr std::string_view kShellEntryText = "Entering swapping DOS Shell - \"EXIT\" to return to Kivra.";
inline constexpr std::string_view kParametersPrompt = "Parameters:";
inline constexpr std::string_view kCommandLinePrompt = "Cmd line:";
inline constexpr uint8_t kParametersLength = 64;

// An empty command is the command shell: askParameters asks for a command
// line, which the shell then runs; without one (or with an empty answer)
// the bare shell starts after a banner on the terminal. A non-empty command
// is a program run (through the command shell when useShell is set);
// askParameters asks for parameters to add to it. Esc at either question
// ends it with nothing done. waitForKey keeps the child's last output in
// sight until a key is pressed.
void DosShell(std::string_view command, bool useShell, bool waitForKey, bool askParameters);

// The command's program started directly, never through the shell, on the
// terminal as it is; an empty command does nothing.
void RunProgram(std::string_view command);
// The same with the arguments as they are (none is split at blanks).
void RunProgramArgs(const std::vector<std::string>& argv);

// The home directory's program of that name with the arguments as they are;
// "Error 2 on <name>" when there is no home directory.
void RunHomeProgramArgs(std::string_view name, std::vector<std::string> args);

// kvgif from the home directory with the file as its one argument.
void RunGifViewer(std::string_view file);
// kvmsgmgr from the home directory, never from the current directory (where
// downloads land).
void RunMessageManager();

}  // namespace kv
