/*
 * Checks how keys become commands. A key script is made the source of the global keyboard, a
 * CommandProcessor looks each key up in its table, and a CommandWindow goes on processing until a
 * command is meant for its caller. Waits in a script run on the test clock, so they take no real
 * time.
 */
#include "platform/kit/command_processor.h"

#include <gtest/gtest.h>

#include "platform/kit/command_window.h"
#include "platform/kit/commands.h"
#include "platform/screen/key_script.h"
#include "platform/screen/screen_fixture.h"

namespace kv {
namespace {

class Commands : public ScreenTest {
 protected:
  // A new script replaces the source before it, so a test may play several in turn. The assertion
  // only leaves this method: after a script error the keyboard keeps its old source.
  void Play(const char* script) {
    KeyScript s = ParseKeyScript(script);
    ASSERT_EQ(s.error, "");
    TheKeyboard().SetSource(std::make_unique<ScriptKeySource>(s.steps));
  }
  // The default key test may hold references to locals of the finished test, so it is removed
  // first. The windows are erased before the base class takes down its part.
  void TearDown() override {
    SetDefaultKeyTest({});
    TheWindowStack().EraseAll();
    ScreenTest::TearDown();
  }
};

TEST_F(Commands, TheIdleRoutineRunsWhileNoKeyIsWaiting) {
  Play("<Wait 2>x");
  int idleCalls = 0;
  CommandProcessor cp;
  // The key test is called again and again until it returns true, so it can do idle work but must
  // still report a waiting key.
  cp.SetKeyTest([&] {
    ++idleCalls;  // where the status clock is redrawn
    return TheKeyboard().KeyPressed();
  });
  EXPECT_EQ(cp.GetCommand(), kCmdChar);
  // The scan code is in the high byte and the character in the low one: 0x2D is the X key and 0x78
  // is 'x'.
  EXPECT_EQ(cp.LastKey(), 0x2D78);
  EXPECT_GE(clock_.NowMs(), 2000);
  // Two seconds at 10 ms a poll make about 200 calls, well over the bound.
  EXPECT_GT(idleCalls, 100);  // 10 ms a poll under the test clock
}

TEST_F(Commands, TheProgramWideKeyTestServesProcessorsWithoutTheirOwn) {
  Play("<Wait 1><Enter>");
  int calls = 0;
  SetDefaultKeyTest([&] {
    ++calls;
    return TheKeyboard().KeyPressed();
  });
  CommandProcessor cp;
  EXPECT_EQ(cp.GetCommand(), kCmdSelect);
  EXPECT_GT(calls, 1);
}

TEST_F(Commands, MouseKeysGiveTheirCommandsAndCell) {
  Play("<Mouse-Press 10 5><Mouse-Drag 11 5><Mouse-Release 12 6><Mouse-Right 1 1>");
  CommandProcessor cp;
  EXPECT_EQ(cp.GetCommand(), kCmdMousePress);
  EXPECT_EQ(cp.MouseCol(), 10);
  EXPECT_EQ(cp.MouseRow(), 5);
  // A drag has no command of its own, but LastKey and the mouse cell are updated all the same.
  EXPECT_EQ(cp.GetCommand(), kCmdNone);
  EXPECT_EQ(cp.LastKey(), kKeyMouseDrag);
  EXPECT_EQ(cp.MouseCol(), 11);
  EXPECT_EQ(cp.GetCommand(), kCmdMouseSelect);
  EXPECT_EQ(cp.MouseRow(), 6);
  EXPECT_EQ(cp.GetCommand(), kCmdMouseQuit);
}

TEST_F(Commands, TablesCanBeSwappedAndBindingsAddedWhileRunning) {
  Play("<F2><F2><F2>");
  CommandProcessor cp;
  EXPECT_EQ(cp.GetCommand(), kCmdNone);
  ASSERT_TRUE(cp.Bind(kKeyF2, 201));
  EXPECT_EQ(cp.GetCommand(), 201);
  KeyTable other(16);
  other.Bind(kKeyF2, 240);
  // SetTable hands back the table it replaces, with the binding added at run time still in it, so
  // a caller can put it back later.
  KeyTable saved = cp.SetTable(std::move(other));
  EXPECT_EQ(cp.GetCommand(), 240);
  cp.SetTable(std::move(saved));
  // CommandFor only looks in the table and needs no key; the three in the script are used up by
  // now.
  EXPECT_EQ(cp.CommandFor(kKeyF2), 201);
}

TEST_F(Commands, CommandWindowProcessesUntilACommandForItsCaller) {
  KeyTable table(102);
  table.Bind(kKeyEsc, 181);
  table.Bind(kKeyAltX, 4);
  table.Bind(kKeyF10, 210);
  table.Bind(kKeyLeft, 10);
  table.Bind(kKeyMousePress, 134);
  CommandProcessor cp(table);
  ColourPairs colours;
  CommandWindow w({1, 2, 80, 24}, colours, kDefaultWindowOptions, &cp);
  struct Case {
    const char* keys;
    uint16_t last;
    uint16_t lastKey;
  } cases[] = {
      {"<Esc><Left>ab<Alt-X>", 4, kKeyAltX},
      {"<F10>", 210, kKeyF10},
      {"<Mouse-Press 3 3>", kCmdMousePress, kKeyMousePress},
  };
  for (const auto& c : cases) {
    Play(c.keys);
    w.Process();
    EXPECT_EQ(w.LastCommand(), c.last) << c.keys;
    EXPECT_EQ(w.LastKey(), c.lastKey) << c.keys;
    // An empty script shows that Process read up to the key that ended it and returned without
    // asking for more.
    EXPECT_TRUE(TheKeyboard().Exhausted()) << c.keys;
  }
  EXPECT_TRUE(w.IsShown());
}

TEST_F(Commands, CommandWindowThatCannotBeDrawnReportsItsStatus) {
  CommandProcessor cp;
  // The window is too wide for the screen. The error is reported from Process, so a handler set
  // after construction still gets it, and it comes exactly once.
  CommandWindow w({1, 1, 90, 5}, ColourPairs(), kDefaultWindowOptions, &cp);
  std::vector<uint16_t> reported;
  w.SetErrorProc([&](uint16_t code, const std::string&) { reported.push_back(code); });
  w.Process();
  EXPECT_EQ(w.LastCommand(), kCmdError);
  EXPECT_EQ(reported, (std::vector<uint16_t>{static_cast<uint16_t>(kKitErrBadWindow)}));
}

}  // namespace
}  // namespace kv
