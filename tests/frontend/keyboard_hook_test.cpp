// The keys the front end sees: what the terminal reports, through the key
// decoder and the hook's filter, gives the codes of the enhanced keyboard.

#include "frontend/keyboard_hook.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/dos/handoff.h"
#include "platform/screen/key_decoder.h"
#include "platform/screen/key_script.h"
#include "platform/screen/keyboard.h"
#include "testutil/screen_rig.h"

namespace kv {
namespace {

// The codes of a terminal's bytes, as the front end reads them.
std::vector<uint16_t> FrontEndKeys(const std::string& bytes) {
  KeyDecoder decoder;
  for (char b : bytes) decoder.Feed(static_cast<uint8_t>(b), 0);
  // The bytes are fed with 0 and settled with 1000, so a sequence that might still grow is given
  // out as it stands: "\x1b[" alone is Alt-[, while "\x1b[A" is grey Up.
  decoder.Settle(1000);
  std::vector<uint16_t> codes;
  KeyEvent key;
  while (decoder.Next(key)) codes.push_back(FrontEndKeyCode(key.code));
  return codes;
}

TEST(KeyboardHook, TheHooksTableReachesTheFrontEnd) {
  struct Row {
    const char* combination;
    const char* bytes;  // as xterm-like terminals report it
    uint16_t code;
  };
  // In the xterm forms the modifier is 1 plus 2 for Alt or 4 for Ctrl, so "\x1b[1;5A" is Ctrl-Up
  // and "\x1b[1;3A" Alt-Up. The short Alt forms are an escape before the key's own byte. In the
  // code the scan code is the high byte, and the low byte is 0 for no character.
  const Row rows[] = {
      {"Alt-Esc", "\x1b[27;3;27~", 0x0100},
      {"Alt-Backspace", "\x1b\x7f", 0x0E00},
      {"Ctrl-Tab", "\x1b[27;5;9~", 0x9400},
      {"Ctrl-Tab, other form", "\x1b[9;5u", 0x9400},
      {"Alt-Tab", "\x1b\t", 0xA500},
      {"Alt-[", "\x1b[", 0x1A00},
      {"Alt-]", "\x1b]", 0x1B00},
      {"Alt-Enter", "\x1b\r", 0x1C00},
      {"Alt-;", "\x1b;", 0x2700},
      {"Alt-'", "\x1b'", 0x2800},
      {"Alt-`", "\x1b`", 0x2900},
      {"Alt-\\", "\x1b\\", 0x2B00},
      {"Alt-,", "\x1b,", 0x3300},
      {"Alt-.", "\x1b.", 0x3400},
      {"Alt-/", "\x1b/", 0x3500},
      {"Alt-keypad *", "\x1bO3j", 0x3700},
      {"Alt-Home", "\x1b[1;3H", 0x9700},
      {"Ctrl-Up", "\x1b[1;5A", 0x8D00},
      {"Alt-Up", "\x1b[1;3A", 0x9800},
      {"Alt-PgUp", "\x1b[5;3~", 0x9900},
      {"Ctrl-keypad -", "\x1bO5m", 0x8E00},
      {"Alt-keypad -", "\x1bO3m", 0x4A00},
      {"Alt-Left", "\x1b[1;3D", 0x9B00},
      {"Ctrl-keypad 5", "\x1b[1;5E", 0x8F00},
      {"Alt-keypad 5", "\x1b[1;3E", 0x9C00},
      {"Alt-Right", "\x1b[1;3C", 0x9D00},
      {"Ctrl-keypad +", "\x1bO5k", 0x9000},
      {"Alt-keypad +", "\x1bO3k", 0x4E00},
      {"Alt-End", "\x1b[1;3F", 0x9F00},
      {"Ctrl-Down", "\x1b[1;5B", 0x9100},
      {"Alt-Down", "\x1b[1;3B", 0xA000},
      {"Alt-PgDn", "\x1b[6;3~", 0xA100},
      {"Ctrl-Ins", "\x1b[2;5~", 0x9200},
      {"Alt-Ins", "\x1b[2;3~", 0xA200},
      {"Ctrl-Del", "\x1b[3;5~", 0x9300},
      {"Alt-Del", "\x1b[3;3~", 0xA300},
      // Keypad 5 alone with Num Lock off, in each terminal's form.
      {"keypad 5, xterm", "\x1b[E", 0x4C00},
      {"keypad 5, application mode", "\x1bOE", 0x4C00},
      {"keypad 5, Linux console", "\x1b[G", 0x4C00},
      // Keys the table passes on keep the codes the keyboard gives them.
      {"Ctrl-Left", "\x1b[1;5D", 0x7300},
      {"F11", "\x1b[23~", 0x8500},
      {"F12", "\x1b[24~", 0x8600},
      {"grey Up", "\x1b[A", 0x4800},
  };
  // The comparison is with a list of one code, so bytes left over as a second key fail too.
  for (const Row& r : rows) {
    EXPECT_EQ(FrontEndKeys(r.bytes), std::vector<uint16_t>{r.code}) << r.combination;
  }
}

TEST(KeyboardHook, TheGreyKeysE0BecomesZero) {
  // A low byte of E0h beside a scan code marks a grey key and is cleared, 48E0h giving 4800h. With
  // a high byte of 0 the E0h is a character and must pass; 1E61h has an ordinary low byte and
  // passes too.
  EXPECT_EQ(FrontEndKeyCode(0x48E0), 0x4800);  // grey Up
  EXPECT_EQ(FrontEndKeyCode(0x53E0), 0x5300);  // grey Del
  EXPECT_EQ(FrontEndKeyCode(0x00E0), 0x00E0) << "a typed character E0h has no scan code";
  EXPECT_EQ(FrontEndKeyCode(0x1E61), 0x1E61);
}

TEST(KeyboardHook, HookingTakesTheTerminalAndTheFilterUnhookingGivesThemBackOnce) {
  testutil::ScreenRig rig;
  std::vector<std::string> calls;
  SetTerminalHandoff({[&] { calls.push_back("release"); }, [&] { calls.push_back("retake"); }});
  // Two equal keys, one read with the hook in place and one after it is gone, so the filter makes
  // the difference between the results.
  KeyScript script = ParseKeyScript("<Key 48E0><Key 48E0>");
  TheKeyboard().SetSource(std::make_unique<ScriptKeySource>(script.steps));

  HookKeyboard();
  EXPECT_TRUE(KeyboardHooked());
  EXPECT_EQ(TheKeyboard().ReadKey(), 0x4800);
  UnhookKeyboard();
  // The second call must do nothing: another "release" would show in the list of calls.
  UnhookKeyboard();
  EXPECT_FALSE(KeyboardHooked());
  EXPECT_EQ(TheKeyboard().ReadKey(), 0x48E0) << "unhooked, keys pass as they come";
  EXPECT_EQ(calls, (std::vector<std::string>{"retake", "release"}));
  // The two functions hold a reference to the local list of calls, so they must be taken out
  // before it goes.
  SetTerminalHandoff({});
}

}  // namespace
}  // namespace kv
