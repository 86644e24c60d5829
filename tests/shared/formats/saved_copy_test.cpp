/*
 * Covers the copy kept of sent replies and the mark that tells where sending should resume. A
 * reply file is read, each reply is rewritten as a forum or mail message, and the result is
 * appended to the .OBS file beside it. The mark is a four-byte offset kept in a .FLG file,
 * accepted only if that file is newer than the reply file and the offset falls between two
 * replies. Golden files shared with the reply tests supply the input.
 */
#include "shared/formats/saved_copy.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/dos/clock.h"
#include "shared/formats/golden.h"
#include "shared/formats/markers.h"
#include "shared/formats/resume_mark.h"
#include "testutil/temp_dir.h"

namespace kv {
namespace {

using testutil::TempDir;

const std::string kEom(kEomMarker);
const CopyAuthor kAuthor{"John Smith", "70000,1"};
// A fixed stamp makes the copies comparable byte for byte; without one the current clock is used.
const CopyStamp kAt{"15-Mar-94", "10:31:40"};

// The same bytes go in under two names, so only the name can account for the two different forms.
TEST(SaveSentCopy, OneReplyFileGivesTheGoldenForumAndMailCopies) {
  TempDir dir;
  std::filesystem::create_directory(dir / "CISMAIL");  // a directory of that name makes nothing mail
  dir.Write("CISMAIL/IBMNET.REP", test::Golden("REPLIES.REP"));
  dir.Write("CISMAIL.REP", test::Golden("REPLIES.REP"));
  ASSERT_TRUE(SaveSentCopy(dir / "CISMAIL/IBMNET.REP", kAuthor, &kAt));
  ASSERT_TRUE(SaveSentCopy(dir / "CISMAIL.REP", kAuthor, &kAt));
  EXPECT_EQ(dir.Read("CISMAIL/IBMNET.OBS"), test::Golden("REPLIES.forum.OBS"));
  EXPECT_EQ(dir.Read("CISMAIL.OBS"), test::Golden("REPLIES.mail.OBS"));
  // The reply file itself is left as it was.
  EXPECT_EQ(dir.Read("CISMAIL.REP"), test::Golden("REPLIES.REP"));
}

TEST(SaveSentCopy, AppendsAfterTrailingCtrlZAndTakesTheClockWhenNotPinned) {
  TempDir dir;
  TestClock clock(CivilToMs(1994, 3, 15, 10, 31, 40));
  // The clock is a local variable, so it must be uninstalled before the test returns.
  SetClock(&clock);
  // The old end-of-text bytes have to go first, or the appended copy would stand behind them,
  // where a line reader no longer takes it as text.
  dir.Write("IBMNET.OBS", "old copy\r\n\x1a\x1a");
  dir.Write("IBMNET.REP", "\r\n;R 1;;Ann;Hi;2\r\nbody\r\n" + kEom + "\r\n\r\n");
  EXPECT_TRUE(SaveSentCopy(dir / "IBMNET.REP", kAuthor));
  SetClock(nullptr);
  EXPECT_EQ(dir.Read("IBMNET.OBS"),
            "old copy\r\n"
            "\r\n#: 0 S2/Saved Msg <R 1>\r\n    15-Mar-94 10:31:40\r\nSb: Hi\r\nFr: John Smith 70000,1\r\n"
            "To: Ann\r\n\r\nbody\r\n");
}

// The upload has no end line, so its copy must stop at the header. Its empty subject stays empty
// in the copy; the default "Upload: ..." of the parsed header is not used.
TEST(SaveSentCopy, AnUploadWithoutBodyNeverTakesTheNextReply) {
  TempDir dir;
  dir.Write("CISMAIL.REP", "\r\n;UPL;/u/REPORT.ZIP;70000,2;;\r\n"
                           "\r\n;;;Bob;Lunch\r\nNoon?\r\n" + kEom + "\r\n\r\n");
  ASSERT_TRUE(SaveSentCopy(dir / "CISMAIL.REP", kAuthor, &kAt));
  EXPECT_EQ(dir.Read("CISMAIL.OBS"),
            "\r\nDate:  15-Mar-94 10:31:40\r\nMsTo:  70000,2\r\nSubj:  \r\n\r\n"
            "\r\nDate:  15-Mar-94 10:31:40\r\nMsTo:  Bob\r\nSubj:  Lunch\r\n\r\nNoon?\r\n");
}

TEST(SaveSentCopy, AFileItCannotReadWholeIsNotReportedCopied) {
  TempDir dir;
  // A missing reply file leaves no empty OBS behind.
  EXPECT_FALSE(SaveSentCopy(dir / "GONE.REP", kAuthor, &kAt));
  EXPECT_FALSE(std::filesystem::exists(dir / "GONE.OBS"));
  // Bytes after the end-of-text mark: what stood before it is copied, and
  // the result says the file was not understood.
  dir.Write("IBMNET.REP", "\r\n;R 1;;Ann;Hi;2\r\nbody\r\n" + kEom + "\r\n\x1a;R 2;;Ann;More;2\r\n");
  // False does not mean that nothing was written: the first reply is in the copy, the one behind
  // the mark is not.
  EXPECT_FALSE(SaveSentCopy(dir / "IBMNET.REP", kAuthor, &kAt));
  EXPECT_NE(dir.Read("IBMNET.OBS").find("body\r\n"), std::string::npos);
  EXPECT_EQ(dir.Read("IBMNET.OBS").find("More"), std::string::npos);
}

TEST(SaveSentCopy, NamesAndTheMailTest) {
  EXPECT_EQ(SavedCopyPath("/f/IBMNET.REP"), "/f/IBMNET.OBS");
  // The dot in the directory name must not be taken for the start of an extension.
  EXPECT_EQ(SavedCopyPath("/f.d/IBMNET"), "/f.d/IBMNET.OBS");
  EXPECT_TRUE(IsMailReplyFile("/h/CISMAIL.REP"));
  EXPECT_TRUE(IsMailReplyFile("cismail.rep"));
  EXPECT_FALSE(IsMailReplyFile("/h/CISMAIL/IBMNET.REP"));
  EXPECT_EQ(SavedCopyHeader("R 5;;Ann;Hi;2", false, kAt, kAuthor),
            SavedCopyHeader(";R 5;;Ann;Hi;2", false, kAt, kAuthor));  // the ";" is optional
}

TEST(ResumeMark, WrittenWholeAndReadOnlyWhileTheReplyFileIsOlder) {
  TempDir dir;
  dir.Write("IBMNET.REP", test::Golden("REPLIES.REP"));
  dir.Write("IBMNET.FLG", "stale");
  // 194 is the offset just after the second reply's end line; the first one ends at 110.
  ASSERT_EQ(WriteResumeMark(dir / "IBMNET.FLG", 194), 0);
  EXPECT_EQ(dir.Read("IBMNET.FLG"), test::Golden("REPLIES.FLG"));
  size_t files = 0;
  // Adds 1 for each regular file; the reply file and the mark make two.
  for (auto& e : std::filesystem::directory_iterator(dir.path())) files += e.is_regular_file();
  EXPECT_EQ(files, 2u);  // no temporary file left behind
  EXPECT_EQ(WriteResumeMark(dir / "IBMNET.FLG", -1), kDosBadFormat);
  EXPECT_EQ(WriteResumeMark(dir / "NODIR/IBMNET.FLG", 4), kDosPathNotFound);

  // Times as seconds past 10:30:00.
  auto stamp = [&](const std::string& name, int seconds) {
    // Splits the seconds into minutes and seconds, so 61 becomes 10:31:01.
    testutil::SetFileTime(dir / name, 1994, 3, 15, 10, 30 + seconds / 60, seconds % 60);
  };
  // A want of -1 means there is no usable mark. The golden reply file has 390 bytes, so 390 is
  // still accepted and 391 is not. Offset 150 lies in the second header, which starts at 114, and
  // 112 is past the empty line that follows the first reply. 194 is 0xC2, so the three-byte case
  // is the same number one byte short.
  struct Case {
    const char* name;
    std::string flg;
    int repTime, flgTime;
    int32_t want;
  } cases[] = {
      {"reply file older", ResumeMarkBytes(194), 0, 60, 194},
      {"same time is not older", ResumeMarkBytes(194), 60, 60, -1},
      // Within DOS's two seconds, the file system still tells them apart.
      {"one second older", ResumeMarkBytes(194), 60, 61, 194},
      {"reply file edited since", ResumeMarkBytes(194), 120, 60, -1},
      {"three bytes", std::string("\xC2\0\0", 3), 0, 60, -1},
      {"five bytes", ResumeMarkBytes(194) + "x", 0, 60, -1},
      {"past the reply file's end", ResumeMarkBytes(391), 0, 60, -1},
      {"the very end", ResumeMarkBytes(390), 0, 60, 390},
      {"the start", ResumeMarkBytes(0), 0, 60, 0},
      {"after the first end line", ResumeMarkBytes(110), 0, 60, 110},
      // Not where a reply ends: resuming there would cut one.
      {"inside a reply", ResumeMarkBytes(150), 0, 60, -1},
      {"on an end line", ResumeMarkBytes(102), 0, 60, -1},
      {"after the empty line", ResumeMarkBytes(112), 0, 60, -1},
      {"negative", ResumeMarkBytes(-5), 0, 60, -1},
  };
  for (const Case& c : cases) {
    // The write comes before the stamps because it would set a new file time itself.
    dir.Write("IBMNET.FLG", c.flg);
    stamp("IBMNET.REP", c.repTime);
    stamp("IBMNET.FLG", c.flgTime);
    EXPECT_EQ(ReadResumeMark(dir / "IBMNET.FLG", dir / "IBMNET.REP"), c.want) << c.name;
  }
  std::filesystem::remove(dir / "IBMNET.FLG");
  EXPECT_EQ(ReadResumeMark(dir / "IBMNET.FLG", dir / "IBMNET.REP"), -1);
}

}  // namespace
}  // namespace kv
