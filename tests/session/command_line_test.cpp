/*
 * Checks how command-line arguments become pass settings, from the raw switches to the word that
 * names the mode. The parser tests hand argument lists to ParseOnlineSwitches and compare the
 * structure it returns. The later tests start from a mode and an argument directly, so they do not
 * depend on the parser.
 */
#include "session/command_line.h"

#include <gtest/gtest.h>

#include "session/scratch_dir.h"

namespace kv {
namespace {

TEST(CommandLine, SwitchTable) {
  // The mode and the argument are set independently: /F fills the argument even without a pass
  // switch, so "/Fone", "/Ftwo" stays Manual with "two".
  struct Case {
    std::vector<std::string> args;
    PassMode mode;
    std::string argument;
  } cases[] = {
      {{}, PassMode::Manual, ""},
      {{"/P1"}, PassMode::Auto1, ""},
      {{"-p2"}, PassMode::Auto2, ""},
      {{"/PS1", "/FIbmNet"}, PassMode::SingleForum1, "IbmNet"},
      {{"/ps2"}, PassMode::SingleForum2, ""},
      {{"/PP"}, PassMode::Profile, ""},
      {{"/PM"}, PassMode::Mail, ""},
      {{"/PC", "/F./My Pass.scr"}, PassMode::Custom, "./My Pass.scr"},
      {{"/PL"}, PassMode::Services, ""},
      {{"/P1", "/PM"}, PassMode::Mail, ""},          // the last pass switch wins
      {{"/PX"}, PassMode::Manual, ""},               // unknown letter
      {{"/P"}, PassMode::Manual, ""},
      {{"/P1", "/PS"}, PassMode::Auto1, ""},         // S without 1 or 2 leaves it
      {{"/P2", "/PS3"}, PassMode::Auto2, ""},
      {{"P1", "+P1", "/", "x"}, PassMode::Manual, ""},  // not switches
      {{"/Fone", "/Ftwo"}, PassMode::Manual, "two"},
      {{"/F"}, PassMode::Manual, ""},
  };
  for (const auto& c : cases) {
    OnlineSwitches sw = ParseOnlineSwitches(c.args);
    // The first row has no arguments, so args[0] may only be read after the empty check.
    std::string label = c.args.empty() ? "(none)" : c.args[0];
    EXPECT_EQ(sw.passMode, c.mode) << label;
    EXPECT_EQ(sw.passArgument, c.argument) << label;
  }
}

TEST(CommandLine, FlagsAndConfigurationSwitches) {
  OnlineSwitches none = ParseOnlineSwitches({"/Q", "/Z9"});
  EXPECT_FALSE(none.noDial || none.sessionLog || none.option4 || none.monoDisplay || none.extendedLines);
  EXPECT_FALSE(none.videoAdapter.has_value());

  // Slash and dash, upper and lower case are mixed here because the parser accepts them alike.
  OnlineSwitches all = ParseOnlineSwitches({"/n", "-S", "/4", "/m", "/5"});
  EXPECT_TRUE(all.noDial);
  EXPECT_TRUE(all.sessionLog);
  EXPECT_TRUE(all.option4);
  EXPECT_TRUE(all.monoDisplay);
  EXPECT_TRUE(all.extendedLines);

  // The adapter is the letter's distance from A in either case, so k gives 10 and Z gives 25. '@'
  // comes just before A in ASCII and must not slip through as -1. An empty optional means no
  // adapter was chosen, which differs from adapter 0.
  struct {
    const char* arg;
    std::optional<uint8_t> adapter;
  } video[] = {{"/V", std::nullopt}, {"/VA", 0}, {"/vk", 10}, {"/VZ", 25}, {"/V1", std::nullopt},
               {"/V@", std::nullopt}};
  for (const auto& v : video) EXPECT_EQ(ParseOnlineSwitches({v.arg}).videoAdapter, v.adapter) << v.arg;
  EXPECT_EQ(ParseOnlineSwitches({"/VA", "/VC"}).videoAdapter, 2);
}

TEST(CommandLine, PassArgumentKeepsUpTo79CharactersAndReportsMore) {
  std::string path = "/home/user/kivra/passes/" + std::string(50, 'p') + ".scr";  // 78 characters
  OnlineSwitches sw = ParseOnlineSwitches({"/PC", "/F" + path});
  EXPECT_EQ(sw.passArgument, path);
  EXPECT_FALSE(sw.passArgumentTooLong);

  // Beyond 40 characters the switch letter still counts, the argument is whole.
  std::string exact(79, 'a');
  sw = ParseOnlineSwitches({"/F" + exact});
  EXPECT_EQ(sw.passArgument, exact);
  EXPECT_FALSE(sw.passArgumentTooLong);

  // 81 characters follow /F: the first 79 are kept, "bc" is lost and the flag says so. Exactly 79
  // does not set it.
  sw = ParseOnlineSwitches({"/F" + exact + "bc"});
  EXPECT_EQ(sw.passArgument, exact);
  EXPECT_TRUE(sw.passArgumentTooLong);

  // A switch after a long parameter is read normally.
  sw = ParseOnlineSwitches({"/X" + std::string(60, 'x'), "/P1"});
  EXPECT_EQ(sw.passMode, PassMode::Auto1);
}

TEST(CommandLine, ResolvingThePassArgument) {
  test::ScratchDir dir;
  test::WriteFile("mypass.scr", "");
  // The file exists in lower case only, so a match returns the name as it is on disk, with the
  // directory part kept. A name without a match comes back instead of an empty string.
  EXPECT_EQ(ResolvePassArgument(PassMode::Custom, "MYPASS.SCR"), "mypass.scr");
  EXPECT_EQ(ResolvePassArgument(PassMode::Custom, dir.Path() + "/MyPass.Scr"), dir.Path() + "/mypass.scr");
  EXPECT_EQ(ResolvePassArgument(PassMode::Custom, "missing.scr"), "missing.scr");
  // A forum name is not a file: it is just turned to upper case.
  EXPECT_EQ(ResolvePassArgument(PassMode::SingleForum1, "ibmnet"), "IBMNET");
  EXPECT_EQ(ResolvePassArgument(PassMode::Manual, ""), "");
}

TEST(CommandLine, ModeWords) {
  EXPECT_EQ(PassModeWord(PassMode::Auto1, ""), "AUTO_1");
  // A single-forum pass shares the word of the automatic pass with its number, and its argument is
  // not shown.
  EXPECT_EQ(PassModeWord(PassMode::SingleForum1, "X"), "AUTO_1");
  EXPECT_EQ(PassModeWord(PassMode::Auto2, ""), "AUTO_2");
  EXPECT_EQ(PassModeWord(PassMode::SingleForum2, ""), "AUTO_2");
  EXPECT_EQ(PassModeWord(PassMode::Profile, ""), "PROFILE");
  EXPECT_EQ(PassModeWord(PassMode::Mail, ""), "MAIL");
  EXPECT_EQ(PassModeWord(PassMode::Custom, "NIGHT.SCR"), "CUSTOM(NIGHT.SCR)");
  EXPECT_EQ(PassModeWord(PassMode::Services, ""), "SPECIAL");
  EXPECT_EQ(PassModeWord(PassMode::Manual, ""), "MANUAL");
}

}  // namespace
}  // namespace kv
