/*
 * Writes each kind of request file and reads it back with the rig's Pass helpers, so that a record
 * is accepted only if it comes back with the meaning it was given. A write checks its input before
 * it touches the file, and a refusal leaves the old bytes in place. The pending bit follows the
 * file: set after a successful write, cleared when an empty list deletes it. The tests therefore
 * compare three things, namely the bytes on disk, the values read back and the stored bits.
 */
#include "frontend/requests/request_writers.h"

#include <gtest/gtest.h>

#include "requests_rig.h"
#include "platform/dos/files.h"
#include "shared/formats/markers.h"

namespace kv {
namespace {

using testing::RequestsRig;

TEST(DownloadWriter, RoundTripsThroughThePassReaderAndSetsTheBit) {
  RequestsRig rig;
  std::vector<DownloadRequest> in = {{"007", "PROG.ZIP", "prog.zip"}, {"12", "READ.ME", ""}};
  RequestWrite w = WriteDownloadRequests(rig.Forum(), in);
  ASSERT_TRUE(w.ok) << w.message;
  // "007" is written as 7, and an empty local name still gets its separator, so the second line
  // ends in a bare ";".
  EXPECT_EQ(rig.dir.Read("IBMNET.DL"), ";7;PROG.ZIP;prog.zip\r\n;12;READ.ME;\r\n");
  std::vector<DownloadRequest> back = rig.PassDownloads();
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0].library, "7");
  EXPECT_EQ(back[0].serviceFile, "PROG.ZIP");
  EXPECT_EQ(back[0].localFile, "prog.zip");
  EXPECT_EQ(back[1].library, "12");
  EXPECT_EQ(back[1].localFile, "READ.ME");  // no local name: the service's
  EXPECT_EQ(rig.BitsOnDisk(), kPendingDownloads);

  // One more by hand keeps the others; emptied, the file and its bit go.
  ASSERT_TRUE(AppendDownloadRequest(*CurrentForum(), {"3", "MORE.TXT", "m.txt"}).ok);
  EXPECT_EQ(rig.PassDownloads().size(), 3u);
  ASSERT_TRUE(WriteDownloadRequests(*CurrentForum(), {}).ok);
  EXPECT_FALSE(rig.Exists("IBMNET.DL"));
  // File and bit must go together; a bit left behind would announce downloads that no longer
  // exist.
  EXPECT_EQ(rig.BitsOnDisk(), 0);
}

TEST(DownloadWriter, RefusesWhatThePassWouldReadOtherwiseAndKeepsTheOldFile) {
  RequestsRig rig;
  ASSERT_TRUE(WriteDownloadRequests(rig.Forum(), {{"1", "A.TXT", ""}}).ok);
  // Taken once and compared after each refusal, so even a partial rewrite by any one case would
  // show.
  const std::string before = rig.dir.Read("IBMNET.DL");
  const struct {
    DownloadRequest r;
    const char* why;
  } cases[] = {
      {{"", "A.TXT", ""}, "The library is empty"},
      {{"1a", "A.TXT", ""}, "The library must be a number"},
      {{"1234", "A.TXT", ""}, "The library is longer than 3 digits"},
      {{"1", "", ""}, "The file name is empty"},
      {{"1", "A;B", ""}, "The file name holds a \";\""},
      {{"1", std::string(80, 'X'), ""}, "The file name is longer than 79 characters"},
      {{"1", "A.TXT", "b.txt "}, "The local name begins or ends with a blank"},
      {{"1", "A.TXT", "b\x01"}, "The local name holds a control character"},
  };
  for (const auto& c : cases) {
    // A valid request stands before the bad one, so a writer that checked and wrote record by
    // record would already have replaced the file. The whole list has to be checked first.
    RequestWrite w = WriteDownloadRequests(rig.Forum(), {{"2", "OK.TXT", ""}, c.r});
    EXPECT_FALSE(w.ok) << c.why;
    EXPECT_EQ(w.message, c.why);
    EXPECT_EQ(rig.dir.Read("IBMNET.DL"), before);
  }
  // "0001234" is library 1234 to the reader: too long as well; "0012" fits.
  EXPECT_FALSE(DownloadProblem({"0001234", "A", ""}).empty());
  EXPECT_TRUE(DownloadProblem({"0012", "A", ""}).empty());
}

