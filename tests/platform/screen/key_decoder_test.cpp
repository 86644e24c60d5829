/*
 * Feeds terminal bytes to a KeyDecoder and checks the key and mouse events that come out. The
 * table test sends its cases through Decode, which keeps one decoder for all chunks of a case, so
 * a sequence split over several reads can still be joined. The other tests drive the decoder
 * directly to pin down the moment a held Esc stops waiting for more. Time is passed in as a
 * number, so no test sleeps and the exact millisecond can be tested.
 */
#include "platform/screen/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kv {
namespace {

// Bytes that arrive together, as from one read; a case with several chunks tests what the decoder
// holds between reads.
struct Chunk {
  int afterMs;  // since the previous chunk
  std::string bytes;
};

// An empty want list means that the input is swallowed without an event. Key events give only a
// code, and their col and row stay at their initial values, which the test compares as well.
struct Case {
  const char* name;
  std::vector<Chunk> input;
  std::vector<KeyEvent> want;
};

// Builds an X10 mouse report, where button, column and row are each sent as one byte with 32
// added: button 0 at column 10, row 5 gives 32, 42, 37. Button 3 means a release without saying of
// which button, so the decoder has to remember the press to tell a left release from a right one.
std::string X10(int b, int col, int row) {
  return std::string("\x1b[M") + static_cast<char>(32 + b) + static_cast<char>(32 + col) +
         static_cast<char>(32 + row);
}

// Returns the events in the order they came out, with a new decoder for each call so that no case
// can affect the next.
std::vector<KeyEvent> Decode(const std::vector<Chunk>& input) {
  KeyDecoder d;
  int64_t t = 1000;
  std::vector<KeyEvent> got;
  KeyEvent k;
  for (const Chunk& c : input) {
    // Gaps add up: chunks with gaps 0, 10 and 10 arrive at 1000, 1010 and 1020.
    t += c.afterMs;
    // Settling comes before feeding, so that an Esc whose time has run out is decided before new
    // bytes can join it. With x 100 ms after Esc the result is Esc and x; with 20 ms it is Alt-X.
    d.Settle(t);
    // All bytes of a chunk get the same time, so no time-out can fall between them.
    for (char b : c.bytes) d.Feed(static_cast<uint8_t>(b), t);
    while (d.Next(k)) got.push_back(k);
  }
  // A second of silence after the last chunk forces a decision on what is still held: a lone Esc
  // becomes the Esc key, and Esc [ becomes Alt-[.
  d.Settle(t + 1000);
  while (d.Next(k)) got.push_back(k);
  // Bytes still held here would mean that a sequence can get stuck and swallow later keys.
  EXPECT_FALSE(d.Holding());
  return got;
}

TEST(KeyDecoder, Table) {
  // Codes follow the BIOS: scan code in the high byte, character in the low one, so 'a' is 0x1E61,
  // and Alt-1 has no character and is 0x7800. A character typed by no single key has scan code 0,
  // as é does with 0x0082. In the cursor and function key sequences the number after the semicolon
  // is 1 plus the modifiers, with Shift 1, Alt 2 and Ctrl 4, so 5 means Ctrl and 3 means Alt.
  const Case cases[] = {
      // Characters and control characters.
      {"letter", {{0, "a"}}, {{0x1E61}}},
      {"capital", {{0, "Q"}}, {{0x1051}}},
      {"digit", {{0, "1"}}, {{0x0231}}},
      {"space", {{0, " "}}, {{0x3920}}},
      {"shifted symbol keeps its key", {{0, "!"}}, {{0x0221}}},
      {"burst of keys", {{0, "ab\r"}}, {{0x1E61}, {0x3062}, {kKeyEnter}}},
      {"Enter", {{0, "\r"}}, {{kKeyEnter}}},
      {"Ctrl-Enter", {{0, "\n"}}, {{kKeyCtrlEnter}}},
      {"Tab", {{0, "\t"}}, {{kKeyTab}}},
      {"Backspace as DEL", {{0, "\x7f"}}, {{kKeyBackspace}}},
      {"Backspace as ^H", {{0, "\x08"}}, {{kKeyBackspace}}},
      {"Ctrl-A", {{0, "\x01"}}, {{0x1E01}}},
      {"Ctrl-Z", {{0, "\x1a"}}, {{0x2C1A}}},
      {"Ctrl-Space", {{0, std::string(1, '\0')}}, {{0x0300}}},
      // Esc and Alt.
      {"Esc alone", {{0, "\x1b"}}, {{kKeyEsc}}},
      {"Esc, then x after the time-out", {{0, "\x1b"}, {100, "x"}}, {{kKeyEsc}, {0x2D78}}},
      {"Esc Esc", {{0, "\x1b\x1b"}}, {{kKeyEsc}, {kKeyEsc}}},
      {"Alt-X", {{0, "\x1bx"}}, {{kKeyAltX}}},
      {"Alt-X with Shift", {{0, "\x1bX"}}, {{kKeyAltX}}},
      {"Alt-X in two reads", {{0, "\x1b"}, {20, "x"}}, {{kKeyAltX}}},
      {"Alt-T", {{0, "\x1bt"}}, {{kKeyAltT}}},
      {"Alt-S", {{0, "\x1bs"}}, {{kKeyAltS}}},
      {"Alt-E", {{0, "\x1b" "e"}}, {{kKeyAltE}}},
      {"Alt-1", {{0, "\x1b" "1"}}, {{0x7800}}},
      {"Alt-0", {{0, "\x1b" "0"}}, {{0x8100}}},
      {"Alt-minus", {{0, "\x1b-"}}, {{0x8200}}},
      {"Alt-Enter", {{0, "\x1b\r"}}, {{0x1C00}}},
      {"Alt-Backspace", {{0, "\x1b\x7f"}}, {{0x0E00}}},
      {"Alt-[ alone", {{0, "\x1b["}}, {{0x1A00}}},
      {"Alt-O alone", {{0, "\x1bO"}}, {{0x1800}}},
      {"Esc before a UTF-8 character", {{0, "\x1b\xc3\xa9"}}, {{kKeyEsc}, {0x0082}}},
      // Cursor block.
      {"Up", {{0, "\x1b[A"}}, {{kKeyUp}}},
      {"Down", {{0, "\x1b[B"}}, {{kKeyDown}}},
      {"Right", {{0, "\x1b[C"}}, {{kKeyRight}}},
      {"Left", {{0, "\x1b[D"}}, {{kKeyLeft}}},
      {"Up in application mode", {{0, "\x1bOA"}}, {{kKeyUp}}},
      {"Home CSI H", {{0, "\x1b[H"}}, {{kKeyHome}}},
      {"Home SS3 H", {{0, "\x1bOH"}}, {{kKeyHome}}},
      {"Home 1~", {{0, "\x1b[1~"}}, {{kKeyHome}}},
      {"Home 7~", {{0, "\x1b[7~"}}, {{kKeyHome}}},
      {"End CSI F", {{0, "\x1b[F"}}, {{kKeyEnd}}},
      {"End 4~", {{0, "\x1b[4~"}}, {{kKeyEnd}}},
      {"PgUp", {{0, "\x1b[5~"}}, {{kKeyPgUp}}},
      {"PgDn", {{0, "\x1b[6~"}}, {{kKeyPgDn}}},
      {"Ins", {{0, "\x1b[2~"}}, {{kKeyIns}}},
      {"Del", {{0, "\x1b[3~"}}, {{kKeyDel}}},
      {"Ctrl-Left", {{0, "\x1b[1;5D"}}, {{kKeyCtrlLeft}}},
      {"Ctrl-Right", {{0, "\x1b[1;5C"}}, {{kKeyCtrlRight}}},
      {"Ctrl-Left split over reads", {{0, "\x1b["}, {10, "1;5"}, {10, "D"}}, {{kKeyCtrlLeft}}},
      {"Ctrl-Home", {{0, "\x1b[1;5H"}}, {{0x7700}}},
      {"Ctrl-PgUp", {{0, "\x1b[5;5~"}}, {{0x8400}}},
      {"Ctrl-Del", {{0, "\x1b[3;5~"}}, {{0x9300}}},
      {"Alt-Up", {{0, "\x1b[1;3A"}}, {{0x9800}}},
      {"Shift-Up is Up", {{0, "\x1b[1;2A"}}, {{kKeyUp}}},
      // Function keys.
      {"F1 SS3", {{0, "\x1bOP"}}, {{kKeyF1}}},
      {"F4 SS3", {{0, "\x1bOS"}}, {{0x3E00}}},
      {"F1 11~", {{0, "\x1b[11~"}}, {{kKeyF1}}},
      {"F5", {{0, "\x1b[15~"}}, {{0x3F00}}},
      {"F6", {{0, "\x1b[17~"}}, {{0x4000}}},
      {"F10", {{0, "\x1b[21~"}}, {{kKeyF10}}},
      {"F11", {{0, "\x1b[23~"}}, {{0x8500}}},
      {"F12", {{0, "\x1b[24~"}}, {{0x8600}}},
      {"Shift-F1", {{0, "\x1b[1;2P"}}, {{0x5400}}},
      {"Ctrl-F10", {{0, "\x1b[21;5~"}}, {{0x6700}}},
      {"Alt-F4", {{0, "\x1b[1;3S"}}, {{0x6B00}}},
      {"Linux console F1", {{0, "\x1b[[A"}}, {{kKeyF1}}},
      {"Linux console F5", {{0, "\x1b[[E"}}, {{0x3F00}}},
      {"Shift-Tab", {{0, "\x1b[Z"}}, {{kKeyShiftTab}}},
      {"keypad Enter", {{0, "\x1bOM"}}, {{kKeyEnter}}},
      {"keypad digit", {{0, "\x1bOq"}}, {{0x0231}}},
      // Keys in the extended forms (Esc [ key ; mods u and Esc [ 27 ; mods ; key ~).
      {"extended letter", {{0, "\x1b[97u"}}, {{0x1E61}}},
      {"extended Ctrl-Enter", {{0, "\x1b[13;5u"}}, {{kKeyCtrlEnter}}},
      {"extended Alt-x", {{0, "\x1b[120;3u"}}, {{kKeyAltX}}},
      {"extended Shift-Tab", {{0, "\x1b[27;2;9~"}}, {{kKeyShiftTab}}},
      {"extended Ctrl-A", {{0, "\x1b[27;5;97~"}}, {{0x1E01}}},
      {"extended Ctrl-Tab", {{0, "\x1b[9;5u"}}, {{0x9400}}},
      {"extended code page character", {{0, "\x1b[233u"}}, {{0x0082}}},
      {"extended Ctrl-1 has no BIOS key", {{0, "\x1b[27;5;49~"}}, {}},
      {"keypad 5", {{0, "\x1b[E"}}, {{0x4C00}}},
      {"Ctrl-keypad 5, Linux console form", {{0, "\x1b[1;5G"}}, {{0x8F00}}},
      {"Alt-keypad +", {{0, "\x1bO3k"}}, {{0x4E00}}},
      // UTF-8.
      {"UTF-8 letter", {{0, "\xc3\xa9"}}, {{0x0082}}},
      {"UTF-8 shade", {{0, "\xe2\x96\x91"}}, {{0x00B0}}},
      {"UTF-8 without a code page form", {{0, "\xe2\x82\xac"}}, {}},
      {"broken UTF-8 then a letter", {{0, "\xc3" "a"}}, {{0x1E61}}},
      // Mouse.
      {"SGR press", {{0, "\x1b[<0;10;5M"}}, {{kKeyMousePress, 10, 5}}},
      {"SGR left release", {{0, "\x1b[<0;10;5m"}}, {{kKeyMouseRelease, 10, 5}}},
      {"SGR right click",
       {{0, "\x1b[<2;3;4M\x1b[<2;3;4m"}},
       {{kKeyMousePress, 3, 4}, {kKeyMouseRightRelease, 3, 4}}},
      {"SGR drag", {{0, "\x1b[<32;11;5M"}}, {{kKeyMouseDrag, 11, 5}}},
      {"SGR wheel up", {{0, "\x1b[<64;1;1M"}}, {{kKeyUp, 1, 1}}},
      {"SGR wheel down", {{0, "\x1b[<65;1;1M"}}, {{kKeyDown, 1, 1}}},
      {"SGR middle button has no key", {{0, "\x1b[<1;1;1M"}}, {}},
      {"X10 click", {{0, X10(0, 10, 5) + X10(3, 10, 5)}}, {{kKeyMousePress, 10, 5}, {kKeyMouseRelease, 10, 5}}},
      {"X10 right click", {{0, X10(2, 7, 2) + X10(3, 7, 2)}}, {{kKeyMousePress, 7, 2}, {kKeyMouseRightRelease, 7, 2}}},
      // Noise.
      {"unknown CSI key", {{0, "\x1b[99~"}}, {}},
      {"terminal reply", {{0, "\x1b[?1;2c"}}, {}},
      {"unfinished sequence times out", {{0, "\x1b[1;"}, {100, "a"}}, {{0x1E61}}},
  };
  for (const Case& c : cases) {
    std::vector<KeyEvent> got = Decode(c.input);
    // The sizes must agree before the loop, which indexes want by got's length. A mismatch ends
    // the whole test, so the cases after it are not run.
    ASSERT_EQ(got.size(), c.want.size()) << c.name;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].code, c.want[i].code) << c.name << " #" << i << ": got " << KeyName(got[i].code);
      EXPECT_EQ(got[i].col, c.want[i].col) << c.name;
      EXPECT_EQ(got[i].row, c.want[i].row) << c.name;
    }
  }
}

