// The message reader run with key scripts over files as the pass captures
// them: a forum's visits, messages and texts, the delete marks written as
// delete requests, mail in two retrievals, Save and Purge byte for byte,
// Reply handing the composer its header, Print, and the way in from the
// main menu.

#include <gtest/gtest.h>

#include <algorithm>

#include "datafiles/forum_database.h"
#include "frontend/printing/printer.h"
#include "frontend/reader/message_reader.h"
#include "reader_rig.h"
#include "shared/formats/line_reader.h"
#include "shared/formats/reply_file.h"
#include "shared/config/config.h"

namespace kv {
namespace {

using testutil::ReaderRig;
using testutil::ReadFile;
using testutil::View;
using testutil::ViewWith;
using testutil::WriteFile;

void Read(ReaderRig& rig, const std::string& path, const std::string& keys) {
  rig.Keys(keys);
  ReadMessages(path, CurrentForum());
}

std::string Row(const View& v, int row) { return v.rows[static_cast<size_t>(row - 1)]; }

// A view as text, for the failure messages.
std::string Dump(const View& v) {
  std::string out = "\n";
  for (const std::string& r : v.rows) out += r + "\n";
  return out;
}

TEST(MessageReader, ShowsTheVisitsTheirMessagesAndEachText) {
  ReaderRig rig;
  WriteFile(rig.Mes(), testutil::ForumFixture());
  // Visit 1, message 10, on to 11, into the next visit, back out level by level.
  Read(rig, rig.Mes(), "<F1><Enter><Down><Enter><F1>N]<Esc><Esc><Esc>");
  EXPECT_EQ(std::count(rig.calls.begin(), rig.calls.end(), "showHelp(7)"), 2) << "F1 in a list and in a text";

  const View* threads = ViewWith(rig.views, 2, "IBMNET.MES: 2 visits");
  ASSERT_NE(threads, nullptr);
  EXPECT_NE(Row(*threads, 3).find("║   1  15-Mar-94  10-11          LaserJet under OS/2     3 messages"),
            std::string::npos) << Dump(*threads);
  EXPECT_NE(Row(*threads, 4).find("   2  16-Mar-94  12             ZIP tools               2 messages"),
            std::string::npos);
  EXPECT_NE(Row(*threads, 25).find("Enter Read   Esc Leave"), std::string::npos);

  const View* list = ViewWith(rig.views, 2, "IBMNET.MES, visit 1 of 2: 3 messages");
  ASSERT_NE(list, nullptr);
  EXPECT_NE(Row(*list, 3).find("      0 S0   Kivra                    Pass 1 Header"), std::string::npos);
  EXPECT_NE(Row(*list, 4).find("     10 S3   Jane Doe 71234,567       LaserJet under OS/2"), std::string::npos);
  EXPECT_NE(Row(*list, 5).find("     11 S3   Hans Müller 72000,11"), std::string::npos);

  const View* ten = ViewWith(rig.views, 2, "#10 S3  Message 2 of 3, visit 1 of 2");
  ASSERT_NE(ten, nullptr);
  EXPECT_NE(Row(*ten, 3).find("#: 10 S3/Printers"), std::string::npos);
  EXPECT_NE(Row(*ten, 5).find("Sb: #9-LaserJet under OS/2"), std::string::npos);
  EXPECT_NE(Row(*ten, 10).find("║        It prints at 300 dpi."), std::string::npos) << "the tab goes to column 9" << Dump(*ten);

  // The 80h-FFh bytes show as their code page 437 characters.
  const View* eleven = ViewWith(rig.views, 2, "#11 S3  Message 3 of 3");
  ASSERT_NE(eleven, nullptr);
  EXPECT_NE(Row(*eleven, 9).find("Grüße aus München: ╔═╗"), std::string::npos);
  EXPECT_NE(Row(*eleven, 25).find(" Next  Back  [ ] Thread  Del Mark  Reply  Save  pUrge  Print  Esc List"), std::string::npos) << Row(*eleven, 25);

  // "]" in the text goes on to the next visit's first message.
  const View* next = ViewWith(rig.views, 2, "#0 S0  Message 1 of 2, visit 2 of 2");
  ASSERT_NE(next, nullptr);
  EXPECT_NE(ViewWith(rig.views, 2, "IBMNET.MES, visit 2 of 2: 2 messages"), nullptr);
  EXPECT_EQ(rig.beeps, 0);
  EXPECT_FALSE(std::filesystem::exists(rig.Work("DLT"))) << "nothing marked, no requests";
}

TEST(MessageReader, MarkingTenAndElevenWritesTheirDeleteRequestsWhenLeft) {
  ReaderRig rig;
  WriteFile(rig.Mes(), testutil::ForumFixture());
  // The visit's header has no number to delete: its mark is refused.
  Read(rig, rig.Mes(), "<Enter><Del><Down><Del><Del><Esc><Esc>");
  EXPECT_EQ(rig.beeps, 1);
  EXPECT_EQ(ReadFile(rig.Work("DLT")), "10\r\n11\r\n");
  EXPECT_EQ(rig.Stored().PendingFlags() & kPendingDeletes, kPendingDeletes);
  EXPECT_TRUE(rig.Stored().PassPending()) << "the forum window's pending mark follows the requests";
  EXPECT_NE(ViewWith(rig.views, 4, "║D       10 S3"), nullptr);
  EXPECT_NE(ViewWith(rig.views, 5, "║D       11 S3"), nullptr);

  // Read again: the marks come back from the requests; D and Del unmark.
  rig.views.clear();
  Read(rig, rig.Mes(), "<Enter><Down><Enter>d<Esc><Down><Del><Esc><Esc>");
  EXPECT_NE(ViewWith(rig.views, 3, "   1  15-Mar-94  10-11          LaserJet under OS/2     3 messages  2 marked"),
            nullptr);
  EXPECT_NE(ViewWith(rig.views, 2, "#10 S3  Message 2 of 3, visit 1 of 2  [Delete]"), nullptr);
  EXPECT_FALSE(std::filesystem::exists(rig.Work("DLT")));
  EXPECT_EQ(rig.Stored().PendingFlags() & kPendingDeletes, 0);
  rig.Touch(rig.Work("SEC"));  // with its section names fetched, nothing else is pending
  Read(rig, rig.Mes(), "<Esc>");
  EXPECT_FALSE(rig.Stored().PassPending());
}

TEST(MessageReader, MailInTwoRetrievalsAndTheMailReceivedFlag) {
  ReaderRig rig;
  const std::string mes = rig.hostDir + "/CISMAIL.MES";
  WriteFile(mes, testutil::MailFixture());
  Config().SetMailReceived(true);
  WriteConfig();
  // The second retrieval; D has no meaning for mail; reply to the first mail.
  Read(rig, mes, "<Down><Enter>DR<Esc><Esc>");

  const View* threads = ViewWith(rig.views, 2, "CISMAIL.MES: 2 retrievals");
  ASSERT_NE(threads, nullptr);
  EXPECT_NE(Row(*threads, 3).find("   1  14-Mar-94  Lunch                                  3 messages"),
            std::string::npos);
  EXPECT_NE(Row(*threads, 4).find("   2  14-Mar-94  Re: Lunch                              2 messages"),
            std::string::npos);
  const View* second = ViewWith(rig.views, 2, "CISMAIL.MES, retrieval 2 of 2: 2 messages");
  ASSERT_NE(second, nullptr);
  EXPECT_NE(Row(*second, 3).find("   1  14-Mar-94  Jane Doe 71234,567         Re: Lunch"), std::string::npos);
  EXPECT_NE(Row(*second, 4).find("   2  14-Mar-94  Kivra!                     What's New This Week #12"),
            std::string::npos);

  EXPECT_EQ(rig.beeps, 1);
  EXPECT_FALSE(std::filesystem::exists(rig.hostDir + "/CISMAIL.DLT"));
  ASSERT_EQ(rig.composed.size(), 1u);
  EXPECT_EQ(rig.composed[0].mail, 1);
  ASSERT_TRUE(rig.composed[0].reply);
  EXPECT_EQ(rig.composed[0].reply->messageNumber, 0);
  EXPECT_EQ(rig.composed[0].reply->from, "Jane Doe 71234,567");
  EXPECT_EQ(rig.composed[0].reply->subject, "Re: Lunch");

  // Reading the mail cleared the flag, on disk too.
  EXPECT_FALSE(Config().MailReceived());
  const std::string cfg = ReadFile(rig.root / "KIVRA.CFG");
  ASSERT_EQ(cfg.size(), 512u);
  EXPECT_EQ(cfg[config_offset::kMailReceived], 0);
}

TEST(MessageReader, SaveAndPurgeAppendTheMessagesBytesExactly) {
  ReaderRig rig;
  WriteFile(rig.Mes(), testutil::ForumFixture());
  // An old folder whose last line has no line end, with ^Z bytes after it.
  WriteFile(rig.Work("SAV"), "Sb: old\x1a\x1a");
  // Message 11 saved and purged (the question answered yes), then 10 saved.
  Read(rig, rig.Mes(), "<Enter><End>su<Up>S<Esc><Esc>");
  EXPECT_EQ(ReadFile(rig.Work("SAV")), "Sb: old\r\n" + testutil::Message11() + testutil::Message10());
  EXPECT_EQ(ReadFile(rig.Work("PRG")), testutil::Message11());
  EXPECT_TRUE(rig.Called("popupYesNo(Purge message 11?,0,0)"));
  EXPECT_NE(ViewWith(rig.views, 5, "║ P      11 S3"), nullptr);
  EXPECT_NE(ViewWith(rig.views, 4, "║ S      10 S3"), nullptr);

  // Purge answered no appends nothing; the forum's FolderFile takes the copies.
  const std::string folder = rig.root / "Printers folder.SAV";
  rig.forum->SetFolderFile(folder);
  rig.yes = false;
  Read(rig, rig.Mes(), "<Down><Enter><Down>US<Esc><Esc>");
  EXPECT_EQ(ReadFile(rig.Work("PRG")), testutil::Message11());
  EXPECT_EQ(ReadFile(folder), testutil::Message12());

  // A folder is not copied into itself; a failed write is reported.
  rig.calls.clear();
  Read(rig, folder, "S<Esc>");
  EXPECT_TRUE(rig.Called("popupError(The message is in Printers folder.SAV already)"));
  rig.forum->SetFolderFile("/dev/full");
  Read(rig, rig.Mes(), "<Enter>S<Esc><Esc>");
  EXPECT_TRUE(rig.Called("popupError(Error 101 saving to /dev/full)"));

  // Mail goes to CISMAIL.SAV beside the mail file.
  const std::string mail = rig.hostDir + "/CISMAIL.MES";
  WriteFile(mail, testutil::MailFixture());
  Read(rig, mail, "<Enter><Down>S<Esc><Esc>");
  EXPECT_EQ(ReadFile(rig.hostDir + "/CISMAIL.SAV"),
            testutil::Mail("Hans Mueller 72000,11", "Drivers", "The new drivers are in LIB 3."));
}

TEST(MessageReader, AMessageTooLongToShowWholeIsStillSavedWhole) {
  ReaderRig rig;
  std::string longText = "#: 20 S3/Printers\r\nSb: Long\r\n\r\n";
  while (longText.size() < 30000) longText += "A line of a very long message, to pass the load limit.\r\n";
  WriteFile(rig.Mes(), longText + testutil::Message12());
  // Shown (cut, with the warning), then saved.
  Read(rig, rig.Mes(), "<Enter>S<Esc><Esc>");
  EXPECT_EQ(rig.fileErrors, std::vector<std::string>{"WARNING: Message too long, partial message loaded"});
  EXPECT_EQ(ReadFile(rig.Work("SAV")), longText);
}

TEST(MessageReader, ReplyHandsTheComposerTheMessagesNumberAndSubject) {
  ReaderRig rig;
  WriteFile(rig.Mes(), testutil::ForumFixture());
  Modules().composeMessage = [&](int mail, const ReplyHeader* reply) {
    rig.composed.push_back({mail, reply ? std::optional<ReplyHeader>(*reply) : std::nullopt});
    WriteFile(rig.Work("REP"), ";R 11;;;;\r\nThanks\r\n\xCC" "EOM\xB9\r\n");
  };
  // R on the visit's header does nothing: it has no number to answer.
  Read(rig, rig.Mes(), "<Enter>R<End><Enter>r<Esc><Esc><Esc>");
  EXPECT_EQ(rig.beeps, 1);
  ASSERT_EQ(rig.composed.size(), 1u);
  EXPECT_EQ(rig.composed[0].mail, 0);
  ASSERT_TRUE(rig.composed[0].reply);
  EXPECT_EQ(rig.composed[0].reply->messageNumber, 11);
  EXPECT_EQ(rig.composed[0].reply->section, 3);
  EXPECT_EQ(rig.composed[0].reply->subject, "LaserJet under OS/2");
  EXPECT_EQ(rig.composed[0].reply->from, "Hans M\x81ller 72000,11");
  EXPECT_TRUE(rig.forum->PassPending()) << "the reply the composer wrote is pending work";

  // Without a composer the reader says so.
  Modules().composeMessage = nullptr;
  Read(rig, rig.Mes(), "<Enter><End>R<Esc><Esc>");
  EXPECT_TRUE(rig.Called("popupMessage(The message composer is not available)"));
}

TEST(MessageReader, AReplyThroughTheComposerAnswersTheMessagesNumber) {
  ReaderRig rig;
  WriteFile(rig.Mes(), testutil::ForumFixture());
  Modules().composeMessage = BuiltModules().composeMessage;
  // Message 11, R, the reply's text, F10 keeps it; out of the reader.
  Read(rig, rig.Mes(), "<Enter><End><Enter>RThanks, Hans.<F10><Esc><Esc><Esc>");
  LineReader lines;
  ASSERT_EQ(lines.Open(rig.Work("REP")), 0);
  const std::vector<ReplyBlock> replies = ScanReplies(lines, false, HeaderTest::Trimmed);
  ASSERT_EQ(replies.size(), 1u);
  const ForumReplyHeader h = ParseForumReplyHeader(HeaderText(replies[0].header.text));
  EXPECT_TRUE(h.IsReply());
  EXPECT_EQ(h.command, "REPLY 11");
  EXPECT_EQ(h.subject, "LaserJet under OS/2");
  EXPECT_EQ(h.recipient, "Hans M\x81ller 72000,11");
  EXPECT_NE(ReadFile(rig.Work("REP")).find("Thanks, Hans.\r\n"), std::string::npos);
  EXPECT_TRUE(rig.forum->PassPending());
}

TEST(MessageReader, PrintSendsTheMessageText) {
  ReaderRig rig;
  WriteFile(rig.Mes(), testutil::ForumFixture());
  Config().SetPrinterPort(kPrinterDiskFile);
  const std::string out = rig.root / "out.prn";
  Read(rig, rig.Mes(), "<Enter><End><Enter>P" + out + "<Enter><Esc><Esc><Esc>");
  EXPECT_EQ(ReadFile(out), testutil::Message11() + "\x0c");
}

TEST(MessageReader, OpensFromTheMainMenuForTheCurrentForum) {
  ReaderRig rig;
  WriteFile(rig.Mes(), testutil::ForumFixture());
  Modules().readMessages = ReadMessages;
  SetCurrentForum(nullptr);
  MenuState().currentFileBase.clear();
  // Select the forum, Read current messages, mark 10, leave the reader and kivra.
  rig.Run("<Alt-F>S<Enter><Alt-F>R<Enter><Down><Del><Esc><Esc><Alt-X>");
  EXPECT_EQ(ReadFile(rig.Work("DLT")), "10\r\n");
  EXPECT_NE(ViewWith(rig.views, 2, "IBMNET.MES: 2 visits"), nullptr);
}

}  // namespace
}  // namespace kv