TEST(DownloadWriter, AFileWithALineThePassCallsBadIsNotAppendedTo) {
  RequestsRig rig;
  // The bad byte is in the line already on disk; the request to be added is fine. Appending has to
  // read the existing requests first, and it refuses instead of dropping or rewriting a line it
  // cannot accept.
  rig.dir.Write("IBMNET.DL", ";1;A\x02.TXT;\r\n");
  RequestWrite w = AppendDownloadRequest(rig.Forum(), {"1", "B.TXT", ""});
  EXPECT_FALSE(w.ok);
  EXPECT_EQ(w.message, "A download line holds a control character");
  EXPECT_EQ(rig.dir.Read("IBMNET.DL"), ";1;A\x02.TXT;\r\n");
}

TEST(AbstractWriter, RoundTripsAndRefusesLongNames) {
  RequestsRig rig;
  // Both values sit on a limit: TWELVECH.ARS is exactly 12 characters and 99999 exactly 5 digits.
  // "00005" is reduced to 5.
  ASSERT_TRUE(WriteAbstractRequests(rig.Forum(), {{"00005", "TWELVECH.ARS"}, {"99999", "X"}}).ok);
  std::vector<AbstractRequest> back = rig.PassAbstracts();
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0].library, "5");
  EXPECT_EQ(back[0].file, "TWELVECH.ARS");
  EXPECT_EQ(back[1].library, "99999");
  EXPECT_EQ(rig.BitsOnDisk(), kPendingAbstracts);
  EXPECT_EQ(AbstractProblem({"1", "THIRTEEN.ARCX"}), "The file name is longer than 12 characters");
  EXPECT_EQ(AbstractProblem({"123456", "A"}), "The library is longer than 5 digits");
  ASSERT_TRUE(WriteAbstractRequests(*CurrentForum(), {}).ok);
  EXPECT_FALSE(rig.Exists("IBMNET.SLR"));
  EXPECT_EQ(rig.BitsOnDisk(), 0);
}

// Builds a record whose description and answers are valid, so a test can spoil one part and know
// which check must answer. An empty type or service name is allowed.
UploadRecord Upload(std::string lib, std::string type, std::string name, std::string local) {
  UploadRecord r;
  r.header = {std::move(lib), std::move(type), std::move(name), std::move(local)};
  // Chosen to be awkward to read back: bytes above 7Fh, a line that starts with ";" as a header
  // does, and an empty last line that must not be lost before the marker.
  r.description = {"A tool for \x81 and \xE1 users.", ";not a header", ""};
  r.markerSeen = true;
  r.answers = {"TOOL,UTIL", "Y"};
  return r;
}

