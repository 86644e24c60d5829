// The scrub's report, posted through the forum's editor: the whole dialogue
// against a scripted far end, with every line the editor receives.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datafiles/forum_database.h"
#include "passes/scrub.h"
#include "passes/step.h"
#include "passes/work_files.h"
#include "session/rig.h"
#include "session/scratch_dir.h"
#include "session/session_window.h"
#include "tests/passes/far_end.h"

namespace kv {
namespace {

// Every scripted answer that hands control back to the scrub ends in "!" and BEL, because that
// pair marks the service prompt. kAsk ends with neither, so it has to be recognised as a question
// of its own.
const std::string kForumPrompt = "\r\nForum !\x07";
const std::string kAsk = "\r\nDEL or <SK>ip: ";

// Builds one message header as the scan shows it and ends it with the delete question, so a single
// answer carries both. The mark goes straight after the section name and must bring its own
// leading blank: " (H)" gives "#: 12 S3/Sales (H)". All headers share one date, which is why both
// message lines of the report show the same one.
std::string Header(int number, const std::string& mark, const std::string& subject) {
  return "\r\n#: " + std::to_string(number) + " S3/Sales" + mark + "\r\n    01-Feb-93  09:30:00\r\nSb: " + subject +
         "\r\nFr: Jane Doe 76543,210\r\nTo: Bob 7,8\r\n" + kAsk;
}

// Checks the shape only, so the test does not depend on the clock. In "01-Feb-93  09:30:00" the
// dashes are at 2 and 6, the two blanks at 9 and the colons at 13 and 16. The size test must come
// first, as it guards the indexing after it.
bool IsDateTime(const std::string& text) {
  // "dd-Mmm-yy  hh:mm:ss"
  return text.size() == 19 && text[2] == '-' && text[6] == '-' && text.substr(9, 2) == "  " && text[13] == ':' &&
         text[16] == ':';
}

class ScrubReportTest : public ::testing::Test {
 protected:
  // The forum list and the current forum are global, so the list is emptied and given one fresh
  // node before the visit begins.
  ScrubReportTest() : far(rig) {
    rig.host().SetCarrier(true);
    ForumNodeList().clear();
    ForumNodeList().emplace_back();
    SetCurrentForum(&ForumNodeList().back());
    BeginForumVisit(WorkFileBase(dir.Path(), "SALES"));
  }
  // The current forum is dropped before its node is destroyed, so the global pointer never refers
  // to a node that is gone.
  ~ScrubReportTest() override {
    SetCurrentForum(nullptr);
    ForumNodeList().clear();
  }

