// The step patterns on the session rig against a scripted far end: the
// capturing step and its cut-back rules, the request-file step with its
// end and its faults, and what an abort leaves behind.

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "datafiles/forum_database.h"
#include "passes/capture_step.h"
#include "passes/request_lines.h"
#include "passes/request_step.h"
#include "passes/step.h"
#include "passes/work_files.h"
#include "session/activity_log.h"
#include "session/capture.h"
#include "session/rig.h"
#include "session/scratch_dir.h"
#include "session/session_window.h"
#include "tests/passes/far_end.h"

namespace kv {
namespace {

constexpr uint16_t kEscKey = 0x011B;
const std::string kPrompt = "Forum !\x07";

class StepTest : public ::testing::Test {
 protected:
  // Sets up one forum and a visit whose work files lie in the scratch folder. The abort hook
  // answers yes at once, so an Esc typed by a test ends the wait without a further question.
  StepTest() : far(rig) {
    rig.host().SetCarrier(true);
    rig.window().SetAbortHook([](SessionWindow&) { return true; });
    ForumNodeList().clear();
    ForumNodeList().emplace_back();
    forum = &ForumNodeList().back();
    SetCurrentForum(forum);
    BeginForumVisit(WorkFileBase(dir.Path(), "IBMNET"));
  }
  // The open capture is shared state, and a test that aborts can leave one behind. An empty name
  // closes it here, before the scratch folder is destroyed with the members and before the next
  // test starts.
  ~StepTest() override {
    OpenCapture("", false, false);
    SetCurrentForum(nullptr);
    ForumNodeList().clear();
  }
  SessionWindow& w() { return rig.window(); }
  // The name is built on the visit begun last, so a path taken before another BeginForumVisit
  // still refers to the old visit.
  std::string File(const std::string& ext) { return *VisitWorkFile(ext); }

