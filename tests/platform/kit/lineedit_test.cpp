/*
 * Runs the line editor on a test screen and checks the returned command, the caller's text and the
 * cells drawn. Keys are queued on the rig first, since ReadString and ReadChar do not return until
 * a command ends the edit. The text is passed by reference and changes on accept, while Esc or a
 * program's own command leaves it as it was.
 */
#include "platform/kit/lineedit.h"

#include <gtest/gtest.h>

#include "platform/kit/commands.h"
#include "testutil/screen_rig.h"

namespace kv {
namespace {

using testutil::ScreenRig;

// The two colours differ from each other and from the bare screen's 0x07, so one attribute tells
// whether a cell belongs to the prompt, the field or neither.
ColourPairs TestColours() {
  ColourPairs c;
  c.Set(kPromptPair, 0x1E, 0x07);
  c.Set(kSelectedFieldPair, 0x4F, 0x70);
  return c;
}

TEST(LineEditor, PromptAndFieldAtTheirColumnsAndEnterAccepts) {
  ScreenRig rig;
  rig.Keys("<End>xy<Enter>");
  LineEditor ed(TestColours());
  std::string text = "ab";
  // The prompt's six characters fill columns 10 to 15, so the field covers 16 to 23.
  EXPECT_EQ(ed.ReadString("Name: ", 5, 10, 20, 8, text), kCmdSelect);
  EXPECT_EQ(text, "abxy");
  EXPECT_EQ(rig.Chars(5, 10, 14), "Name: abxy    ");
  EXPECT_EQ(rig.Attr(5, 10), 0x1E);
  EXPECT_EQ(rig.Attr(5, 16), 0x4F);
  EXPECT_EQ(rig.Attr(5, 23), 0x4F);  // the last of the 8 field columns
  EXPECT_EQ(rig.Attr(5, 24), 0x07);  // nothing past the field
}

TEST(LineEditor, EscLeavesTheTextAsItWas) {
  ScreenRig rig;
  rig.Keys("changed<Esc>");
  LineEditor ed(TestColours());
  std::string text = "keep";
  EXPECT_EQ(ed.ReadString("", 1, 1, 20, 20, text), kCmdQuit);
  EXPECT_EQ(text, "keep");
}

TEST(LineEditor, OneColumnFieldScrollsAndKeepsTheWholeText) {
  ScreenRig rig;
  rig.Keys("abcdef<Enter>");
  LineEditor ed(TestColours());
  std::string text;
  // The length of 64 limits the text and the width of 1 only what is shown. The field is column 5,
  // after the two of the prompt, and column 6 must stay untouched.
  ed.ReadString("P ", 12, 3, 64, 1, text);
  EXPECT_EQ(text, "abcdef");
  EXPECT_EQ(rig.Chars(12, 3, 4), "P   ");  // the cursor column after the text
  EXPECT_EQ(rig.Attr(12, 6), 0x07);
}

TEST(LineEditor, MaskedFieldNeverShowsTheText) {
  ScreenRig rig;
  rig.Keys("s3cret<Enter>");
  LineEditor ed(TestColours(), 0, kEditMasked);
  std::string text;
  ed.ReadString("Password:", 12, 1, 25, 25, text);
  EXPECT_EQ(text, "s3cret");
  EXPECT_EQ(rig.Row(12), "Password:******");
}

TEST(LineEditor, OptionWordsReplaceFirstAndTrim) {
  ScreenRig rig;
  // The first space already replaces "old"; the spaces at both ends are trimmed on accept.
  rig.Keys("  new  <Enter>");
  LineEditor ed(TestColours(), kEditReplaceFirst, kEditTrim);
  std::string text = "old";
  ed.ReadString("", 1, 1, 20, 20, text);
  EXPECT_EQ(text, "new");
}

TEST(LineEditor, FieldIsClippedAtTheScreenEdge) {
  ScreenRig rig;
  rig.Keys("<Enter>");
  LineEditor ed(TestColours());
  std::string text = "0123456789";
  // The prompt takes column 75 and leaves 76 to 80. With the cursor at 10, the view starts at 10 -
  // 5 + 1 = 6.
  ed.ReadString("x", 1, 75, 10, 10, text);
  EXPECT_EQ(rig.Chars(1, 75, 6), "x6789 ");  // five columns left: the tail and the cursor
  EXPECT_EQ(text, "0123456789");
}

TEST(LineEditor, OneCharacterPromptTakesAcceptedLettersOnly) {
  struct Case {
    const char* keys;
    uint16_t options2;
    uint16_t command;
    char answer;
  } cases[] = {
      {"<Enter>", 0, kCmdSelect, 'Y'},              // the shown default
      {"xnN<Enter>", 0, kCmdSelect, 'N'},            // x, and n in lower case, are not accepted
      {"q", kEditUpperCase | kEditAutoAccept, kCmdSelect, 'Q'},
      {"n<Esc>", kEditUpperCase, kCmdQuit, 'Y'},     // Esc keeps the answer as it was
  };
  // The auto-accept case has no Enter in its script: the accepted letter itself ends the edit, and
  // q counts only because it is raised to Q first.
  for (const auto& c : cases) {
    ScreenRig rig;
    rig.Keys(c.keys);
    LineEditor ed(TestColours(), 0, c.options2);
    char answer = 'Y';
    EXPECT_EQ(ed.ReadChar("Sure? ", 2, 1, "NYAQ", answer), c.command) << c.keys;
    EXPECT_EQ(answer, c.answer) << c.keys;
  }
}

TEST(LineEditor, ProgramBindingsEndTheEdit) {
  ScreenRig rig;
  rig.Keys("ab<F2>");
  CommandProcessor proc;
  proc.Bind(kKeyF2, 201);
  LineEditor ed(TestColours(), 0, 0, &proc);
  std::string text;
  // F2 ends the edit with its own command, and the "ab" typed before it is not stored.
  EXPECT_EQ(ed.ReadString("", 1, 1, 10, 10, text), 201);
  EXPECT_EQ(text, "");
}

}  // namespace
}  // namespace kv
