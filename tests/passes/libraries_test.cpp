// Library scans, abstracts, downloads and uploads against the simulated
// service's libraries on the test clock, with the real B+ transfer on our
// side and the simulated host's on the other: what the program sends, the
// result and request files byte for byte, and what reached either end.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bplus/transfer_part.h"
#include "datafiles/forum_database.h"
#include "frontend/requests/listings.h"
#include "passes/libraries.h"
#include "passes/navigation.h"
#include "passes/pass_steps.h"
#include "passes/step.h"
#include "passes/transfers.h"
#include "platform/dos/clock.h"
#include "shared/formats/markers.h"
#include "testutil/files.h"
#include "tests/passes/forum_world.h"
#include "tools/hostsim/libraries.h"

namespace kv::test {
namespace {

using hostsim::LibraryFile;
using testutil::CrLfLines;
using testutil::ReadFile;
using testutil::WriteFile;

constexpr int64_t kDayMs = 86400000;
using Lines = std::vector<std::string>;

std::string Bytes(size_t n, uint32_t seed) { return testutil::PseudoRandomBytes(n, seed); }

class LibraryWorld {
 public:
  LibraryWorld() {
    world.rig.session().parts.makeTransfer = bplus::MakeSessionTransfer;
    std::filesystem::create_directory(world.Dir("ibmnet"));
    std::filesystem::create_directory(world.Dir("dl"));
    world.rig.host().SetDownloadDir(world.Dir("dl"));
    forum.libraries = {{3, "Tools"}, {7, "Games"}, {12, "Documents"}};
  }

  // A library file dated so many days before the test clock's today.
  LibraryFile& AddFile(int library, const std::string& name, int daysAgo, std::string bytes,
                       std::vector<std::string> description) {
    DosDate d;
    DosTime t;
    MsToCivil(world.rig.clock().NowMs() - daysAgo * kDayMs, d, t);
    LibraryFile f;
    f.forum = "IBMNET";
    f.library = library;
    f.name = name;
    f.year = d.year;
    f.month = d.month;
    f.day = d.day;
    f.bytes = std::move(bytes);
    f.description = std::move(description);
    world.rig.fixture().libraries.files.push_back(f);
    return world.rig.fixture().libraries.files.back();
  }

  // Logs on and enters the forum; the lines sent so far are dropped.
  void Enter() {
    world.Start({forum}, {ForumRecordFor("IBMNET", world.Dir("ibmnet"))});
    EntryResult r = EntryResult::NotInList;
    ASSERT_EQ(world.rig.Armed([&] { r = GoForum(world.rig.window(), "IBMNET"); }), 0);
    ASSERT_EQ(r, EntryResult::InForum);
    TerminalLines();
  }

  // The lines the program sent since the last call, without their CR and
  // without the B+ packets of the transfers between them.
  Lines TerminalLines() {
    world.rig.Sent();  // everything received so far is in the record
    const auto& records = world.rig.service().transcript().Records();
    std::string text;
    for (; mark_ < records.size(); ++mark_) {
      const hostsim::Transcript::Record& r = records[mark_];
      if (r.kind == '*' && r.text.rfind("B+ > ENQ", 0) == 0) inTransfer_ = true;
      if (r.kind == '*' && (r.text.rfind("B+ done:", 0) == 0 || r.text.rfind("B+ failed:", 0) == 0))
        inTransfer_ = false;
      if (r.kind == '<' && !inTransfer_) text += r.text;
    }
    return CrLines(text);
  }

  // Runs the step armed and gives the lines it sent; the service must be
  // back at the forum prompt and have met nothing it did not expect.
  std::vector<std::string> Run(const std::function<void(SessionWindow&)>& step) {
    SessionWindow& w = world.rig.window();
    EXPECT_EQ(world.rig.Armed([&] { step(w); }), 0);
    EXPECT_EQ(w.WaitTimeout(), kStepWaitTimeout);
    EXPECT_FALSE(w.Flag(kHostTransferAllowed));
    EXPECT_TRUE(world.rig.TranscriptErrors().empty()) << world.rig.Transcript();
    std::vector<std::string> sent = TerminalLines();
    // The next command reaches the forum prompt.
    EXPECT_EQ(world.rig.Armed([&] {
      w.SendLineEcho("T");
      WaitServicePrompt(w);
    }), 0);
    TerminalLines();
    EXPECT_TRUE(world.rig.TranscriptErrors().empty()) << world.rig.Transcript();
    return sent;
  }