TEST(UploadWriter, RecordsRoundTripWithMarkerAndAnswers) {
  RequestsRig rig;
  std::vector<UploadRecord> in = {Upload("04", "TXT", "TOOL.ZIP", "/up/tool.zip"),
                                  Upload("4", "", "", "/up/longname.txt")};
  ASSERT_TRUE(WriteUploadRequests(rig.Forum(), in).ok);
  const std::string text = rig.dir.Read("IBMNET.UL");
  // The first header with its line end is exactly 30 characters, and "04" has become 4.
  EXPECT_EQ(text.substr(0, 30), ";4;TXT;TOOL.ZIP;/up/tool.zip\r\n");
  // The two answers follow the marker directly, and the next record's header follows them with no
  // blank line. The empty type and service name are written as empty fields; they are filled in
  // only on reading.
  EXPECT_NE(text.find(std::string(kEomMarker) + "\r\nTOOL,UTIL\r\nY\r\n;4;;;/up/longname.txt\r\n"),
            std::string::npos);
  std::vector<UploadRecord> back = rig.PassUploads();
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0].header.library, "4");
  EXPECT_EQ(back[0].header.type, "TXT");
  EXPECT_EQ(back[0].header.serviceName, "TOOL.ZIP");
  EXPECT_EQ(back[0].header.localFile, "/up/tool.zip");
  // Comparing the whole list proves that ";not a header" did not start a new record and that the
  // empty last line survived.
  EXPECT_EQ(back[0].description, in[0].description);
  EXPECT_EQ(back[0].answers, in[0].answers);
  EXPECT_EQ(back[1].header.type, "BIN");
  // The part before the dot is cut to 6 characters, so longname becomes longna and the extension
  // stays.
  EXPECT_EQ(back[1].header.serviceName, "longna.txt");  // the local name, shortened by the pass
  EXPECT_EQ(rig.BitsOnDisk(), kPendingUploads);

  std::vector<UploadRecord> loaded;
  std::string why;
  ASSERT_TRUE(LoadUploadRequests(*CurrentForum(), loaded, why)) << why;
  EXPECT_EQ(loaded.size(), 2u);
  ASSERT_TRUE(WriteUploadRequests(*CurrentForum(), {}).ok);
  EXPECT_FALSE(rig.Exists("IBMNET.UL"));
  EXPECT_EQ(rig.BitsOnDisk(), 0);
}

TEST(UploadWriter, RefusesRecordsThePassWouldSendOtherwise) {
  UploadRecord marker = Upload("1", "", "", "/a");
  // The marker stands after other text, so the check has to search within the line and not only
  // compare whole lines.
  marker.description.push_back(std::string("end ") + std::string(kEomMarker));
  UploadRecord oneAnswer = Upload("1", "", "", "/a");
  oneAnswer.answers.pop_back();
  UploadRecord longLine = Upload("1", "", "", "/a");
  // One character over the limit of 250.
  longLine.description.push_back(std::string(251, 'x'));
  const struct {
    UploadRecord r;
    const char* why;
  } cases[] = {
      {Upload("", "", "", "/a"), "The library is empty"},
      {Upload("1", "ELEVENCHARS", "", "/a"), "The file type is longer than 10 characters"},
      {Upload("1", "", "LONGNAME.TXT", "/a"), "The name on the service has more than 6 characters before its \".\""},
      {Upload("1", "", "", ""), "The local file is empty"},
      {marker, "A description line holds the end marker"},
      {oneAnswer, "An upload needs two answer lines"},
      {longLine, "A description line is longer than 250 characters"},
  };
  for (const auto& c : cases) EXPECT_EQ(UploadProblem(c.r), c.why);
}

TEST(CustomCommands, KeepTheUsersLinesAndAreDeletedWhenBlank) {
  RequestsRig rig;
  ASSERT_TRUE(WriteCustomCommands(rig.Forum(), {"; weekly", "", "REA 123", "SCA 5"}).ok);
  // The user's comment and blank line stay in the file as typed, while the reader skips both and
  // returns only the two commands.
  EXPECT_EQ(rig.dir.Read("IBMNET.CMS"), "; weekly\r\n\r\nREA 123\r\nSCA 5\r\n");
  std::vector<GetLine> back = rig.PassCommands("IBMNET.CMS");
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0].text, "REA 123");
  // The SCA line is recognised as a scan.
  EXPECT_TRUE(back[1].scan);
  EXPECT_EQ(rig.BitsOnDisk(), kPendingCustomCmds);
  // The literal is split because a hex escape takes in every hex digit after it; written in one
  // piece, the 1 would become part of the escape.
  EXPECT_FALSE(WriteCustomCommands(*CurrentForum(), {"REA\x07" "1"}).ok);
  // A line of spaces counts as blank too, so this list has nothing to send and the file is deleted
  // like an empty one.
  ASSERT_TRUE(WriteCustomCommands(*CurrentForum(), {"", "  "}).ok);
  EXPECT_FALSE(rig.Exists("IBMNET.CMS"));
  EXPECT_EQ(rig.BitsOnDisk(), 0);
}

