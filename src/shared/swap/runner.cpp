#include <cstdio>
#include <iostream>
#include <utility>

#include "platform/dos/child.h"
#include "platform/dos/files.h"
#include "platform/dos/handoff.h"
#include "shared/swap/command.h"
#include "shared/swap/swap.h"

namespace kv {

namespace {

constexpr size_t kRecordKeep = 64;

bool g_messagesOn = true;
RunProgramFn g_runProgram;
RunDirectFn g_runDirect;
SwapReporter g_reporter;
std::vector<std::string> g_record;

void Report(std::string_view text) {
  if (g_record.size() >= kRecordKeep) g_record.erase(g_record.begin());
  g_record.emplace_back(text);
  if (g_reporter) g_reporter(text);
}

// Frees the swap space however the run is left.
class SwapHold {
 public:
  SwapHold() = default;
  ~SwapHold() { ReleaseSwap(); }
  SwapHold(const SwapHold&) = delete;
  SwapHold& operator=(const SwapHold&) = delete;
};

int SwapExec(const SwapCommand& cmd) {
  BreaksIgnored breaks;
  if (g_messagesOn) Report("Swapping out...");
  // Nothing of the caller is written out: the child gets memory of its own.
  if (g_messagesOn) Report("");

  // A direct run finds "KVGIF.EXE" as kvgif.exe, like any file the system opens.
  std::string path = cmd.shell ? cmd.program : ResolveDosName(cmd.program);
  // Whatever the caller wrote last (a banner) must come before the child's output.
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);

  ReleaseTerminal();
  int result = StartChildAndWait(path, cmd.argv);
  RetakeTerminal();

  if (g_messagesOn) Report("Swapping in...");
  if (g_messagesOn) Report("");
  return result;
}

}  // namespace

int RunSwapped(std::string_view command, bool useShell, std::string_view swapFileName) {
  (void)swapFileName;  // names the run; there is no file to make on Linux
  if (!PrepareSwap()) return kSwapNoSpace;
  SwapHold hold;
  SwapCommand cmd = BuildSwapCommand(command, useShell);
  if (cmd.error != 0) return cmd.error;
  return SwapExec(cmd);
}

int RunSwappedDirect(const std::vector<std::string>& argv, std::string_view swapFileName) {
  (void)swapFileName;
  if (!PrepareSwap()) return kSwapNoSpace;
  SwapHold hold;
  if (argv.empty() || argv[0].empty()) return kDosFileNotFound;
  // A NUL would end an argument early.
  for (const std::string& arg : argv)
    if (arg.find('\0') != std::string::npos) return kDosInvalidData;
  SwapCommand cmd;
  cmd.program = argv[0];
  cmd.argv = argv;
  return SwapExec(cmd);
}

void SetRunProgramHook(RunProgramFn run) { g_runProgram = std::move(run); }

void SetRunDirectHook(RunDirectFn run) { g_runDirect = std::move(run); }

int CallRunDirectHook(const std::vector<std::string>& argv, std::string_view swapFileName) {
  if (g_runDirect) return g_runDirect(argv, swapFileName);
  return RunSwappedDirect(argv, swapFileName);
}

int CallRunProgramHook(std::string_view command, bool useShell, std::string_view swapFileName) {
  if (g_runProgram) return g_runProgram(command, useShell, swapFileName);
  return RunSwapped(command, useShell, swapFileName);
}

void SwapMessages(bool on) { g_messagesOn = on; }
bool SwapMessagesOn() { return g_messagesOn; }

void SetSwapReporter(SwapReporter reporter) { g_reporter = std::move(reporter); }
const std::vector<std::string>& SwapMessageRecord() { return g_record; }
void ClearSwapMessageRecord() { g_record.clear(); }

}  // namespace kv
