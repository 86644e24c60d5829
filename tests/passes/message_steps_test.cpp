// The message steps against the simulated forum on the test clock: what
// each sends, the files it leaves (whole lines in order), the record bytes
// and request bits it sets, and the service's events in the transcript.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <utility>
#include <string>
#include <vector>

#include "datafiles/forum_database.h"
#include "passes/forum_entry.h"
#include "passes/message_maintenance.h"
#include "passes/message_retrieval.h"
#include "passes/pass_steps.h"
#include "passes/scrub.h"
#include "passes/step.h"
#include "session/session_window.h"
#include "session/teletype.h"
#include "session/scratch_dir.h"
#include "testutil/files.h"
#include "tests/passes/forum_world.h"

namespace kv::test {
namespace {

using hostsim::MessageSpec;

// The sender, receiver and body have to match what HeaderLines and MessageLines expect: Msg(101,
// ...) gets the body "Text of 101.", which MessageLines(101, ...) builds again from the number
// alone. The default age of one day fits the default date of HeaderLines.
MessageSpec Msg(int number, int section, const std::string& subject, int age = 1) {
  MessageSpec m;
  m.number = number;
  m.section = section;
  m.from = "Jane Doe 76543,210";
  m.to = "John Smith 70000,100";
  m.subject = subject;
  m.ageDays = age;
  m.body = {"Text of " + std::to_string(number) + "."};
  return m;
}

// The lines of a file, without their CR LF.
std::vector<std::string> Lines(const std::string& path) {
  std::string text = testutil::ReadFile(path);
  std::vector<std::string> out;
  size_t from = 0;
  for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", from)) {
    out.push_back(text.substr(from, at - from));
    from = at + 2;
  }
  // Text after the last CR LF counts as a line of its own, while a file that ends in CR LF gives
  // no extra empty line: "a\r\n\r\nb" yields "a", "" and "b". An empty string at the end of an
  // expected list therefore stands for a real blank line in the file.
  if (from < text.size()) out.push_back(text.substr(from));
  return out;
}

// What the session window shows, as one text.
struct ShownText : TeletypeScreen {
  void Put(char c) override { text += c; }
  void ClearWindow() override {}
  void ErrorBeep() override {}
  // The cursor stays at 1,1 because SetCursor and ClearWindow do nothing. The text is thus one
  // unbroken stream of characters in the order they came, which a test can search from front to
  // back.
  void GetCursor(int& column, int& row) const override { column = row = 1; }
  void SetCursor(int, int) override {}
  int Rows() const override { return 25; }
  int Columns() const override { return 80; }
  std::string text;
};

// A test calls Start once to get into the forum, then passes its steps to Run, and afterwards
// looks at the files, the forum record, SentLines and Events. The last two report only what is new
// since their previous call, so the order and number of calls decide what each expected list has
// to hold.
class MessageSteps : public ::testing::Test {
 protected:
  void Start(hostsim::ForumSpec forum) {
    std::filesystem::create_directory(world.Dir("ibmnet"));
    world.Start({forum}, {ForumRecordFor("IBMNET", world.Dir("ibmnet"))});
    w().SetPassMode(PassMode::Auto2);
    // ASSERT_EQ leaves the function it stands in and so needs one that returns void. That is why
    // Start, Run and the bodies given to Run return nothing, and why the tests carry a step's
    // result out through a captured variable.
    ASSERT_EQ(world.rig.Armed([&] { ASSERT_EQ(GoForum(w(), "IBMNET"), EntryResult::InForum); }), 0);
    // The tests compare whole files and complete lists, so the traces of entering the forum have
    // to go first: the MES file is removed, the lines typed so far are fetched and dropped, and
    // mark_ moves past the events so far. The clock moves last, so that stamps come out at a full
    // minute such as 07:05:00.
    std::filesystem::remove(File("MES"));
    world.SentLines();
    mark_ = world.rig.Transcript().size();
    world.ClockToNextMinute();
  }
  SessionWindow& w() { return world.rig.window(); }
  std::string File(const std::string& ext) { return world.Dir("ibmnet") + "/IBMNET." + ext; }
  // The service's events about the forum since the last call.
  std::vector<std::string> Events() {
    std::string t = world.rig.Transcript();
    std::string part = t.substr(mark_);
    // The mark moves to the end before the lines are looked at, so an event is reported once,
    // whether or not the caller compares it.
    mark_ = t.size();
    std::vector<std::string> out;
    size_t from = 0;
    for (size_t nl = part.find('\n'); nl != std::string::npos; nl = part.find('\n', from)) {
      std::string line = part.substr(from, nl - from);
      from = nl + 1;
      size_t at = line.find("forum IBMNET: ");
      // 14 is the length of "forum IBMNET: ", so a line with "forum IBMNET: sections 1" gives
      // "sections 1". Lines without that text, such as the bytes sent, are passed over.
      if (at != std::string::npos) out.push_back(line.substr(at + 14));
    }
    return out;
  }
  // These checks hold for each step run this way: the armed call ends with 0, the transcript has
  // no errors, and the wait timeout stands at kStepWaitTimeout afterwards. A step that sets
  // another timeout for a slow answer must put it back.
  void Run(const std::function<void()>& body) {
    ASSERT_EQ(world.rig.Armed(body), 0);
    EXPECT_TRUE(world.rig.TranscriptErrors().empty()) << world.rig.Transcript();
    EXPECT_EQ(w().WaitTimeout(), kStepWaitTimeout);
  }

