#pragma once
// Everything the front end does before its main menu and after it: the
// single-copy check, the option help, the screen, the home and start
// directories, the picture viewer, KIVRA.CFG found, read or created and
// written back, the options, the memory check, the initializing screen,
// the Mail indicator, the status clock and the key-wait idle routine; and
// the exit banner.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/options.h"

namespace kv {

inline constexpr std::string_view kAnotherCopyText = "Another copy of Kivra is already running!";
inline constexpr std::string_view kFrontEndFatalPath = "FATAL: DOS error determining current path";
inline constexpr std::string_view kFatalBadConfig = "FATAL: Invalid or corrupted configuration file";
inline constexpr std::string_view kFatalMemory = "FATAL: Not enough memory for safe program operation";
inline constexpr std::string_view kInitializingText = "Initializing Kivra...";

// Below this many free bytes the front end does not start; below the second
// figure it warns and starts.
inline constexpr uint64_t kMemoryFatalBelow = 65536;
inline constexpr uint64_t kMemoryWarningBelow = 131072;

// The programs the front end starts from the home directory.
inline constexpr std::string_view kGifViewerName = "kvgif";
inline constexpr std::string_view kMessageManagerName = "kvmsgmgr";

// What the start-up leaves for the whole run.
struct FrontEndState {
  FrontEndOptions options;
  bool gifViewerFound = false;  // kvgif is in the home directory
  bool firstRun = false;        // KIVRA.CFG was created at this start
  bool displayMonochrome = false;  // the display itself has no colours
  std::string createdConfig;    // the file this run created; empty when none
  std::string keptConfig;       // where an unreadable KIVRA.CFG was put aside
};

FrontEndState& FrontEnd();

// The single-copy check: the per-user lock taken, with its release chained
// into the exit procedures. Returns the line that refuses the start (the
// program then ends with exit code 1), or an empty text.
std::string CheckStartup();
// Exit procedure of the check: the lock dropped.
void RestoreCommArea();

enum class StartOutcome {
  kRun,         // go on to the main menu
  kEnd,         // the option help was written, or a FATAL message shown: exit code 0
  kNoTerminal,  // the screen could not be opened (the reason is on standard error): exit code 1
};

// The start-up in its order. openScreen takes the terminal (or the headless
// screen) and says whether it could.
StartOutcome FrontEndStartup(const std::vector<std::string>& args, const std::function<bool()>& openScreen);

// The program's own screen (KV_SCREEN=headless without a terminal); false,
// with the reason on standard error, when there is none.
bool OpenFrontEndScreen();

// Steps of the start-up that others call again.
void ShowInitializing();
// With the 43/50-line option: 50 rows where the display has them, else 43
// where it has those, else 25.
void UseExtendedLines();

// Exit procedure: every window taken off, the terminal handed back, the
// start directory current again, and the banner on standard output.
void ExitBanner();

// The home directory's program of that name; empty when there is no home
// directory (nothing is ever started from the current directory).
std::string HomeProgram(std::string_view name);

}  // namespace kv
