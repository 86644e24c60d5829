/*
 * Checks how a command line becomes a program, a tail and an argument list, without starting
 * anything. The shell is looked up in the environment first; a command then either goes whole to
 * that shell or is split at its first blank, and its tail is split into arguments. Over-long parts
 * give an error code rather than a shortened command. The tests set COMSPEC through a guard, so
 * the order in which they run does not matter.
 */
#include "shared/swap/command.h"

#include <gtest/gtest.h>

#include "shared/swap/env_guard.h"

namespace kv {
namespace {

using Args = std::vector<std::string>;

TEST(CommandShell, ComspecThenShellThenBinSh) {
  testing::EnvGuard env;
  env.Set("COMSPEC", "/opt/dos/command");
  env.Set("SHELL", "/bin/bash");
  EXPECT_EQ(CommandShell(), "/opt/dos/command");
  // An empty COMSPEC counts as unset, so the lookup moves on to SHELL.
  env.Set("COMSPEC", "");
  EXPECT_EQ(CommandShell(), "/bin/bash");
  env.Unset("COMSPEC");
  EXPECT_EQ(CommandShell(), "/bin/bash");
  env.Unset("SHELL");
  EXPECT_EQ(CommandShell(), "/bin/sh");
}

TEST(BuildSwapCommand, ShellAndDirectForms) {
  testing::EnvGuard env;
  env.Set("COMSPEC", "/bin/cmdshell");
  // The tail is the single text form and argv the split form of the same command. For "EDIT.EXE
  // A.TXT" the tail keeps its leading blank, " A.TXT", while argv holds "A.TXT" without it. An
  // empty command gives the shell alone, whatever useShell says.
  struct Case {
    const char* command;
    bool useShell;
    const char* program;
    const char* tail;
    Args argv;
  } cases[] = {
      {"", false, "/bin/cmdshell", "", {"/bin/cmdshell"}},
      {"", true, "/bin/cmdshell", "", {"/bin/cmdshell"}},
      {"DIR", true, "/bin/cmdshell", "-c DIR", {"/bin/cmdshell", "-c", "DIR"}},
      // The shell gets the command whole; it does its own parsing.
      {"ls -l | sort  > x", true, "/bin/cmdshell", "-c ls -l | sort  > x",
       {"/bin/cmdshell", "-c", "ls -l | sort  > x"}},
      {"EDIT.EXE A.TXT", false, "EDIT.EXE", " A.TXT", {"EDIT.EXE", "A.TXT"}},
      {"EDIT.EXE", false, "EDIT.EXE", "", {"EDIT.EXE"}},
      {"EDIT.EXE ", false, "EDIT.EXE", " ", {"EDIT.EXE"}},
      // The program ends at the first blank only; a tab belongs to the name.
      {"A\tB C", false, "A\tB", " C", {"A\tB", "C"}},
      {" LEAD", false, "", " LEAD", {"", "LEAD"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("command '") + c.command + "' shell " + (c.useShell ? "on" : "off"));
    SwapCommand cmd = BuildSwapCommand(c.command, c.useShell);
    EXPECT_EQ(cmd.error, 0);
    EXPECT_EQ(cmd.program, c.program);
    EXPECT_EQ(cmd.tail, c.tail);
    EXPECT_EQ(cmd.argv, c.argv);
  }
}

// Quotes group characters without ending an argument, so pre"mid dle"post is one argument. An
// empty pair of quotes still yields an empty argument, and a quote left open runs to the end of
// the tail.
TEST(SplitCommandTail, BlanksTabsAndQuotes) {
  struct Case {
    const char* tail;
    Args args;
  } cases[] = {
      {"", {}},
      {"   \t ", {}},
      {" a  b\tc ", {"a", "b", "c"}},
      {" \"two words\" x", {"two words", "x"}},
      {" pre\"mid dle\"post", {"premid dlepost"}},
      {" \"\" x", {"", "x"}},
      {" \"open to the end", {"open to the end"}},
      // Nothing a shell would expand is touched.
      {" $HOME *.txt ;rm `x`", {"$HOME", "*.txt", ";rm", "`x`"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tail);
    EXPECT_EQ(SplitCommandTail(c.tail), c.args);
  }
}

TEST(BuildSwapCommand, LongNameOrTailIsRefusedNotCut) {
  testing::EnvGuard env;
  const std::string name63(63, 'p');
  const std::string name64(64, 'p');
  // Error 3 means a program name over 63 characters, and the shell's path counts as the name when
  // the shell is used. Error 13 means a tail over 126 characters or a zero byte in the command.
  // The separating blank and the "-c " prefix count towards the tail: 1 + 125 and 3 + 123 both
  // just fit.
  struct Case {
    std::string command;
    bool useShell;
    std::string comspec;
    int error;
  } cases[] = {
      {name63, false, "/bin/sh", 0},
      {name64, false, "/bin/sh", 3},
      {name64 + " x", false, "/bin/sh", 3},
      {"P" + std::string(1, ' ') + std::string(125, 'x'), false, "/bin/sh", 0},  // tail 126
      {"P" + std::string(1, ' ') + std::string(126, 'x'), false, "/bin/sh", 13},  // tail 127
      {std::string(123, 'c'), true, "/bin/sh", 0},                              // "-c " + 123
      {std::string(124, 'c'), true, "/bin/sh", 13},
      {"", false, "/" + std::string(62, 's'), 0},
      {"", false, "/" + std::string(63, 's'), 3},
      {"DIR", true, "/" + std::string(63, 's'), 3},
      {std::string("P A\0B", 5), false, "/bin/sh", 13},
      {std::string("ECHO A\0B", 8), true, "/bin/sh", 13},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("length " + std::to_string(c.command.size()) + " shell " + c.comspec);
    env.Set("COMSPEC", c.comspec);
    EXPECT_EQ(BuildSwapCommand(c.command, c.useShell).error, c.error);
  }
}

}  // namespace
}  // namespace kv
