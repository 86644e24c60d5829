/*
 * Separates escape sequences from ordinary received text, one character at a time. Feed passes
 * plain characters directly and hands the rest to FeedSequence, which collects until an ending
 * character and lets Finish choose the action. The filter sends nothing itself; the two free
 * functions build the replies.
 */
#include "session/escape_filter.h"

namespace kv {

namespace {

// The bracket counts as a continuation, otherwise ESC [ would end before its parameters.
bool IsContinuation(char c) { return (c >= '0' && c <= '9') || c == ';' || c == '>' || c == '['; }

}  // namespace

EscapeFilter::Action EscapeFilter::FeedSequence(char c) {
  switch (state_) {
    case State::Skipping:
      // With a target of 2, the first character makes the count 1 and the second returns to
      // Normal. An ESC among them is swallowed too.
      if (++skipCount_ >= skipTarget_) state_ = State::Normal;
      return Action::Swallow;

    case State::Collecting:
      // Past the limit characters are no longer stored but still examined, so the end is found.
      if (sequence_.size() < kSequenceLimit) sequence_.push_back(c);
      if (c == kEsc) {
        sequence_.assign(1, kEsc);
        return Action::Swallow;
      }
      if (IsContinuation(c)) return Action::Swallow;
      return Finish();

    case State::Normal:
      break;
  }
  if (c != kEsc) return Action::Pass;
  state_ = State::Collecting;
  sequence_.assign(1, kEsc);
  return Action::Swallow;
}

EscapeFilter::Action EscapeFilter::Finish() {
  // A sequence that ran past its limit lost its ending character, so the
  // last stored one (a continuation character) selects nothing.
  Action action = Action::Swallow;
  // Set before the choice below, because skip may replace it with Skipping.
  state_ = State::Normal;
  const std::string& s = sequence_;
  char kind = s.size() > 1 ? s[1] : '\0';
  auto skip = [this](uint8_t n) {
    skipCount_ = 0;
    skipTarget_ = n;
    state_ = State::Skipping;
  };
  if (kind == 'I') {
    action = Action::TerminalId;
  } else if (kind == 'G' || kind == '#') {
    skip(1);
  } else if (kind == 'Y') {
    skip(2);
  } else if (kind == '[' && s.size() > 2 && s[2] == '>') {
    // For ESC [ > 0 g, last is 'g' and before is '0', giving GraphicsCaps.
    char last = s.back();
    char before = s[s.size() - 2];
    if (last == 'g' && before == '0') action = Action::GraphicsCaps;
    else if (last == 'g' && before == '1') action = Action::Picture;
    else if (last == 'p') action = Action::AnswerP;
    else if (last == 'q') action = Action::AnswerQ;
  }
  sequence_.clear();
  return action;
}

std::string_view FixedAnswer(EscapeFilter::Action action) {
  switch (action) {
    case EscapeFilter::Action::GraphicsCaps: {
      // Static, so the returned view stays valid after the call.
      static const std::string caps = std::string(kGraphicsCapsString) + '\r';
      return caps;
    }
    case EscapeFilter::Action::AnswerP:
      return "#1,2,3,8\r";
    case EscapeFilter::Action::AnswerQ:
      return "#1,0,1,0,1;513\r";
    default:
      return {};
  }
}

std::string TerminalIdAnswer(int rows, int columns, std::string_view id) {
  std::string text(id);
  if (text.find(",+") == std::string::npos) text += ",+";
  size_t p = text.find("SSxx");
  if (p != std::string::npos) {
    // For 25 rows and 80 columns the codes are 55 and 110, the characters '7' and 'n'.
    text[p + 2] = static_cast<char>(rows - 1 + 31);
    text[p + 3] = static_cast<char>(columns - 1 + 31);
  }
  // Summed after the size is filled in, so the total covers it.
  uint16_t sum = 0;
  for (char c : text) sum = static_cast<uint16_t>(sum + static_cast<uint8_t>(c));
  text += std::to_string(sum);
  text += '\r';
  return text;
}

}  // namespace kv
