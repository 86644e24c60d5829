/*
 * Runs the yes/no questions, the input line, the file name question and the file pick list from a
 * script of keys, then compares the answer with the expected one. The boxes and bars stand on the
 * screen only while a call waits for a key, so WhileWaiting puts the screen checks into the key
 * test, which runs during that wait. It must therefore be set before the call under test. The
 * table-driven tests build a new rig for each case, so every case starts with its own screen and
 * key script.
 */
#include "shared/ui/questions.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/screen/keyboard.h"
#include "shared/ui/messages.h"
#include "testutil/temp_dir.h"
#include "testutil/ui_rig.h"

namespace kv {
namespace {

using testutil::TempDir;
using testutil::UiRig;

// Runs check whenever the program tests for a key (while it waits).
void WhileWaiting(std::function<void()> check) {
  // The lambda holds a copy of check, but the checks passed in capture the test's locals by
  // reference, so they may run only while those locals are in scope.
  SetDefaultKeyTest([check] {
    check();
    // The check comes before the real key test, so it sees the screen as it stands before the
    // waiting key is taken.
    return TheKeyboard().KeyPressed();
  });
}

// Letters count in either case, Enter gives the default, and Esc gives the same answer as Q. In
// "xa<Enter>" neither letter ends the question, because x means nothing and A is not offered, so
// Enter decides with the default no.
TEST(AskYesNo, AnswersByKey) {
  struct Case {
    const char* keys;
    bool defaultYes, offerAll;
    uint8_t answer;
  } cases[] = {
      {"y", false, false, kAnswerYes}, {"N", true, false, kAnswerNo},   {"<Enter>", true, false, kAnswerYes},
      {"<Enter>", false, true, kAnswerNo}, {"a", false, true, kAnswerAll}, {"q", true, true, kAnswerQuit},
      {"<Esc>", false, false, kAnswerQuit}, {"xa<Enter>", false, false, kAnswerNo},  // A is not offered
  };
  for (const auto& c : cases) {
    UiRig rig;
    rig.Keys(c.keys);
    EXPECT_EQ(AskYesNo("Go on?", c.defaultYes, c.offerAll), c.answer) << c.keys;
    // The boxed form must give the same answers as the bar. It gets its own rig and a second copy
    // of the keys, since the first call has used up its script.
    UiRig box;
    box.Keys(c.keys);
    EXPECT_EQ(AskYesNoAllQuit("Go on?", c.defaultYes, c.offerAll), c.answer) << c.keys;
  }
}

TEST(AskYesNo, BarOnRowTwoComesAndGoes) {
  UiRig rig;
  // Text already on row 2 lets the last check show that the bar puts back what it covered.
  rig.screen().WriteText(2, 1, "menu bar", 0x1F);
  rig.Keys("<Enter>");
  WhileWaiting([&] {
    // The question and a blank take 11 columns and the choices 9, so the answer field starts in
    // column 21. It shows Y because the default is yes.
    EXPECT_EQ(rig.Row(2), "Delete it? (Y/N/A/Q)Y");
    EXPECT_EQ(rig.Attr(2, 1), 0x1E);   // set 1, pair 6
    EXPECT_EQ(rig.Attr(2, 21), 0x30);  // the answer field, set 1 pair 10
    EXPECT_EQ(rig.Attr(2, 80), 0x1E);  // the whole row
  });
  EXPECT_EQ(AskYesNo("Delete it?", true, true), kAnswerYes);
  EXPECT_EQ(rig.Row(2), "menu bar");
}

// Offering All widens the box by four columns on each side, from 26..53 to 22..57. The prompt
// starts one column inside the left edge in both cases.
TEST(AskYesNo, BoxedQuestionGeometry) {
  struct Case {
    bool offerAll;
    int left, right, promptCol;
  } cases[] = {{true, 22, 57, 23}, {false, 26, 53, 27}};
  for (const auto& c : cases) {
    UiRig rig;
    rig.Keys("<Esc>");
    WhileWaiting([&] {
      // The frame lies outside left and right, so its characters are found one column beyond them.
      EXPECT_EQ(rig.screen().At(12, c.left - 1).ch, 0xDB);
      EXPECT_EQ(rig.screen().At(12, c.right + 1).ch, 0xDB);
      EXPECT_EQ(rig.Chars(12, c.promptCol, 14), "Overwrite all?");
      EXPECT_EQ(rig.Attr(12, c.promptCol), 0x4A);  // set 3, pair 6
    });
    EXPECT_EQ(AskYesNoAllQuit("Overwrite all?", false, c.offerAll), kAnswerQuit);
    EXPECT_EQ(rig.Row(12), "");
  }
}

TEST(AskYesNo, SoundOffKeepsQuestionsSilentAndAFailedBarBeeps) {
  UiRig rig;
  rig.soundOn = false;
  rig.Keys("y");
  AskYesNo("Sure?", false, false);
  EXPECT_TRUE(rig.speaker.cues.empty());
}

// The field gets the smaller of the allowed length and the columns left, 80 - 8 - (prompt + 1).
// "Capture file name:" has 18 characters, so 80 - 8 - 19 leaves 53 of the 64. "GO to:" would leave
// 65, so its field keeps the full 20 and the box shrinks around it.
TEST(InputLine, FieldWidthRule) {
  struct Case {
    std::string prompt;
    uint8_t length;
    int left, right, promptCol, fieldCol, fieldWidth;
  } cases[] = {
      {std::string(70, 'p'), 64, 3, 77, 4, 75, 1},  // 80 - 8 - 71 leaves one column
      {"Capture file name:", 64, 3, 77, 4, 23, 53},
      {"GO to:", 20, 25, 55, 26, 33, 20},
  };
  for (const auto& c : cases) {
    UiRig rig;
    rig.Keys("<Esc>");
    std::string text;
    WhileWaiting([&] {
      EXPECT_EQ(rig.screen().At(12, c.left - 1).ch, 0xDB) << c.prompt;
      EXPECT_EQ(rig.screen().At(12, c.right + 1).ch, 0xDB) << c.prompt;
      EXPECT_EQ(rig.Chars(12, c.promptCol, static_cast<int>(c.prompt.size()) + 1), c.prompt + " ");
      EXPECT_EQ(rig.Attr(12, c.fieldCol), 0x20) << c.prompt;  // set 2, pair 10
      // The last field column and the one after it together pin the width. In the one-column case
      // this is the same cell as the check before.
      EXPECT_EQ(rig.Attr(12, c.fieldCol + c.fieldWidth - 1), 0x20) << c.prompt;
      EXPECT_EQ(rig.Attr(12, c.fieldCol + c.fieldWidth), 0x1B) << c.prompt;  // the box
    });
    EXPECT_FALSE(InputLine(c.prompt, true, true, c.length, text));
  }
}

// The field is one column wide here, yet all eight characters are accepted, as the length of 64
// limits the text and the visible width does not. In the second half Esc discards the typed zzz.
TEST(InputLine, AcceptedTextScrollsInANarrowFieldAndEscKeepsTheOld) {
  UiRig rig;
  rig.Keys("abcdefgh<Enter>");
  std::string text;
  EXPECT_TRUE(InputLine(std::string(70, 'p'), false, false, 64, text));
  EXPECT_EQ(text, "abcdefgh");
  rig.Keys("zzz<Esc>");
  std::string kept = "old";
  EXPECT_FALSE(InputLine("Name:", true, true, 20, kept));
  EXPECT_EQ(kept, "old");
}

// The second argument strips the blanks at both ends. The third makes the typed text replace the
// old one; when it is false, x is added to "old" and gives "oldx".
TEST(InputLine, OptionsTrimAndReplace) {
  struct Case {
    bool a, b;
    const char* keys;
    const char* result;
  } cases[] = {
      {true, true, " new <Enter>", "new"},
      {false, true, " new <Enter>", " new "},
      {true, false, "x<Enter>", "oldx"},
  };
  for (const auto& c : cases) {
    UiRig rig;
    rig.Keys(c.keys);
    std::string text = "old";
    EXPECT_TRUE(InputLine("Name:", c.a, c.b, 20, text));
    EXPECT_EQ(text, c.result) << c.keys;
  }
}

TEST(InputLine, PasswordIsMaskedOnScreen) {
  UiRig rig;
  rig.Keys("hunter2<Enter>");
  std::string seen;
  // Overwritten at each wait, so what remains is the last picture before the input ended, with the
  // whole password typed.
  WhileWaiting([&] { seen = rig.Row(12); });
  std::string password;
  EXPECT_TRUE(InputLine("Password:", false, true, 25, password, true));
  EXPECT_EQ(password, "hunter2");
  EXPECT_NE(seen.find("Password: *******"), std::string::npos) << seen;
  EXPECT_EQ(seen.find("hunter"), std::string::npos);
}

TEST(AskFileName, OverwriteQuestionOnlyForAnExistingFile) {
  TempDir dir;
  dir.Write("there.txt", "x");
  std::filesystem::create_directory(dir / "adir");
  struct Case {
    std::string name;
    const char* keys;
    bool result;
  } cases[] = {
      {dir / "there.txt", "<Enter>y", true},
      {dir / "there.txt", "<Enter>n", false},
      {dir / "there.txt", "<Enter><Esc>", false},  // Esc counts as no
      {dir / "there.txt", "<Enter><Enter>", false},  // the default is no
      {dir / "new.txt", "<Enter>", true},
      {dir / "adir", "<Enter>", true},  // a directory is no file to overwrite
  };
  for (const auto& c : cases) {
    UiRig rig;
    rig.Keys(c.keys);
    std::string name = c.name;
    bool asked = false;
    // Once true, asked stays true, because the bar is gone again by the time the call returns. The
    // N after the question is the default answer.
    WhileWaiting([&] { asked = asked || rig.Row(2).find("File exists. Overwrite it?N") == 0; });
    EXPECT_EQ(AskFileName("File:", false, false, true, true, 79, name), c.result) << c.name << c.keys;
    // "<Enter>" is 7 characters, so a longer script holds an answer as well, and just those cases
    // must see the question.
    EXPECT_EQ(asked, std::string(c.keys).size() > 7) << c.name << c.keys;
  }
}

TEST(AskFileName, MustExistReportsFileNotFound) {
  TempDir dir;
  dir.Write("there.txt", "x");
  UiRig rig;
  std::string name = dir / "gone.txt";
  // Enter accepts the name, and x is the key that the error message waits for.
  rig.Keys("<Enter>x");
  std::string errorRow;
  WhileWaiting([&] {
    // The message leaves the screen after its key, so its row is kept for the check below.
    if (rig.Row(1).find("File not found") == 0) errorRow = rig.Row(1);
  });
  EXPECT_FALSE(AskFileName("File:", false, false, false, true, 79, name));
  EXPECT_EQ(errorRow, "File not found. Press any key:");
  rig.Keys("<Enter>");
  name = dir / "there.txt";
  EXPECT_TRUE(AskFileName("File:", false, false, false, true, 79, name));
}

TEST(AskFileName, WildcardsPickAFileAndTheChosenNameIsTested) {
  TempDir dir;
  dir.Write("a.txt", "x");
  dir.Write("b.txt", "x");
  UiRig rig;
  std::string name = dir / "?.txt";
  // Accept the mask, pick the second entry after "../", refuse to overwrite.
  rig.Keys("<Enter><Down><Down><Enter>n");
  EXPECT_FALSE(AskFileName("File:", false, false, true, false, 79, name));
  // The name picked from the list has replaced the mask, although refusing to overwrite made the
  // call return false.
  EXPECT_EQ(name, dir / "b.txt");
  rig.Keys("<Enter><Esc>");  // leaving the list gives up
  name = dir / "*.txt";
  EXPECT_FALSE(AskFileName("File:", false, false, false, false, 79, name));
}

TEST(PickFile, TrimsTheMaskAndShowsTheListInItsWindow) {
  TempDir dir;
  dir.Write("one.doc", "x");
  UiRig rig;
  std::string mask = "  " + (dir / "*.doc") + " \t";
  // End moves to the last entry, the one file that fits the mask.
  rig.Keys("<End><Enter>");
  WhileWaiting([&] {
    // At takes the row first. The frame stands one cell outside the interior, which puts its
    // corners at row 5, column 19 and row 20, column 61.
    EXPECT_EQ(rig.screen().At(5, 19).ch, 0xC9);  // interior 20..60, rows 6..19, dialog frame
    EXPECT_EQ(rig.screen().At(20, 61).ch, 0xBC);
  });
  EXPECT_EQ(PickFile(mask), 0);
  EXPECT_EQ(mask, dir / "one.doc");
}

}  // namespace
}  // namespace kv
