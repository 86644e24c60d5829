#pragma once
// The two receive buffers the waits and the pass steps look into, and the
// matching rule that decides when a prompt has arrived.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

// The last characters received: while it holds at most 250 a character is
// added; at 251 the oldest goes first, so it never holds more than 251.
class ReceiveBuffer {
 public:
  static constexpr size_t kLimit = 251;

  void Append(char c);
  void Clear() {
    text_.clear();
    appended_ = 0;
  }
  const std::string& Text() const { return text_; }
  size_t Size() const { return text_.size(); }
  bool Empty() const { return text_.empty(); }
  char Newest() const { return text_.empty() ? '\0' : text_.back(); }
  bool Contains(std::string_view s) const { return text_.find(s) != std::string::npos; }
  // For the pass steps that cut what they have read so far.
  void Assign(std::string_view s);
  // Characters appended since the last Clear, the dropped ones included.
  uint64_t Appended() const { return appended_; }

 private:
  std::string text_;
  uint64_t appended_ = 0;
};

// A prompt has arrived when the newest character of the buffer is the
// prompt's last character and the prompt stands anywhere in the buffer. An
// empty prompt never matches.
bool PromptMatches(std::string_view buffer, std::string_view prompt);

struct Prompt {
  std::string text;    // at most 79 characters
  uint16_t index = 0;  // what the wait returns for it
};

// Prompts in registration order; the first registered that matches wins.
class PromptList {
 public:
  static constexpr size_t kTextLimit = 79;

  void Add(std::string_view text, uint8_t index);
  void Clear() { prompts_.clear(); }
  bool Empty() const { return prompts_.empty(); }
  size_t Size() const { return prompts_.size(); }
  const std::vector<Prompt>& Prompts() const { return prompts_; }
  // The first prompt that matches the buffer, or nullptr.
  const Prompt* Match(std::string_view buffer) const;
  // Hands the registered prompts over and leaves this list empty.
  PromptList Take();

 private:
  std::vector<Prompt> prompts_;
};

}  // namespace kv
