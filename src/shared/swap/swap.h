#pragma once
// Running another program while the caller steps aside: the command shell,
// the user's external programs, the message manager, the GIF viewer.
//
// On Linux the child gets its own address space, so the caller's memory stays
// where it is and nothing of it is ever written out (it may hold a typed
// password). What the caller still does around the child: it holds the one
// swap space, ignores SIGINT and SIGQUIT, shows the two progress messages when
// they are switched on, hands the terminal over and takes it back.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

// Results of RunSwapped other than the DOS error of a failed start.
inline constexpr int kSwapStarted = 0;   // started and ended; its exit code is not collected
inline constexpr int kSwapNoSpace = -5;  // the swap space is held by a run in progress

// The swap-file names the callers hand in. No file is made on Linux; the
// names stay part of the call so every caller says which run it is.
inline constexpr std::string_view kSwapFileProgram = "$KV0TMP$.$$$";  // front end, direct runs
inline constexpr std::string_view kSwapFileShell = "$KV1TMP$.$$$";    // front end, DOS shell
inline constexpr std::string_view kSwapFileOnline = "$KV2TMP$.$$$";   // online shell, externals

// Runs one program and waits for it to end.
//  - An empty command runs the command shell (CommandShell()) with no arguments.
//  - useShell: the shell runs the command as the one argument of "-c".
//  - Otherwise the command splits at its first blank into the program and its
//    tail; the program is started by that name (relative to the current
//    directory when it has no slash; PATH is never searched) and the tail is
//    split into its arguments (SplitCommandTail).
// The program name may have at most 63 characters and the tail (for the shell
// form "-c " and the command) at most 126; a longer one is refused with a DOS
// error (3 for the name, 13 for the tail) and nothing runs.
// Returns 0 when the program was started, whatever its exit code; the DOS
// error of the start (2 missing, 3 bad path, 5 not executable, 8 no memory,
// 11 bad format) when it could not be; -5 when a run is already in progress.
int RunSwapped(std::string_view command, bool useShell, std::string_view swapFileName);

// Runs argv[0] directly with argv as its arguments, each passed as it is:
// nothing is split, quoted or interpreted, so a file name with blanks stays
// one argument. The names are the program's own, not a DOS command line, so
// the length limits above do not apply. Results as RunSwapped.
int RunSwappedDirect(const std::vector<std::string>& argv, std::string_view swapFileName);

// The programs' way of running another program: each stores RunSwapped here
// at start-up and the shells and program runs go through it, so their tests
// can put a double in its place. Unset (or nullptr) it is RunSwapped.
using RunProgramFn =
    std::function<int(std::string_view command, bool useShell, std::string_view swapFileName)>;
void SetRunProgramHook(RunProgramFn run);
int CallRunProgramHook(std::string_view command, bool useShell, std::string_view swapFileName);
// The same for the direct runs; unset (or nullptr) it is RunSwappedDirect.
using RunDirectFn = std::function<int(const std::vector<std::string>& argv, std::string_view swapFileName)>;
void SetRunDirectHook(RunDirectFn run);
int CallRunDirectHook(const std::vector<std::string>& argv, std::string_view swapFileName);

// The "Swapping out..." and "Swapping in..." messages: on at program load;
// both programs switch them off in their start-up.
void SwapMessages(bool on);
bool SwapMessagesOn();

// Where the messages go. The reporter gets each message when it is shown and
// an empty text when it is taken away again. The default reporter shows
// nothing; nullptr puts it back.
using SwapReporter = std::function<void(std::string_view text)>;
void SetSwapReporter(SwapReporter reporter);
// The latest messages (and the empty texts that took them away), oldest first,
// whichever reporter was set.
const std::vector<std::string>& SwapMessageRecord();
void ClearSwapMessageRecord();

// Module start-up: no swap space held; chains SwapExitProc into the exit
// procedures.
void SwapInit();
// Exit procedure: frees a swap space that a run still holds.
void SwapExitProc();

// The swap space: one run holds it from its start to its end.
bool PrepareSwap();  // false while it is held
void ReleaseSwap();
bool SwapHeld();

}  // namespace kv
