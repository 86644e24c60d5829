/*
 * Tests the line editor's text, cursor and scrolling without a screen. Press turns a key into a
 * command as the kit would and hands both to the model, which answers whether the edit goes on, is
 * accepted or quits; Type does this for a run of characters and expects each to leave the edit
 * open.
 */
#include "platform/kit/lineedit_model.h"

#include <gtest/gtest.h>

#include "platform/kit/commands.h"
#include "platform/kit/key_table.h"
#include "platform/screen/key_codes.h"

namespace kv {
namespace {

// Keys reach the model as the standard table's commands.
EditResult Press(LineEditModel& m, uint16_t key) {
  static const KeyTable table = StandardKeyTable();
  int cmd = table.Lookup(key);
  // Lookup gives -1 for a key that is not bound. Such a key becomes kCmdChar if it carries a
  // character and kCmdNone if not; the sign is tested before the cast, which would turn -1 into
  // 65535.
  return m.HandleCommand(static_cast<uint16_t>(cmd >= 0 ? cmd : (KeyChar(key) ? kCmdChar : kCmdNone)), key);
}

void Type(LineEditModel& m, const char* text) {
  // A failed ASSERT here leaves only Type, and the calling test goes on.
  for (const char* p = text; *p; ++p) ASSERT_EQ(Press(m, CharKeyCode(static_cast<uint8_t>(*p))), EditResult::kContinue);
}

TEST(LineEditModel, EnterAcceptsAndEscQuits) {
  LineEditModel m("abc", 10, 10);
  EXPECT_EQ(Press(m, kKeyEnter), EditResult::kAccept);
  EXPECT_EQ(Press(m, kKeyEsc), EditResult::kQuit);
  EXPECT_EQ(m.Text(), "abc");
}

TEST(LineEditModel, EditsAtTheCursor) {
  LineEditModel m("hello world", 20, 20);
  EXPECT_EQ(m.Cursor(), 11u);
  Press(m, kKeyHome);
  Press(m, kKeyDel);
  Type(m, "J");
  EXPECT_EQ(m.Text(), "Jello world");
  Press(m, kKeyCtrlRight);
  EXPECT_EQ(m.Cursor(), 6u);
  // Removes the space at index 5, which joins the two words, so the next Ctrl-Left goes all the
  // way to 0.
  Press(m, kKeyBackspace);
  EXPECT_EQ(m.Text(), "Jelloworld");
  Press(m, kKeyCtrlLeft);
  EXPECT_EQ(m.Cursor(), 0u);
  Press(m, kKeyIns);  // overwrite
  Type(m, "Y");
  EXPECT_EQ(m.Text(), "Yelloworld");
  Press(m, kKeyEnd);
  Press(m, kKeyLeft);
  Press(m, kKeyRight);
  Press(m, kKeyRight);  // stays at the end
  EXPECT_EQ(m.Cursor(), 10u);
}

TEST(LineEditModel, TextNeverGrowsPastItsLength) {
  LineEditModel m("", 4, 4);
  // The surplus e and f are dropped, yet they still answer kContinue, as Type requires.
  Type(m, "abcdef");
  EXPECT_EQ(m.Text(), "abcd");
  LineEditModel cut("far too long", 3, 3);
  EXPECT_EQ(cut.Text(), "far");
}

TEST(LineEditModel, NarrowFieldScrollsToKeepTheCursorVisible) {
  LineEditModel m("", 64, 1);  // a field of one column
  Type(m, "abc");
  EXPECT_EQ(m.Text(), "abc");
  EXPECT_EQ(m.Visible(), " ");  // the cursor stands after the text
  Press(m, kKeyLeft);
  EXPECT_EQ(m.Visible(), "c");
  Press(m, kKeyHome);
  EXPECT_EQ(m.Visible(), "a");
  EXPECT_EQ(m.CursorColumn(), 0u);

  LineEditModel w("0123456789", 20, 4);
  // The cursor stands at 10, after the text, and needs a column of its own: 10 - 4 + 1 = 7 is the
  // first character shown.
  EXPECT_EQ(w.FirstShown(), 7u);
  EXPECT_EQ(w.Visible(), "789 ");
  Press(w, kKeyHome);
  EXPECT_EQ(w.Visible(), "0123");
}

TEST(LineEditModel, AFieldAsWideAsItsLengthNeverScrolls) {
  LineEditModel m("", 3, 3);
  Type(m, "123");
  EXPECT_EQ(m.Visible(), "123");
  EXPECT_EQ(m.CursorColumn(), 2u);  // on the last column, not past it
  Press(m, kKeyHome);
  EXPECT_EQ(m.CursorColumn(), 0u);
}

TEST(LineEditModel, MaskShowsOneMarkPerCharacter) {
  LineEditModel m("", 10, 6);
  Type(m, "s3cr");
  EXPECT_EQ(m.Visible('*'), "****  ");
  EXPECT_EQ(m.Text(), "s3cr");
}

TEST(LineEditModel, ReplaceOnFirstCharClearsOnlyForATypedCharacterFirst) {
  LineEditModel m("old.txt", 20, 20);
  m.SetReplaceOnFirstChar(true);
  Type(m, "n");
  EXPECT_EQ(m.Text(), "n");

  LineEditModel k("old.txt", 20, 20);
  k.SetReplaceOnFirstChar(true);
  // Any cursor move before typing gives up the replacing, so x is inserted in front.
  Press(k, kKeyHome);
  Type(k, "x");
  EXPECT_EQ(k.Text(), "xold.txt");
}

}  // namespace
}  // namespace kv
