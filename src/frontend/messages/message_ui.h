#pragma once
// How the message-file modules speak to the user: an error box, a yes/no
// question and the progress box. The defaults are the screen services'
// message box, boxed question and progress box; the front end's dialog
// module installs its own, and tests install recorders.

#include <functional>
#include <string>
#include <string_view>

namespace kv {

struct MessageUi {
  std::function<void(std::string_view)> error;                    // waits for a key
  std::function<bool(std::string_view, bool defaultYes)> yesNo;   // true: yes
  std::function<void(std::string_view)> progressOpen;
  std::function<void()> progressClose;
};

// The hooks in use (never empty: unset members fall back to the defaults).
MessageUi& MessageFileUi();
void SetMessageFileUi(MessageUi ui);
void ResetMessageFileUi();

void MessageError(std::string_view text);
bool MessageYesNo(std::string_view text, bool defaultYes);

// The progress box for the life of a scope.
class MessageProgress {
 public:
  explicit MessageProgress(std::string_view text);
  ~MessageProgress();
  MessageProgress(const MessageProgress&) = delete;
  MessageProgress& operator=(const MessageProgress&) = delete;
};

}  // namespace kv
