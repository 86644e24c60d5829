// The interpreter on the session rig: each command reaches its step through
// the pass-step table (recorders here), the in-forum gates, EN, the screen
// commands and PRO, the unknown-command box, the error label's hook, and
// runs inside runs and under an abort, which leave the outer state as it
// was.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datafiles/forum_database.h"
#include "passes/pass_state.h"
#include "passes/pass_steps.h"
#include "passes/step.h"
#include "scripts/interpreter.h"
#include "session/capture.h"
#include "session/manual_terminal.h"
#include "session/rig.h"
#include "session/scratch_dir.h"
#include "session/session_window.h"
#include "tests/scripts/recording_steps.h"

namespace kv {
namespace {

// A BIOS keystroke: scan code 1Ch in the high byte, CR in the low one.
constexpr uint16_t kEnterKey = 0x1C0D;

// Runs scripts on the session rig with recorders in place of the steps. They all append to the one
// calls list, so a test can compare order as well as arguments. The list carries over between runs
// in a test unless the test clears it.
class ScriptRunTest : public ::testing::Test {
 protected:
  ScriptRunTest() {
    rig.host().SetCarrier(true);
    rig.session().parts.runScript = RunScript;
    // With terminalScript set, the terminal step runs that script in the same window, which gives
    // a run inside a run. The inner result is noted once the inner run has ended.
    rig.session().parts.manualTerminal = [this](SessionWindow& w) {
      calls.push_back("ManualTerminal");
      if (!terminalScript.empty()) calls.push_back(w.RunScript(terminalScript) ? "inner true" : "inner false");
    };
    test::RecordPassSteps([this](const std::string& call) { calls.push_back(call); });
    // Set after RecordPassSteps so that this version is the one in force. Only the upper-case
    // IBMNET is entered, and its visit is based in the scratch directory, where a test can put
    // IBMNET.SEC.
    ThePassSteps().goForum = [this](SessionWindow&, std::string_view id) {
      calls.push_back("GoForum(" + std::string(id) + ")");
      if (id != "IBMNET") return EntryResult::NotEntered;
      BeginForumVisit(dir.Path() + "/IBMNET");
      return EntryResult::InForum;
    };
  }

  // Writes the script and runs it with the abort point armed.
  bool Run(const std::string& text, const std::string& name = "T.SCR") {
    test::WriteFile(dir.Path() + "/" + name, text);
    // Stays false when an abort leaves RunScript before it returns. The member left tells that
    // from a run that ended as false: it is 1 after an abort and 0 otherwise.
    bool result = false;
    left = rig.Armed([&] { result = rig.window().RunScript(dir.Path() + "/" + name); });
    return result;
  }

