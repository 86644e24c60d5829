// What the service sends is outside input: any stream through the receive
// path's escape filter must keep its sequence within its limit, end every
// sequence it starts, and answer only with the fixed texts it knows.
#include <cstddef>
#include <cstdint>
#include <string>

#include "session/escape_filter.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using kv::EscapeFilter;
  EscapeFilter filter;
  for (size_t i = 0; i < size; ++i) {
    char c = static_cast<char>(data[i] & 0x7F);  // the receive path cuts to 7 bits first
    EscapeFilter::State before = filter.CurrentState();
    EscapeFilter::Action action = filter.Feed(c);
    Check(filter.Sequence().size() <= EscapeFilter::kSequenceLimit);
    // Outside a sequence only ESC starts one; everything else passes.
    if (before == EscapeFilter::State::Normal && c != kv::kEsc) Check(action == EscapeFilter::Action::Pass);
    if (action == EscapeFilter::Action::Pass) Check(filter.CurrentState() == EscapeFilter::State::Normal);
    std::string_view answer = kv::FixedAnswer(action);
    if (!answer.empty()) Check(answer.back() == '\r');
  }
  // A sequence never holds the filter for good: ESC ends one and starts anew,
  // and at most the limit of characters more brings it back.
  for (size_t i = 0; i <= EscapeFilter::kSequenceLimit + 256 && filter.CurrentState() != EscapeFilter::State::Normal;
       ++i)
    filter.Feed('x');
  Check(filter.CurrentState() == EscapeFilter::State::Normal);
  if (size >= 2) {
    std::string id = kv::TerminalIdAnswer(data[0], data[1], std::string_view(reinterpret_cast<const char*>(data), size));
    Check(!id.empty() && id.back() == '\r');
  }
  return 0;
}