  ForumWorld world;
  // Length of the transcript at the last call of Events, or at the end of Start.
  size_t mark_ = 0;
};

// The header block of a message as the service shows it (the clock of
// every test stands at 05-Mar-93, so a message a day old is dated the day
// before).
std::vector<std::string> HeaderLines(int number, const std::string& section, const std::string& subject,
                                     const std::string& date = "04-Mar-93") {
  return {"#: " + std::to_string(number) + " " + section, "    " + date + "  09:30:00", "Sb: " + subject,
          "Fr: Jane Doe 76543,210", "To: John Smith 70000,100"};
}

// One message as a capture holds it: a blank line, the five header lines, a blank line and the
// one-line body, eight lines in all. The closing blank line of a capture is not included; the
// tests add it once, after the last message.
std::vector<std::string> MessageLines(int number, const std::string& section, const std::string& subject) {
  std::vector<std::string> lines = Join({""}, HeaderLines(number, section, subject));
  return Join(lines, {"", "Text of " + std::to_string(number) + "."});
}

// An empty line opens each capture: the end of the command's echo.
const std::vector<std::string> kCaptureStart = {""};

// Only 101 waits. 102 is there so that a step reading more than the waiting messages would show up
// in the files and in the event's count.
hostsim::ForumSpec WaitingForum() {
  hostsim::ForumSpec f = MemberForum();
  MessageSpec a = Msg(101, 1, "Hello");
  a.waiting = true;
  f.messages = {a, Msg(102, 2, "Other")};
  return f;
}

TEST_F(MessageSteps, WaitingMessagesScannedThenRead) {
  Start(WaitingForum());
  // The flag chooses between the two forms: true scans the headers into MHD, false reads the full
  // messages into MES. Only the reading may mark the waiting messages as arrived, since after a
  // scan their texts have not been fetched.
  Run([&] { ScanOrReadWaiting(w(), true); });
  EXPECT_EQ(Lines(File("MHD")), Join(Join(Join(kCaptureStart, {""}), HeaderLines(101, "S1/Hardware", "Hello")), {""}));
  EXPECT_FALSE(CurrentForum()->WaitingArrived());  // headers only
  EXPECT_FALSE(TheForumVisit().gotWaitingMessages);
  EXPECT_TRUE(world.rig.ui().Shown("Scanning waiting messages"));

  Run([&] { ScanOrReadWaiting(w(), false); });
  EXPECT_EQ(Lines(File("MES")), Join(Join(kCaptureStart, MessageLines(101, "S1/Hardware", "Hello")), {""}));
  EXPECT_TRUE(CurrentForum()->WaitingArrived());
  EXPECT_TRUE(TheForumVisit().gotWaitingMessages);
  EXPECT_TRUE(world.rig.ui().Shown("Getting waiting messages"));
  EXPECT_FALSE(w().Flag(kHostTransferAllowed));

  // Nothing waits any more: the MES file is cut back to what it held, and
  // a MHD file the scan created is deleted again.
  const std::string mes = testutil::ReadFile(File("MES"));
  // With MHD gone the second scan has to create the file itself, which is the case where an empty
  // result deletes it. MES is left in place and shows the other case: a file that already had
  // content keeps it byte for byte.
  std::filesystem::remove(File("MHD"));
  Run([&] { ScanOrReadWaiting(w(), false); });
  Run([&] { ScanOrReadWaiting(w(), true); });
  EXPECT_EQ(testutil::ReadFile(File("MES")), mes);
  EXPECT_FALSE(std::filesystem::exists(File("MHD")));
  // Nothing fetched the typed lines since Start, so this list covers all four runs in order, and
  // the events below do the same.
  EXPECT_EQ(world.SentLines(),
            (std::vector<std::string>{"MESS;SCA WAI", "MESS;REA WAI;SCR", "MESS;REA WAI;SCR", "MESS;SCA WAI"}));
  EXPECT_EQ(Events(), (std::vector<std::string>{"waiting messages scanned", "1 waiting message(s) read",
                                                "0 waiting message(s) read", "waiting messages scanned"}));
}

TEST_F(MessageSteps, AnEmptyCaptureThatCouldNotOpenDeletesNothing) {
  Start(WaitingForum());
  // The MHD name is a directory: the capture cannot open it, and the step
  // must not take the -1 length for an empty file.
  std::filesystem::create_directory(File("MHD"));
  Run([&] { ScanOrReadWaiting(w(), true); });
  EXPECT_TRUE(std::filesystem::is_directory(File("MHD")));
}

TEST_F(MessageSteps, NewMessagesOfTheSections) {
  hostsim::ForumSpec f = MemberForum();
  f.messages = {Msg(99, 1, "Old"), Msg(101, 1, "Hello"), Msg(102, 2, "Other"), Msg(103, 1, "Third")};
  // With the pointer at 100, message 99 is old although it is in section 1, and 102 is new but in
  // section 2. Reading section 1 therefore brings 101 and 103 and moves the pointer to 103.
  f.highMessage = 100;
  Start(f);
  Run([&] { ReadNewMessages(w(), " 1 "); });
  EXPECT_EQ(Lines(File("MES")), Join(Join(Join(kCaptureStart, MessageLines(101, "S1/Hardware", "Hello")),
                                          MessageLines(103, "S1/Hardware", "Third")),
                                     {""}));
  EXPECT_TRUE(CurrentForum()->NewMessagesArrived());
  EXPECT_TRUE(TheForumVisit().gotNewMessages);
  EXPECT_FALSE(CurrentForum()->WaitingArrived());

  // None left: a new MES file stays, empty.
  std::filesystem::remove(File("MES"));
  // The first reading set this bit. It is cleared here so that the check below proves that an
  // empty reading does not set it again.
  SetArrival(Arrival::NewMessages, false);
  Run([&] { ReadNewMessages(w(), "d3"); });
  EXPECT_TRUE(std::filesystem::exists(File("MES")));
  EXPECT_EQ(testutil::ReadFile(File("MES")), "");
  EXPECT_FALSE(CurrentForum()->NewMessagesArrived());
  EXPECT_EQ(world.SentLines(), (std::vector<std::string>{"SS 1", "MESS;SEL;ALL;ALL;SCR;T", "SS ALL",
                                                         "MESS;SEL;ALL;ALL;SCR;T"}));
  // 102, in the section not read the first time, lies below the high
  // message pointer now.
  EXPECT_EQ(Events(), (std::vector<std::string>{"sections 1", "2 new message(s) read, high message 103",
                                                "sections ALL", "0 new message(s) read, high message 103"}));
}

TEST_F(MessageSteps, NewMessagesStopAtTheReadPause) {
  hostsim::ForumSpec f = MemberForum();
  f.messages = {Msg(101, 1, "Hello")};
  Start(f);
  test::WriteFile(File("MES"), "kept\r\n");
  Run([&] {
    // The pause makes the service stop during the reading instead of running through. The step
    // answers with "T" and has to drop what it captured, so MES is cut back to the line it held
    // before and nothing counts as arrived.
    SetReadPauseOnce(w());
    ReadNewMessages(w(), "ALL");
  });
  EXPECT_EQ(testutil::ReadFile(File("MES")), "kept\r\n");
  EXPECT_FALSE(CurrentForum()->NewMessagesArrived());
  EXPECT_EQ(world.SentLines(), (std::vector<std::string>{"OPT;PAU A;S", "SS ALL", "MESS;SEL;ALL;ALL;SCR;T", "T"}));
  EXPECT_EQ(Events(), (std::vector<std::string>{"option read pause = A", "options kept for this session",
                                                "sections ALL", "reading of new messages stopped at the pause"}));
}

TEST(SectionText, DefaultsAndCase) {
  // Blank text and the default forms become "ALL", in either case, and "d3" is treated as a
  // default too and not as section 3. Real section lists only lose the spaces around them: " 1,2 "
  // becomes "1,2".
  for (auto [in, out] : std::vector<std::pair<const char*, const char*>>{
           {"", "ALL"}, {"  ", "ALL"}, {"D", "ALL"}, {"DEFAULT", "ALL"}, {"d3", "ALL"}, {" 1,2 ", "1,2"},
           {"all", "ALL"}})
    EXPECT_EQ(SectionText(in), out) << in;
}

TEST_F(MessageSteps, QuickScanHeadersOrNoFile) {
  hostsim::ForumSpec f = MemberForum();
  f.messages = {Msg(101, 1, "Hello"), Msg(1102, 2, "Other")};
  Start(f);
  Run([&] { GetQuickScan(w(), ""); });
  EXPECT_EQ(Lines(File("QS")),
            (std::vector<std::string>{"QS in IBMNET, 07:05:00 05-Mar-93", "", "", "QuickScan of new messages", "",
                                      "101:  S1  Hello  (Jane Doe 76543,210)",
                                      "1102:  S2  Other  (Jane Doe 76543,210)", ""}));
  EXPECT_TRUE(CurrentForum()->QuickScanArrived());
  EXPECT_TRUE(TheForumVisit().gotQuickScan);
  EXPECT_TRUE(world.rig.ui().Shown("Getting QuickScan Headers"));

  Run([&] { GetQuickScan(w(), "2"); });
  EXPECT_EQ(Lines(File("QS"))[5], "1102:  S2  Other  (Jane Doe 76543,210)");

  // After the new messages are read nothing is new: no QS file at all.
  Run([&] { SetHighLatest(w()); });
  Run([&] { GetQuickScan(w(), "ALL"); });
  EXPECT_FALSE(std::filesystem::exists(File("QS")));
  EXPECT_FALSE(CurrentForum()->QuickScanArrived());
  EXPECT_FALSE(TheForumVisit().gotQuickScan);
  EXPECT_EQ(world.SentLines(), (std::vector<std::string>{"MESS;SCA QUI NEW SEC:ALL;T", "MESS;SCA QUI NEW SEC:2;T",
                                                         "HIGH;L", "MESS;SCA QUI NEW SEC:ALL;T"}));
}

TEST_F(MessageSteps, AQuickScanFileKeepsOnlyHeaderLines) {
  Start(MemberForum());
  struct Case {
    const char* text;
    bool kept;
  } cases[] = {
      {"QS in IBMNET, 07:05:00 05-Mar-93\r\n", false},
      {"QS in IBMNET, 07:05:00 05-Mar-93\r\n123: three digits\r\n", true},
      {"QS in IBMNET, 07:05:00 05-Mar-93\r\n1234567890: ten digits\r\n", false},
      {"QS\r\n1: colon at two\r\n", true},
      {"QS\r\n:1 colon first\r\n", false},
      {"QS\r\n1234567: colon at eight\r\n", true},
      {"QS\r\n12345678: colon at nine\r\n", false},
  };
  // A line counts as a header when its first colon is the second to eighth character, which allows
  // numbers of one to seven digits; the colon in the time of the title line comes too late to
  // count. The result is 0 even when the file is deleted. Kept and deleted cases alternate, so
  // each one has to change the arrival bit the previous one left.
  for (const Case& c : cases) {
    test::WriteFile(File("QS"), c.text);
    EXPECT_EQ(ValidateQuickScanFile(), 0) << c.text;
    EXPECT_EQ(std::filesystem::exists(File("QS")), c.kept) << c.text;
    EXPECT_EQ(CurrentForum()->QuickScanArrived(), c.kept) << c.text;
  }
  // Bytes after the end-of-text mark: the file stays, the headers before
  // it count.
  test::WriteFile(File("QS"), "QS\r\n12: x\r\n\x1a junk");
  EXPECT_NE(ValidateQuickScanFile(), 0);
  EXPECT_TRUE(std::filesystem::exists(File("QS")));
  EXPECT_TRUE(CurrentForum()->QuickScanArrived());
  std::filesystem::remove(File("QS"));
  EXPECT_EQ(ValidateQuickScanFile(), kDosFileNotFound);
}

TEST_F(MessageSteps, AGetFileCarriedOut) {
  hostsim::ForumSpec f = MemberForum();
  MessageSpec waiting = Msg(104, 1, "For you");
  waiting.waiting = true;
  f.messages = {Msg(101, 1, "Hello"), Msg(102, 2, "Other"), Msg(103, 1, "Third"), waiting};
  Start(f);
  // Two request bits are set so that the test can tell clearing the bit of the finished file from
  // clearing them all: after the GET file only kPendingDeletes may remain.
  CurrentForum()->SetPendingFlags(kPendingGets | kPendingDeletes);
  test::WriteFile(File("GET"),
                  "; the user's requests\r\n"
                  "\r\n"
                  "  HI 101  \r\n"
                  "MESS;DEL 102;T\r\n"
                  "mess;del 999;t\r\n"
                  "REA NUM:103\r\n"
                  "mess;sca qui new sec:1;t\r\n"
                  "MESS;REA WAI;SCR\r\n");
  // The start value is neither success nor an expected error, so a body that never ran could not
  // pass for a step that returned 0.
  int rc = -1;
  Run([&] { rc = RunRequestFile(w(), RequestFileKind::Get); });
  EXPECT_EQ(rc, 0);
  // The comment and the blank line are not sent, and "HI 101" loses its spaces. The "Y" after the
  // delete of 102 is the step's own answer to the service. No "Y" follows the delete of 999,
  // because that message does not exist.
  EXPECT_EQ(world.SentLines(), (std::vector<std::string>{"HI 101", "MESS;DEL 102;T", "Y", "mess;del 999;t",
                                                         "REA NUM:103", "mess;sca qui new sec:1;t",
                                                         "MESS;REA WAI;SCR"}));
  // The requests act on one another in file order. "HI 101" sets the pointer, so the later
  // QuickScan of section 1 lists just 103 and 104.
  EXPECT_EQ(Events(), (std::vector<std::string>{"high message 101", "message 102 deleted", "message 103 read",
                                                "QuickScan of sections 1: 2 header(s)", "1 waiting message(s) read"}));
  // The lower-case delete went out as a message command: its answer held
  // no message, so it left nothing in MES.
  EXPECT_EQ(Lines(File("MES")), Join(Join(Join(Join(kCaptureStart, MessageLines(103, "S1/Hardware", "Third")), {""}),
                                          Join(kCaptureStart, MessageLines(104, "S1/Hardware", "For you"))),
                                     {""}));
  // Unlike the file GetQuickScan makes, this one has no title line with forum and time, yet its
  // header lines are enough for it to be kept and to count as arrived.
  EXPECT_EQ(Lines(File("QS")), (std::vector<std::string>{"", "", "QuickScan of new messages", "",
                                                         "103:  S1  Third  (Jane Doe 76543,210)",
                                                         "104:  S1  For you  (Jane Doe 76543,210)", ""}));
  EXPECT_TRUE(CurrentForum()->NewMessagesArrived());
  EXPECT_TRUE(CurrentForum()->WaitingArrived());
  EXPECT_TRUE(CurrentForum()->QuickScanArrived());
  EXPECT_FALSE(std::filesystem::exists(File("GET")));
  EXPECT_EQ(CurrentForum()->PendingFlags(), kPendingDeletes);
  EXPECT_TRUE(world.rig.ui().Shown("Performing special services"));
  EXPECT_TRUE(world.rig.ui().Shown("Deleteing message"));
}

TEST_F(MessageSteps, ACmsFileWhoseScanBringsNothing) {
  Start(MemberForum());
  CurrentForum()->SetPendingFlags(kPendingCustomCmds | kPendingGets);
  test::WriteFile(File("CMS"), "MESS;SCA QUI NEW SEC:ALL;T\r\nREA NUM:5\r\n");
  int rc = -1;
  Run([&] { rc = RunRequestFile(w(), RequestFileKind::Cms); });
  EXPECT_EQ(rc, 0);
  EXPECT_FALSE(std::filesystem::exists(File("QS")));  // created by the step and empty: deleted
  EXPECT_EQ(testutil::ReadFile(File("MES")), "");     // "not found": nothing kept
  EXPECT_FALSE(CurrentForum()->QuickScanArrived());
  EXPECT_FALSE(CurrentForum()->NewMessagesArrived());
  EXPECT_FALSE(std::filesystem::exists(File("CMS")));
  EXPECT_EQ(CurrentForum()->PendingFlags(), kPendingGets);
  // A missing file: nothing sent, the bit stays.
  CurrentForum()->SetPendingFlags(kPendingCustomCmds);
  world.SentLines();
  // The first run deleted the CMS file, so this one finds none. The SentLines call before it
  // throws away the lines of the first run, which makes the empty list below meaningful.
  Run([&] { rc = RunRequestFile(w(), RequestFileKind::Cms); });
  EXPECT_EQ(rc, kDosFileNotFound);
  EXPECT_TRUE(world.SentLines().empty());
  EXPECT_EQ(CurrentForum()->PendingFlags(), kPendingCustomCmds);
}

TEST_F(MessageSteps, DeletesFromTheDltFile) {
  hostsim::ForumSpec f = MemberForum();
  f.messages = {Msg(101, 1, "Hello"), Msg(123, 1, "Gone")};
  Start(f);
  CurrentForum()->SetPendingFlags(kPendingDeletes | kPendingGets);
  // Entries that are no message number are skipped without a word: "0", "abc" and the blank line.
  // " 123 " is trimmed and deleted. 777 is asked for but does not exist, so no "Y" follows, and
  // that does not keep the file or its request bit from being cleared.
  test::WriteFile(File("DLT"), "0\r\nabc\r\n 123 \r\n\r\n777\r\n");
  int rc = -1;
  Run([&] { rc = DeleteRequests(w()); });
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(world.SentLines(), (std::vector<std::string>{"MESS;DEL 123;T", "Y", "MESS;DEL 777;T"}));
  EXPECT_EQ(Events(), (std::vector<std::string>{"message 123 deleted"}));
  EXPECT_FALSE(std::filesystem::exists(File("DLT")));
  EXPECT_EQ(CurrentForum()->PendingFlags(), kPendingGets);
  EXPECT_TRUE(world.rig.ui().Shown("Deleting messages"));

  // A file that cannot be read to its end keeps itself and its bit; what
  // came before the fault was done.
  CurrentForum()->SetPendingFlags(kPendingDeletes);
  // The end-of-text mark stands before 102, so only 101 is deleted. The file stays whole, 101
  // included, and a later run would ask for that message again.
  const std::string bad = "101\r\n\x1a 102\r\n";
  test::WriteFile(File("DLT"), bad);
  Run([&] { rc = DeleteRequests(w()); });
  EXPECT_NE(rc, 0);
  EXPECT_EQ(world.SentLines(), (std::vector<std::string>{"MESS;DEL 101;T", "Y"}));
  EXPECT_EQ(testutil::ReadFile(File("DLT")), bad);
  EXPECT_EQ(CurrentForum()->PendingFlags(), kPendingDeletes);
}

TEST_F(MessageSteps, TheHighMessagePointer) {
  hostsim::ForumSpec f = MemberForum();
  f.messages = {Msg(101, 1, "Hello"), Msg(150, 2, "Latest")};
  Start(f);
  // Through the steps' table, as the passes and scripts call them.
  Run([&] {
    // The pointer takes the number as given, even though no message 120 exists. The second step
    // leaves the choice to the service, which goes to 150, the highest message there.
    ThePassSteps().setHighMessage(w(), "120");
    ThePassSteps().setHighLatest(w());
  });
  EXPECT_EQ(world.SentLines(), (std::vector<std::string>{"HI 120", "HIGH;L"}));
  EXPECT_EQ(Events(), (std::vector<std::string>{"high message 120", "high message 150"}));
}

TEST_F(MessageSteps, ReadActions) {
  hostsim::ForumSpec f = MemberForum();
  f.messages = {Msg(101, 1, "Hello"), Msg(102, 2, "Other"), Msg(103, 1, "Third"), Msg(104, 1, "Fourth")};
  Start(f);
  Run([&] {
    // The requests are fields split by semicolons. Here the hold word comes before the message
    // number; the other actions start with the number.
    HoldMessage(w(), "KEEP;101");
    ChangeSubject(w(), "102;1;A better subject");
    ReadActionFma(w(), "103;Bob 7,8;y");
    // The empty third field is sent as "N" and the fourth as "Y". In the FMA request above, the
    // lower-case "y" asks for the original to be deleted, which sends "DEL".
    ReadActionFmb(w(), "104;Carol 9,9;;Y");
    ReadActionFma(w(), "999;Bob;Y");  // no such message: nothing after REA
  });
  // The read pause is set once, before the first action, and not again for the others. "M" goes
  // back to the menu after a hold, a subject change or the FMB forward, but not after the "DEL" of
  // 103.
  EXPECT_EQ(world.SentLines(),
            (std::vector<std::string>{"OPT;PAU A;S", "REA NUM:101", "HOLD KEEP", "M", "REA NUM:102", "CHA", "1",
                                      "A better subject", "M", "REA NUM:103", "FMA", "Bob 7,8", "DEL", "REA NUM:104",
                                      "FMB", "Carol 9,9", "N", "Y", "M", "REA NUM:999"}));
  EXPECT_EQ(Events(),
            (std::vector<std::string>{"option read pause = A", "options kept for this session", "message 101 read",
                                      "message 101 held (KEEP)", "message 102 read",
                                      "message 102 moved to section 1, subject \"A better subject\"",
                                      "message 103 read", "message 103 forwarded (FMA) to \"Bob 7,8\"",
                                      "message 103 deleted", "message 104 read",
                                      "message 104 forwarded (FMB) to \"Carol 9,9\", answers \"N\" and \"Y\""}));
  EXPECT_TRUE(TheForumVisit().readPauseChanged);
}

// The scrub's scan over held, received and unreceived messages, one of them
// with "(X)" in its subject, and a received one with replies.
hostsim::ForumSpec ScrubForum() {
  hostsim::ForumSpec f = MemberForum();
  MessageSpec held = Msg(201, 1, "Held one", 40);
  held.held = true;
  held.received = true;
  MessageSpec received = Msg(202, 1, "Read by Bob", 35);
  received.received = true;
  MessageSpec unreceived = Msg(203, 1, "Not yet read", 33);
  MessageSpec marked = Msg(204, 1, "Why (X) and (H) marks?", 32);
  MessageSpec answered = Msg(205, 1, "Has answers", 31);
  answered.received = true;
  answered.replies = 2;
  // A scan of section 1 for 30 days or older finds 201 to 205. 206 is too young and 207 is in
  // section 2.
  f.messages = {held, received, unreceived, marked, answered, Msg(206, 1, "Too young", 5),
                Msg(207, 2, "Other section", 50)};
  return f;
}

TEST_F(MessageSteps, ScrubDeletesOnlyReceivedMessages) {
  Start(ScrubForum());
  ShownText shown;
  w().SetTeletype(&shown);
  Run([&] { Scrub(w(), ";1;;30"); });  // no report section: no report
  // The scan runs backwards, from 205 to 201. 205, which has replies, gets "DEL" and "Y"; 204 and
  // 203 are unreceived and passed with an empty line; 202 gets "DEL" alone; the held 201 is passed
  // although it was received; "M" ends the scan.
  EXPECT_EQ(world.SentLines(), (std::vector<std::string>{"OPT;PAU A;S", "SS 1", "MESS;SCA REV DAYS:30 PRO", "DEL",
                                                         "Y", "", "", "DEL", "", "M"}));
  EXPECT_EQ(Events(), (std::vector<std::string>{"option read pause = A", "options kept for this session",
                                                "sections 1", "scan of messages 30 days old or older: 5",
                                                "message 205 deleted", "message 202 deleted"}));
  // The step's own lines on the screen, in order, among the service's text.
  size_t at = 0;
  for (const char* line : {"  (1 [30])", "  (Unreceived message skipped)", "  (2 [30])",
                           "  (1 - Message on HOLD skipped)"}) {
    // Each search starts where the last text was found, which is what checks the order. Once a
    // text is missing, the searches after it fail too.
    at = shown.text.find(line, at);
    EXPECT_NE(at, std::string::npos) << line << "\n" << shown.text;
  }
}

TEST(ScrubHeader, MarksAndLabelsComeFromTheLabelZoneOnly) {
  struct Case {
    const char* header;
    ScrubMark mark;
    const char* parsed;
  } cases[] = {
      {"\r\n#: 202 S1/Hardware (X)\r\n    04-Mar-93  07:05:00\r\nSb: Hi\r\nFr: A\r\n", ScrubMark::Received,
       "#: 202 S1/Hardware (X) 04-Mar-93  07:05:00"},
      {"#: 201 S1/Hardware (H)\r\nSb: Hi", ScrubMark::Held, "#: 201 S1/Hardware (H)"},
      {"#: 204 S1/Hardware\r\nSb: Why (X)?\r\nFr: (H)", ScrubMark::Unreceived, "#: 204 S1/Hardware"},
      {"ware (X)\r\n    04-Mar-93\r\nSb: cut off", ScrubMark::Unreceived, ""},  // its "#: " scrolled away
      {"#: 209 S1/Hardware (X)\r\n    no subject label", ScrubMark::Unreceived, ""},
      {"  #: 7 (P) S3/Sales  Sb: one line  ", ScrubMark::Unreceived, "#: 7 (P) S3/Sales"},
  };
  // The zone runs from "#: " to the subject label. If either is missing, the parsed line is empty
  // and the message counts as unreceived, so a header cut short never leads to a delete. Line
  // breaks and the indent after them shrink to one space, while the two spaces between date and
  // time stay.
  for (const Case& c : cases) {
    EXPECT_EQ(ScrubMarkOf(c.header), c.mark) << c.header;
    EXPECT_EQ(ParseScrubLine(c.header), c.parsed) << c.header;
  }
}

TEST(ScrubReport, BodyLines) {
  ScrubReportText r;
  r.section = "1";
  r.age = "30";
  r.startDate = "05-Mar-93";
  r.startTime = "07:05:00";
  r.endDate = "05-Mar-93";
  r.endTime = "07:06:10";
  // The scan runs backwards, so the first header seen belongs to the newest message. The report
  // turns them round: it runs from the last header, 201, through the first, 205, and prints only
  // the part before the subject.
  r.firstHeader = "#: 205 S1/Hardware (X)\r\nSb: Has answers";
  r.lastHeader = "#: 201 S1/Hardware (H)\r\nSb: Held";
  // In order: forwarded, deleted, held, unreceived. The numbers are set in four columns, which
  // 1234 fills completely.
  r.counts = {0, 2, 1, 1234};
  EXPECT_EQ(ScrubReportLines(r),
            (std::vector<std::string>{"", "  **Kivra Scrub Report**",
                                      "  Scrub initiated in Section 1, 05-Mar-93  07:05:00",
                                      "  Scrubbing Age: 30 days", "", "  Scrubbed from message:",
                                      "  #: 201 S1/Hardware (H)", "", "  through message:",
                                      "  #: 205 S1/Hardware (X)", "",
                                      "        Forwarded:    0 message(s)", "          Deleted:    2 message(s)",
                                      "    Skipped(HOLD):    1 message(s)", "  Skipped(unrecd): 1234 message(s)", "",
                                      "  Scrub completed 05-Mar-93  07:06:10", ""}));
  // No message shown: no "Scrubbed from" block.
  r.firstHeader = r.lastHeader = "";
  std::vector<std::string> lines = ScrubReportLines(r);
  // The full report has 18 lines. The block with the two headers takes six of them, blank lines
  // included, so 12 remain and the counts move up to index 5.
  EXPECT_EQ(lines.size(), 12u);
  EXPECT_EQ(lines[5], "        Forwarded:    0 message(s)");
  EXPECT_EQ(ScrubPostLine("1", "17"), "/POST TO:\"Report\" SUB:\"Scrub report, sec 1\" SEC:17");
}

TEST_F(MessageSteps, WhatsNewItemsIntoTheMailFile) {
  world.rig.fixture().whatsNewItems = {{"First item", {"One."}}, {"Second item", {"Two.", "More two."}}};
  Start(MemberForum());
  // The items are fetched in the order of the file, not of the menu. "x" is skipped, and the
  // second 1 is not fetched again, so only "2" and "1" are sent.
  test::WriteFile(world.Dir("WHATSNEW.GET"), "2\r\n 1\r\nx\r\n1\r\n");
  // The old mail file ends with an end-of-text mark. The new items must take its place, since a
  // reader that stops at the mark would never see text written behind it.
  test::WriteFile(world.Dir("CISMAIL.MES"), "old\r\n\x1a");
  int rc = -1;
  Run([&] { rc = FetchWhatsNewItems(w()); });
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(world.SentLines(), (std::vector<std::string>{"/GO CIS:NEW", "2", "1"}));
  EXPECT_EQ(Lines(world.Dir("CISMAIL.MES")),
            (std::vector<std::string>{"old", "Date:  05-Mar-93 07:05:00", "From:  Kivra!",
                                      "Subj:  What's New This Week #2", "", "", "", "Second item", "", "Two.",
                                      "More two.", "", "Date:  05-Mar-93 07:05:00", "From:  Kivra!",
                                      "Subj:  What's New This Week #1", "", "", "", "First item", "", "One.", ""}));
  EXPECT_FALSE(std::filesystem::exists(world.Dir("WHATSNEW.GET")));
}

TEST_F(MessageSteps, WhatsNewWithoutItsMenuKeepsTheFile) {
  // No items are set up here, so the step does not get the menu it waits for. It sends no item
  // number, keeps the request file for another try and creates no mail file.
  Start(MemberForum());
  test::WriteFile(world.Dir("WHATSNEW.GET"), "1\r\n");
  Run([&] { FetchWhatsNewItems(w()); });
  EXPECT_EQ(world.SentLines(), (std::vector<std::string>{"/GO CIS:NEW"}));
  EXPECT_TRUE(std::filesystem::exists(world.Dir("WHATSNEW.GET")));
  EXPECT_FALSE(std::filesystem::exists(world.Dir("CISMAIL.MES")));
}

}  // namespace
}  // namespace kv::test
