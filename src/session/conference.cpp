/*
 * Lets the user compose a line under the scrolling session text, wrapping and sending it, and
 * splits and restores the window around that. EnterConference must come first: it takes two rows
 * from the interior, and drawing and leaving find the input row by adding two to the shrunk
 * bottom. ConferenceKey then runs the editor on a copy of the line, stores the result, sends any
 * text the editor returned and redraws. LeaveConference gives the rows back.
 */
#include "session/conference.h"

#include <algorithm>
#include <cctype>

#include "platform/screen/key_codes.h"
#include "platform/screen/screen.h"
#include "session/session_window.h"
#include "shared/config/config.h"

namespace kv {

namespace {

constexpr int kConferenceRows = 2;  // the separator and the input line
constexpr uint8_t kSeparatorChar = 0xCD;
constexpr uint8_t kWrapMark = 0x1F;
constexpr uint8_t kDesktopChar = 0xB0;
constexpr uint8_t kDesktopAttr = 0x70;
constexpr int kSeparatorPair = 2, kInputPair = 0;
constexpr int kModeColumn = 3, kSeparatorRedrawColumn = 10;

// Ctrl-S, Ctrl-D, Ctrl-A, Ctrl-F, Ctrl-Z and Ctrl-C of the WordStar diamond
// as the cursor keys they stand for.
uint16_t WordStarKey(uint16_t key) {
  switch (KeyChar(key)) {
    case 0x13: return kKeyLeft;
    case 0x04: return kKeyRight;
    case 0x01: return kKeyCtrlLeft;
    case 0x06: return kKeyCtrlRight;
    case 0x1A: return kKeyHome;
    case 0x03: return kKeyEnd;
    default: return key;
  }
}

std::string WithoutLeadingBlanks(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && static_cast<unsigned char>(text[i]) <= 0x20) ++i;
  return text.substr(i);
}

std::string WithoutTrailingBlanks(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// "/SEND name ": a line for one participant keeps its address on every
// continuation.
std::string SendPrefix(const std::string& line) {
  // Four characters decide, in either case, and a blank must follow the name: "/send joe hi" gives
  // "/send joe ", ten characters with its blank.
  std::string head = line.substr(0, 4);
  for (char& c : head) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (head != "/SEN") return {};
  size_t first = line.find(' ');
  if (first == std::string::npos) return {};
  size_t second = line.find(' ', first + 1);
  if (second == std::string::npos) return {};
  return line.substr(0, std::min(second + 1, kSendPrefixLimit));
}

// A cursor beyond the text is bridged with blanks: at position 5, "ab" gains two blanks before the
// character. Inserting into a full line of 132 pushes its last character off.
void Type(ConferenceLine& line, char ch) {
  std::string& t = line.text;
  size_t at = static_cast<size_t>(line.position - 1);
  if (at >= t.size()) {
    t.resize(at, ' ');
    t += ch;
  } else if (line.insert) {
    t.insert(at, 1, ch);
  } else {
    t[at] = ch;
  }
  if (t.size() > kConferenceLineLimit) t.resize(kConferenceLineLimit);
  line.position = std::min(line.position + 1, static_cast<int>(kConferenceLineLimit) + 1);
}

// Columns past the end count as blanks. In "ab cd" at position 6 the scan stops on the blank at
// index 2, and adding 2 gives position 4, the "c".
void WordLeft(ConferenceLine& line) {
  const std::string& t = line.text;
  int i = line.position - 2;  // the character before the cursor, 0-based
  auto blank = [&](int k) { return k >= static_cast<int>(t.size()) || t[static_cast<size_t>(k)] == ' '; };
  while (i >= 0 && blank(i)) --i;
  while (i >= 0 && !blank(i)) --i;
  line.position = std::max(1, i + 2);
}

void WordRight(ConferenceLine& line) {
  const std::string& t = line.text;
  size_t i = std::min(static_cast<size_t>(line.position - 1), t.size());
  while (i < t.size() && t[i] != ' ') ++i;
  while (i < t.size() && t[i] == ' ') ++i;
  line.position = static_cast<int>(i) + 1;
}

// The screen row of the input line (B) while conference mode is on.
int InputRow(SessionWindow& w) { return w.Interior().bottom + kConferenceRows; }

}  // namespace

// Cuts after the last word that ends within the width: at width 10, "hello brave world" splits
// into "hello" and "brave world". At width 15, "/SEND joe hello there" leaves "/SEND joe there"
// for the next line.
WrappedLine WrapConferenceLine(const std::string& line, int wrapWidth) {
  const std::string s = WithoutLeadingBlanks(line);
  std::string prefix = SendPrefix(s);
  // A prefix that fills the wrap width would be sent alone on every key.
  if (prefix.size() >= static_cast<size_t>(std::max(wrapWidth, 0))) prefix.clear();

  const size_t width = static_cast<size_t>(std::max(wrapWidth, 1));
  size_t headEnd = 0;
  for (size_t i = 0; i < std::min(width, s.size()); ++i) {
    if (s[i] != ' ' && (i + 1 == s.size() || s[i + 1] == ' ')) headEnd = i + 1;
  }
  // A word longer than the wrap width is cut at it; so is the word after a
  // prefix, or the prefix alone would go out again and again.
  size_t prefixWords = WithoutTrailingBlanks(prefix).size();
  // A headEnd within prefixWords means that only the address fitted. The prefix is shorter than
  // the width here, so a cut at the width reaches past it.
  if (headEnd == 0 || (!prefix.empty() && headEnd <= prefixWords)) headEnd = std::min(width, s.size());

  WrappedLine out;
  out.head = WithoutTrailingBlanks(s.substr(0, headEnd));
  out.rest = prefix + WithoutLeadingBlanks(s.substr(headEnd));
  if (out.rest.size() > kConferenceLineLimit) out.rest.resize(kConferenceLineLimit);
  return out;
}

// p and t refer into line, so WordLeft, WordRight and Type move p too, while n keeps the length
// from before the key.
std::optional<std::string> EditConferenceLine(ConferenceLine& line, uint16_t key, int wrapWidth, int windowWidth) {
  key = WordStarKey(key);
  std::string& t = line.text;
  const int n = static_cast<int>(t.size());
  int& p = line.position;
  const uint8_t ch = KeyChar(key);
  if (ch == 0) {
    switch (key) {
      case kKeyHome: p = 1; break;
      case kKeyEnd: p = n + 1; break;
      case kKeyLeft:
        if (p > 1) --p;
        break;
      case kKeyRight:
        // The cursor may pass the end of the text; Type fills the gap later.
        if (p < windowWidth - 1) ++p;
        break;
      case kKeyCtrlLeft: WordLeft(line); break;
      case kKeyCtrlRight: WordRight(line); break;
      case kKeyIns: line.insert = !line.insert; break;
      case kKeyDel:
        if (p <= n) t.erase(static_cast<size_t>(p - 1), 1);
        break;
      default: break;
    }
    return std::nullopt;
  }
  if (ch == 0x08) {
    if (p > 1 && p <= n + 1) {
      t.erase(static_cast<size_t>(p - 2), 1);
      --p;
    }
    return std::nullopt;
  }
  if (ch == 0x0D) {
    // Enter on an empty line returns an empty string, not nullopt, so ConferenceKey still sends a
    // line.
    std::string sent = t;
    t.clear();
    p = 1;
    return sent;
  }
  if (ch < 0x20 || ch > 0x7F) return std::nullopt;

  Type(line, static_cast<char>(ch));
  // With wrapWidth 60, the 60th character leaves p at 61 and stays; the 61st makes it 62 and
  // wraps. A blank does not trigger the wrap. The cursor decides, not the text's length.
  if (p > wrapWidth + 1 && ch != ' ') {
    WrappedLine wrapped = WrapConferenceLine(t, wrapWidth);
    t = wrapped.rest;
    p = static_cast<int>(t.size()) + 1;
    return wrapped.head + "...";
  }
  return std::nullopt;
}

void EnterConference(SessionWindow& w) {
  Screen& screen = TheScreen();
  const Rect whole = w.Interior();
  const int bottom = whole.bottom;  // B
  // Scrolls while the interior still includes the two bottom rows, so their text moves up before
  // the separator and input line overwrite them.
  w.ScrollUp(kConferenceRows);
  Rect shrunk = whole;
  shrunk.bottom -= kConferenceRows;
  w.SetInterior(shrunk);
  // The received text moved up with the scroll; so does its cursor, which
  // must stay inside the shrunk window and off the input line.
  w.outputCursor.col = std::clamp(w.CursorCol(), 1, shrunk.Width());
  w.outputCursor.row = std::clamp(w.CursorRow() - kConferenceRows, 1, std::max(1, shrunk.Height()));

  const std::string separator(static_cast<size_t>(screen.Cols()), static_cast<char>(kSeparatorChar));
  screen.WriteText(bottom - 1, 1, separator, w.Attr(kSeparatorPair));
  screen.WriteText(bottom, 1, std::string(static_cast<size_t>(screen.Cols()), ' '), w.Attr(kInputPair));
  // Rows count from the interior's top, so the old height now lies below the shrunk interior, on
  // the row DrawConferenceLine reaches as height plus 2.
  w.inputCursor = {1, whole.Height()};
  w.GotoXY(w.inputCursor.row, w.inputCursor.col);

  w.SetFlag(kConferenceOn, true);
  w.inputLine.clear();
  w.inputPosition = 1;
  w.insertMode = true;
  DrawConferenceLine(w);
  Config().SetScrollbackOn(true);
}

void LeaveConference(SessionWindow& w) {
  // Also when the terminal had the scrollback on before: the terminal puts
  // its own saved value back only when it ends.
  Config().SetScrollbackOn(false);
  w.Scrollback().ClearLineList();
  w.GotoXY(w.outputCursor.row, w.outputCursor.col);

  Screen& screen = TheScreen();
  // Taken before the interior grows: InputRow adds two to the current bottom and would afterwards
  // point two rows too low.
  const int bottom = InputRow(w);
  screen.Fill({1, bottom - 1, screen.Cols(), bottom}, kDesktopChar, kDesktopAttr);
  Rect grown = w.Interior();
  grown.bottom += kConferenceRows;
  w.SetInterior(grown);
  w.SetFlag(kConferenceOn, false);
  screen.SetCursorShape(CursorShape::Underline);
}

void DrawConferenceLine(SessionWindow& w) {
  Screen& screen = TheScreen();
  const int bottom = InputRow(w);
  const Rect& in = w.Interior();
  // Written before the wrap mark, which it would otherwise paint over. On 80 columns it covers
  // columns 10 to 80, leaving the mode label alone.
  screen.WriteText(bottom - 1, kSeparatorRedrawColumn,
                   std::string(static_cast<size_t>(std::max(0, screen.Cols() - 9)), static_cast<char>(kSeparatorChar)),
                   w.Attr(kSeparatorPair));
  std::string shown = w.inputLine;
  // Padding wipes the remains of a longer line; text wider than the interior is cut only in this
  // copy.
  shown.resize(static_cast<size_t>(in.Width()), ' ');
  screen.WriteText(bottom, in.left, shown, w.Attr(kInputPair));
  screen.WriteChars(bottom - 1, kModeColumn, w.insertMode ? " Ins " : " Ovr ");
  screen.WriteChars(bottom - 1, in.left + w.wrapWidth - 1, std::string(1, static_cast<char>(kWrapMark)));
  const int col = std::clamp(w.inputPosition, 1, in.Width());
  w.inputCursor = {col, in.Height() + kConferenceRows};
  w.GotoXY(w.inputCursor.row, w.inputCursor.col);
  screen.SetCursorShape(w.insertMode ? CursorShape::HalfBlock : CursorShape::Underline);
}

void ConferenceKey(SessionWindow& w, uint16_t, uint16_t key) {
  ConferenceLine line{w.inputLine, w.inputPosition, w.insertMode};
  std::optional<std::string> send = EditConferenceLine(line, key, w.wrapWidth, w.Width());
  // Stored before SendLine, so the window already holds the emptied line or the wrapped rest while
  // the text goes out.
  w.inputLine = line.text;
  w.inputPosition = line.position;
  w.insertMode = line.insert;
  if (send) w.SendLine(*send);
  DrawConferenceLine(w);
}

}  // namespace kv
