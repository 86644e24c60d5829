// The text viewer, the text editor and the entry form on a headless screen:
// what they draw and what keys and clicks do to them.

#include <gtest/gtest.h>

#include "platform/kit/beep.h"
#include "platform/kit/commands.h"
#include "platform/kit/form.h"
#include "platform/kit/texteditor.h"
#include "platform/kit/textview.h"
#include "platform/screen/key_codes.h"
#include "testutil/screen_rig.h"

namespace kv {
namespace {

using testutil::ScreenRig;

// The form's six pairs have six different first attributes, so a cell in the form shows whether it
// is a prompt or a field and whether it is plain, current or protected.
ColourPairs TestColours() {
  ColourPairs c;
  c.Set(kTextPair, 0x1F, 0x07);
  c.Set(kFramePair, 0x1B, 0x07);
  c.Set(kTitlePair, 0x1E, 0x70);
  c.Set(kPromptPair, 0x17, 0x07);
  c.Set(kSelectedPromptPair, 0x1F, 0x0F);
  c.Set(kProtectedPromptPair, 0x18, 0x07);
  c.Set(kFieldPair, 0x30, 0x70);
  c.Set(kSelectedFieldPair, 0x2F, 0x70);
  c.Set(kProtectedFieldPair, 0x38, 0x07);
  return c;
}

std::vector<std::string> Numbered(int n) {
  std::vector<std::string> lines;
  for (int i = 1; i <= n; ++i) lines.push_back("line " + std::to_string(i));
  return lines;
}

// Counts the kit's beeps while it lives.
struct BeepCounter {
  int beeps = 0;
  // The hook keeps a pointer to this counter, so the destructor must take it out again. Otherwise
  // a later beep would count into an object that is gone.
  BeepCounter() { SetKitBeep([this] { ++beeps; }); }
  ~BeepCounter() { SetKitBeep(nullptr); }
};

// ---- the viewer

TEST(TextViewer, ShowsAPageWithItsPositionAndScrollBar) {
  ScreenRig rig;
  TextViewer v({11, 6, 40, 10}, TestColours());
  v.SetTitle(" Notes ");
  v.SetLines(Numbered(30));
  rig.Keys("<PgDn><PgDn><Esc>");
  v.Process();
  EXPECT_EQ(v.LastCommand(), kCmdQuit);
  EXPECT_EQ(rig.Chars(6, 11, 8), "line 11 ");
  EXPECT_EQ(rig.Chars(10, 11, 8), "line 15 ");
  EXPECT_EQ(rig.Attr(6, 11), 0x1F);
  EXPECT_EQ(rig.Chars(5, 22, 7), " Notes ");
  EXPECT_EQ(rig.Chars(11, 25, 15), " Line 11 of 30 ");
  EXPECT_EQ(rig.Attr(11, 25), 0x1E);
  EXPECT_EQ(rig.screen().At(6, 41).ch, 0xB0);  // the bar; the slider a little lower
  EXPECT_EQ(rig.screen().At(7, 41).ch, 0xFE);
}

TEST(TextViewer, TheScrollBarAnswersTheMouseAndAClickOutsideEnds) {
  ScreenRig rig;
  TextViewer v({11, 6, 40, 10}, TestColours());
  v.SetLines(Numbered(30));
  // Below the slider: a page; the bottom cell: a line; then a click elsewhere.
  rig.Keys("<Mouse-Press 41 8><Mouse-Press 41 10><Mouse-Press 2 20>");
  v.Process();
  EXPECT_EQ(v.Model().Top(), 7);
  EXPECT_EQ(v.LastCommand(), kCmdMousePress);
  EXPECT_EQ(v.MouseCol(), 2);
  EXPECT_EQ(v.MouseRow(), 20);
}

TEST(TextViewer, HelpGoesOnAndAnUnframedViewerKeepsALastRowForThePosition) {
  ScreenRig rig;
  // Rows 3 to 5 give three rows, but without a frame the last one holds the position, which leaves
  // two for the text.
  TextViewer v({1, 3, 80, 5}, TestColours(), kDefaultWindowOptions);
  int helped = 0;
  v.SetHelpHook([&] { ++helped; });
  v.SetLines(Numbered(4));
  rig.Keys("<F1><Down><Enter>");
  v.Process();
  EXPECT_EQ(helped, 1);
  EXPECT_EQ(v.LastCommand(), kCmdSelect);
  EXPECT_EQ(rig.Row(3), "line 2");
  EXPECT_EQ(rig.Row(4), "line 3");
  EXPECT_EQ(rig.Row(5), " Line 2 of 4");
}

// ---- the editor

TEST(TextEditor, TypesInsertsTheBoundByteAndShowsItsState) {
  ScreenRig rig;
  BeepCounter beep;
  CommandProcessor keys(TextKeyTable());
  // The two numbers after the colours are the limit in bytes and the wrap width.
  TextEditor ed({5, 5, 34, 8}, TestColours(), 20, 20, kDefaultWindowOptions | kWinFramed, &keys);
  ed.BindInsertByte(kKeyAltS, 0x13);
  rig.Keys("Hello<Alt-S>World<Esc>");
  ed.Process();
  EXPECT_EQ(ed.LastCommand(), kCmdQuit);
  EXPECT_EQ(ed.Model().Text(), "Hello\x13World");
  EXPECT_EQ(rig.Chars(5, 5, 12), "Hello\x13World ");
  // Eleven bytes stand on the line, so the cursor is in column 12, counted from 1. The star shows
  // that the text was changed.
  EXPECT_EQ(rig.Chars(9, 5, 29), " Line 1 Col 12  Ins  11/20 * ");
  EXPECT_EQ(beep.beeps, 0);
}

TEST(TextEditor, BeepsAtTheLimitAndGoesOnAfterAProgramCommand) {
  ScreenRig rig;
  BeepCounter beep;
  CommandProcessor keys(TextKeyTable());
  keys.Bind(kKeyF10, 201);
  TextEditor ed({5, 5, 34, 8}, TestColours(), 3, 20, kDefaultWindowOptions | kWinFramed, &keys);
  // The limit of 3 refuses the d, which gives the single beep. F10 then ends the run with the
  // program's own command.
  rig.Keys("abcd<F10>");
  ed.Process();
  EXPECT_EQ(ed.LastCommand(), 201);
  EXPECT_EQ(ed.Model().Text(), "abc");
  EXPECT_EQ(beep.beeps, 1);
  // The second run finds the text and the cursor where the first left them: Backspace takes the c
  // and X takes its place, which the limit now allows.
  rig.Keys("<Backspace>X<Esc>");
  ed.Process();
  EXPECT_EQ(ed.Model().Text(), "abX");
}

TEST(TextEditor, AClickPutsTheCursorAndTheCallersCursorComesBack) {
  ScreenRig rig;
  rig.screen().SetCursor(24, 1);
  CommandProcessor keys(TextKeyTable());
  TextEditor ed({5, 5, 34, 8}, TestColours(), 100, 20, kDefaultWindowOptions | kWinFramed, &keys);
  ed.SetText("Hello\rthere");
  // The first press is on row 2 of the window, two columns in, so X goes between h and e. The
  // second is far right of the end of Hello, so the cursor goes to that line's end.
  rig.Keys("<Mouse-Press 7 6>X<Mouse-Press 30 5>Y<Esc>");
  ed.Process();
  EXPECT_EQ(ed.Model().Text(), "HelloY\rthXere");
  EXPECT_EQ(rig.screen().CursorRow(), 24);
  EXPECT_EQ(rig.screen().CursorCol(), 1);
}

// ---- the form

struct Host {
  std::string name = "Sim";
  long wait = 15;
  bool tone = true;
};

struct HostForm {
  Host host;
  EntryForm form{{10, 5, 50, 8}, TestColours()};
  // The callbacks keep a pointer to this object, through which the form reads and writes the
  // record, so a HostForm must not be copied or moved.
  HostForm() {
    // Row and column count from 1 inside the window: row 1, column 2 is screen row 5, column 11.
    // The prompts are all six characters long, so the fields all begin at column 17.
    form.Model().AddText("Name: ", 1, 2, 20, 10, [this] { return host.name; },
                         [this](const std::string& v) { host.name = v; });
    form.Model().AddNumber("Wait: ", 2, 2, 1, 60, [this] { return host.wait; }, [this](long v) { host.wait = v; });
    form.Model().AddYesNo("Tone: ", 3, 2, [this] { return host.tone; }, [this](bool v) { host.tone = v; });
    // This field has nothing to write to, hence the null setter, and it is made protected below.
    int shown = form.Model().AddText("Dir:  ", 4, 2, 20, 10, [] { return std::string("/home/k"); }, nullptr);
    form.Model().SetProtected(shown, true);
  }
};

TEST(EntryForm, DrawsPromptsAndFieldsAndWritesTheRecordOnAccept) {
  ScreenRig rig;
  HostForm t;
  // Ctrl-Y empties a field before the new value is typed, Space turns the tone to No, and
  // Ctrl-Enter accepts the form from the field it is in.
  rig.Keys("<Ctrl-Y>Kivra<Tab><Ctrl-Y>30<Tab><Space><Ctrl-Enter>");
  EXPECT_TRUE(t.form.Edit());
  EXPECT_EQ(t.host.name, "Kivra");
  EXPECT_EQ(t.host.wait, 30);
  EXPECT_FALSE(t.host.tone);
  EXPECT_EQ(rig.Chars(5, 11, 16), "Name: Kivra     ");
  EXPECT_EQ(rig.Attr(5, 11), 0x17);
  EXPECT_EQ(rig.Attr(5, 17), 0x30);
  EXPECT_EQ(rig.Chars(7, 11, 9), "Tone: No ");
  EXPECT_EQ(rig.Attr(7, 11), 0x1F);  // the current field's prompt
  EXPECT_EQ(rig.Attr(7, 17), 0x2F);
  EXPECT_EQ(rig.Chars(8, 11, 13), "Dir:  /home/k");
  EXPECT_EQ(rig.Attr(8, 11), 0x18);
  EXPECT_EQ(rig.Attr(8, 17), 0x38);
}

TEST(EntryForm, EscLeavesTheRecordAndARangeErrorGoesToTheErrorProc) {
  ScreenRig rig;
  BeepCounter beep;
  HostForm t;
  std::vector<std::string> errors;
  t.form.SetErrorProc([&](uint16_t, const std::string& text) { errors.push_back(text); });
  // Tab cannot leave the number while it is 99, so the error is reported and the x still lands in
  // that field, where it is refused. Esc then drops all the edits.
  rig.Keys("<Tab><Ctrl-Y>99<Tab>x<Esc>");
  EXPECT_FALSE(t.form.Edit());
  EXPECT_EQ(t.host.name, "Sim");
  EXPECT_EQ(t.host.wait, 15);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "Enter a number from 1 to 60");
  EXPECT_EQ(beep.beeps, 1);  // the letter in the number; the error proc sounds its own
}

TEST(EntryForm, ClicksChooseFieldsAndHelpKnowsWhichOne) {
  ScreenRig rig;
  HostForm t;
  int helpField = -1;
  t.form.SetHelpHook([&] { helpField = t.form.Model().Current(); });
  std::vector<int> visited;
  t.form.SetFieldChangedHook([&](int f) { visited.push_back(f); });
  // The tone field, clicked again to toggle it; a click on the protected
  // field does nothing; then help there, and accept.
  rig.Keys("<Mouse-Press 18 7><Mouse-Press 18 7><Mouse-Press 18 8><F1><Enter>");
  EXPECT_TRUE(t.form.Edit());
  EXPECT_EQ(helpField, 2);
  EXPECT_FALSE(t.host.tone);
  // Field 0 is reported as the form starts and field 2 at the first click. The second click stays
  // in the same field and the protected one is never entered, so neither adds an entry.
  EXPECT_EQ(visited, (std::vector<int>{0, 2}));
}

TEST(TextWidgets, EachWaitsThroughTheProgramsKeyTest) {
  ScreenRig rig;
  int idle = 0;
  // The replacement counts the calls but still gives the keyboard's real answer, since the widgets
  // depend on it to learn that a key is waiting.
  SetDefaultKeyTest([&] {
    ++idle;
    return TheKeyboard().KeyPressed();
  });
  TextViewer viewer({5, 5, 30, 8}, TestColours());
  TextEditor editor({5, 5, 30, 8}, TestColours(), 100, 20);
  HostForm form;
  for (CommandWindow* w : std::initializer_list<CommandWindow*>{&viewer, &editor, &form.form}) {
    // The count is taken anew for each widget, so calls made by one cannot hide that the next
    // makes none.
    const int before = idle;
    rig.Keys("<Esc>");
    w->Process();
    EXPECT_GT(idle, before);
    EXPECT_EQ(w->LastCommand(), kCmdQuit);
    w->Erase();
  }
}

}  // namespace
}  // namespace kv
