#pragma once
// Conference mode: the session window split for live conversation. Received
// text keeps scrolling in the upper part while the user composes a line on
// a one-row input line at the bottom, under a separator that shows the
// insert mode and the wrap column. A line that grows past the wrap column
// is sent by itself, word-wrapped, with "..." after it.

#include <cstdint>
#include <optional>
#include <string>

namespace kv {

class SessionWindow;

inline constexpr size_t kConferenceLineLimit = 132;
inline constexpr size_t kSendPrefixLimit = 39;

// The line editor's state, apart from the window.
struct ConferenceLine {
  std::string text;   // at most 132 characters
  int position = 1;   // the cursor, 1-based
  bool insert = true;
};

// One key (character in the low byte, scan code in the high byte) on the
// line: the WordStar control keys become cursor keys first. Returns the text
// to send as a line when the key sends one (Enter, or the wrap). The cursor
// moves right only while it is below windowWidth - 1.
std::optional<std::string> EditConferenceLine(ConferenceLine& line, uint16_t key, int wrapWidth, int windowWidth);

// The line cut at the wrap width by word; what is sent (without its "...")
// and what is kept for the next line, its send prefix ("/SEND name ")
// already in front.
struct WrappedLine {
  std::string head;
  std::string rest;
};
WrappedLine WrapConferenceLine(const std::string& line, int wrapWidth);

// Switches conference mode on: the window gives its two bottom rows to the
// separator and the input line, and the scrollback records.
void EnterConference(SessionWindow& w);
// Switches it off: the scrollback is emptied and switched off, the two rows
// are given back to the window.
void LeaveConference(SessionWindow& w);
// Redraws the separator's marks, the input line and the cursor.
void DrawConferenceLine(SessionWindow& w);
// The line editor's share of a key while conference mode is on.
void ConferenceKey(SessionWindow& w, uint16_t command, uint16_t key);

}  // namespace kv
