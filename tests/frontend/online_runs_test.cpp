// The online commands: what kvonline is given, and what the front end does
// with what kvonline left on disk. The online processor is a double that
// notes its call and edits the files as the real one would.

#include "frontend/online_runs.h"

#include <gtest/gtest.h>

#include "frontend/forum_window.h"
#include "frontend/menu_rig.h"
#include "frontend/startup.h"
#include "shared/swap/swap.h"

namespace kv {
namespace {

using testutil::MenuRig;

// kvonline's edits: KIVRA.CFG, HOSTS.DB and FORUMS.DB as it writes them.
void SetMailReceivedOnDisk(MenuRig& rig) {
  // Reads the record, changes one flag and writes it back, so the other settings survive. Config()
  // in memory is not touched: a test sees the flag there only if the front end reads the file
  // again.
  ConfigRecord c;
  ASSERT_EQ(ReadConfigFile(rig.root / "KIVRA.CFG", c), 0);
  c.SetMailReceived(true);
  ASSERT_EQ(WriteConfigFile(rig.root / "KIVRA.CFG", c), 0);
}

// Clears the pending byte of the first record only, since the offset counts from the start of the
// file. The forum list must have been saved before, or the size check fails.
void ClearPassPendingOnDisk(MenuRig& rig) {
  const std::string path = rig.hostDir + "/FORUMS.DB";
  std::string bytes = testutil::ReadFile(path);
  ASSERT_GE(bytes.size(), ForumRecord::kSize);
  bytes[forum_offset::kPassPending] = 0;
  testutil::WriteFile(path, bytes);
}

TEST(OnlineRuns, EachModeGetsItsSwitchesAsArgumentsOfTheirOwn) {
  struct Case {
    uint8_t mode;
    std::string argument;
    bool sessionLog;
    std::vector<std::string> args;
  };
  const std::string longPath = "Scripts/My Custom Passes/Weekly Round-up For The Forums.scr";
  // The session log switch comes last. Modes 2 and 3 put the forum into a second argument after
  // /F, while mode 8 has no switch of its own and hands its argument on unchanged, so "/N" with
  // the log on gives "/N", "/S".
  const Case cases[] = {
      {0, "", false, {"/P1"}},
      {1, "", true, {"/P2", "/S"}},
      {2, "IBMNET", false, {"/PS1", "/FIBMNET"}},
      {3, "IBMNET", false, {"/PS2", "/FIBMNET"}},
      {4, "", false, {"/PP"}},
      {5, "", false, {"/PM"}},
      {6, longPath, false, {"/PC", "/F" + longPath}},
      {7, "", false, {"/PL"}},
      {8, "", false, {}},
      {8, "/N", true, {"/N", "/S"}},
  };
  // The cast makes a failure print the mode as a number; a uint8_t would be printed as a
  // character.
  for (const Case& c : cases) EXPECT_EQ(OnlineArguments(c.mode, c.argument, c.sessionLog), c.args) << int(c.mode);
}

TEST(OnlineRuns, APassFileUnderTheHostDirectoryIsGivenRelativeToIt) {
  const std::string host = "/home/user/kivra/host";
  EXPECT_EQ(CustomPassArgument(host + "/Weekly.SCR", host), "Weekly.SCR");
  // A slash at the end of the directory must neither stay on the result nor cost it a character.
  EXPECT_EQ(CustomPassArgument(host + "/sub/Weekly.SCR", host + "/"), "sub/Weekly.SCR");
  EXPECT_EQ(CustomPassArgument("/elsewhere/Weekly.SCR", host), "/elsewhere/Weekly.SCR");
  EXPECT_EQ(CustomPassArgument("Weekly.SCR", host), "Weekly.SCR");
  // 75 letters and the extension make 79 characters, which still pass. The full path has 101, so
  // the length is judged after the host directory is taken off.
  const std::string name79 = std::string(75, 'p') + ".SCR";
  EXPECT_EQ(CustomPassArgument(host + "/" + name79, host), name79);
  // Outside the host directory nothing is taken off, and 11 + 79 = 90 characters are too many. The
  // empty string is the refusal.
  EXPECT_EQ(CustomPassArgument("/elsewhere/" + name79, host), "") << "too long for kvonline: refused, not cut";
}

TEST(OnlineRuns, KvonlineIsStartedFromTheHomeDirectoryWithoutAShell) {
  MenuRig rig;
  std::vector<std::string> argv;
  // The hook stands in for starting the program: it keeps the argument list and reports a start.
  SetRunDirectHook([&](const std::vector<std::string>& a, std::string_view) {
    argv = a;
    return kSwapStarted;
  });
  FrontEnd().options.fullSessionLog = true;
  RunOnlineProcessor(6, "my pass.scr");
  // The hook refers to the local argv, so it must be gone before the test returns.
  SetRunDirectHook(nullptr);
  // The blank in "my pass.scr" stays inside one argument, as no shell splits the line.
  EXPECT_EQ(argv, (std::vector<std::string>{rig.root / "home/kvonline", "/PC", "/Fmy pass.scr", "/S"}));
}

TEST(OnlineRuns, FirstPassAtStartRunsOnceAndLeavesWithoutAsking) {
  MenuRig rig;
  rig.AddForum("IBMNET", "IBM Users");
  // With the exit question switched on, its absence at the end shows that the automatic exit
  // passes it by.
  Config().SetConfirmExit(true);
  FrontEnd().options.autoFirstPass = true;
  FrontEnd().options.exitAfterPass = true;
  // No keys are given: the run has to end by itself once the pass is done.
  rig.Run("");
  ASSERT_EQ(rig.online.size(), 1u);
  EXPECT_EQ(rig.online[0].mode, 0);
  EXPECT_EQ(rig.online[0].argument, "");
  // Both sides are resolved first, so a symbolic link in the temporary path makes no difference.
  EXPECT_EQ(std::filesystem::canonical(rig.online[0].directory), std::filesystem::canonical(rig.hostDir));
  EXPECT_FALSE(rig.Called("popupYesNo(Exit Kivra?,1,0)"));
}

TEST(OnlineRuns, SecondPassAtStartWithNothingPendingSaysSoAndStays) {
  MenuRig rig;
  ForumNode& f = rig.AddForum("IBMNET", "IBM Users");
  testutil::WriteFile(f.ForumDir() + "/IBMNET.SEC", "");  // the section names are there
  FrontEnd().options.autoSecondPass = true;
  FrontEnd().options.exitAfterPass = true;
  // No pass ran, so exitAfterPass does not end the program and Alt-X has to.
  rig.Run("<Alt-X>");
  EXPECT_TRUE(rig.Called("popupError(No pending 2nd Pass operations)"));
  EXPECT_TRUE(rig.online.empty());
  // With a GET request there is work for it.
  MenuRig again;
  ForumNode& g = again.AddForum("IBMNET", "IBM Users");
  testutil::WriteFile(g.ForumDir() + "/IBMNET.SEC", "");
  // The request file under the forum's own name is what turns the same start option into a run in
  // mode 1.
  testutil::WriteFile(g.ForumDir() + "/IBMNET.GET", ";1;2\r\n");
  FrontEnd().options.autoSecondPass = true;
  again.Run("<Alt-X>");
  ASSERT_EQ(again.online.size(), 1u);
  EXPECT_EQ(again.online[0].mode, 1);
}

TEST(OnlineRuns, WithAnEmptyForumListTheOptionsStartNothing) {
  MenuRig rig;
  FrontEnd().options.autoFirstPass = true;
  FrontEnd().options.exitAfterPass = true;
  // Without a forum the first pass does not start, and leaving after it does not happen either, so
  // the keys must end the run.
  rig.Run("<Alt-X>");
  EXPECT_TRUE(rig.online.empty());
}

TEST(OnlineRuns, AfterTheFirstPassTheScreenShowsWhatKvonlineLeft) {
  MenuRig rig;
  ForumNode& f = rig.AddForum("IBMNET", "IBM Users");
  f.SetPassPending(true);
  // The mark has to be on disk as well, because the double clears it in FORUMS.DB and not in
  // memory.
  ASSERT_TRUE(SaveForumList());
  rig.Host().SetSlotPending(1, true);
  rig.Host().SetGetWhatsNew(true);
  SaveHosts();
  // Runs in place of the online processor, so its edits are on disk before the front end goes on.
  rig.kvonline = [&](int, const std::string&) {
    SetMailReceivedOnDisk(rig);
    ClearPassPendingOnDisk(rig);
    testutil::WriteFile(rig.hostDir + "/WHATSNEW.GET", "3\r\n");
  };
  // The third character of the pick line carries the pending mark; after the run the same place
  // must be blank.
  EXPECT_EQ(ForumPickLine(1)[2], '\xFD');
  // Select the forum, then the pass (Online, 1st Automated Pass).
  rig.Run("<Alt-F>S<Enter><Alt-O><Enter><Alt-X>");
  ASSERT_EQ(rig.online.size(), 1u);
  // The forum's pending mark is gone from its line, the forum found again.
  ASSERT_NE(CurrentForum(), nullptr);
  // Looked up through CurrentForum rather than f, since the run makes the front end read the list
  // again.
  EXPECT_EQ(CurrentForum()->ForumId(), "IBMNET");
  EXPECT_EQ(ForumPickLine(1)[2], ' ');
  EXPECT_EQ(MenuState().currentFileBase, rig.forumDir + "/IBMNET");
  // The host's requests cleared and saved; What's New found; the highlight
  // on Select Forum; the Mail indicator up.
  const std::string onDiskBytes = testutil::ReadFile(rig.root / "HOSTS.DB");
  // Built from the bytes of the file, so the checks below prove the save and not just the state in
  // memory.
  HostRecord onDisk(ByteView(reinterpret_cast<const uint8_t*>(onDiskBytes.data()), onDiskBytes.size()));
  EXPECT_FALSE(onDisk.SlotPending(1));
  EXPECT_FALSE(onDisk.GetWhatsNew());
  EXPECT_TRUE(MenuState().whatsNewMark);
  EXPECT_EQ(TheMainMenu().highlighted, kItemSelectForum);
  EXPECT_TRUE(Config().MailReceived());
  const testutil::View* v = testutil::ViewWith(rig.views, 22, "Mail!");
  EXPECT_NE(v, nullptr);
}

TEST(OnlineRuns, AReadMailCommandTakesTheIndicatorDown) {
  MenuRig rig;
  rig.AddForum("IBMNET", "IBM Users");
  // The double leaves both the flag and a mail file, giving the second menu command something to
  // read.
  rig.kvonline = [&](int, const std::string&) {
    SetMailReceivedOnDisk(rig);
    testutil::WriteFile(rig.hostDir + "/CISMAIL.MES", "mail\r\n");
  };
  // The mail pass (no outbox: yes to the question), then Read pending mail.
  rig.yes = true;
  // The next to last entry of the Mail menu makes the pass, and the first one reads the mail that
  // came with it.
  rig.Run("<Alt-M><End><Up><Enter><Alt-M><Home><Enter><Alt-X>");
  ASSERT_EQ(rig.online.size(), 1u);
  EXPECT_EQ(rig.online[0].mode, 5);
  EXPECT_TRUE(rig.Called("popupYesNo(No outbox mail - perform Mail pass anyway?,0,0)"));
  EXPECT_NE(testutil::ViewWith(rig.views, 22, "Mail!"), nullptr) << "shown after the run";
  EXPECT_TRUE(rig.Called("readMessages(CISMAIL.MES,none)"));
  // The views above were taken during the run, while this asks for the state at its end: shown
  // once, then taken down by the read command.
  EXPECT_FALSE(MailIndicatorWindow()->IsShown());
}

TEST(OnlineRuns, TheTerminalAndTheProfileDoNotRereadTheConfiguration) {
  struct Case {
    std::string keys;
    int mode;
    std::string argument;
  };
  const Case cases[] = {
      {"<Alt-O><End><Up><Right><Enter><Alt-X>", 8, ""},           // Auto LogOn
      {"<Alt-O><End><Up><Right><Down><Enter><Alt-X>", 8, "/N"},  // Manual
      {"<Alt-O><End><Enter><Alt-X>", 4, ""},                 // Profile Setup
  };
  // A new rig for each case keeps the files and recorded runs of one from counting in the next.
  for (const Case& c : cases) {
    MenuRig rig;
    rig.AddForum("IBMNET", "IBM Users");
    rig.yes = true;
    // The flag is set on disk in all three cases, so finding it still false in memory proves that
    // the file was not read again.
    rig.kvonline = [&](int, const std::string&) { SetMailReceivedOnDisk(rig); };
    rig.Run(c.keys);
    ASSERT_EQ(rig.online.size(), 1u) << c.keys;
    EXPECT_EQ(rig.online[0].mode, c.mode);
    EXPECT_EQ(rig.online[0].argument, c.argument);
    EXPECT_FALSE(Config().MailReceived()) << c.keys;
    EXPECT_EQ(testutil::ViewWith(rig.views, 22, "Mail!"), nullptr);
  }
}

TEST(OnlineRuns, ProfileDeclinedRunsNothing) {
  MenuRig rig;
  rig.AddForum("IBMNET", "IBM Users");
  // The same keys as the Profile Setup case above, but rig.yes is left alone, so the question does
  // not get its yes.
  rig.Run("<Alt-O><End><Enter><Alt-X>");
  EXPECT_TRUE(rig.Called("popupYesNo(This will make a Profile reconfiguration pass.  Continue?,0,0)"));
  EXPECT_TRUE(rig.online.empty());
}

TEST(OnlineRuns, ServicesOnlyNeedsARequestAndShowsNoMail) {
  MenuRig rig;
  rig.AddForum("IBMNET", "IBM Users");
  rig.Run("<Alt-O><Down><Down><Enter><Alt-X>");
  EXPECT_TRUE(rig.Called("popupError(No pending Special Service operations)"));
  EXPECT_TRUE(rig.online.empty());

  MenuRig again;
  again.AddForum("IBMNET", "IBM Users");
  // One pending slot is enough work for the services pass that was refused above.
  again.Host().SetSlotPending(0, true);
  again.kvonline = [&](int, const std::string&) { SetMailReceivedOnDisk(again); };
  again.Run("<Alt-O><Down><Down><Enter><Alt-X>");
  ASSERT_EQ(again.online.size(), 1u);
  EXPECT_EQ(again.online[0].mode, 7);
  EXPECT_TRUE(Config().MailReceived()) << "reread";
  // The flag is in memory by now, so the missing indicator comes from the kind of pass and not
  // from an old record.
  EXPECT_EQ(testutil::ViewWith(again.views, 22, "Mail!"), nullptr);
  EXPECT_FALSE(again.Host().SlotPending(0));
  EXPECT_EQ(TheMainMenu().highlighted, kItemServicesOnly);
}

TEST(OnlineRuns, ACustomPassGetsTheChosenFileWhole) {
  MenuRig rig;
  rig.AddForum("IBMNET", "IBM Users");
  // The file lies under the host directory, so the run gets only its name, with blank and letter
  // case kept.
  rig.fileChosen = rig.hostDir + "/Weekly Round-Up.Scr";
  rig.Run("<Alt-O><Down><Down><Down><Enter><Alt-X>");
  EXPECT_TRUE(rig.Called("popupFileSelect(Custom Pass file:,SCR,*.SCR)"));
  ASSERT_EQ(rig.online.size(), 1u);
  EXPECT_EQ(rig.online[0].mode, 6);
  EXPECT_EQ(rig.online[0].argument, "Weekly Round-Up.Scr");
}

TEST(OnlineRuns, TheForumPasses) {
  MenuRig rig;
  ForumNode& f = rig.AddForum("IBMNET", "IBM Users");
  testutil::WriteFile(f.ForumDir() + "/IBMNET.SEC", "");
  // 2nd pass in a forum without work: the message and no run; 1st pass: run.
  rig.Run("<Alt-F>S<Enter><Alt-F><End><Enter><Alt-F><End><Up><Enter><Alt-X>");
  EXPECT_TRUE(rig.Called("popupError(No pending pass 2 operations in this Forum)"));
  // Two passes were asked for and only one ran, because the second pass stopped at its message.
  ASSERT_EQ(rig.online.size(), 1u);
  EXPECT_EQ(rig.online[0].mode, 2);
  EXPECT_EQ(rig.online[0].argument, "IBMNET");
  EXPECT_EQ(TheMainMenu().highlighted, kItemReadForum);
  EXPECT_EQ(MenuState().currentFileBase, rig.forumDir + "/IBMNET");
}

TEST(OnlineRuns, ADamagedConfigurationAfterARunKeepsTheRecordInMemory) {
  MenuRig rig;
  rig.AddForum("IBMNET", "IBM Users");
  Config().SetConfirmExit(true);
  // Memory and disk agree before the run, so only the damage done by the double can make them
  // differ.
  WriteConfig();
  // Five bytes are too few for a configuration record, so reading it back must fail.
  rig.kvonline = [&](int, const std::string&) { testutil::WriteFile(rig.root / "KIVRA.CFG", "short"); };
  // Answers the exit question, which has to appear for the test to pass.
  rig.yes = true;
  rig.Run("<Alt-O><Enter><Alt-Q>");
  ASSERT_EQ(rig.online.size(), 1u);
  EXPECT_TRUE(Config().ConfirmExit());
  EXPECT_TRUE(rig.Called("popupYesNo(Exit Kivra?,1,0)")) << "the record in memory still asks";
}

TEST(OnlineRuns, AToggleNotWrittenYetReachesKvonline) {
  MenuRig rig;
  rig.AddForum("IBMNET", "IBM Users");
  bool pendingSeen = false;
  rig.kvonline = [&](int, const std::string&) {
    // Read while the double runs, because the front end clears the requests after a services pass
    // and a later look would find the slot empty in either case.
    const std::string onDiskBytes = testutil::ReadFile(rig.root / "HOSTS.DB");
  HostRecord onDisk(ByteView(reinterpret_cast<const uint8_t*>(onDiskBytes.data()), onDiskBytes.size()));
    pendingSeen = onDisk.SlotPending(0);
  };
  // Weather Reports toggled, then straight to Services only.
  rig.Run("<Alt-S><Down><Down><Enter><Alt-O><Down><Down><Enter><Alt-X>");
  ASSERT_EQ(rig.online.size(), 1u);
  EXPECT_TRUE(pendingSeen);
}

}  // namespace
}  // namespace kv