  test::ScratchDir dir;
  // Must stay declared before far, which is constructed from it.
  test::SessionRig rig;
  test::FarEnd far;
};

TEST_F(ScrubReportTest, TheReportIsPostedIntoItsSection) {
  far.On("OPT;PAU A;S", kForumPrompt);
  far.On("SS 3", kForumPrompt);
  far.On("MESS;SCA REV DAYS:30 PRO", Header(12, " (H)", "Keep this"));
  far.On("", Header(11, " (X)", "Read long ago"));
  // The subject holds "(X)" but the number line has no mark. Message 10 must be skipped as unread,
  // which shows that the mark is taken from the number line and not from the rest of the header.
  far.On("DEL", "\r\nMessage 11 Deleted\r\n" + Header(10, "", "Why (X) marks?"));
  far.On("", Header(9, " (X)", "Asked about"));
  // A message with replies draws a second question. The scrub answers Y, and the message still
  // counts as one deletion, giving 2 in all for messages 11 and 9.
  far.On("DEL", "\r\nThis message has 2 replies. Do you want to delete? ");
  far.On("Y", "\r\nMessage 9 Deleted\r\n" + Header(8, "", "Unread"));
  // A service prompt in place of another delete question ends the scan. M then leads back to the
  // forum prompt, where COMP can be sent.
  far.On("", "\r\nEnd of scan.\r\n\r\nMessages !\x07");
  far.On("M", kForumPrompt);
  far.On("COMP", "\r\nEnter your message; /EXIT or /POST to end.\r\n");
  far.On("/POST TO:\"Report\" SUB:\"Scrub report, sec 3\" SEC:17", "\r\nMessage #300 posted\r\n" + kForumPrompt);
  // The fields are the section to scrub, the section that gets the report and the age in days. The
  // leading semicolon makes no difference: the other test passes "1;2;7" without one.
  ASSERT_EQ(rig.Armed([&] { Scrub(rig.window(), ";3;17;30"); }), 0);

  std::vector<std::string> lines = far.lines;
  // Nine lines for the scan, then M and COMP, then 19 lines of report. This is an ASSERT because
  // the fixed indexes and iterators below would run past the end of a shorter list.
  ASSERT_EQ(lines.size(), 30u);
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 12),
            (std::vector<std::string>{"OPT;PAU A;S", "SS 3", "MESS;SCA REV DAYS:30 PRO", "", "DEL", "", "DEL", "Y", "",
                                      "M", "COMP", ""}));
  const std::string started = "  Scrub initiated in Section 3, ";
  EXPECT_EQ(lines[13].substr(0, started.size()), started);
  EXPECT_TRUE(IsDateTime(lines[13].substr(started.size()))) << lines[13];
  const std::string completed = "  Scrub completed ";
  EXPECT_EQ(lines[27].substr(0, completed.size()), completed);
  EXPECT_TRUE(IsDateTime(lines[27].substr(completed.size()))) << lines[27];
  // Once their shape is checked, the two dated lines are replaced by a fixed text, so that the
  // whole report can be compared exactly.
  lines[13] = lines[27] = "(dated)";
  // Index 11, the report's empty first line, is the end of the first comparison and the start of
  // this one. The scan runs backwards, so "from" names the last message seen (8) and "through" the
  // first (12).
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 11, lines.end()),
            (std::vector<std::string>{"",
                                      "  **Kivra Scrub Report**",
                                      "(dated)",
                                      "  Scrubbing Age: 30 days",
                                      "",
                                      "  Scrubbed from message:",
                                      "  #: 8 S3/Sales 01-Feb-93  09:30:00",
                                      "",
                                      "  through message:",
                                      "  #: 12 S3/Sales (H) 01-Feb-93  09:30:00",
                                      "",
                                      "        Forwarded:    0 message(s)",
                                      "          Deleted:    2 message(s)",
                                      "    Skipped(HOLD):    1 message(s)",
                                      "  Skipped(unrecd):    2 message(s)",
                                      "",
                                      "(dated)",
                                      "",
                                      "/POST TO:\"Report\" SUB:\"Scrub report, sec 3\" SEC:17"}));
  EXPECT_EQ(rig.window().WaitTimeout(), 180);  // the scrub sets no time-out of its own
}

TEST_F(ScrubReportTest, AScanThatShowsNothingPostsNoFromBlock) {
  TheForumVisit().readPauseChanged = true;  // set earlier in this visit: not sent again
  far.On("SS 1", kForumPrompt);
  far.On("MESS;SCA REV DAYS:7 PRO", "\r\nNo messages.\r\n\r\nMessages !\x07");
  far.On("M", kForumPrompt);
  far.On("COMP", "\r\n/EXIT to end\r\n");
  far.On("/POST TO:\"Report\" SUB:\"Scrub report, sec 1\" SEC:2", kForumPrompt);
  ASSERT_EQ(rig.Armed([&] { Scrub(rig.window(), "1;2;7"); }), 0);
  // Four lines of dialogue and 13 of report. The six lines from "Scrubbed from message:" to the
  // empty line after the "through" message are left out, so the counts follow the age and one
  // empty line directly.
  ASSERT_EQ(far.lines.size(), 17u);
  EXPECT_EQ(far.lines[0], "SS 1");
  EXPECT_EQ(far.lines[8], "");
  EXPECT_EQ(far.lines[9], "        Forwarded:    0 message(s)");
  EXPECT_EQ(far.lines[10], "          Deleted:    0 message(s)");
  EXPECT_EQ(far.lines[16], "/POST TO:\"Report\" SUB:\"Scrub report, sec 1\" SEC:2");
}

}  // namespace
}  // namespace kv