  test::ScratchDir dir;
  test::SessionRig rig;
  test::FarEnd far;
  ForumNode* forum = nullptr;
};

// The waiting-messages dialogue as a capturing step runs it.
bool ReadWaiting(SessionWindow& w, CaptureStep& step, EmptyCapture rule) {
  // If Begin refuses, the request has not been sent and no prompt would come, so the dialogue must
  // not go on to a wait.
  if (!step.Begin("Getting waiting messages", "MESS;REA WAI;SCR", VisitWorkFile("MES"), true)) return false;
  // Two prompts compete in one wait. "#: " is the start of a message header and gives index 1,
  // while the service prompt coming first gives 2 and means there was no message.
  w.AddPrompt("#: ", 1);
  w.AddPrompt(kServicePrompt, 2);
  uint16_t index = 0;
  w.WaitForPrompt(index);
  bool content = index == 1;
  // With a message the wait ended at its header, so the rest up to the service prompt must still
  // arrive before the capture is closed. Without one that prompt has already been used, and a
  // second wait would find nothing.
  if (content) WaitServicePrompt(w);
  step.End(content, rule);
  return true;
}

// Runs the same dialogue over what the file was before, whether a message comes, and the rule. The
// rule matters only if the file was missing or empty and nothing came: text from earlier is kept
// under either rule.
TEST_F(StepTest, AnEmptyCaptureIsCutBackByItsRule) {
  const std::string withMessage = "\r\n#: 4711 S1/General\r\nSb: Hello\r\n\r\nText.\r\n" + kPrompt;
  const std::string noMessage = "\r\nNo waiting messages.\r\n" + kPrompt;
  enum class Before { Missing, Empty, Content };
  struct Case {
    const char* name;
    Before before;
    bool message;
    EmptyCapture rule;
    bool exists;
    std::string starts;  // the file afterwards, or what it starts with when a message came
  } cases[] = {
      {"content: cut back to what it was", Before::Content, false, EmptyCapture::DeleteFile, true, "old\r\n"},
      {"content, kept rule: the same", Before::Content, false, EmptyCapture::KeepFile, true, "old\r\n"},
      {"missing before, delete rule", Before::Missing, false, EmptyCapture::DeleteFile, false, ""},
      {"missing before, keep rule: an empty file", Before::Missing, false, EmptyCapture::KeepFile, true, ""},
      {"empty before, delete rule", Before::Empty, false, EmptyCapture::DeleteFile, false, ""},
      {"empty before, keep rule", Before::Empty, false, EmptyCapture::KeepFile, true, ""},
      {"a message came: kept after the old text", Before::Content, true, EmptyCapture::DeleteFile, true, "old\r\n"},
      {"a message into a new file", Before::Missing, true, EmptyCapture::DeleteFile, true, ""},
  };
  const std::string mes = File("MES");
  for (const Case& c : cases) {
    // Each case begins without the file, so nothing from the case before can decide the result.
    std::remove(mes.c_str());
    if (c.before == Before::Empty) test::WriteFile(mes, "");
    // The text ends in two end-of-file marks that must not come back: the expected content after
    // an empty capture is "old" and its line end alone.
    if (c.before == Before::Content) test::WriteFile(mes, "old\r\n\x1a\x1a");
    far.On("MESS;REA WAI;SCR", c.message ? withMessage : noMessage);
    // The flag and the time-out are set to values the step must change. Otherwise the checks after
    // it would also pass if it did nothing.
    w().SetFlag(kHostTransferAllowed, true);
    w().SetWaitTimeout(180);
    CaptureStep step(w());
    ASSERT_EQ(rig.Armed([&] { ASSERT_TRUE(ReadWaiting(w(), step, c.rule)); }), 0) << c.name;
    // Checked apart from the content, because a missing file and an empty one both read as an
    // empty string.
    EXPECT_EQ(test::Exists(mes), c.exists) << c.name;
    std::string after = test::ReadFile(mes);
    EXPECT_EQ(after.substr(0, c.starts.size()), c.starts) << c.name;
    if (c.message) {
      EXPECT_NE(after.find("\r\n#: 4711 S1/General\r\nSb: Hello\r\n\r\nText.\r\n"), std::string::npos) << c.name;
    } else {
      // Without a message the whole file must match, so the echo and the "No waiting messages"
      // line have to be cut away again.
      EXPECT_EQ(after, c.starts) << c.name;
    }
    EXPECT_EQ(w().WaitTimeout(), kStepWaitTimeout) << c.name;
    EXPECT_FALSE(w().Flag(kHostTransferAllowed)) << c.name;
    EXPECT_FALSE(CaptureOpen()) << c.name;
  }
  EXPECT_TRUE(far.unexpected.empty());
  EXPECT_NE(rig.screen().RowText(25).find("Getting waiting messages"), std::string::npos);
}

TEST_F(StepTest, ACaptureThatCouldNotOpenNeverDeletesTheFile) {
  const std::string mhd = File("MHD");
  test::WriteFile(mhd, "");
  // The second argument is the file's size before the capture. -1 says that the capture was not
  // opened, so even an empty file under the delete rule is left alone. With 0 the same file is
  // deleted.
  CutBackEmptyCapture(mhd, -1, EmptyCapture::DeleteFile);
  EXPECT_TRUE(test::Exists(mhd));
  CutBackEmptyCapture(mhd, 0, EmptyCapture::DeleteFile);
  EXPECT_FALSE(test::Exists(mhd));
}

TEST_F(StepTest, ACaptureWhoseNameWouldBeCutIsNeverBegun) {
  // A folder name of 80 characters makes the work file's path too long. The step must refuse it
  // before it sends a line or touches the time-out, which stays at 180.
  BeginForumVisit(WorkFileBase(dir.Path() + "/" + std::string(80, 'd'), "IBMNET"));
  w().SetWaitTimeout(180);
  CaptureStep step(w());
  bool begun = true;
  EXPECT_EQ(rig.Armed([&] { begun = ReadWaiting(w(), step, EmptyCapture::DeleteFile); }), 0);
  EXPECT_FALSE(begun);
  EXPECT_EQ(rig.HostReceived(), "");
  EXPECT_FALSE(CaptureOpen());
  EXPECT_EQ(w().WaitTimeout(), 180);
}

TEST_F(StepTest, AnAbortLeavesTheCaptureTheFileAndTheTimeOutAsTheyWere) {
  const std::string mes = File("MES");
  test::WriteFile(mes, "old\r\n");
  far.On("MESS;REA WAI;SCR", "\r\nNo waiting messages.\r\n");  // the prompt never comes
  rig.KeyAt(5000, kEscKey);
  CaptureStep step(w());
  // Armed returns 1 because the abort jumps out of the wait. The step's End is then never reached,
  // which is why the time-out, the capture and the file are all found as they stood during the
  // wait.
  EXPECT_EQ(rig.Armed([&] { ReadWaiting(w(), step, EmptyCapture::DeleteFile); }), 1);
  EXPECT_EQ(w().WaitTimeout(), 0);  // not set back
  EXPECT_TRUE(CaptureOpen());       // the window closes it, not the step
  OpenCapture("", false, false);
  // Not cut back: the echo's line end, then what came.
  EXPECT_EQ(test::ReadFile(mes), "old\r\n\r\n\r\nNo waiting messages.\r\n");
}

TEST_F(StepTest, TheServicePromptIsBangAndBelOnly) {
  // Here "!" is followed by a blank, by "x" and by a line end, but never by BEL. The wait must
  // pass over all three and end only with the real prompt at 3000, which the check of the clock
  // proves.
  rig.HostSendsAt(100, "Forum ! more!x!\r\n");
  rig.HostSendsAt(3000, kPrompt);
  EXPECT_EQ(rig.Armed([&] { WaitServicePrompt(w()); }), 0);
  EXPECT_GE(rig.Now(), 3000);
}

// A GET file carried out as the request step does it (its service dialogue
// reduced to one answer per line).
int RunGetFile(SessionWindow& w, RequestFileStep& step) {
  // A file that cannot be opened returns its error here. Finish is not called, so neither the file
  // nor its pending bit changes.
  if (int rc = step.Open(work_ext::kGet)) return rc;
  TextLine line;
  while (step.Next(line)) {
    GetLine g = ClassifyGetLine(line);
    if (g.use == LineUse::Skip) continue;
    if (g.use == LineUse::Bad) {
      // Refuse records the fault in the step, so Finish below returns an error and keeps the file
      // even though it is told of success.
      step.Refuse(g.reason);
      break;
    }
    w.SendLineEcho(g.text);
    // Each request waits for its prompt before the next line is read, so an abort never finds more
    // than one request unanswered.
    WaitServicePrompt(w);
  }
  // The one place where the file is deleted and its bit cleared. The first argument says whether
  // the work succeeded, but a fault met while reading outweighs it.
  return step.Finish(true, kPendingGets);
}

TEST_F(StepTest, ARequestFileReadToItsEndIsDeletedAndItsBitCleared) {
  test::WriteFile(File("GET"), "; my requests\r\n\r\nREA 100\r\n  HI 200  \r\n");
  // Two bits are set to show that only the one named in Finish is cleared. The comment and the
  // empty line are not sent, and "  HI 200  " goes out without its blanks.
  forum->SetPendingFlags(kPendingGets | kPendingDeletes);
  far.On("REA 100", kPrompt);
  far.On("HI 200", kPrompt);
  RequestFileStep step;
  int rc = -1;
  EXPECT_EQ(rig.Armed([&] { rc = RunGetFile(w(), step); }), 0);
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(far.lines, (std::vector<std::string>{"REA 100", "HI 200"}));
  EXPECT_FALSE(test::Exists(File("GET")));
  EXPECT_EQ(forum->PendingFlags(), kPendingDeletes);

  // Only comments and empty lines: nothing sent, the file goes all the same.
  test::WriteFile(File("GET"), ";\r\n\r\n");
  forum->SetPendingFlags(kPendingGets);
  EXPECT_EQ(rig.Armed([&] { rc = RunGetFile(w(), step); }), 0);
  EXPECT_EQ(rc, 0);
  EXPECT_FALSE(test::Exists(File("GET")));
  EXPECT_EQ(forum->PendingFlags(), 0);
  // The two lines are those of the first part, so the second run has added none.
  EXPECT_EQ(far.lines.size(), 2u);
}

TEST_F(StepTest, ARequestFileThatCannotBeOpenedChangesNothing) {
  forum->SetPendingFlags(kPendingGets);
  RequestFileStep step;
  int rc = -1;
  // rc starts at -1, and the far end has no answers, so the result must come from Open before
  // anything is sent.
  rig.Armed([&] { rc = RunGetFile(w(), step); });
  EXPECT_EQ(rc, kDosFileNotFound);

  BeginForumVisit(WorkFileBase(dir.Path() + "/" + std::string(80, 'd'), "IBMNET"));
  rig.Armed([&] { rc = RunGetFile(w(), step); });
  EXPECT_EQ(rc, kNameTooLong);  // never opened under a cut name
  EXPECT_TRUE(far.lines.empty());
  EXPECT_EQ(forum->PendingFlags(), kPendingGets);
}

TEST_F(StepTest, AFaultMidFileKeepsTheFileAndItsBitAndSaysSo) {
  // The length is given because the text holds a NUL, at which a string made from the literal
  // alone would end.
  const std::string bad = std::string("REA 100\r\nREA\0 1\r\nREA 300\r\n", 25);
  test::WriteFile(File("GET"), bad);
  forum->SetPendingFlags(kPendingGets);
  far.On("REA 100", kPrompt);
  RequestFileStep step;
  int rc = -1;
  EXPECT_EQ(rig.Armed([&] { rc = RunGetFile(w(), step); }), 0);
  EXPECT_EQ(rc, kDosBadFormat);
  EXPECT_EQ(far.lines, (std::vector<std::string>{"REA 100"}));  // nothing after the bad line
  EXPECT_EQ(test::ReadFile(File("GET")), bad);
  EXPECT_EQ(forum->PendingFlags(), kPendingGets);
  EXPECT_NE(test::ReadFile(ActivityLogName())
                .find("*Request file KEPT - Error 11 reading IBMNET.GET (line 2 holds a control character)"),
            std::string::npos);

  // A read error part way: the same.
  const std::string good = "REA 100\r\nREA 200\r\nREA 300\r\n";
  test::WriteFile(File("GET"), good);
  far.On("REA 100", kPrompt);
  RequestFileStep failing;
  EXPECT_EQ(rig.Armed([&] {
              ASSERT_EQ(failing.Open(work_ext::kGet), 0);
              // The step is opened on the real file, then its reader is put on a source that fails
              // after 12 bytes. The first line takes 9 of them, so it is read whole and sent, and
              // the error falls three bytes into the second. Finish still acts on the real file.
              failing.Lines().Open(MemorySource(good, 12));  // a bad sector in the second line
              TextLine line;
              while (failing.Next(line)) {
                w().SendLineEcho(line.text);
                WaitServicePrompt(w());
              }
              rc = failing.Finish(true, kPendingGets);
            }),
            0);
  EXPECT_EQ(rc, kDosWriteFailed);
  EXPECT_EQ(test::ReadFile(File("GET")), good);
  EXPECT_EQ(forum->PendingFlags(), kPendingGets);
}

TEST_F(StepTest, AnAbortMidFileLeavesTheFileAndItsBit) {
  test::WriteFile(File("GET"), "REA 100\r\nREA 200\r\n");
  forum->SetPendingFlags(kPendingGets);
  far.On("REA 100", kPrompt);
  far.On("REA 200", "\r\nSearching...");  // the prompt never comes
  // The key comes after the second request was sent and while its prompt is missing. Finish is not
  // reached, so the first request, though already answered, stays in the file with the others.
  rig.KeyAt(5000, kEscKey);
  RequestFileStep step;
  EXPECT_EQ(rig.Armed([&] { RunGetFile(w(), step); }), 1);
  EXPECT_EQ(test::ReadFile(File("GET")), "REA 100\r\nREA 200\r\n");
  EXPECT_EQ(forum->PendingFlags(), kPendingGets);
}

TEST_F(StepTest, ADownloadFileStaysWhenNothingSucceededButItsBitIsCleared) {
  test::WriteFile(File("DL"), ";5;A.ZIP;\r\n");
  forum->SetPendingFlags(kPendingDownloads);
  RequestFileStep step;
  ASSERT_EQ(step.Open(work_ext::kDownloads), 0);
  TextLine line;
  // Reads to the end without acting on a line, so the result below rests on the false given to
  // Finish and not on a read fault.
  while (step.Next(line)) {
  }
  // Reports no error, yet treats file and bit differently: the file stays because nothing
  // succeeded, while the pending bit is cleared.
  EXPECT_EQ(step.Finish(false, kPendingDownloads), 0);
  EXPECT_TRUE(test::Exists(File("DL")));
  EXPECT_EQ(forum->PendingFlags(), 0);
}

TEST_F(StepTest, ForumVisitFlagsAndTheRecordBytes) {
  // An arrival is noted twice, in the visit and in the forum's record. Passing false takes it back
  // in both, as the quick scan shows.
  SetArrival(Arrival::NewMessages);
  SetArrival(Arrival::QuickScan);
  SetArrival(Arrival::QuickScan, false);
  TheForumVisit().readPauseChanged = true;
  EXPECT_TRUE(TheForumVisit().gotNewMessages);
  EXPECT_TRUE(forum->NewMessagesArrived());
  EXPECT_FALSE(TheForumVisit().gotQuickScan);
  EXPECT_FALSE(forum->QuickScanArrived());
  EXPECT_FALSE(forum->WaitingArrived());
  // A new visit clears the flags of the visit and changes the base of the work files, but leaves
  // the forum's record alone.
  BeginForumVisit("/f/OTHER");
  EXPECT_FALSE(TheForumVisit().gotNewMessages);
  EXPECT_FALSE(TheForumVisit().readPauseChanged);
  EXPECT_EQ(*VisitWorkFile("MES"), "/f/OTHER.MES");
  EXPECT_TRUE(forum->NewMessagesArrived());  // the record keeps what this visit found until the pass saves it
}

}  // namespace
}  // namespace kv
