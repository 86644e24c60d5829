#pragma once
// The escape filter of the receive path: it swallows the service's terminal
// and graphics escape sequences (and the characters some of them announce)
// and says which of them need an answer.

#include <cstdint>
#include <string>
#include <string_view>

namespace kv {

inline constexpr char kEsc = 0x1B;

// What the host's graphics-capability query is answered with (a CR follows).
inline constexpr std::string_view kGraphicsCapsString =
    "#87a;1;0,320,200,4,0;0,640,200,2,2;0,640,350,4,2";

class EscapeFilter {
 public:
  static constexpr size_t kSequenceLimit = 40;

  enum class State : uint8_t { Normal = 0, Collecting = 1, Skipping = 2 };

  enum class Action : uint8_t {
    Pass,          // not part of a sequence: the receive path handles it
    Swallow,       // part of a sequence, or a skipped character
    TerminalId,    // ESC I: send the terminal identification
    GraphicsCaps,  // ESC [ > 0 g
    Picture,       // ESC [ > 1 g: the host is about to send a picture
    AnswerP,       // ESC [ > p
    AnswerQ,       // ESC [ > q
  };

  // Takes the next received (7-bit) character. Outside a sequence anything
  // but ESC passes (inline: it is asked at every character).
  Action Feed(char c) { return state_ == State::Normal && c != kEsc ? Action::Pass : FeedSequence(c); }

  State CurrentState() const { return state_; }
  const std::string& Sequence() const { return sequence_; }

 private:
  Action FeedSequence(char c);
  Action Finish();

  State state_ = State::Normal;
  std::string sequence_;
  uint8_t skipCount_ = 0;
  uint8_t skipTarget_ = 0;
};

// The bytes put to the port for an answer that is a fixed text, CR
// included; empty for the other actions.
std::string_view FixedAnswer(EscapeFilter::Action action);

// The answer to ESC I: the identification with ",+" added when missing, the
// window's rows and columns written into "SSxx", the 16-bit sum of the
// character codes in decimal, and CR.
inline constexpr std::string_view kTerminalIdString = "#PC3,Kivra1.0,CC,AC,CA,SSxx,GF,PB,DT";
std::string TerminalIdAnswer(int rows, int columns, std::string_view id = kTerminalIdString);

}  // namespace kv
