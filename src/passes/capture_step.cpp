/*
 * Brackets one service command with a session capture and undoes what an empty one added to its
 * file. Prepare stores the target and the append choice, OpenTarget opens the capture and notes
 * its length, and the closing calls rely on both. OpenTarget therefore comes after a Prepare that
 * returned true.
 */
#include "passes/capture_step.h"

#include "passes/step.h"
#include "platform/dos/files.h"
#include "session/capture.h"
#include "session/online_ui.h"
#include "session/session_window.h"
#include "shared/helpers.h"

namespace kv {

void CutBackEmptyCapture(const std::string& file, int64_t n, EmptyCapture rule) {
  if (n < 0) return;
  if (n == 0 && rule == EmptyCapture::DeleteFile) {
    EraseFile(file);
    return;
  }
  ByteFile f;
  if (f.Open(file, true) == 0) f.Truncate(n);
  f.Close();
}

bool CaptureStep::Prepare(std::string_view status, const std::optional<std::string>& target, bool append) {
  if (!target) return false;
  target_ = *target;
  append_ = append;
  TheOnlineUi().ShowStatus(w_, status);
  AllowHostTransfers(w_, false);
  if (append) StripCtrlZ(target_);
  return true;
}

void CaptureStep::OpenTarget() {
  OpenCapture(target_, true, !append_);
  // Appending to a file of 1200 bytes notes 1200, and a step without content later cuts back to
  // that.
  lengthBefore_ = CaptureLength();
}

bool CaptureStep::Begin(std::string_view status, std::string_view command, const std::optional<std::string>& target,
                        bool append) {
  if (!Prepare(status, target, append)) return false;
  w_.SendLineEcho(command);
  w_.SetWaitTimeout(0);
  OpenTarget();
  return true;
}

void CaptureStep::CloseAndCutBack(bool contentCame, EmptyCapture rule) {
  // Closed before the cut, so the file is not shortened under an open capture.
  OpenCapture("", false, false);
  if (!contentCame) CutBackEmptyCapture(target_, lengthBefore_, rule);
}

void CaptureStep::End(bool contentCame, EmptyCapture rule) {
  CloseAndCutBack(contentCame, rule);
  w_.SetWaitTimeout(kStepWaitTimeout);
}

}  // namespace kv
