#pragma once
// The pattern of a capturing step (the waiting, new-message, QuickScan,
// request-file, library and announcement steps): status line, no transfers
// from the host, ^Z removed from a file appended to, the command with echo,
// no wait time-out, the capture opened on the target and its length noted;
// then the step's own prompts and waits; then the capture closed, a capture
// that brought nothing cut back, and the time-out set back to 300 seconds.
//
// The end runs only when the step's waits returned. An abort leaves the step
// at once, so the capture stays open (the window closes it), the file is not
// cut back and the time-out and the transfer permission stay as they were.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kv {

class SessionWindow;

// What an empty capture leaves of its target, n being the target's length
// when the capture opened:
//   n > 0: the file is cut back to n, as it was before the step;
//   n = 0: DeleteFile removes it (waiting messages, QuickScan lines of a
//          request file); KeepFile cuts it back to nothing, so a new
//          message file stays, empty (new messages, message lines of a
//          request file);
//   n < 0: the capture could not be opened; nothing is touched, so an
//          existing file is never deleted for it.
// Errors of the cut and the delete are ignored.
enum class EmptyCapture { KeepFile, DeleteFile };
void CutBackEmptyCapture(const std::string& file, int64_t n, EmptyCapture rule);

class CaptureStep {
 public:
  explicit CaptureStep(SessionWindow& w) : w_(w) {}

  // The whole beginning in its usual order. False, with nothing done, when
  // the target has no name (its path would pass 79 characters): the step
  // fails as if the file could not be opened.
  bool Begin(std::string_view status, std::string_view command, const std::optional<std::string>& target,
             bool append);

  // The same in pieces, for the steps that order them otherwise: status,
  // permission and ^Z (false as above), then the capture opened on the
  // target.
  bool Prepare(std::string_view status, const std::optional<std::string>& target, bool append);
  void OpenTarget();

  const std::string& Target() const { return target_; }
  int64_t LengthBefore() const { return lengthBefore_; }

  // The end: capture closed, cut back when nothing came, time-out 300.
  void End(bool contentCame, EmptyCapture rule);
  // The end's pieces.
  void CloseAndCutBack(bool contentCame, EmptyCapture rule);

 private:
  SessionWindow& w_;
  std::string target_;
  bool append_ = false;
  int64_t lengthBefore_ = -1;
};

}  // namespace kv
