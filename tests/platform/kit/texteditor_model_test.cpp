/*
 * Plays key scripts into the text edit model without a screen and checks the text, its wrapped
 * lines, the cursor and the view. Play turns a script into commands through the text key table and
 * feeds them to the model one by one, while Joined shows the wrapped lines as one string to
 * compare. The text is a single run of bytes with a CR at each line end, and wrapping only divides
 * it for display. Lines, columns and cursor offsets count from 0, but the rows given to Visible
 * count from 1.
 */
#include "platform/kit/texteditor_model.h"

#include <gtest/gtest.h>

#include "platform/kit/textview.h"
#include "script_commands.h"

namespace kv {
namespace {

using testutil::ScriptCommands;

// The wrapped lines joined by "|".
std::string Joined(const TextEditModel& m) {
  std::string out;
  for (int i = 0; i < m.LineCount(); ++i) out += (i ? "|" : "") + m.Line(i);
  return out;
}

// Plays the keys; returns how many were refused.
int Play(TextEditModel& m, const std::string& keys) {
  // A refused key does not stop the script, so the keys after it still act on the text.
  int refused = 0;
  for (const auto& c : ScriptCommands(TextKeyTable(), keys))
    if (m.HandleCommand(c.command, c.key) == EditorEvent::kRefused) ++refused;
  return refused;
}

struct EditCase {
  const char* name;
  // Width 0 turns wrapping off.
  int wrap;
  // Counted in bytes, with each CR as one.
  size_t limit;
  const char* initial;  // CR ends a line
  const char* keys;     // key script
  const char* text;     // the text afterwards
  const char* lines;    // its wrapped lines, "|" between
  int line, col;        // the cursor
  int refused;
  bool changed;
};

TEST(TextEditModel, KeySequences) {
  const EditCase cases[] = {
      {"typing wraps after the last word that fits", 10, 100, "", "hello world", "hello world", "hello |world", 1, 5, 0,
       true},
      {"a word longer than the width is cut", 5, 100, "", "abcdefg", "abcdefg", "abcde|fg", 1, 2, 0, true},
      {"backspace at a line's start joins it to the one above", 10, 100, "one\rtwo", "<Down><Home><Backspace>",
       "onetwo", "onetwo", 0, 3, 0, true},
      {"delete at a line's end joins the next", 10, 100, "one\rtwo", "<End><Del>", "onetwo", "onetwo", 0, 3, 0, true},
      {"backspace at a wrapped line's start takes the blank", 10, 100, "hello world", "<Down><Home><Backspace>",
       "helloworld", "helloworld", 0, 5, 0, true},
      {"enter splits the line", 10, 100, "abcdef", "<Right><Right><Right><Enter>", "abc\rdef", "abc|def", 1, 0, 0,
       true},
      {"the limit refuses the keys past it", 10, 5, "", "abcdefg", "abcde", "abcde", 0, 5, 2, true},
      {"overwriting works at the limit", 10, 5, "abcde", "<Ins>XY", "XYcde", "XYcde", 0, 2, 0, true},
      {"a line end counts toward the limit", 10, 5, "abcde", "<End><Enter>", "abcde", "abcde", 0, 5, 1, false},
      {"bytes 80h-FFh are typed and kept", 10, 100, "\xCCSOM\xB9", "<End><Key 0081><Key 00FE>",
       "\xCCSOM\xB9\x81\xFE", "\xCCSOM\xB9\x81\xFE", 0, 7, 0, true},
      {"up and down keep the column", 10, 100, "abcdefgh\rab\rabcdefgh",
       "<Right><Right><Right><Right><Right><Right><Down><Down>", "abcdefgh\rab\rabcdefgh", "abcdefgh|ab|abcdefgh", 2,
       6, 0, false},
      {"end of a wrapped line stays on it", 10, 100, "hello world", "<End>", "hello world", "hello |world", 0, 6, 0,
       false},
      {"typing there goes before the next word", 10, 100, "hello world", "<End>X", "hello Xworld", "hello |Xworld", 1,
       1, 0, true},
      {"word right crosses a line end", 10, 100, "one two\rthree", "<Ctrl-Right><Ctrl-Right>", "one two\rthree",
       "one two|three", 1, 0, 0, false},
      {"word left crosses it back", 10, 100, "one two\rthree", "<Ctrl-End><Ctrl-Left><Ctrl-Left>", "one two\rthree",
       "one two|three", 0, 4, 0, false},
      {"ctrl-y deletes the line", 10, 100, "a\rb\rc", "<Down><Ctrl-Y>", "a\rc", "a|c", 1, 0, 0, true},
      {"ctrl-y empties the last line", 10, 100, "a\rb", "<Down><Ctrl-Y>", "a\r", "a|", 1, 0, 0, true},
      {"tab goes to the next multiple of eight", 20, 100, "ab", "<End><Tab>", "ab      ", "ab      ", 0, 8, 0, true},
      {"overwrite at a line end inserts before the CR", 10, 100, "ab\rcd", "<End><Ins>X", "abX\rcd", "abX|cd", 0, 3, 0,
       true},
      {"wrap width 0 breaks only at CR", 0, 100, "", "aaaaaaaaaaaaaaa", "aaaaaaaaaaaaaaa", "aaaaaaaaaaaaaaa", 0, 15, 0,
       true},
      {"nothing to delete changes nothing", 10, 100, "ab", "<Backspace><Ctrl-End><Del>", "ab", "ab", 0, 2, 0, false},
      {"ctrl-end goes to the end of the text", 10, 100, "ab\rcd", "<Ctrl-End>", "ab\rcd", "ab|cd", 1, 2, 0, false},
      {"other control characters are not typed", 10, 100, "", "a<Ctrl-S>b<Ctrl-A>", "ab", "ab", 0, 2, 0, true},
  };
  for (const EditCase& c : cases) {
    // The model takes the limit first and the width second, the reverse of their order in
    // EditCase.
    TextEditModel m(c.limit, c.wrap);
    m.SetView(5, 40);
    // Setting the text does not count as a change, so Changed below tells about the keys alone.
    m.SetText(c.initial);
    const int refused = Play(m, c.keys);
    EXPECT_EQ(m.Text(), c.text) << c.name;
    EXPECT_EQ(Joined(m), c.lines) << c.name;
    EXPECT_EQ(m.CursorLine(), c.line) << c.name;
    EXPECT_EQ(m.CursorColumn(), c.col) << c.name;
    EXPECT_EQ(refused, c.refused) << c.name;
    EXPECT_EQ(m.Changed(), c.changed) << c.name;
  }
}

TEST(TextEditModel, InsertByteTakesAnyByteEvenInOverwriteMode) {
  TextEditModel m(100, 20);
  m.SetText("first part second");
  m.SetCursor(10);
  m.SetInsertMode(false);
  // Offset 10 is the blank after "part", so the length stays at 17.
  EXPECT_EQ(m.InsertByte(0x13), EditorEvent::kChanged);  // overwrites the blank
  EXPECT_EQ(m.Text(), "first part\x13second");
  m.SetInsertMode(true);
  m.SetCursor(0);
  EXPECT_EQ(m.InsertByte(0x13), EditorEvent::kChanged);
  // The literal is split because the f after the escape is a hex digit and would be read as part
  // of it.
  EXPECT_EQ(m.Text(), "\x13" "first part\x13second");
  // The limit now equals the 18 bytes in the text, so one more byte does not fit.
  m.SetLimit(m.Size());
  EXPECT_EQ(m.InsertByte(0x13), EditorEvent::kRefused);
}

TEST(TextEditModel, LineEndsComeInAnyFormAndGoOutAsCr) {
  TextEditModel m(100, 40);
  m.SetText("a\r\nb\nc\rd");
  // CR LF counts as one line end, not two, so there is no empty line between a and b.
  EXPECT_EQ(m.Text(), "a\rb\rc\rd");
  EXPECT_EQ(m.LineCount(), 4);
  EXPECT_FALSE(m.Changed());
}

TEST(TextEditModel, WrappedTextBreaksWhereTheViewDoesWithoutTheBlanks) {
  TextEditModel m(100, 10);
  m.SetText("hello world and more\rnext");
  EXPECT_EQ(Joined(m), "hello |world and |more|next");
  // The blank at each wrap is dropped and a CR takes its place. "world and " fills the width of 10
  // exactly, blank included.
  EXPECT_EQ(m.WrappedText(), "hello\rworld and\rmore\rnext");
}

TEST(TextEditModel, TextOverTheLimitIsKeptAndMayShrink) {
  TextEditModel m(4, 10);
  m.SetText("abcdefgh");
  EXPECT_EQ(m.Text(), "abcdefgh");
  // The x is refused because 8 bytes are already past the limit of 4. The two deletions work
  // although the text is still too long after them.
  EXPECT_EQ(Play(m, "<End>x<Backspace><Backspace>"), 1);
  EXPECT_EQ(m.Text(), "abcdef");
  EXPECT_TRUE(m.Changed());
  m.ClearChanged();
  EXPECT_FALSE(m.Changed());
}

TEST(TextEditModel, PagesAndTheViewFollowTheCursor) {
  std::string text;
  for (int i = 1; i <= 20; ++i) text += (i > 1 ? "\r" : "") + std::string("line ") + std::to_string(i);
  TextEditModel m(1000, 40);
  m.SetView(5, 20);
  m.SetText(text);
  Play(m, "<Right><Right><PgDn>");
  // A page is the view's five rows: the top and the cursor line both go from 0 to 5, and the
  // column stays at 2.
  EXPECT_EQ(m.Top(), 5);
  EXPECT_EQ(m.CursorLine(), 5);
  EXPECT_EQ(m.CursorColumn(), 2);
  Play(m, "<Ctrl-End>");
  EXPECT_EQ(m.Top(), 15);
  EXPECT_EQ(m.Visible(5), "line 20             ");
  Play(m, "<PgUp>");
  EXPECT_EQ(m.Top(), 10);
  EXPECT_EQ(m.CursorLine(), 14);
  Play(m, "<Ctrl-Home>");
  EXPECT_EQ(m.Top(), 0);
}

TEST(TextEditModel, UnwrappedLinesScrollSideways) {
  TextEditModel m(1000, 0);
  m.SetView(3, 10);
  m.SetText("0123456789abcdefghijKLMNOPQRST");
  Play(m, "<End>");
  // The line has 30 characters and the cursor stands after the last, at column 30. Ten columns
  // that end there begin at 30 - 10 + 1 = 21, and the last cell shown is the blank under the
  // cursor.
  EXPECT_EQ(m.Left(), 21);
  EXPECT_EQ(m.Visible(1), "LMNOPQRST ");
  Play(m, "<Home>");
  EXPECT_EQ(m.Left(), 0);
}

TEST(TextEditModel, ACursorPlacedPastALineEndStaysOnThatLine) {
  TextEditModel m(100, 10);
  m.SetText("hello world");
  m.SetCursorAt(0, 9);
  EXPECT_EQ(m.CursorLine(), 0);
  EXPECT_EQ(m.CursorColumn(), 6);
  m.SetCursorAt(1, 2);
  EXPECT_EQ(m.Cursor(), 8u);
}

}  // namespace
}  // namespace kv
