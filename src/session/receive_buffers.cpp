/*
 * Keeps a bounded tail of received text and tests registered prompts against it.
 */
#include "session/receive_buffers.h"

#include <utility>

namespace kv {

void ReceiveBuffer::Append(char c) {
  if (text_.size() >= kLimit) text_.erase(0, text_.size() - kLimit + 1);
  text_.push_back(c);
  ++appended_;
}

void ReceiveBuffer::Assign(std::string_view s) {
  if (s.size() > kLimit) s.remove_prefix(s.size() - kLimit);
  text_.assign(s);
  // The count restarts at the kept length, so characters cut here are not counted.
  appended_ = text_.size();
}

bool PromptMatches(std::string_view buffer, std::string_view prompt) {
  if (prompt.empty() || buffer.empty()) return false;
  if (buffer.back() != prompt.back()) return false;
  return buffer.find(prompt) != std::string_view::npos;
}

void PromptList::Add(std::string_view text, uint8_t index) {
  // A longer prompt matches on its first 79 characters, ending at the 79th.
  if (text.size() > kTextLimit) text = text.substr(0, kTextLimit);
  prompts_.push_back(Prompt{std::string(text), index});
}

const Prompt* PromptList::Match(std::string_view buffer) const {
  for (const Prompt& p : prompts_)
    if (PromptMatches(buffer, p.text)) return &p;
  return nullptr;
}

PromptList PromptList::Take() {
  PromptList taken;
  taken.prompts_ = std::move(prompts_);
  // A moved-from vector is only guaranteed valid, not empty; clear makes it empty.
  prompts_.clear();
  return taken;
}

}  // namespace kv
