#include "passes/script_hooks.h"

#include "passes/pass_state.h"
#include "session/capture.h"
#include "shared/formats/text.h"

namespace kv {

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

bool OnErrorHook(SessionWindow& w, const ScriptGosub& gosub, const SessionWindow::TimeoutHook& outer) {
  ErrorHookCount& count = ThePassState().errorHookCount;
  if (count.wait != w.WaitSerial()) count = ErrorHookCount{w.WaitSerial(), 0};
  if (w.ScriptStop() || count.calls >= kErrorHookCallsPerWait) return !outer || outer(w);
  ++count.calls;
  if (!gosub || !gosub(w)) w.SetScriptStop(true);
  return false;
}

}  // namespace kv