TEST(CustomCommands, EveryBitIsItsOwn) {
  RequestsRig rig;
  ASSERT_TRUE(WriteCustomCommands(rig.Forum(), {"REA 1"}).ok);
  ASSERT_TRUE(WriteDownloadRequests(rig.Forum(), {{"1", "A", ""}}).ok);
  ASSERT_TRUE(WriteCustomCommands(rig.Forum(), {}).ok);
  // Clearing the commands must remove their own bit alone; storing a plain zero would lose the
  // download bit set just before.
  EXPECT_EQ(rig.BitsOnDisk(), kPendingDownloads);
}

TEST(WhatsNewRequest, OneItemNumberALineInTheHostDirectory) {
  RequestsRig rig;
  // Takes the host directory and no forum, so unlike the other writers it has no forum bit to set.
  ASSERT_TRUE(WriteWhatsNewRequest(rig.dir.path(), {"3", "12"}).ok);
  EXPECT_EQ(rig.dir.Read("WHATSNEW.GET"), "3\r\n12\r\n");
  EXPECT_EQ(rig.PassWhatsNew(), (std::vector<std::string>{"3", "12"}));
  std::vector<std::string> items;
  ASSERT_TRUE(LoadWhatsNewRequest(rig.dir.path(), items));
  EXPECT_EQ(items.size(), 2u);
  // Covers zero, a leading zero, a letter, an empty item and a number of ten digits. The valid "1"
  // ahead of each one would show up in the file if items were written before all were checked.
  for (const char* bad : {"0", "07", "1a", "", "1234567890"}) {
    EXPECT_FALSE(WriteWhatsNewRequest(rig.dir.path(), {"1", bad}).ok) << bad;
    EXPECT_EQ(rig.dir.Read("WHATSNEW.GET"), "3\r\n12\r\n");
  }
  ASSERT_TRUE(WriteWhatsNewRequest(rig.dir.path(), {}).ok);
  EXPECT_FALSE(rig.Exists("WHATSNEW.GET"));
}

}  // namespace
}  // namespace kv

namespace kv {
namespace {

TEST(RequestFiles, AFailedWriteIsReportedAndSetsNoBit) {
  testing::RequestsRig rig;
  // A directory where the file should be: neither the rewrite nor the
  // delete can succeed.
  ASSERT_EQ(MakeDirectory(rig.dir / "IBMNET.DL"), 0);
  RequestWrite w = WriteDownloadRequests(rig.Forum(), {{"1", "A.ZIP", ""}});
  EXPECT_FALSE(w.ok);
  // Searching backwards from position 0 can match only at the start, so this tests the prefix and
  // leaves the error number open.
  EXPECT_EQ(w.message.rfind("Error ", 0), 0u) << w.message;
  // The bit may be set only after the write has succeeded, or the forum would show work that has
  // no file behind it.
  EXPECT_EQ(rig.BitsOnDisk(), 0);

  // A forum whose work-file name would pass 79 characters writes nothing.
  ForumNode& f = *CurrentForum();
  // 75 characters of directory, a separator and the 10 of IBMNET.SLR make 86, over the limit of
  // 79. The length is what gets reported, not a failed attempt to open the path.
  f.SetForumDir(std::string(75, 'd'));
  w = WriteAbstractRequests(f, {{"1", "A"}});
  EXPECT_FALSE(w.ok);
  EXPECT_EQ(w.message, "The forum's file name is too long");
}

}  // namespace
}  // namespace kv
