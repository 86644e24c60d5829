/*
 * Checks key names, key scripts and the keyboard that plays them. Names are parsed to 16-bit codes
 * and named back; scripts are parsed into steps that hold either a key or a wait in milliseconds,
 * and those steps then feed a ScriptKeySource behind the shared TheKeyboard(). The keyboard tests
 * run on ScreenTest, whose SetUp and TearDown reset that shared keyboard and its clock, so queued
 * keys and handlers do not pass from one test to the next.
 */
#include <gtest/gtest.h>

#include "platform/dos/wake.h"
#include "platform/screen/key_codes.h"
#include "platform/screen/key_script.h"
#include "platform/screen/keyboard.h"
#include "screen_fixture.h"

namespace kv {
namespace {

TEST(KeyNames, ParseAndNameAgree) {
  struct Case {
    const char* name;
    uint16_t code;
  } cases[] = {
      {"Enter", kKeyEnter},     {"esc", kKeyEsc},          {"Tab", kKeyTab},
      {"Shift-Tab", kKeyShiftTab}, {"BS", kKeyBackspace},  {"Alt-X", kKeyAltX},
      {"alt-x", kKeyAltX},      {"Alt-T", kKeyAltT},       {"Alt-1", 0x7800},
      {"Ctrl-Left", kKeyCtrlLeft}, {"Ctrl-Right", kKeyCtrlRight}, {"F10", kKeyF10},
      {"F1", kKeyF1},           {"Shift-F1", 0x5400},      {"Ctrl-F1", 0x5E00},
      {"Alt-F10", 0x7100},      {"F12", 0x8600},           {"Ctrl-A", 0x1E01},
      {"PgDn", kKeyPgDn},       {"Alt-Del", 0xA300},       {"a", 0x1E61},
      {"Shift-a", 0x1E41},      {"Ctrl-Alt-Del", 0xA300},  {"Space", kKeySpace},
  };
  for (const auto& c : cases) {
    uint16_t code = 0;
    ASSERT_TRUE(ParseKeyName(c.name, code)) << c.name;
    EXPECT_EQ(code, c.code) << c.name;
    // The round trip compares codes, not spellings, because several names share a code: "Alt-Del"
    // and "Ctrl-Alt-Del" both give A300h, and case does not matter in "alt-x".
    uint16_t again = 0;
    ASSERT_TRUE(ParseKeyName(KeyName(code), again)) << KeyName(code);
    EXPECT_EQ(again, code) << c.name;
  }
  uint16_t code = 0;
  // Near misses: F12 parses above, but F13 and F0 do not. "Mouse-Press" is refused although
  // KeyName() returns it, so the round trip does not hold for that code.
  for (const char* bad : {"", "F13", "F0", "Alt-", "Foo", "Ctrl-1", "Mouse-Press"}) EXPECT_FALSE(ParseKeyName(bad, code)) << bad;
  EXPECT_EQ(KeyName(kKeyMousePress), "Mouse-Press");
  EXPECT_EQ(KeyName(0xFFFF), "Key FFFF");
}

TEST(KeyScripts, ParseTextNamesMouseAndWaits) {
  KeyScript s = ParseKeyScript(
      "# a comment line\n"
      "ab<Enter><alt-x>\r\n"
      "<Mouse-Press 10 5><Click 3 4><Key 2d00><Lt>é\n"
      "<Wait 1.5><F10>");
  ASSERT_EQ(s.error, "");
  std::vector<uint16_t> codes;
  int64_t waited = 0;
  for (const auto& st : s.steps) {
    // A step with a nonzero waitMs carries no key. <Click 3 4> gives two steps, a press and a
    // release, and line ends give none.
    if (st.waitMs) waited += st.waitMs;
    else codes.push_back(st.key.code);
  }
  EXPECT_EQ(codes, (std::vector<uint16_t>{0x1E61, 0x3062, kKeyEnter, kKeyAltX, kKeyMousePress, kKeyMousePress,
                                          kKeyMouseRelease, kKeyAltX, 0x333C, 0x0082, kKeyF10}));
  EXPECT_EQ(waited, 1500);
  EXPECT_EQ(s.steps[4].key.col, 10);
  EXPECT_EQ(s.steps[4].key.row, 5);
  EXPECT_EQ(s.steps[6].key.col, 3);
  EXPECT_EQ(s.steps[6].line, 3);
}

TEST(KeyScripts, ErrorsStopTheScriptWithTheLine) {
  struct Case {
    const char* text;
    const char* error;
    // Steps parsed before the error stay: "ab\n<Foo>c" keeps a and b, and the c after the error is
    // dropped.
    size_t keptSteps;
  } cases[] = {
      {"ab\n<Foo>c", "line 2: unknown key <Foo>", 2},
      {"x<Enter", "line 1: \"<\" without \">\" (write <Lt> for the character)", 1},
      {"<Mouse-Press 10>", "line 1: <Mouse-Press> needs a column and a row", 0},
      {"<Wait soon>", "line 1: <Wait> needs a number of seconds", 0},
      {"<Key 12345>", "line 1: <Key> needs a code of 1 to 4 hexadecimal digits", 0},
      {"\xE2\x82\xAC", "line 1: a character without a code page 437 form", 0},
  };
  for (const auto& c : cases) {
    KeyScript s = ParseKeyScript(c.text);
    EXPECT_EQ(s.error, c.error) << c.text;
    EXPECT_EQ(s.steps.size(), c.keptSteps) << c.text;
  }
}

using KeyboardTest = ScreenTest;

TEST_F(KeyboardTest, ScriptWaitsRunOnTheClock) {
  KeyScript s = ParseKeyScript("a<Wait 30>b");
  TheKeyboard().SetSource(std::make_unique<ScriptKeySource>(s.steps));
  EXPECT_EQ(TheKeyboard().ReadKey(), 0x1E61);
  int64_t start = clock_.NowMs();
  // The result is ignored so that the check below is about the KeyPressed() call between the two.
  TakeWakeMoment();
  EXPECT_FALSE(TheKeyboard().KeyPressed());
  EXPECT_EQ(TakeWakeMoment(), start + 30000) << "a waiting program wakes when the next key is ready";
  EXPECT_EQ(TheKeyboard().ReadKey(), 0x3062);  // idles the test clock through the wait
  EXPECT_GE(clock_.NowMs() - start, 30000);
  EXPECT_LT(clock_.NowMs() - start, 30100);
  EXPECT_TRUE(TheKeyboard().Exhausted());
}

TEST_F(KeyboardTest, StuffedKeysComeFirstAndMouseKeysLeaveTheirCell) {
  KeyScript s = ParseKeyScript("<Mouse-Press 12 7>x");
  TheKeyboard().SetSource(std::make_unique<ScriptKeySource>(s.steps));
  TheKeyboard().StuffKey(kKeyF10);
  TheKeyboard().StuffKey(kKeyMouseRelease, 40, 20);
  // Stuffed keys are read in their own order and before the script, although the script was set
  // first.
  EXPECT_EQ(TheKeyboard().ReadKey(), kKeyF10);
  EXPECT_EQ(TheKeyboard().ReadKey(), kKeyMouseRelease);
  EXPECT_EQ(TheKeyboard().MouseCol(), 40);
  EXPECT_EQ(TheKeyboard().MouseRow(), 20);
  KeyEvent k = TheKeyboard().ReadEvent();
  EXPECT_EQ(k.code, kKeyMousePress);
  EXPECT_EQ(TheKeyboard().MouseCol(), 12);
  EXPECT_EQ(TheKeyboard().MouseRow(), 7);
  EXPECT_FALSE(TheKeyboard().Exhausted());  // "x" is still to come
  EXPECT_EQ(TheKeyboard().ReadKey(), 0x2D78);
  EXPECT_TRUE(TheKeyboard().Exhausted());
}

TEST_F(KeyboardTest, AWaitOnExhaustedKeysCallsTheHandler) {
  int calls = 0;
  struct Stop {};
  TheKeyboard().SetExhaustedHandler([&] {
    // ReadKey() calls the handler again each time it returns, so only an exception ends the wait;
    // this one returns twice and throws on the third call.
    if (++calls == 3) throw Stop{};
  });
  EXPECT_TRUE(TheKeyboard().Exhausted());
  EXPECT_THROW(TheKeyboard().ReadKey(), Stop);
  EXPECT_EQ(calls, 3);
}

}  // namespace
}  // namespace kv
