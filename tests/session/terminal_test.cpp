// The terminal level of the session window: building it, the menu bar,
// the capture item's label and the status line.

#include "session/terminal_level.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "platform/comms/dce_end.h"
#include "platform/screen/headless.h"
#include "session/capture.h"
#include "session/rig.h"
#include "session/scratch_dir.h"
#include "shared/config/colour_sets.h"
#include "shared/ui/ui_state.h"

namespace kv {
namespace {

// The built line is 9 characters shorter than the screen is wide: 80 gives 71 and 132 gives 123. A
// mark takes columns 48 to 59, the memory figure 62 to 67, and four blanks close an 80-column
// line.
TEST(StatusLineTest, TheLineAsBuilt) {
  auto at = [](const std::string& line, size_t col, size_t n) { return line.substr(col - 1, n); };
  std::string plain = StatusLineText("Getting messages", "", 80, false, false, 123456);
  EXPECT_EQ(plain.size(), 71u);
  EXPECT_EQ(plain.substr(0, 17), " Getting messages");
  EXPECT_EQ(at(plain, 48, 12), std::string(12, ' '));
  EXPECT_EQ(at(plain, 62, 6), "123456");
  EXPECT_EQ(at(plain, 68, 4), "    ");

  std::string label = StatusLineText("Entering", "PCM", 80, false, false, 512);
  // One leading blank, then the 8 columns: five blanks and "PCM".
  EXPECT_EQ(label.substr(0, 19), "      PCM: Entering") << "the label right-aligned in 8 columns";
  EXPECT_EQ(at(label, 62, 6), "   512");

  std::string longer = StatusLineText(std::string(100, 'x'), "IBMNET", 80, false, false, 0);
  EXPECT_EQ(longer.size(), 71u);
  EXPECT_EQ(longer.substr(0, 11), "   IBMNET: ");
  // After the label the text starts at column 12, so 36 characters reach column 47, just before
  // the mark's field.
  EXPECT_EQ(at(longer, 12, 36), std::string(36, 'x')) << "cut: marks and memory overwrite the rest";
  EXPECT_EQ(at(longer, 62, 6), "     0");

  // The mark is ten characters between two switch characters, 12 in all. The literal is split
  // because F is a hex digit and would otherwise be read as part of the escape.
  EXPECT_EQ(at(StatusLineText("x", "", 80, true, false, 1), 48, 12), "\x03" "FINAL Term\x03");
  EXPECT_EQ(at(StatusLineText("x", "", 80, false, true, 1), 48, 12), "\x03" "Forum Term\x03");
  EXPECT_EQ(at(StatusLineText("x", "", 80, true, true, 1), 48, 12), "\x03" "Forum Term\x03") << "it wins";
  // A larger figure is capped, not widened, so it stays within its field.
  EXPECT_EQ(at(StatusLineText("x", "", 80, false, false, 5000000), 62, 6), "999999") << "six places at most";
  EXPECT_EQ(StatusLineText("x", "", 132, false, false, 1).size(), 123u);
}

// Distinct attributes for the banner's pairs 0, 7 and 30 of set 2.
struct BannerColours {
  // The values differ from pair to pair, so an attribute read from the screen tells which pair was
  // used.
  BannerColours() {
    LiveColourSet(2).SetPair(0, 0x1F, 0x07);
    LiveColourSet(2).SetPair(7, 0x4E, 0x70);
    LiveColourSet(2).SetPair(30, 0x2A, 0x0F);
  }
  // The live sets are not part of this object and would keep the test's colours without the reset.
  ~BannerColours() { ResetLiveColourSets(); }
};

TEST(StatusLineTest, ShowStatusWritesTheBottomRowWithItsSwitches) {
  test::ScratchDir dir;
  BannerColours colours;
  SetScreenLogPath(dir.Path() + "/screen.log");
  test::SessionRig rig;
  SessionWindow& w = rig.window();
  w.SetForumLabel("PCM");
  // A switch character turns its colour on and, met again, off; the third one is left open here.
  // The literal is split before "end" because e is a hex digit too.
  ShowStatus("Get \x01new\x01 \x02now\x02 \x03" "end", w);
  Screen& s = rig.screen();
  EXPECT_EQ(s.RowText(25).substr(0, 27), "      PCM: Get new now end ");
  // Column by column: the switch characters take none.
  auto attrAt = [&](int col) { return s.RowAttrs(25).substr(static_cast<size_t>(col - 1) * 3, 2); };
  EXPECT_EQ(attrAt(1), "1F");
  EXPECT_EQ(attrAt(16), "4E") << "n of new, in [1]";
  EXPECT_EQ(attrAt(19), "1F") << "the blank after new, back to [0]";
  // 0x4E with the blink bit 0x80 set is 0xCE.
  EXPECT_EQ(attrAt(20), "CE") << "now blinks, [2]";
  EXPECT_EQ(attrAt(24), "2A") << "end, [3]";
  EXPECT_EQ(attrAt(27), "2A") << "an unclosed switch runs on";

  w.SetForumLabel("");
  w.SetTerminalAtEnd(true);
  ShowStatus("Logging off...", w);
  EXPECT_EQ(s.RowText(25).substr(0, 15), " Logging off...");
  // In the built line the switch stands at column 48 and the letters follow it. On the screen it
  // takes no room, so the letters themselves start at 48.
  EXPECT_EQ(s.RowText(25).substr(47, 10), "FINAL Term");
  EXPECT_EQ(attrAt(48), "2A");
  EXPECT_EQ(attrAt(58), "1F");
  // The figure ends at column 67 of the built line, less the two switches. The blanks after it are
  // not part of RowText().
  EXPECT_EQ(s.RowText(25).size(), 65u) << "the memory figure ends at column 65 behind the two switches";
  EXPECT_EQ(s.RowText(24), "") << "only the bottom row";

  SetScreenLogPath("");
  // The log gets the label and the text, without the leading blank, the switches, the mark or the
  // memory figure.
  EXPECT_EQ(test::ReadFile(dir.Path() + "/screen.log"), "     PCM: Get new now end\nLogging off...\n");
}

TEST(TerminalMenuTest, BarItemsAndSubmenus) {
  test::SessionRig rig;
  std::unique_ptr<Menu> bar;
  // The builders return 0 on success and hand the menu over through their argument.
  ASSERT_EQ(BuildTerminalMenu(bar), 0);
  const MenuPane& p = bar->Model().Pane(0);
  EXPECT_EQ(p.right, 72);
  ASSERT_EQ(p.items.size(), 7u);
  std::string hot;
  for (const MenuItem& i : p.items) hot += i.HotLetter();
  EXPECT_EQ(hot, "CESRAOX");
  EXPECT_EQ(TerminalMenuCommand(p.items[6].key), 181) << "eXit";
  EXPECT_EQ(TerminalMenuCommand(p.items[0].key), 211) << "Capture";
  EXPECT_EQ(TerminalMenuCommand(p.items[3].key), 213) << "Review";
  EXPECT_EQ(TerminalMenuCommand(p.items[5].key), 0) << "Other opens a submenu";
  ASSERT_TRUE(bar->Draw());
  EXPECT_EQ(rig.screen().RowText(1), " Capture [Off]  Externals  Scripts  Review  Addresses  Other     eXit");
  // Taken off the screen before the submenu's rows are read.
  bar->Erase();

  std::unique_ptr<Menu> online, conference;
  ASSERT_EQ(BuildOnlineSubmenu(online), 0);
  ASSERT_EQ(BuildConferenceSubmenu(conference), 0);
  hot.clear();
  for (const MenuItem& i : online->Model().Pane(0).items) hot += i.HotLetter();
  // The two separators add no letter: five items and two separators fill rows 3 to 9.
  EXPECT_EQ(hot, "LOEGF");
  ASSERT_TRUE(online->Draw());
  // Rows 3 to 9 inside a frame; separators at its rows 3 and 6.
  auto row = [&](int r) { return rig.screen().RowText(r); };
  EXPECT_NE(row(3).find("Log On"), std::string::npos);
  EXPECT_NE(row(4).find("Log Off"), std::string::npos);
  EXPECT_NE(row(6).find("Enter Forum"), std::string::npos);
  EXPECT_NE(row(7).find("GO ..."), std::string::npos);
  EXPECT_NE(row(9).find("ConF. Mode"), std::string::npos);
  // The frame's row 1 is screen row 3, so its rows 3 and 6 are screen rows 5 and 8.
  EXPECT_EQ(rig.screen().At(5, 55).ch, 0xC6) << "a double separator";
  EXPECT_EQ(rig.screen().At(8, 60).ch, 0xCD);
  online->Erase();
  // Keys and commands come from the model, so this menu need not be drawn.
  EXPECT_EQ(TerminalMenuCommand(conference->Model().Pane(0).items[0].key), 217) << "Wrap Width";
  EXPECT_EQ(TerminalMenuCommand(conference->Model().Pane(0).items[1].key), 184) << "Standard Mode";
}

TEST(TerminalMenuTest, CaptureItemShowsWhetherACaptureIsOpen) {
  test::ScratchDir dir;
  test::SessionRig rig;
  // The hook edits the text in place and leaves it alone for other items, so each call starts from
  // the "[Off]" form.
  auto label = [](int key) {
    std::string text = "Capture [Off]";
    CaptureLabelHook(key, text);
    return text;
  };
  std::unique_ptr<Menu> bar;
  ASSERT_EQ(BuildTerminalMenu(bar), 0);
  EXPECT_EQ(label(ItemKey(TerminalItem::Capture)), "Capture [Off]");

  ASSERT_TRUE(OpenCapture("CAPTURE.CAP", true, true));
  // "[ON]" is padded with a blank to the width of "[Off]", so the items to its right keep their
  // columns.
  EXPECT_EQ(label(ItemKey(TerminalItem::Capture)), "Capture [ON] ");
  EXPECT_EQ(label(ItemKey(TerminalItem::Externals)), "Capture [Off]") << "only item 0";
  ASSERT_TRUE(bar->Draw());
  EXPECT_EQ(rig.screen().RowText(1).substr(0, 14), " Capture [ON] ") << "each time the bar is drawn";
  // This closes the capture; the bar shows it at the next drawing, not before.
  OpenCapture("", false, false);
  bar->Draw();
  EXPECT_EQ(rig.screen().RowText(1).substr(0, 14), " Capture [Off]");
}

TEST(TerminalMenuTest, InitSessionWindowBuildsTheWholeWindow) {
  test::SessionRig rig;  // clock, screen, keyboard and port
  int status = -1;
  auto w = InitSessionWindow(1, 2, 80, 24, 1, kDefaultWindowOptions, 2, rig.port(), status);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(w->Options(), kDefaultWindowOptions | kSessionWindowOption);
  // Rows 2 to 24 inclusive are 24 - 2 + 1 = 23 rows.
  EXPECT_EQ(w->Interior().Height(), 23);
  EXPECT_EQ(w->Flags(), 2u);
  ASSERT_NE(w->MenuBar(), nullptr);
  EXPECT_EQ(w->MenuBar()->Model().Pane(0).items.size(), 7u);
  EXPECT_TRUE(w->ForumLabel().empty());
  // The program's mouse cursor, not the kit's default, on both processors.
  const uint16_t attr = static_cast<uint16_t>(PairAttr(2, 30) << 8);
  const std::array<uint16_t, 3> cells = {static_cast<uint16_t>(attr | 0x04), static_cast<uint16_t>(attr | 0x12),
                                         static_cast<uint16_t>(attr | 0x1D)};
  EXPECT_EQ(w->Processor().MouseCursorCells(), cells);
  EXPECT_EQ(w->MenuBar()->Processor().MouseCursorCells(), cells);

  // Rows 30 to 40 lie below the 25-row screen. The caller gets no window, and status, 0 from the
  // first call, now holds the reason.
  auto bad = InitSessionWindow(1, 30, 80, 40, 1, kDefaultWindowOptions, 2, rig.port(), status);
  EXPECT_EQ(bad, nullptr);
  EXPECT_EQ(status, kKitErrBadWindow);
}

}  // namespace
}  // namespace kv
