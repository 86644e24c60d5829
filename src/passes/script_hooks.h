#pragma once
// Two pieces of the script commands: the CAP command's argument, and the
// wait time-out hook that the ONE command installs.
//
// The error hook reaches the script only through ScriptErrorHook, which the
// interpreter fills when ONE runs (InstallErrorHook) and clears when a run
// starts and ends (ClearErrorHook):
//   gosub(label): the script's GOSUB to the label; false when it failed
//                 (no such label, or the GOSUB depth is exhausted).
// When it fails, the hook sets the window's script stop mark
// (SessionWindow::SetScriptStop): the run ends before its next line.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "session/session_window.h"

namespace kv {

// CAP's argument: "ON name", "+ name" (append after trailing ^Z bytes,
// or overwrite with "/O" after the name; the name may hold folders),
// "OFF", "-", or anything else, which closes the capture.
struct CaptureRequest {
  bool open = false;
  bool overwrite = false;
  std::string name;
};
CaptureRequest ParseCaptureArgument(std::string_view argument);
void CaptureCommand(SessionWindow& w, std::string_view argument);

// The GOSUBs one wait may make before its further time-outs go to the
// session's own question: a wait whose text never comes cannot keep an
// unattended pass online for ever.
inline constexpr int kErrorHookCallsPerWait = 3;

struct ScriptErrorHook {
  std::string label;  // the ONE command's label (79 at most)
  std::function<bool(std::string_view label)> gosub;
  // The time-out hook that was in place when ONE first ran (the session's
  // question); the error hook hands time-outs to it once it has given up.
  SessionWindow::TimeoutHook sessionHook;
  bool installed = false;

  // What the hook has done.
  bool failed = false;  // a GOSUB failed: the script stops; the session's hook takes over
  uint64_t wait = 0;    // the wait the calls below were counted in
  int callsInWait = 0;
};
ScriptErrorHook& TheScriptErrorHook();

// ONE: stores the label and the script's GOSUB and makes OnErrorHook
// the window's time-out hook (remembering the one it replaces, the first
// time only).
void InstallErrorHook(SessionWindow& w, std::string_view label, std::function<bool(std::string_view)> gosub);
// Forgets the label, the GOSUB and the counts (the interpreter puts
// its remembered time-out hook back itself).
void ClearErrorHook();

// The time-out hook while a script has an error label: the script's GOSUB
// to the label, the stop mark when it fails. Returns false (the wait goes
// on) while it does so; after a failed GOSUB, and past
// kErrorHookCallsPerWait calls in one wait, it returns what the session's
// own hook returns (true: abort; no hook is an abort).
bool OnErrorHook(SessionWindow& w);

}  // namespace kv
