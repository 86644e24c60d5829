// Conference mode: the line editor and its wrap on their own, then the
// split window on the rig, with received text and typing side by side.

#include "session/conference.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/screen/key_codes.h"
#include "platform/kit/commands.h"
#include "platform/screen/key_script.h"
#include "platform/screen/keyboard.h"
#include "session/rig.h"
#include "session/session_context.h"
#include "session/session_window.h"
#include "shared/config/config.h"

namespace kv {
namespace {

// The keys of a key script (README syntax), in order.
std::vector<uint16_t> Keys(const std::string& script) {
  KeyScript parsed = ParseKeyScript(script);
  // ASSERT_EQ cannot be used in a function that returns a value, so a bad script is reported with
  // its text and the helper carries on.
  EXPECT_EQ(parsed.error, "") << script;
  std::vector<uint16_t> keys;
  // Steps that carry a wait are skipped; pauses in a script have no effect on the editor tests.
  for (const ScriptStep& step : parsed.steps)
    if (step.waitMs == 0) keys.push_back(step.key.code);
  return keys;
}

// The line as the last key left it, and the lines the editor gave back for sending on the way, in
// order.
struct Typed {
  ConferenceLine line;
  std::vector<std::string> sent;
};

// Runs a script through the editor in a window 80 columns wide. Passing the line of an earlier
// result as start continues typing where that one stopped.
Typed Type(const std::string& script, int wrapWidth = 68, ConferenceLine start = {}) {
  Typed t{start, {}};
  // The editor's result is tested for presence, not for text: Enter on an empty line gives back an
  // empty string, which still has to be sent.
  for (uint16_t key : Keys(script))
    if (auto s = EditConferenceLine(t.line, key, wrapWidth, 80)) t.sent.push_back(*s);
  return t;
}

TEST(ConferenceEditor, KeysOnTheLine) {
  struct Case {
    const char* name;
    std::string keys;
    std::string text;
    // Counted from 1 and naming the column the next character goes to, so after "hello" it is 6.
    // It may lie beyond the text: "a" and two Rights give 4, then "b" lands in column 4, columns 2
    // and 3 become blanks and the position is 5.
    int position;
    std::vector<std::string> sent;
  } cases[] = {
      {"typing", "hello", "hello", 6, {}},
      {"Enter sends the line and empties it", "hi there<Enter>", "", 1, {"hi there"}},
      {"Enter on an empty line sends a bare line", "<Enter>", "", 1, {""}},
      {"insert mode is the start", "abd<Left>c", "abcd", 4, {}},
      {"Ins switches to overwrite", "abcd<Home><Ins>XY", "XYcd", 3, {}},
      {"Ctrl-Z is Home, Ctrl-C is End", "abc<Ctrl-Z>X<Ctrl-C>Y", "XabcY", 6, {}},
      {"Ctrl-S and Ctrl-D move left and right", "abc<Ctrl-S><Ctrl-S>X<Ctrl-D>Y", "aXbYc", 5, {}},
      {"BS at position 1 does nothing", "ab<Home><Backspace>", "ab", 1, {}},
      {"BS deletes before the cursor", "abc<Left><Backspace>", "ac", 2, {}},
      {"Del at the end does nothing", "ab<Del>", "ab", 3, {}},
      {"Del deletes at the cursor", "abc<Home><Del>", "bc", 1, {}},
      {"Left stops at 1", "a<Left><Left><Left>", "a", 1, {}},
      {"past the end, typing pads with blanks", "a<Right><Right>b", "a  b", 5, {}},
      {"BS past the end does nothing", "a<Right><Right><Backspace>", "a", 4, {}},
      {"Ctrl-Left to the previous word", "one two  three<Ctrl-Left>", "one two  three", 10, {}},
      {"Ctrl-Left twice, over the blanks", "one two  three<Ctrl-Left><Ctrl-Left>", "one two  three", 5, {}},
      {"Ctrl-A is Ctrl-Left, stops at 1", "one<Ctrl-A><Ctrl-A>", "one", 1, {}},
      {"Ctrl-Right to the next word", "one two  three<Home><Ctrl-Right>", "one two  three", 5, {}},
      {"Ctrl-F is Ctrl-Right, to the end", "one two<Home><Ctrl-F><Ctrl-F>", "one two", 8, {}},
      {"control, extended and high keys do nothing", "a<Tab><F1><Ctrl-B><Key 0082>", "a", 2, {}},
  };
  for (const Case& c : cases) {
    Typed t = Type(c.keys);
    EXPECT_EQ(t.line.text, c.text) << c.name;
    EXPECT_EQ(t.line.position, c.position) << c.name;
    EXPECT_EQ(t.sent, c.sent) << c.name;
  }
}

TEST(ConferenceEditor, RightStopsBelowTheWindowWidthMinusOne) {
  ConferenceLine line;
  for (int i = 0; i < 100; ++i) EditConferenceLine(line, kKeyRight, 68, 80);
  EXPECT_EQ(line.position, 79);
  // Moving past the end adds nothing to the text; the blanks are only filled in when a character
  // is typed there.
  EXPECT_EQ(line.text, "");
}

TEST(ConferenceEditor, TheLineHoldsAt132Characters) {
  ConferenceLine line;
  // One character short of the limit: "a" fills the line to 132, and "b" then pushes the last x
  // off the end.
  line.text = std::string(131, 'x');
  line.position = 1;
  Typed t = Type("ab", 68, line);  // insert at the start: the tail is lost
  EXPECT_EQ(t.line.text.size(), 132u);
  EXPECT_EQ(t.line.text.substr(0, 3), "abx");
  EXPECT_EQ(t.line.position, 3);
  EXPECT_TRUE(t.sent.empty()) << "the cursor stays before the wrap column";
}

TEST(ConferenceEditor, WrapsAtTheWrapWidthByWord) {
  // 25 characters at wrap width 20: the words within 20 go with "...".
  Typed t = Type("The quick brown fox jumps", 20);
  // "The quick brown fox" is 19 characters. The three dots are added after the wrap, so a sent
  // line can be longer than the wrap width: the 25 w's below send 20 plus the dots.
  EXPECT_EQ(t.sent, std::vector<std::string>{"The quick brown fox..."});
  EXPECT_EQ(t.line.text, "jumps");
  EXPECT_EQ(t.line.position, 6) << "after the rest";

  Typed blanks = Type("The quick brown fox     ", 20);
  EXPECT_TRUE(blanks.sent.empty()) << "blanks past the wrap column do not send";
  EXPECT_EQ(blanks.line.position, 25);
  // The five blanks between "fox" and "x" belong to neither part: the sent line ends at "fox" and
  // the new one starts with "x".
  Typed next = Type("x", 20, blanks.line);
  EXPECT_EQ(next.sent, std::vector<std::string>{"The quick brown fox..."}) << "the next non-blank does";
  EXPECT_EQ(next.line.text, "x");

  Typed word = Type(std::string(25, 'w'), 20);
  EXPECT_EQ(word.sent, std::vector<std::string>{std::string(20, 'w') + "..."}) << "one long word is cut";
  EXPECT_EQ(word.line.text, std::string(5, 'w'));
}

TEST(ConferenceEditor, ASendPrefixComesBackOnEveryContinuation) {
  // "/Send Bob " takes 10 of the 20 columns on each continuation. The last line, "/Send Bob old
  // friend", is exactly 20 characters, so it still fits and stays in the editor.
  Typed t = Type("/Send Bob hello there my old friend", 20);
  ASSERT_EQ(t.sent.size(), 2u);
  EXPECT_EQ(t.sent[0], "/Send Bob hello...");
  EXPECT_EQ(t.sent[1], "/Send Bob there my...");
  EXPECT_EQ(t.line.text, "/Send Bob old friend");

  // Leading blanks go before the prefix is looked for.
  WrappedLine w = WrapConferenceLine("   /SEND al one two three four", 16);
  // Exactly 16 characters: with the three leading blanks still counted, "two" would not have
  // fitted. The head has no dots here, since the editor adds them.
  EXPECT_EQ(w.head, "/SEND al one two");
  EXPECT_EQ(w.rest, "/SEND al three four");
  WrappedLine one = WrapConferenceLine("/SENDALL everyone", 10);
  EXPECT_EQ(one.head, "/SENDALL");
  EXPECT_EQ(one.rest, "everyone") << "one blank only: no prefix";
}

// A prefix as long as the wrap width would go out alone on every key; and
// the word after a shorter prefix, when it is too long to fit beside it,
// is cut instead of sending the prefix alone again and again.
TEST(ConferenceEditor, PrefixesThatCannotFitAreNotRepeated) {
  // "/send " and the 21-letter name come to 27 characters, more than the width, so the line is
  // broken like ordinary text at its first blank.
  WrappedLine full = WrapConferenceLine("/send averyveryverylongname hi there", 20);
  EXPECT_EQ(full.head, "/send");
  EXPECT_EQ(full.rest, "averyveryverylongname hi there") << "the prefix fills the width: dropped";

  Typed t = Type("/send bo abcdefghijklmnopqrstuvwxyz", 20);
  // The prefix "/send bo " is 9 characters and leaves 11 for the word: a to k go first, then l to
  // v, and wxyz remains.
  EXPECT_EQ(t.sent, (std::vector<std::string>{"/send bo abcdefghijk...", "/send bo lmnopqrstuv..."}))
      << "each wrap sends more of the word, never the prefix alone";
  EXPECT_EQ(t.line.text, "/send bo wxyz");
}

// ---- the split window

struct Split {
  // Scrollback starts switched off so that a test can see the conference switch it on and restore
  // it. The key handler has to be installed for keys taken from the keyboard by polling to reach
  // the editor.
  Split() {
    Config().SetScrollbackOn(false);
    rig.session().parts.conferenceKey = ConferenceKey;
    rig.window().Draw();
  }
  // The configuration outlives the rig, so the setting is put back for the tests that follow, even
  // when a test stops before leaving the conference.
  ~Split() { Config().SetScrollbackOn(false); }
  SessionWindow& w() { return rig.window(); }
  std::string Row(int r) { return rig.screen().RowText(r); }
  test::SessionRig rig;
};

TEST(ConferenceWindow, EnterSplitsTheWindowAndLeaveGivesTheRowsBack) {
  Split s;
  // Window rows count from the window's top, which is screen row 2: window row 23 is screen row
  // 24, and two rows of scrolling bring the text to screen row 22.
  s.w().WriteText(23, 1, "bottom row text");
  s.w().ScrollbackLine("kept before");
  // Set before entering, because the separator drawn on entry marks this column.
  s.w().wrapWidth = 40;
  EnterConference(s.w());
  EXPECT_TRUE(s.w().Flag(kConferenceOn));
  EXPECT_TRUE(Config().ScrollbackOn());
  EXPECT_EQ(s.w().Interior(), (Rect{1, 2, 80, 22}));
  EXPECT_EQ(s.Row(22), "bottom row text") << "scrolled up by two";
  // The separator: double line, the mode at column 3, the wrap mark.
  const std::string sep = s.Row(23);
  // RowText gives UTF-8, where each of these line characters takes three bytes, so two cells are
  // six bytes. At() looks at single cells instead.
  EXPECT_EQ(sep.substr(0, 2 * 3), "══") << sep;
  EXPECT_EQ(s.rig.screen().At(23, 3).ch, ' ');
  EXPECT_EQ(s.rig.screen().At(23, 4).ch, 'I');
  EXPECT_EQ(s.rig.screen().At(23, 40).ch, 0x1F);
  EXPECT_EQ(s.rig.screen().At(23, 41).ch, 0xCD);
  EXPECT_EQ(s.Row(24), "");
  EXPECT_EQ(s.rig.screen().CursorRow(), 24);
  EXPECT_EQ(s.rig.screen().CursorCol(), 1);
  EXPECT_EQ(s.rig.screen().GetCursorShape(), CursorShape::HalfBlock);

  LeaveConference(s.w());
  EXPECT_FALSE(s.w().Flag(kConferenceOn));
  EXPECT_FALSE(Config().ScrollbackOn());
  // Scrollback was off before the conference, so leaving switches it off again and leaves nothing
  // in the buffer.
  EXPECT_TRUE(s.w().Scrollback().Empty());
  EXPECT_EQ(s.w().Interior(), (Rect{1, 2, 80, 24}));
  // The two rows come back filled with a background character, not blank, across the full width
  // from column 1 to 80.
  for (int row : {23, 24})
    for (int col : {1, 40, 80}) {
      EXPECT_EQ(s.rig.screen().At(row, col).ch, 0xB0) << row << "," << col;
      EXPECT_EQ(s.rig.screen().At(row, col).attr, 0x70);
    }
}

// Received text and typing do not disturb each other; the text never lands
// on the input line, even when the cursor was on the window's last row.
TEST(ConferenceWindow, ReceivedTextStaysAboveTheInputLine) {
  Split s;
  s.w().GotoXY(23, 5);  // the last row of the whole window
  EnterConference(s.w());
  EXPECT_EQ(s.w().outputCursor.row, 21) << "moved up with the scroll";
  EXPECT_EQ(s.w().outputCursor.col, 5);
  for (char c : std::string("hel")) ConferenceKey(s.w(), kCmdChar, CharKeyCode(static_cast<uint8_t>(c)));
  s.rig.HostSends("news\r\nmore\r\n");
  // Gives the window time to take in the host's text before the screen is examined.
  s.w().PauseTicks(18);
  EXPECT_EQ(s.Row(24), "hel");
  EXPECT_EQ(s.rig.screen().CursorRow(), 24);
  EXPECT_EQ(s.rig.screen().CursorCol(), 4) << "back at the input position";
  // Window row 21 is screen row 22, the last one above the separator. Each of the two line ends
  // scrolls the text up by one, so "news" ends on screen row 20 and "more" on 21. The four blanks
  // come from starting in column 5.
  EXPECT_EQ(s.Row(20), "    news") << "on the row the cursor had moved to";
  EXPECT_EQ(s.Row(21), "more");
  EXPECT_EQ(s.rig.screen().At(23, 1).ch, 0xCD) << "the separator stays";
  std::vector<std::string> lines;
  for (size_t i = 0; i < s.w().Scrollback().Size(); ++i) lines.push_back(s.w().Scrollback().Line(i));
  // The records hold the received text alone, without the four blanks that precede "news" on the
  // screen.
  EXPECT_EQ(lines, (std::vector<std::string>{"news", "more"})) << "the scrollback records";
  LeaveConference(s.w());
}

// Keys reach the editor through the event step; lines go to the service.
TEST(ConferenceWindow, TypedLinesAreSent) {
  Split s;
  s.w().wrapWidth = 20;
  EnterConference(s.w());
  // Ins comes last, so the checks below see overwrite mode with "jumps" still unsent on the input
  // line.
  ASSERT_TRUE(s.rig.UseKeyScript("hi all<Enter><Enter>The quick brown fox jumps<Ins>"));
  s.rig.Guarded([&] {
    while (!TheKeyboard().Exhausted()) s.w().PollSession();
  });
  // Each line ends with CR alone, and Enter on the empty line sends just that CR. The wrapped line
  // goes out without an Enter.
  EXPECT_EQ(s.rig.HostReceived(), "hi all\r\rThe quick brown fox...\r");
  EXPECT_EQ(s.Row(24), "jumps");
  EXPECT_EQ(s.rig.screen().At(23, 4).ch, 'O') << "Ovr after Ins";
  EXPECT_EQ(s.rig.screen().GetCursorShape(), CursorShape::Underline);
  // Showing the new mode on the separator must leave the wrap mark in its column.
  EXPECT_EQ(s.rig.screen().At(23, 20).ch, 0x1F);
  LeaveConference(s.w());
}

}  // namespace
}  // namespace kv