TEST(KeyDecoder, EscTimeOutDecidesBetweenAltAndEsc) {
  // The gaps lie on both sides of the 50 ms limit: at 49 the Esc still waits, at 50 its time is
  // already up.
  for (int gap : {0, 49, 50, 200}) {
    KeyDecoder d(50);
    d.Feed(0x1B, 0);
    d.Settle(gap);
    d.Feed('x', gap);
    KeyEvent k;
    ASSERT_TRUE(d.Next(k)) << gap;
    if (gap < 50) {
      EXPECT_EQ(k.code, kKeyAltX) << gap;
      // Alt-X is one event; the Esc must not be reported on its own as well.
      EXPECT_FALSE(d.Next(k));
    } else {
      EXPECT_EQ(k.code, kKeyEsc) << gap;
      // Esc comes out first and the x follows as an ordinary letter, so neither key is lost.
      ASSERT_TRUE(d.Next(k));
      EXPECT_EQ(k.code, 0x2D78);
    }
  }
}

TEST(KeyDecoder, HeldEscReportsItsDeadline) {
  KeyDecoder d(50);
  d.Feed(0x1B, 500);
  EXPECT_TRUE(d.Holding());
  // The deadline is the time of the Esc plus the time-out, 500 + 50, and tells a caller how long
  // it may wait for more bytes before it has to call Settle.
  EXPECT_EQ(d.Deadline(), 550);
  // One millisecond early nothing is decided, and Next has no event to give.
  d.Settle(549);
  EXPECT_TRUE(d.Holding());
  KeyEvent k;
  EXPECT_FALSE(d.Next(k));
  // Settle alone releases the Esc here, with no further byte fed.
  d.Settle(550);
  EXPECT_FALSE(d.Holding());
  ASSERT_TRUE(d.Next(k));
  EXPECT_EQ(k.code, kKeyEsc);
}

}  // namespace
}  // namespace kv