  std::string Work(const std::string& ext) { return world.Dir("ibmnet/IBMNET." + ext); }
  void AgeFile(const std::string& path, int daysAgo) {
    DosDate d;
    DosTime t;
    MsToCivil(world.rig.clock().NowMs() - daysAgo * kDayMs, d, t);
    testutil::SetFileTime(path, d.year, d.month, d.day, 12, 0, 0);
  }

  ForumWorld world;
  hostsim::ForumSpec forum = MemberForum();

 private:
  size_t mark_ = 0;
  bool inTransfer_ = false;
};

TEST(LibraryScans, ShortScanWritesEachLibrarysOwnList) {
  LibraryWorld lw;
  lw.AddFile(3, "TOOL.ZIP", 5, Bytes(300, 1), {"A tool"});
  lw.AddFile(7, "GAME.ZIP", 5, Bytes(400, 2), {"A game"});
  lw.AddFile(12, "READ.TXT", 5, "read me\r\n", {"Notes"});
  lw.Enter();
  Lines sent = lw.Run([](SessionWindow& w) { ThePassSteps().scanLibraries(w, false, false, "3,07,12"); });
  EXPECT_EQ(sent, (Lines{"LIB 3", "DIR *.* /SHORT LIB:3", "LIB 7", "DIR *.* /SHORT LIB:7", "LIB 12",
                         "DIR *.* /SHORT LIB:12", "T"}));
  const std::string s3 = ReadFile(lw.Work("S3")), s7 = ReadFile(lw.Work("S7")), s12 = ReadFile(lw.Work("S12"));
  EXPECT_NE(s3.find("TOOL.ZIP/Bin"), std::string::npos) << s3;
  EXPECT_NE(s7.find("GAME.ZIP/Bin"), std::string::npos) << s7;
  EXPECT_NE(s12.find("READ.TXT/Bin"), std::string::npos) << s12;
  for (const std::string* other : {&s7, &s12}) EXPECT_EQ(other->find("TOOL.ZIP"), std::string::npos);
  EXPECT_EQ(s3.find("GAME.ZIP"), std::string::npos);
  EXPECT_EQ(s3.find("READ.TXT"), std::string::npos);
  // The listing ends before the library prompt.
  EXPECT_EQ(s3.find("LIB 3"), std::string::npos) << s3;
  EXPECT_TRUE(lw.world.rig.ui().Shown("Scan(s) completed"));
}

TEST(LibraryScans, NewFilesOnlyAskForTheAgeOfTheLastListing) {
  LibraryWorld lw;
  lw.AddFile(3, "NEW.ZIP", 0, Bytes(100, 3), {"Uploaded today"});
  lw.AddFile(3, "OLD.ZIP", 30, Bytes(100, 4), {"A month old"});
  lw.AddFile(7, "GAME.ZIP", 30, Bytes(100, 5), {"A month old too"});
  lw.Enter();
  WriteFile(lw.Work("L3"), "the long listing of library 3\r\n");
  WriteFile(lw.Work("L7"), "the long listing of library 7\r\n");
  WriteFile(lw.Work("U3"), "kept\r\n\x1a");
  lw.AgeFile(lw.Work("L3"), 0);
  lw.AgeFile(lw.Work("L7"), 400);  // a year and more: the age counts the year
  Lines sent = lw.Run([](SessionWindow& w) { ScanLibraries(w, true, true, "3,7"); });
  EXPECT_EQ(sent, (Lines{"LIB 3", "DIR *.* /DES /USER /AGE:1 /LIB:3", "LIB 7", "DIR *.* /DES /USER /LIB:7", "T"}));
  const std::string u3 = ReadFile(lw.Work("U3")), u7 = ReadFile(lw.Work("U7"));
  EXPECT_EQ(u3.rfind("kept\r\n", 0), 0u) << "appended after the ^Z was taken off: " << u3;
  EXPECT_EQ(u3.find('\x1a'), std::string::npos);
  EXPECT_NE(u3.find("Uploaded today"), std::string::npos) << u3;
  EXPECT_EQ(u3.find("OLD.ZIP"), std::string::npos) << u3;
  EXPECT_NE(u7.find("GAME.ZIP"), std::string::npos) << u7;
  // A new-files scan never touches the long listings.
  EXPECT_EQ(ReadFile(lw.Work("L3")), "the long listing of library 3\r\n");
  EXPECT_EQ(ReadFile(lw.Work("L7")), "the long listing of library 7\r\n");
}

TEST(LibraryScans, LongScanWithDirArgumentsAndMissingLibraries) {
  LibraryWorld lw;
  lw.AddFile(3, "TOOL.ZIP", 2, Bytes(100, 6), {"Zipped"});
  lw.AddFile(3, "NOTE.TXT", 2, "text", {"Plain"});
  lw.Enter();
  // Library 5 is not there: the service stays in 3, and the scan ends.
  Lines sent = lw.Run([](SessionWindow& w) { ScanLibraries(w, true, false, "3,5,7 *.ZIP"); });
  EXPECT_EQ(sent, (Lines{"LIB 3", "DIR *.ZIP /LIB:3", "LIB 5", "T"}));
  const std::string l3 = ReadFile(lw.Work("L3"));
  EXPECT_NE(l3.find("TOOL.ZIP"), std::string::npos);
  EXPECT_EQ(l3.find("NOTE.TXT"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(lw.Work("L7")));
  // From the forum prompt a missing library is the forum prompt again: no
  // closing command.
  sent = lw.Run([](SessionWindow& w) { ScanLibraries(w, false, false, "5,3"); });
  EXPECT_EQ(sent, (Lines{"LIB 5"}));
}

TEST(LibraryScans, PadErrorsAreRetriedABoundedNumberOfTimes) {
  const Lines retry = {"LIB 3", ""};
  struct Case {
    int padErrors;
    Lines sent;
  } cases[] = {
      {2, Join(Join(retry, retry), {"LIB 3", "DIR *.* /SHORT LIB:3", "T"})},
      // Beyond the bound the answer counts as the forum prompt.
      {20, Join(Join(retry, retry), Join(retry, retry))},
  };
  static_assert(kPadErrorRetries == 3);
  for (const Case& c : cases) {
    LibraryWorld lw;
    lw.AddFile(3, "TOOL.ZIP", 2, Bytes(100, 7), {"Zipped"});
    lw.world.rig.fixture().libraries.padErrors = c.padErrors;
    lw.Enter();
    Lines sent = lw.Run([](SessionWindow& w) { ScanLibraries(w, false, false, "3"); });
    EXPECT_EQ(sent, c.sent) << c.padErrors;
  }
}

TEST(LibraryScans, AllLibrariesComeFromTheSecFile) {
  LibraryWorld lw;
  lw.Enter();
  struct Case {
    const char* name;
    std::string sec;  // empty: no SEC file
    std::string list;
  } cases[] = {
      {"no file", "", std::string(kDefaultLibraryList)},
      {"no library", CrLfLines({"Message Sections Available:", " 1 General"}), std::string(kDefaultLibraryList)},
      {"numbers only", CrLfLines({"Libraries Available:", " 3 Tools", "3rd party files", "12 Documents"}), "3,12"},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(lw.Work("SEC"));
    if (!c.sec.empty()) WriteFile(lw.Work("SEC"), c.sec);
    EXPECT_EQ(AllLibrariesList(), c.list) << c.name;
  }
  // Whole numbers only within the 79 characters.
  std::string sec = "Libraries Available:\r\n", whole;
  for (int n = 100; n <= 120; ++n) {
    sec += std::to_string(n) + " Library\r\n";
    if (n < 120) whole += (whole.empty() ? "" : ",") + std::to_string(n);
  }
  WriteFile(lw.Work("SEC"), sec);
  EXPECT_EQ(AllLibrariesList(), whole);
  EXPECT_EQ(whole.size(), 79u);
  // An empty library text scans them all.
  EXPECT_EQ(ParseLibraryText("").libraries.size(), 20u);
  EXPECT_EQ(ParseLibraryText("3,07,00,x1,12 *.ZIP /AGE:3").libraries, (Lines{"3", "7", "0", "12"}));
  EXPECT_EQ(ParseLibraryText("3 *.zip /age:3").dirArguments, "*.ZIP /AGE:3");
}

TEST(LibraryScans, AbstractsFromTheSlrFile) {
  LibraryWorld lw;
  lw.AddFile(3, "TOOL.ZIP", 2, Bytes(100, 8), {"The tool's abstract"});
  lw.AddFile(3, "OTHER.ZIP", 2, Bytes(100, 9), {"Not asked for"});
  lw.AddFile(7, "GAME.ZIP", 2, Bytes(100, 10), {"The game's abstract"});
  lw.Enter();
  WriteFile(lw.Work("SLR"), CrLfLines({";3;TOOL.ZIP", "not a request", ";07;GAME.ZIP"}));
  CurrentForum()->SetPendingFlags(kPendingAbstracts);
  Lines sent = lw.Run([](SessionWindow& w) { ThePassSteps().getAbstracts(w); });
  EXPECT_EQ(sent, (Lines{"LIB 3", "DIR TOOL.ZIP /DES /USER /LIB:3", "LIB 7", "DIR GAME.ZIP /DES /USER /LIB:7", "T"}));
  EXPECT_NE(ReadFile(lw.Work("U3")).find("The tool's abstract"), std::string::npos);
  EXPECT_EQ(ReadFile(lw.Work("U3")).find("OTHER.ZIP"), std::string::npos);
  EXPECT_NE(ReadFile(lw.Work("U7")).find("The game's abstract"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(lw.Work("SLR")));
  EXPECT_EQ(CurrentForum()->PendingFlags() & kPendingAbstracts, 0);
}

TEST(Transfers, DownloadsKeepExactlyTheRequestsThatFailed) {
  LibraryWorld lw;
  const std::string tool = Bytes(5000, 11), game = Bytes(2500, 12);
  lw.AddFile(3, "TOOL.ZIP", 2, tool, {"Zipped"});
  lw.AddFile(7, "GAME.ZIP", 2, game, {"A game"});
  lw.Enter();
  const std::string missing = ";3;NOPE.ZIP;";
  WriteFile(lw.Work("DL"), CrLfLines({";3;TOOL.ZIP;", "not a request", missing, ";7;GAME.ZIP;MYGAME.ZIP"}));
  CurrentForum()->SetPendingFlags(kPendingDownloads);
  Lines sent = lw.Run([](SessionWindow& w) { ThePassSteps().downloadRequests(w); });
  EXPECT_EQ(sent, (Lines{"LIB 3", "DOW TOOL.ZIP /PROTO:B", "TOOL.ZIP", "LIB 3", "DOW NOPE.ZIP /PROTO:B", "LIB 7",
                         "DOW GAME.ZIP /PROTO:B", "MYGAME.ZIP", ""}));
  EXPECT_EQ(ReadFile(lw.world.Dir("dl/TOOL.ZIP")), tool);
  EXPECT_EQ(ReadFile(lw.world.Dir("dl/MYGAME.ZIP")), game);
  EXPECT_EQ(ReadFile(lw.Work("DL")), missing + "\r\n");
  EXPECT_EQ(CurrentForum()->PendingFlags() & kPendingDownloads, 0);
  EXPECT_NE(lw.world.rig.ActivityLog().find("Download"), std::string::npos) << lw.world.rig.ActivityLog();
}

TEST(Transfers, ADialogueWithoutATransferIsNoDownload) {
  LibraryWorld lw;
  lw.AddFile(3, "TOOL.ZIP", 2, Bytes(500, 13), {"Zipped"});
  lw.world.rig.fixture().libraries.transfers = false;
  lw.Enter();
  const std::string dl = CrLfLines({";3;TOOL.ZIP;"});
  WriteFile(lw.Work("DL"), dl);
  Lines sent = lw.Run([](SessionWindow& w) { DownloadRequests(w); });
  EXPECT_EQ(sent, (Lines{"LIB 3", "DOW TOOL.ZIP /PROTO:B", "TOOL.ZIP", ""}));
  EXPECT_EQ(ReadFile(lw.Work("DL")), dl);
  EXPECT_FALSE(std::filesystem::exists(lw.world.Dir("dl/TOOL.ZIP")));
  // The script's single download comes back to the forum prompt too.
  sent = lw.Run([](SessionWindow& w) { ThePassSteps().downloadOne(w, "3;TOOL.ZIP"); });
  EXPECT_EQ(sent, (Lines{"LIB 3", "DOW TOOL.ZIP /PROTO:B", "TOOL.ZIP", ""}));
}

TEST(Transfers, UploadsSendTheDescriptionAndAnswersAndKeepTheRest) {
  LibraryWorld lw;
  const std::string bytes = Bytes(3000, 14);
  // An older copy is there: the service asks before it takes the new one.
  lw.AddFile(3, "LONGNA.ZIP", 40, "older", {"The old one"});
  lw.Enter();
  WriteFile(lw.world.Dir("UPLOAD.BIN"), bytes);
  const std::string eom(kEomMarker);
  const std::string kept = CrLfLines({";7;BIN;NEXT.ZIP;" + lw.world.Dir("NEXT.BIN"), "not sent", eom, "T", "K"});
  const std::string missing = CrLfLines({";5;BIN;LOST.ZIP;LOST.BIN", ";looks like a header", eom, "T", "K"});
  WriteFile(lw.Work("UL"), CrLfLines({";3;BIN;LONGNAME.ZIP;UPLOAD.BIN", "first line", "/second", eom, "My title",
                                      "key words"}) +
                               missing + kept);
  CurrentForum()->SetPendingFlags(kPendingUploads);
  // Library 7 takes no NEXT.BIN: it is not there, so the transfer fails.
  Lines sent = lw.Run([](SessionWindow& w) { ThePassSteps().uploadRequests(w); });
  EXPECT_EQ(sent, (Lines{"LIB 3", "UPL LONGNA.ZIP /PROTO:B/TYPE:BIN", "Y", "UPLOAD.BIN", "first line", " /second", "/EXIT",
                         "My title", "key words", "Y", "LIB 5", "LIB 7", "UPL NEXT.ZIP /PROTO:B/TYPE:BIN",
                         lw.world.Dir("NEXT.BIN"), ""}));
  const std::vector<hostsim::LibraryUpload>& ups = hostsim::LibraryUploads(lw.world.rig.service().state());
  ASSERT_EQ(ups.size(), 1u);
  EXPECT_EQ(ups[0].name, "LONGNA.ZIP");
  EXPECT_EQ(ups[0].library, 3);
  EXPECT_EQ(ups[0].type, "BIN");
  EXPECT_EQ(ups[0].bytes, bytes);
  EXPECT_EQ(ups[0].description, (Lines{"first line", " /second"}));
  EXPECT_EQ(ups[0].answers, (Lines{"My title", "key words"}));
  // What was not uploaded stays, whole and in order.
  EXPECT_EQ(ReadFile(lw.Work("UL")), missing + kept);
  EXPECT_EQ(CurrentForum()->PendingFlags() & kPendingUploads, 0);
}

// The road of a download as the user takes it: the short scan brings the
// list, the front end tags a file from it and writes the DL request, and
// the pass's download step fetches the file and clears the request.
TEST(Transfers, AFileTaggedFromTheListingIsFetched) {
  LibraryWorld lw;
  const std::string tool = Bytes(7000, 15);
  lw.AddFile(3, "TOOL.ZIP", 2, tool, {"Zipped"});
  lw.AddFile(3, "README.TXT", 2, "read me", {"Text"});
  lw.Enter();
  lw.Run([](SessionWindow& w) { ScanLibraries(w, false, false, "3"); });
  std::vector<std::string> listed;
  std::string s3 = ReadFile(lw.Work("S3"));
  for (size_t from = 0, lf; (lf = s3.find('\n', from)) != std::string::npos; from = lf + 1)
    if (std::string name = ListedFileName(s3.substr(from, lf - from)); !name.empty()) listed.push_back(name);
  EXPECT_EQ(listed, (Lines{"TOOL.ZIP", "README.TXT"}));

  RequestWrite written = TagDownloads(*CurrentForum(), "3", {"TOOL.ZIP"});
  ASSERT_TRUE(written.ok) << written.message;
  EXPECT_EQ(ReadFile(lw.Work("DL")), ";3;TOOL.ZIP;\r\n");
  EXPECT_NE(CurrentForum()->PendingFlags() & kPendingDownloads, 0);

  Lines sent = lw.Run([](SessionWindow& w) { ThePassSteps().downloadRequests(w); });
  EXPECT_EQ(sent, (Lines{"LIB 3", "DOW TOOL.ZIP /PROTO:B", "TOOL.ZIP", ""}));
  EXPECT_EQ(ReadFile(lw.world.Dir("dl/TOOL.ZIP")), tool);
  EXPECT_FALSE(std::filesystem::exists(lw.Work("DL")));
  EXPECT_EQ(CurrentForum()->PendingFlags() & kPendingDownloads, 0);
}

}  // namespace
}  // namespace kv::test
