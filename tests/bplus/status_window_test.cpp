// The transfer status window and the file-exists prompt on the headless
// screen.

#include "bplus/status_window.h"

#include <gtest/gtest.h>

#include "bplus/status_codes.h"
#include "platform/dos/clock.h"
#include "shared/ui/furniture.h"
#include "testutil/ui_rig.h"

namespace kv::bplus {
namespace {

using testutil::UiRig;

// Round figures that make the derived cells easy to work out: half the file in 125 seconds on a
// line of 240 characters a second.
TransferFigures HalfDone() {
  TransferFigures f;
  f.protocol = "B Plus";
  f.direction = Direction::Download;
  f.crc = true;
  f.fileName = "/home/u/dl/averyverylongname.zip";
  f.fileSize = 10000;
  f.transferred = 5000;
  f.remaining = 5000;
  f.block = 1024;
  f.charsSent = 30;
  f.charsReceived = 5200;
  f.packetsSent = 0;
  f.packetsReceived = 5;
  f.totalErrors = 0;
  f.elapsedSeconds = 125;
  f.lineCps = 240;
  f.estimateWhole = 43;
  f.estimateRemaining = 21;
  return f;
}

TEST(TransferStatusWindow, CellsOfAHalfDoneDownload) {
  UiRig rig(UiProgram::kOnline);
  // Set before the window is drawn, since the bar's attribute is compared with the banner colours
  // below.
  SetBannerColours();
  TransferStatusWindow w;
  const TransferFigures f = HalfDone();
  w.Show(f, true, false);
  EXPECT_EQ(rig.Chars(4, 10, 1), "\xC9");  // the double frame's corner
  EXPECT_EQ(rig.Chars(5, 12, 9), "Transfer:");
  EXPECT_EQ(rig.Chars(5, 25, 16), "B Plus Download ");
  EXPECT_EQ(rig.Chars(6, 28, 9), "Crc16    ");
  // The directory is dropped, the name is put in upper case, and 12 characters of it are kept.
  EXPECT_EQ(rig.Chars(7, 28, 13), "AVERYVERYLON ");  // cut to its field
  EXPECT_EQ(rig.Chars(8, 28, 8), "   10000");
  EXPECT_EQ(rig.Chars(9, 28, 8), "    1024");
  EXPECT_EQ(rig.Chars(10, 28, 8), "       5");
  EXPECT_EQ(rig.Chars(7, 60, 8), "        ");  // no packet sent: blanks
  EXPECT_EQ(rig.Chars(9, 60, 8), "    5000");
  EXPECT_EQ(rig.Chars(12, 60, 8), "       0");  // errors always show digits
  EXPECT_EQ(rig.Chars(13, 28, 8), "2:05    ");
  EXPECT_EQ(rig.Chars(12, 28, 8), "0:43    ");
  // 5000 of 10000 bytes fills 20 of the bar's 40 cells.
  EXPECT_EQ(rig.Chars(16, 28, 40), std::string(20, '\xB2') + std::string(20, '\xB0'));
  EXPECT_EQ(rig.Attr(16, 28), BannerAttributes()[0]);
  // 5000 transferred bytes in 125 seconds. The 5200 characters received would have given 41.
  EXPECT_EQ(rig.Chars(13, 60, 8), "  40 CPS");
  EXPECT_EQ(rig.Chars(14, 60, 8), "     17%");  // 40 of 240
}

TEST(TransferStatusWindow, Figures) {
  // Zero and negative counts give no text, which is why the unsent packet count above shows as
  // blanks.
  EXPECT_EQ(NumberText(0), "");
  EXPECT_EQ(NumberText(-3), "");
  EXPECT_EQ(NumberText(17), "17");
  // Padded to eight characters, so a shorter time overwrites all of a longer one.
  EXPECT_EQ(TimeText(125), "2:05    ");
  EXPECT_EQ(TimeText(750), "12:30   ");
  EXPECT_EQ(ProgressBar(0), std::string(40, '\xB0'));
  EXPECT_EQ(ProgressBar(1), std::string(40, '\xB2'));
  // 228 of 240 is 95 %. The dots replace figures out of range, such as 5 % for 12 of 240 or 167 %
  // for 400, and a line speed of zero.
  EXPECT_EQ(EfficiencyText(228, 240), "     95%");
  EXPECT_EQ(EfficiencyText(12, 240), "    ...");
  EXPECT_EQ(EfficiencyText(400, 240), "    ...");  // above 150 %
  EXPECT_EQ(EfficiencyText(100, 0), "    ...");
  // Only the file name is logged, in upper case. "Upload" is padded to the width of "Download" so
  // the names line up.
  EXPECT_EQ(TransferLogLine(Direction::Download, "/dl/data.zip", 0), "~Download DATA.ZIP Successful");
  EXPECT_EQ(TransferLogLine(Direction::Upload, "reply.txt", 0), "~Upload   REPLY.TXT Successful");
  EXPECT_EQ(TransferLogLine(Direction::Upload, "r.txt", kStHostCancel), "~Upload   R.TXT Failed: Host requested cancel");
}

TEST(TransferStatusWindow, TheStatusPausesOnlyWhenItChanges) {
  UiRig rig(UiProgram::kOnline);
  TransferStatusWindow w;
  TransferFigures f = HalfDone();
  f.direction = Direction::None;
  f.status = kStResyncing;
  w.Show(f, true, false);
  // Taken after the first Show, so any pause for the first status is left out of the comparison.
  const int64_t t0 = TheClock().NowMs();
  EXPECT_EQ(rig.Chars(17, 28, 19), "Resyncing with host");
  for (int i = 0; i < 5; ++i) w.Show(f, false, false);
  EXPECT_EQ(TheClock().NowMs(), t0);  // no pause for an unchanged status
  f.status = kStWaitAck;
  w.Show(f, false, false);
  // A changed status holds the screen for two seconds of clock time.
  EXPECT_EQ(TheClock().NowMs(), t0 + 2000);
  EXPECT_EQ(rig.Chars(17, 28, 26), "Received Wait-ACK from hos");
  w.Show(f, false, true);  // the third direction: no log line, the window goes
  EXPECT_EQ(rig.Chars(5, 12, 9), "         ");
}

TEST(TransferStatusWindow, FileExistsPrompt) {
  struct Case {
    const char* keys;
    FileExistsAnswer answer;
    // False only when time ran out. Enter takes the same default but counts as the user's choice,
    // even after a key that means nothing here.
    bool byUser;
    int keepAlives;
  } cases[] = {
      {"", FileExistsAnswer::Resume, false, 5},  // the default at 59 seconds
      {"X<Enter>", FileExistsAnswer::Resume, true, 0},
      {"<Esc>", FileExistsAnswer::Refuse, true, 0},
      {"o", FileExistsAnswer::Overwrite, true, 0},
      {"N", FileExistsAnswer::Rename, true, 0},
  };
  for (const Case& c : cases) {
    UiRig rig(UiProgram::kOnline);
    // Keys are queued before the prompt opens, so it is answered before any keep-alive falls due.
    // The empty string queues none and lets the time run out.
    if (*c.keys) rig.Keys(c.keys);
    TransferStatusWindow w;
    w.Show(HalfDone(), true, false);
    int alive = 0;
    const int64_t t0 = TheClock().NowMs();
    FileExistsChoice r = w.AskFileExists([&] { ++alive; });
    EXPECT_EQ(r.answer, c.answer) << c.keys;
    EXPECT_EQ(r.byUser, c.byUser) << c.keys;
    EXPECT_EQ(alive, c.keepAlives) << c.keys;
    if (!*c.keys) {
      EXPECT_GE(TheClock().NowMs() - t0, 58900);  // 59 s in whole timer ticks
      // 59 seconds at 1.5 each makes about 39 cues, so 30 leaves room for timing.
      EXPECT_GT(rig.speaker.cues.size(), 30u);  // the reminder about every 1.5 s
    }
    EXPECT_EQ(rig.Chars(18, 11, 20), std::string(20, ' '));  // the prompt row blanked
  }
}

}  // namespace
}  // namespace kv::bplus
