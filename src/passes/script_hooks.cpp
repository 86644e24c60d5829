#include "passes/script_hooks.h"

#include "passes/pass_state.h"
#include "session/capture.h"
#include "shared/formats/text.h"

namespace kv {

namespace {

constexpr size_t kLabelLength = 79;

}  // namespace

CaptureRequest ParseCaptureArgument(std::string_view argument) {
  CaptureRequest r;
  size_t blank = argument.find(' ');
  std::string word = blank == std::string_view::npos ? "OFF" : UpperAscii(argument.substr(0, blank));
  if (word != "ON" && word != "+") return r;
  std::string_view rest = argument.substr(blank + 1);
  // "/" also separates a path's folders here: only a last "/" with at most
  // one letter after it is the switch ("LOG.TXT/O", "logs/LOG.TXT/O").
  size_t slash = rest.rfind('/');
  if (slash != std::string_view::npos) {
    std::string sw = TrimText(rest.substr(slash + 1));
    if (sw.size() <= 1) {
      r.overwrite = sw == "O" || sw == "o";
      rest = rest.substr(0, slash);
    }
  }
  r.name = TrimText(rest);
  r.open = true;
  return r;
}

void CaptureCommand(SessionWindow&, std::string_view argument) {
  CaptureRequest r = ParseCaptureArgument(argument);
  // A failed open leaves the capture closed, as OFF does.
  OpenCapture(r.name, r.open, r.overwrite);
}

ScriptErrorHook& TheScriptErrorHook() { return ThePassState().errorHook; }

void InstallErrorHook(SessionWindow& w, std::string_view label, std::function<bool(std::string_view)> gosub) {
  ScriptErrorHook& h = TheScriptErrorHook();
  h.label = std::string(label.substr(0, kLabelLength));
  h.gosub = std::move(gosub);
  if (!h.installed) {
    h.sessionHook = w.TimeoutHookInPlace();
    h.installed = true;
  }
  w.SetTimeoutHook(OnErrorHook);
}

void ClearErrorHook() { TheScriptErrorHook() = ScriptErrorHook{}; }

bool OnErrorHook(SessionWindow& w) {
  ScriptErrorHook& h = TheScriptErrorHook();
  if (h.wait != w.WaitSerial()) {
    h.wait = w.WaitSerial();
    h.callsInWait = 0;
  }
  if (h.failed || h.callsInWait >= kErrorHookCallsPerWait) return !h.sessionHook || h.sessionHook(w);
  ++h.callsInWait;
  if (!h.gosub || !h.gosub(h.label)) {
    h.failed = true;
    w.SetScriptStop(true);
  }
  return false;
}

}  // namespace kv