  test::ScratchDir dir;
  test::SessionRig rig;
  std::vector<std::string> calls;
  std::string terminalScript;
  int left = 0;
};

using Calls = std::vector<std::string>;

TEST_F(ScriptRunTest, ForumCommandsCallTheirStepsOnlyInAForum) {
  const std::string script =
      "SP\r\nRN 1,2\r\nRW\r\nSW\r\nSS 3\r\nUL\r\nDL\r\nDL FILE.ZIP\r\nQS 4\r\nGE\r\nNA\r\nVU\r\nVU V.GIF\r\n"
      "SL\r\nSL \"1;2 U\"\r\nSH 1 2\r\nSO\r\nAN\r\nAN \" 1, 3 \"\r\nDE\r\nHMN 123\r\nHMN\r\nDOW\r\nDOW D.ZIP\r\n";
  EXPECT_TRUE(Run(script));
  EXPECT_EQ(calls, Calls{}) << "outside a forum nothing runs";

  ThePassState().scriptInForum = true;
  EXPECT_TRUE(Run(script));
  // VU, AN and DOW without an argument add no call, while DL, SL and HMN without one have a
  // meaning of their own. SL turns the U after its sections into "new only", SH drops the blank in
  // "1 2", and AN keeps the blanks inside its quotes.
  EXPECT_EQ(calls, (Calls{"SendForumReplies", "ReadNewMessages(1,2)", "ScanOrReadWaiting(read)", "ScanOrReadWaiting(scan)", "SelectSections(3)",
                          "UploadRequests", "DownloadRequests", "DownloadOne(FILE.ZIP)", "GetQuickScan(4)",
                          "RunRequestFile(GET)", "GetSectionNames", "DownloadOneVu(V.GIF)", "ScanLibraries(long, ALL)",
                          "ScanLibraries(long, new only, 1;2)", "ScanLibraries(short, 12)", "SetForumOptions", "GetAnnouncements( 1, 3 )", "DeleteRequests",
                          "SetHighMessage(123)", "SetHighLatest", "DownloadOne(D.ZIP)"}));
  EXPECT_TRUE(ThePassState().scriptInForum) << "a run does not reset it";
}

TEST_F(ScriptRunTest, ServiceCommandsRunAnywhereAndGoLeavesTheForum) {
  ThePassState().scriptInForum = true;
  EXPECT_TRUE(Run("PR\r\nFNU\r\nCAP\r\nCAP ON LOG.TXT/O\r\nGWM 5\r\nGWM 5 3\r\nGWM 7 x\r\nGWM x 3\r\n"
                  "SCR 30\r\nCHA 1 new\r\nFMA 2\r\nFMB 3\r\nHOL 4\r\nGO\r\nTE\r\nGO  \"cis:\" news\r\n"));
  // GWM needs a number first, so "x 3" adds no call; a second argument that is missing or not a
  // number counts as 0. GO joins its quoted and bare pieces into cis:news, and GO alone adds no
  // call.
  EXPECT_EQ(calls, (Calls{"ProfilePass", "FetchForumIndex", "CaptureCommand(ON LOG.TXT/O)",
                          "GetWeatherMap(5, 0)", "GetWeatherMap(5, 3)", "GetWeatherMap(7, 0)", "Scrub(30)", "ChangeSubject(1 new)", "ReadActionFma(2)",
                          "ReadActionFmb(3)", "HoldMessage(4)", "ManualTerminal", "GoService(cis:news)"}));
  EXPECT_FALSE(ThePassState().scriptInForum);
}

TEST_F(ScriptRunTest, EnterForumSetsTheForumStateFromTheEntry) {
  // A current forum is set first so that the failed entry can be seen to clear it.
  ForumNodeList().clear();
  ForumNodeList().emplace_back();
  SetCurrentForum(&ForumNodeList().back());
  rig.window().SetTerminalAfterForum(true);
  EXPECT_TRUE(Run("EN closed\r\nQS 1\r\n"));
  // The id is passed on in upper case. The terminal asked for after a forum comes before the next
  // entry is tried, and QS is skipped because that entry failed.
  EXPECT_EQ(calls, (Calls{"ManualTerminal", "GoForum(CLOSED)"}));
  EXPECT_EQ(CurrentForum(), nullptr);
  EXPECT_FALSE(ThePassState().scriptInForum);

  calls.clear();
  rig.window().SetTerminalAfterForum(false);
  EXPECT_TRUE(Run("ENTER ibmnet\r\nNA\r\nQS 1\r\n"));
  EXPECT_EQ(calls, (Calls{"GoForum(IBMNET)", "GetSectionNames", "GetQuickScan(1)"}))
      << "the section names once, as the SEC file is missing";
  EXPECT_EQ(rig.window().ForumLabel(), "IBMNET");
  EXPECT_TRUE(TheForumVisit().sectionsFetched);

  calls.clear();
  test::WriteFile(dir.Path() + "/IBMNET.SEC", "0 General\r\n");
  EXPECT_TRUE(Run("EN IBMNET\r\n"));
  EXPECT_EQ(calls, (Calls{"GoForum(IBMNET)"}));
}

TEST_F(ScriptRunTest, LineCommandsSendWaitAndPause) {
  rig.EchoHost();
  rig.HostSendsAt(5000, "Password:");
  const int64_t start = rig.Now();
  EXPECT_TRUE(Run("SEN \"ab\"x41^M\r\nUSE 'raw'\r\nLSE\r\nULS \"line\"\r\nWAI \"Password:\"\r\nDELETE 36\r\n"
                  "DEL \"36\"\r\nDEL -5\r\nTIM 7\r\nTIM \"9\"\r\nBRE\r\n"));
  // x41 is the character A and ^M is a CR. USE and LSE together give "raw" and one CR, while ULS
  // ends its own line.
  EXPECT_EQ(rig.HostReceived(), "abA\rraw\rline\r");
  // DEL counts in eighteenths of a second, so 36 is 2000 ms on top of the 5000 ms until the
  // password prompt. This is a lower bound and does not fix what the quoted and negative delays
  // add.
  EXPECT_GE(rig.Now() - start, 5000 + 36 * 1000 / 18);
  EXPECT_EQ(rig.window().WaitTimeout(), 7) << "TIM reads its argument raw";
}

TEST_F(ScriptRunTest, AnEchoSendOf255CharactersCompletes) {
  rig.EchoHost();
  // $1 and $2 join to 127 + 128 = 255 characters. "done" arriving after them shows that the echo
  // send ended and the script went on.
  const std::string x(127, 'x');
  EXPECT_TRUE(Run("SET $1 \"" + x + "\"\r\nSET $2 \"" + x + "y\"\r\nSEN $1$2\r\nULS \"done\"\r\n"));
  EXPECT_EQ(rig.HostReceived(), x + x + "y" + "done\r");
}

TEST_F(ScriptRunTest, FilesCaptureHeaderAndPictureName) {
  test::WriteFile(dir.Path() + "/OLD.TXT", "x");
  ASSERT_TRUE(OpenCapture(dir.Path() + "/CAP.TXT", true, true));
  EXPECT_TRUE(Run("ERA " + dir.Path() + "/OLD.TXT\r\nERA " + dir.Path() + "/NONE.TXT\r\nWMH\r\nGIF weather\r\n"));
  OpenCapture("", false, false);
  EXPECT_FALSE(test::Exists(dir.Path() + "/OLD.TXT"));
  EXPECT_EQ(test::ReadFile(dir.Path() + "/CAP.TXT"),
            "Date:  05-Mar-93 07:04:09\r\nFrom:  Kivra!\r\nSubj:  Dummy Header\r\n\r\n");
  EXPECT_EQ(rig.session().gifSaveName, "weather.GIF");
  EXPECT_TRUE(Run("GIF MAP.PCX\r\n"));
  EXPECT_EQ(rig.session().gifSaveName, "MAP.PCX");
  EXPECT_TRUE(Run("GIF " + std::string(80, 'n') + "\r\n"));
  EXPECT_EQ(rig.session().gifSaveName, "MAP.PCX") << "a name too long is not cut to another file";
}

TEST_F(ScriptRunTest, PromptReadsALineFromTheKeyboard) {
  ASSERT_TRUE(rig.UseKeyScript("ab<BS>c<Enter>-12<Enter>zz"));
  // The backspace leaves "ac" in $1, and "zz" has no Enter. The last line shows $4 only if #2
  // holds -12, so finding "[aczz]" checks all three prompts.
  EXPECT_TRUE(Run("PRO $1 \"Name?\"\r\nPRO #2 \"Number?\"\r\nPRO $3 \"More?\"\r\nSET $4 \"[\"$1$3\"]\"\r\n"
                  "IF #2 = \"-12\" LWR $4\r\n"));
  const std::string shown = rig.screen().DumpText();
  EXPECT_NE(shown.find("Name? ac"), std::string::npos) << shown;
  EXPECT_NE(shown.find("Number? -12"), std::string::npos) << shown;
  EXPECT_NE(shown.find("[aczz]"), std::string::npos) << "keys that run out end the line: " << shown;
}

TEST_F(ScriptRunTest, AnUnknownWordShowsABoxThatClosesAfter30Seconds) {
  const int64_t start = rig.Now();
  EXPECT_TRUE(Run("FROB the widget\r\nULS \"after\"\r\n"));
  EXPECT_GE(rig.Now() - start, 30000);
  EXPECT_EQ(rig.HostReceived(), "after\r");
  EXPECT_NE(test::ReadFile(dir.Path() + "/MAR-93.LOG").find("*Script: Inknown command \"FROB the widget\""),
            std::string::npos);

  // Queued before the run, so the key is already waiting when the box opens.
  rig.Key(kEnterKey);
  const int64_t again = rig.Now();
  EXPECT_TRUE(Run("FROB\r\n"));
  EXPECT_LT(rig.Now() - again, 1000) << "a key closes it at once";
}

TEST_F(ScriptRunTest, UnhandledCodesLeaveForTheErrorLabel) {
  // With no error label, a code that is not handled ends the run as false. With one, the run goes
  // on at the label and can end as true; a label that is not in the script gives false again. The
  // host's bytes are those of all three runs.
  EXPECT_FALSE(Run("JU\r\nULS \"never\"\r\n"));
  EXPECT_TRUE(Run("ONE handler\r\nRT\r\nULS \"never\"\r\nhandler:\r\nULS \"handled\"\r\n"));
  EXPECT_FALSE(Run("ONE nowhere\r\nPUR\r\nULS \"never\"\r\n"));
  EXPECT_EQ(rig.HostReceived(), "handled\r");
}

TEST_F(ScriptRunTest, AWaitThatKeepsTimingOutGoesToTheSessionsQuestion) {
  // Three GOSUBs to the label in one wait; the fourth time-out asks the
  // hook from before the run.
  int asked = 0;
  rig.window().SetTimeoutHook([&](SessionWindow&) { return ++asked == 1; });
  const int64_t start = rig.Now();
  EXPECT_FALSE(Run("TIM 5\r\nONE handler\r\nWAI \"never\"\r\nEND\r\nhandler:\r\nRET\r\n"));
  EXPECT_EQ(left, 1);
  EXPECT_EQ(asked, 1);
  // Four time-outs of 5 s make 20 s; a fifth would reach 25 s. The hook's true means abort, hence
  // left is 1.
  EXPECT_GE(rig.Now() - start, 20000);
  EXPECT_LT(rig.Now() - start, 25000);
}

TEST_F(ScriptRunTest, AnErrorLabelThatIsMissingStopsTheRunAndAsksTheSession) {
  int asked = 0;
  rig.window().SetTimeoutHook([&](SessionWindow&) {
    ++asked;
    return false;
  });
  // Time-outs fall at about 5 s and 10 s, and the text comes at 12 s, before a third. The hook
  // answers false, so the wait goes on and there is no abort, yet the run ends as false.
  rig.HostSendsAt(12000, "late");
  EXPECT_FALSE(Run("TIM 5\r\nONE nowhere\r\nWAI \"late\"\r\nULS \"never\"\r\n"));
  EXPECT_EQ(left, 0);
  EXPECT_EQ(asked, 1) << "the first time-out's GOSUB failed, the second went to the session";
  EXPECT_EQ(rig.HostReceived(), "") << "the run stopped before its next line";
}

TEST_F(ScriptRunTest, TheErrorHookWorksOnTheRunThatInstalledIt) {
  rig.EchoHost();
  // The inner wait times out at about 10 s, just before this text arrives. The outer script runs
  // its handler only when the terminal step has returned, so "inner done" comes before "handler";
  // RET then leads back to the line after TE.
  rig.HostSendsAt(11000, "ready");
  terminalScript = dir.Path() + "/INNER.SCR";
  test::WriteFile(terminalScript, "ULS \"inner\"\r\nWAI \"ready\"\r\nULS \"inner done\"\r\n");
  EXPECT_TRUE(Run("TIM 10\r\nONE handler\r\nTE\r\nULS \"outer done\"\r\nEND\r\nhandler:\r\nULS \"handler\"\r\nRET\r\n"));
  // The inner script's wait timed out while the outer one had the label:
  // the outer run went to its handler, the inner one went on waiting.
  EXPECT_EQ(rig.HostReceived(), "inner\rinner done\rhandler\router done\r");
  EXPECT_EQ(calls, (Calls{"ManualTerminal", "inner true"}));
}

TEST_F(ScriptRunTest, ARunInsideARunLeavesTheOuterOneAsItWas) {
  int outerAsked = 0;
  rig.window().SetTimeoutHook([&](SessionWindow&) {
    ++outerAsked;
    return false;
  });
  rig.window().SetFlag(kHostTransferAllowed, false);
  terminalScript = dir.Path() + "/INNER.SCR";
  // The inner run sets its own $1 and error label, then fails at the missing GOTO label. The outer
  // run's $1 still compares equal afterwards.
  test::WriteFile(terminalScript, "SET $1 \"inner\"\r\nONE x\r\nGOTO nowhere\r\n");
  EXPECT_TRUE(Run("SET $1 \"outer\"\r\nTE\r\nIF $1 = \"outer\" ULS \"kept\"\r\n"));
  EXPECT_EQ(rig.HostReceived(), "kept\r");
  EXPECT_EQ(calls, (Calls{"ManualTerminal", "inner false"}));
  EXPECT_FALSE(rig.window().Flag(kScriptRunning));
  EXPECT_FALSE(rig.window().Flag(kHostTransferAllowed));
  ASSERT_TRUE(rig.window().CurrentTimeoutHook());
  rig.window().CurrentTimeoutHook()(rig.window());
  EXPECT_EQ(outerAsked, 1) << "the hook from before the run is back";
}

TEST_F(ScriptRunTest, AnAbortThroughARunPutsTheStateBack) {
  rig.window().SetTimeoutHook([](SessionWindow&) { return true; });
  // The session's hook answers true, so the run is left by an abort and not by a normal return.
  // The running flag and the hook must be restored on that way out too.
  EXPECT_FALSE(Run("TIM 1\r\nONE label\r\nWAI \"never\"\r\nlabel:\r\nFAIL\r\n"));
  EXPECT_EQ(left, 1);
  EXPECT_FALSE(rig.window().Flag(kScriptRunning));
  ASSERT_TRUE(rig.window().CurrentTimeoutHook());
  EXPECT_TRUE(rig.window().CurrentTimeoutHook()(rig.window())) << "the session's own hook again";
}

TEST_F(ScriptRunTest, AFileThatCannotBeLoadedChangesNothing) {
  // The stop request and a true result are set first, so that a reset made before the load fails,
  // or a result never assigned, would show.
  rig.window().SetScriptStop(true);
  bool result = true;
  rig.Armed([&] { result = rig.window().RunScript(dir.Path() + "/MISSING.SCR"); });
  EXPECT_FALSE(result);
  EXPECT_TRUE(rig.window().ScriptStop());
  EXPECT_FALSE(rig.window().Flag(kScriptRunning));
}

TEST_F(ScriptRunTest, OffRunsTheTerminalFirstWhenAskedThenLogsOffAndGoesOn) {
  rig.window().SetOnline(true);
  rig.window().SetTerminalAtEnd(true);
  EXPECT_TRUE(Run("OFF\r\nLWR \"after OFF\"\r\n"));
  EXPECT_EQ(calls, Calls{"ManualTerminal"});
  EXPECT_FALSE(rig.window().Online());
  EXPECT_EQ(rig.HostReceived().rfind("OFF\r", 0), 0u) << rig.HostReceived();
  EXPECT_NE(rig.screen().DumpText().find("after OFF"), std::string::npos);
}

TEST_F(ScriptRunTest, WriteAndClearTheWindow) {
  // WRI stays on its line and LWR ends it, so the first two pieces join.
  EXPECT_TRUE(Run("WRI \"one \"\r\nLWR \"two\"\r\nLWR \"three\"\r\n"));
  std::string shown = rig.screen().DumpText();
  EXPECT_NE(shown.find("one two"), std::string::npos) << shown;
  EXPECT_NE(shown.find("three"), std::string::npos) << shown;
  EXPECT_TRUE(Run("CLS\r\n"));
  shown = rig.screen().DumpText();
  EXPECT_EQ(shown.find("one two"), std::string::npos) << shown;
}

TEST_F(ScriptRunTest, TheManualTerminalsScriptsCommandRunsAScript) {
  // The real terminal replaces the fixture's recorder. The keys give Alt-S the script's path, and
  // Esc then ends the terminal so that the call returns.
  rig.session().parts.manualTerminal = ManualTerminal;
  test::WriteFile(dir.Path() + "/MINE.SCR", "ULS \"from the terminal\"\r\n");
  ASSERT_TRUE(rig.UseKeyScript("<Alt-S>" + dir.Path() + "/MINE.SCR<Enter><Wait 1><Esc>"));
  ASSERT_TRUE(rig.Guarded([&] { ManualTerminal(rig.window()); }));
  EXPECT_EQ(rig.HostReceived(), "from the terminal\r");
}

TEST_F(ScriptRunTest, EachLineIsShownOnTheStatusLine) {
  EXPECT_TRUE(Run("DEL 1\r\n"));
  // Read after the run has ended, so the last script line must still be on the status line.
  const std::string shown = rig.screen().DumpText();
  EXPECT_NE(shown.find(" DEL 1"), std::string::npos) << shown;
}

}  // namespace
}  // namespace kv
