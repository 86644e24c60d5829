#include "platform/kit/lineedit_model.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

constexpr uint16_t kEnter = 0x1C0D, kEsc = 0x011B, kBackspace = 0x0E08, kLeft = 0x4B00, kRight = 0x4D00,
                   kHome = 0x4700, kEnd = 0x4F00, kIns = 0x5200, kDel = 0x5300, kCtrlLeft = 0x7300,
                   kCtrlRight = 0x7400;

uint16_t Char(char c) { return static_cast<uint8_t>(c); }

void Type(LineEditModel& m, const char* text) {
  for (const char* p = text; *p; ++p) ASSERT_EQ(m.HandleKey(Char(*p)), EditResult::kContinue);
}

TEST(LineEditModel, EnterAcceptsAndEscQuits) {
  LineEditModel m("abc", 10, 10);
  EXPECT_EQ(m.HandleKey(kEnter), EditResult::kAccept);
  EXPECT_EQ(m.HandleKey(kEsc), EditResult::kQuit);
  EXPECT_EQ(m.Text(), "abc");
}

TEST(LineEditModel, EditsAtTheCursor) {
  LineEditModel m("hello world", 20, 20);
  EXPECT_EQ(m.Cursor(), 11u);
  m.HandleKey(kHome);
  m.HandleKey(kDel);
  Type(m, "J");
  EXPECT_EQ(m.Text(), "Jello world");
  m.HandleKey(kCtrlRight);
  EXPECT_EQ(m.Cursor(), 6u);
  m.HandleKey(kBackspace);
  EXPECT_EQ(m.Text(), "Jelloworld");
  m.HandleKey(kCtrlLeft);
  EXPECT_EQ(m.Cursor(), 0u);
  m.HandleKey(kIns);  // overwrite
  Type(m, "Y");
  EXPECT_EQ(m.Text(), "Yelloworld");
  m.HandleKey(kEnd);
  m.HandleKey(kLeft);
  m.HandleKey(kRight);
  m.HandleKey(kRight);  // stays at the end
  EXPECT_EQ(m.Cursor(), 10u);
}

TEST(LineEditModel, TextNeverGrowsPastItsLength) {
  LineEditModel m("", 4, 4);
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
  m.HandleKey(kLeft);
  EXPECT_EQ(m.Visible(), "c");
  m.HandleKey(kHome);
  EXPECT_EQ(m.Visible(), "a");
  EXPECT_EQ(m.CursorColumn(), 0u);

  LineEditModel w("0123456789", 20, 4);
  EXPECT_EQ(w.FirstShown(), 7u);
  EXPECT_EQ(w.Visible(), "789 ");
  w.HandleKey(kHome);
  EXPECT_EQ(w.Visible(), "0123");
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
  k.HandleKey(kHome);
  Type(k, "x");
  EXPECT_EQ(k.Text(), "xold.txt");
}

}  // namespace
}  // namespace kv
