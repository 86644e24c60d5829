#pragma once
// Two pieces of the script commands: the CAP command's argument, and the
// wait time-out hook that the ONE command installs.
//
// The error hook reaches the script only through the two functions its
// caller hands it (the interpreter's link to the run whose ONE installed
// it):
//   gosub(w): the script's GOSUB to its error label; false when it failed
//             (no such label, or the GOSUB depth is exhausted);
//   outer(w): the time-out hook that was in force before the script ran
//             (the session's own question); true: abort. None aborts.
// When the GOSUB fails, the hook sets the window's script stop mark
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

// What the hook counts (in the passes' state): the calls in the wait it
// saw last. A new wait (SessionWindow::WaitSerial) starts a new count.
struct ErrorHookCount {
  uint64_t wait = 0;
  int calls = 0;
};

using ScriptGosub = std::function<bool(SessionWindow&)>;

// The time-out hook while a script has an error label: the script's GOSUB
// to the label, the stop mark when it fails; false (the wait goes on).
// Once the stop mark is set (a GOSUB failed), and past
// kErrorHookCallsPerWait calls in one wait, the time-out goes to outer
// instead, and its answer is returned.
bool OnErrorHook(SessionWindow& w, const ScriptGosub& gosub, const SessionWindow::TimeoutHook& outer);

}  // namespace kv
