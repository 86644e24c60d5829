/*
 * Runs the dialogs on a headless screen and checks their answers, the text they hand back and what
 * they drew. A popup does not return until it has been answered, so keys are queued in UiRig
 * before the call, or stuffed from the WaitSnapshots callback while the popup waits. The snapshots
 * keep the screen as it was at those waits, because the box is gone once the call returns. Screen
 * log path and monochrome mode are shared settings that the tests put back after use.
 */
#include "frontend/popups.h"

#include <gtest/gtest.h>

#include "frontend/help.h"
#include "platform/dos/files.h"
#include "platform/screen/headless.h"
#include "testutil/temp_dir.h"
#include "testutil/ui_rig.h"
#include "wait_snapshots.h"

namespace kv::dialogs {
namespace {

using testutil::FindOnScreen;
using testutil::TempDir;
using testutil::UiRig;
using testutil::WaitSnapshots;

// Everything the screen log gets while it lives.
struct ScreenLogFile {
  // The directory exists before the constructor points the log into it, and is removed only after
  // the destructor has turned the log off.
  TempDir dir;
  ScreenLogFile() { SetScreenLogPath(dir / "screen.log"); }
  ~ScreenLogFile() { SetScreenLogPath(""); }
  std::string Text() const { return dir.Read("screen.log"); }
};

TEST(PopupYesNo, AnswersByKey) {
  struct Case {
    const char* keys;
    int defaultYes;
    int answer;
  } cases[] = {
      {"y", 0, 1},         {"N", 1, 0},           {"<Enter>", 1, 1},      {"<Enter>", 0, 0},
      {"<Esc>", 1, 0},     {"<Right><Enter>", 1, 0}, {"<Tab><Enter>", 0, 1}, {"<Left><Left><Enter>", 0, 0},
      {"x<Mouse-Right 1 1>", 1, 0},
  };
  // A new rig for each case, so that keys left over from one cannot answer the next. In the last
  // case x is no answer, and the right mouse button then says no against the default.
  for (const auto& c : cases) {
    UiRig rig;
    rig.Keys(c.keys);
    EXPECT_EQ(PopupYesNo("Exit Kivra?", c.defaultYes, 0), c.answer) << c.keys << " default " << c.defaultYes;
  }
}

TEST(PopupYesNo, ButtonsAnswerClicksAndTheScreenComesBack) {
  for (const char* button : {"[ Yes ]", "[ No ]"}) {
    UiRig rig;
    rig.screen().WriteText(12, 1, "under the box", 0x07);
    // The clicks can only be made once the box is drawn, as the button's place is found on the
    // screen. Later waits add no further clicks.
    WaitSnapshots waits([&](size_t shot) {
      if (shot != 0) return;
      auto [row, col] = FindOnScreen(button);
      ASSERT_NE(row, 0);
      // Two columns past the bracket is the first letter of the label, well inside the button. The
      // column goes before the row.
      TheKeyboard().StuffKey(kKeyMousePress, col + 2, row);
      TheKeyboard().StuffKey(kKeyMouseRelease, col + 2, row);
    });
    EXPECT_EQ(PopupYesNo("Delete the message?", 0), std::string(button) == "[ Yes ]" ? 1 : 0);
    EXPECT_EQ(rig.Row(12), "under the box");
  }
}

TEST(PopupYesNo, TheDefaultIsLitAndF1ShowsItsTopic) {
  UiRig rig;
  // Esc closes only the help window; the question is still open and takes the y.
  rig.Keys("<F1><Esc>y");
  WaitSnapshots waits;
  EXPECT_EQ(PopupYesNo("Overwrite the file?", 0, kHelpEditorKeys), 1);
  ASSERT_GE(waits.shots.size(), 2u);
  EXPECT_NE(waits.shots[0].find("[ No ]"), std::string::npos);
  EXPECT_NE(waits.shots[0].find(" F1 Help "), std::string::npos);
  EXPECT_NE(waits.shots[1].find(" Keys in the editor "), std::string::npos);
}

TEST(PopupYesNo, TheLitButtonShowsInColourAndMonochrome) {
  for (bool mono : {false, true}) {
    UiRig rig;
    SetMonochrome(mono);
    uint8_t lit = 0, plain = 0;
    // The colours must be read while the box is up, and Esc then ends it.
    WaitSnapshots waits([&](size_t) {
      auto [row, col] = FindOnScreen("[ Yes ]");
      lit = rig.Attr(row, col);
      auto [nrow, ncol] = FindOnScreen("[ No ]");
      plain = rig.Attr(nrow, ncol);
      TheKeyboard().StuffKey(kKeyEsc);
    });
    PopupYesNo("Go on?", 1);
    EXPECT_EQ(lit, mono ? 0x70 : 0x2F);    // set 3, pair 20
    EXPECT_EQ(plain, mono ? 0x07 : 0x4F);  // set 3, pair 0
    // The mode outlasts the rig, so it goes back to colour for the tests that follow.
    SetMonochrome(false);
  }
}

TEST(PopupMessage, WaitsForAKeyWrapsLongTextsAndLogsThem) {
  UiRig rig;
  ScreenLogFile log;
  rig.Keys("x");
  const std::string text =
      "The forum list of this host could not be read, so the forums window stays empty until the list is mended.";
  WaitSnapshots waits;
  PopupMessage(text);
  ASSERT_EQ(waits.shots.size(), 1u);
  auto lineOf = [&](const std::string& s) { return waits.shots[0].find(s) != std::string::npos; };
  EXPECT_TRUE(lineOf("The forum list of this host could not be read, so the forums "));
  EXPECT_TRUE(lineOf("window stays empty until the list is mended."));
  EXPECT_TRUE(lineOf(" Press a key "));
  // The log gets the message as it was passed, without the line break made for the box.
  EXPECT_EQ(log.Text(), text + "\n");
  EXPECT_EQ(rig.Row(12), "");
}

TEST(PopupError, BeepsAndSaysItIsAnError) {
  UiRig rig;
  rig.Keys("x");
  WaitSnapshots waits;
  PopupError("No pending 2nd Pass operations");
  ASSERT_EQ(waits.shots.size(), 1u);
  EXPECT_NE(waits.shots[0].find(" Error "), std::string::npos);
  ASSERT_EQ(rig.speaker.cues.size(), 1u);
  // One cue with a single tone: the error beeps once.
  EXPECT_EQ(rig.speaker.cues[0], (std::vector<Tone>{{440, 200}}));
}

TEST(MenuErrorProc, ShowsTheKitsTextOrTheCode) {
  UiRig rig;
  ScreenLogFile log;
  rig.Keys("xx");
  // Without a text the number is shown instead, and 11001 appears as 1001. The second call has a
  // text, so its code 8 stays out of sight.
  MenuErrorProc(11001, "");
  MenuErrorProc(8, "Not enough memory for the menu");
  EXPECT_EQ(log.Text(), "Error 1001\nNot enough memory for the menu\n");
}

TEST(PopupInput, AcceptsOrLeavesTheTextAlone) {
  struct Case {
    const char* keys;
    bool accepted;
    const char* text;
  } cases[] = {
      {"  new.scr <Enter>", true, "new.scr"},  // the first key replaces, blanks go
      {"<End>x<Enter>", true, "old.scrx"},
      {"gone<Esc>", false, "old.scr"},
  };
  // Esc must leave the caller's string as it was, even after "gone" was typed into the field.
  for (const auto& c : cases) {
    UiRig rig;
    rig.Keys(c.keys);
    std::string text = "old.scr";
    EXPECT_EQ(PopupInput("Script Name", text, 12), c.accepted) << c.keys;
    EXPECT_EQ(text, c.text) << c.keys;
  }
}

TEST(PopupFileSelect, AddsTheDefaultExtensionToABareName) {
  struct Case {
    const char* keys;
    bool chosen;
    const char* path;
  } cases[] = {
      {"myfolder<Enter>", true, "myfolder.SAV"},
      {"notes.txt<Enter>", true, "notes.txt"},
      {"old.dir/name<Enter>", true, "old.dir/name.SAV"},  // only the last part counts
      {"<Esc>", false, "start.SAV"},
      {"<Ctrl-Y><Enter>", false, "start.SAV"},  // nothing typed
  };
  // A refused or empty input leaves the proposed path in place, so the result must be looked at
  // before the path is used.
  for (const auto& c : cases) {
    UiRig rig;
    rig.Keys(c.keys);
    std::string path = "start.SAV";
    EXPECT_EQ(PopupFileSelect("Folder:", "SAV", path), c.chosen) << c.keys;
    EXPECT_EQ(path, c.path) << c.keys;
  }
}

TEST(PopupFileSelect, WildcardsAndDirectoriesOpenThePickList) {
  TempDir dir;
  dir.Write("ALPHA.SCR", "x");
  dir.Write("beta.scr", "x");
  dir.Write("other.txt", "x");
  struct Case {
    std::string typed;
    const char* listKeys;  // after the input's Enter
    bool chosen;
    std::string path;
  } cases[] = {
      {dir / "*.SCR", "<Down><Enter>", true, dir / "ALPHA.SCR"},
      {dir / "*.SCR", "<Down><Down><Enter>", true, dir / "beta.scr"},
      {dir.path(), "<Down><Down><Enter>", true, dir / "beta.scr"},  // the directory lists *.SCR
      {dir / "*", "<End><Enter>", true, dir / "beta.scr"},  // "*" gets the extension too
      {dir / "*.SCR", "<Esc>", false, "*.SCR"},
  };
  // One Down reaches ALPHA.SCR and two reach beta.scr, so the pattern matches in either letter
  // case, and other.txt is not the last entry.
  for (const auto& c : cases) {
    UiRig rig;
    // Ctrl-Y empties the field of the proposed "*.SCR" before the path is typed.
    rig.Keys("<Ctrl-Y>" + c.typed + "<Enter>" + c.listKeys);
    std::string path = "*.SCR";
    EXPECT_EQ(PopupFileSelect("Custom Pass file:", "SCR", path), c.chosen) << c.typed << " " << c.listKeys;
    EXPECT_EQ(path, c.path) << c.typed << " " << c.listKeys;
  }
}

TEST(WrapText, BreaksAfterTheLastWordThatFits) {
  // "one two" takes 7 of 9 columns and the next word does not fit. "three four" would need 10, so
  // these two part as well.
  EXPECT_EQ(WrapText("one two three four", 9), (std::vector<std::string>{"one two", "three", "four"}));
  // A word longer than the line is cut at the width: 12 letters become 5, 5 and 2.
  EXPECT_EQ(WrapText("abcdefghijkl", 5), (std::vector<std::string>{"abcde", "fghij", "kl"}));
  EXPECT_EQ(WrapText("first\nsecond", 40), (std::vector<std::string>{"first", "second"}));
  // An empty text still gives one line, not an empty list.
  EXPECT_EQ(WrapText("", 10), (std::vector<std::string>{""}));
}

}  // namespace
}  // namespace kv::dialogs
