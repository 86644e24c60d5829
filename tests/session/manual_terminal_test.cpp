// The manual terminal, driven by key scripts on the headless screen: what
// the user sees on the way (every screen the terminal waited on is kept),
// what reached the service and the files, and what the terminal put back
// when it was left.

#include "session/manual_terminal.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "datafiles/address_book.h"
#include "datafiles/data_files.h"
#include "datafiles/externals.h"
#include "datafiles/forum_database.h"
#include "datafiles/host_database.h"
#include "platform/comms/dce_end.h"
#include "platform/screen/headless.h"
#include "platform/screen/key_codes.h"
#include "platform/screen/key_script.h"
#include "session/activity_log.h"
#include "session/capture.h"
#include "session/conference.h"
#include "session/session_context.h"
#include "session/rig.h"
#include "session/scratch_dir.h"
#include "session/session_window.h"
#include "session/terminal_level.h"
#include "session/window_talk.h"
#include "shared/config/config.h"
#include "shared/swap/swap.h"
#include "shared/ui/furniture.h"
#include "shared/ui/messages.h"
#include "shared/ui/sound.h"
#include "testutil/view_recorder.h"

namespace kv {
namespace {

using testutil::View;

std::string Raw(const uint8_t* data, size_t n) { return std::string(reinterpret_cast<const char*>(data), n); }

// The whole session window of a run (menu bar included) on the session
// rig, in a scratch folder that is the current directory and the data
// directory, with one host whose directory it is.
class TerminalRig {
 public:
  TerminalRig() {
    Config().SetScrollbackOn(false);
    SetDataDirectory(dir.Path());
    ClearHostNodes();
    HostRecord& host = HostList().emplace_back();
    EXPECT_TRUE(host.SetHostDir(dir.Path()));
    SetCurrentHost(&host);
    ClearForumNodes();
    InitOnlineLists();
    InitAddressBook();
    ResetMessageBoxes();
    SessionParts& parts = rig.session().parts;
    parts.enterConference = EnterConference;
    parts.leaveConference = LeaveConference;
    parts.conferenceKey = ConferenceKey;
    SetSpeaker(&speaker);
    SetSoundSwitch([] { return true; });
    SetScreenLogPath(dir.Path() + "/screen.log");
    int status = 0;
    window_ = InitSessionWindow(1, 2, 80, 24, 1, kDefaultWindowOptions, 2, rig.port(), status);
    EXPECT_NE(window_, nullptr) << status;
    window_->SetErrorProc([](uint16_t code, const std::string& text) { ErrorLine(code, text); });
    rig.screen().SetBackend(std::make_unique<testutil::ViewRecorder>(views));
    talk::DrawSessionWindow(*window_);
    // A terminal that would wait on after the keys ran out fails the test.
    TheKeyboard().SetExhaustedHandler([] { throw test::WatchdogExpired{"the keys ran out in the terminal"}; });
  }
  ~TerminalRig() {
    TheKeyboard().SetExhaustedHandler(nullptr);
    SetRunProgramHook(nullptr);
    window_.reset();
    OpenCapture("", false, false);
    ResetMessageBoxes();
    SetScreenLogPath("");
    SetSoundSwitch(nullptr);
    SetSpeaker(nullptr);
    ClearForumNodes();
    ClearAddressBook();
    InitOnlineLists();
    HostList().clear();
    SetCurrentHost(nullptr);
    SetDataDirectory("");
    Config().SetScrollbackOn(false);
  }

  SessionWindow& w() { return *window_; }
  // Runs the terminal on a key script; false when it did not end by itself.
  bool Run(const std::string& keys) {
    views.clear();
    if (!rig.UseKeyScript(keys)) return false;
    return rig.Guarded([&] { ManualTerminal(*window_); });
  }
  const View* Seen(int row, const std::string& text) const { return testutil::ViewWith(views, row, text); }
  // A question in the input box (row 12) with the answer it offered.
  bool Asked(const std::string& prompt, const std::string& offered) const {
    for (const View& v : views) {
      const std::string& row = v.rows[11];
      size_t at = row.find(prompt);
      if (at != std::string::npos && row.find(" " + offered + " ", at + prompt.size()) != std::string::npos) return true;
    }
    return false;
  }
  std::string Row(int row) { return rig.screen().RowText(row); }
  std::string ScreenLog() { return test::ReadFile(dir.Path() + "/screen.log"); }
  void Externals(const std::string& command, bool waitForKey) {
    ExternalEntry e;
    e.SetTitle("Tool");
    e.SetCommand(command);
    e.SetWaitForKey(waitForKey);
    test::WriteFile(dir.Path() + "/EXTRN.DB", Raw(e.Data(), ExternalEntry::kSize));
  }

  test::ScratchDir dir;
  test::SessionRig rig;
  RecordingSpeaker speaker;
  std::vector<View> views;

 private:
  std::unique_ptr<SessionWindow> window_;
};

const char* const kMenuBar = " Capture [Off]  Externals  Scripts  Review  Addresses  Other     eXit";

TEST(KeyTableB, PackedBytes) {
  KeyTable table = KeyTableB();
  const std::vector<uint8_t>& t = table.Bytes();
  ASSERT_EQ(t.size(), 132u);
  const std::vector<uint8_t> used = {
      2, 0x1B, 181,    3, 0, 0x2D, 4,   3, 0, 0xEF, 6,   3, 0, 0xE8, 134, 3, 0, 0x44, 210, 3, 0, 0x2E, 211,
      3, 0, 0x12, 212, 3, 0, 0x49, 213, 3, 0, 0x13, 213, 3, 0, 0x1F, 214, 3, 0, 0x1E, 215, 3, 0, 0x18, 216,
      3, 0, 0x21, 184, 3, 0, 0x47, 8,   3, 0, 0x4F, 9,   3, 0, 0x4B, 10,  3, 0, 0x4D, 11,  3, 0, 0x52, 30,
      3, 0, 0x53, 25,  3, 0, 0x73, 16,  3, 0, 0x74, 17,  0};
  ASSERT_EQ(used.size(), 84u) << "83 bytes of entries and the end";
  EXPECT_EQ(std::vector<uint8_t>(t.begin(), t.begin() + 84), used);
  for (size_t i = 84; i < t.size(); ++i) EXPECT_EQ(t[i], 0) << i;
  EXPECT_EQ(table.Lookup(kKeyAltT), -1) << "Alt-T means nothing in the terminal";
}

// Entry switches the display on, the scrollback on, transfers on and the
// inactivity timer off, and shows the bar; leaving puts every one back.
TEST(ManualTerminal, EntryAndExit) {
  TerminalRig t;
  SessionWindow& w = t.w();
  w.SetFlag(kDisplayOff, true);  // as during the password
  w.SetFlag(kScriptRunning, true);
  w.SetInactivityTimer(true);
  w.SetTerminalAfterForum(true);
  w.SetTerminalAtEnd(true);
  bool duringScrollback = false, duringTransfers = true, duringInactivity = true;
  t.rig.At(100, [&] {
    duringScrollback = Config().ScrollbackOn();
    duringTransfers = w.Flag(kHostTransferAllowed);
    duringInactivity = w.Flag(kInactivityOn);
  });
  t.rig.HostSendsAt(200, "Welcome back\r\n");
  ASSERT_TRUE(t.Run("<Wait 1><Esc>"));

  EXPECT_TRUE(duringScrollback);
  EXPECT_TRUE(duringTransfers);
  EXPECT_FALSE(duringInactivity);
  const View* shown = t.Seen(2, "Welcome back");
  ASSERT_NE(shown, nullptr) << "the display was switched on";
  EXPECT_EQ(shown->rows[0], kMenuBar);
  EXPECT_EQ(shown->rows[24], "F10-Menu   **Manual terminal mode**");
  EXPECT_FALSE(w.Flag(kScriptRunning));

  EXPECT_TRUE(w.Flag(kDisplayOff)) << "put back";
  EXPECT_FALSE(Config().ScrollbackOn()) << "put back";
  EXPECT_FALSE(w.Flag(kHostTransferAllowed));
  EXPECT_TRUE(w.Flag(kInactivityOn));
  EXPECT_FALSE(w.TerminalAfterForum());
  EXPECT_TRUE(w.TerminalAtEnd()) << "the dispatcher clears that one";
  EXPECT_EQ(w.Processor().Table().Bytes(), KeyTableA().Bytes());
  EXPECT_EQ(t.Row(1), "Auto  Esc=Abort  Alt-T=ForumTerm  Alt-S=EndTerm");
  std::string banner;
  for (char c : BannerText())
    if (c < 1 || c > 3) banner += c;
  EXPECT_EQ(t.Row(25), banner);
  EXPECT_FALSE(w.MenuBar()->IsShown());
  const std::vector<Tone> falling = {{880, 50}, {440, 100}};
  EXPECT_EQ(t.speaker.cues, (std::vector<std::vector<Tone>>{falling, falling}));
}

TEST(ManualTerminal, TypedLettersGoToTheServiceWithoutALocalEcho) {
  TerminalRig t;
  ASSERT_TRUE(t.Run("go pcm<Enter><Esc>"));
  EXPECT_EQ(t.rig.HostReceived(), "go pcm\r");
  for (const View& v : t.views)
    for (int row = 2; row <= 24; ++row) EXPECT_EQ(v.rows[static_cast<size_t>(row - 1)], "") << row;
}

TEST(ManualTerminal, EscAltXAndTheExitItemLeave) {
  for (const char* keys : {"<Esc>", "<Alt-X>", "<F10>x", "<Click 67 1>"}) {
    TerminalRig t;
    EXPECT_TRUE(t.Run(keys)) << keys;
    EXPECT_TRUE(t.rig.HostReceived().empty()) << keys;
  }
}

TEST(ManualTerminal, CaptureOpensWithTheOfferedNameAndClosesAgain) {
  TerminalRig t;
  t.rig.HostSendsAt(500, "captured line\r\n");
  ASSERT_TRUE(t.Run("<Alt-C><Enter><Wait 1><Alt-C><Esc>"));
  EXPECT_TRUE(t.Asked("Capture file name: ", "CAPTURE.CAP"));
  EXPECT_NE(t.Seen(1, " Capture [ON]   Externals"), nullptr) << "the label while it is open";
  const View* last = &t.views.back();
  EXPECT_EQ(last->rows[0].substr(0, 14), " Capture [Off]") << "closed again";
  EXPECT_FALSE(CaptureOpen());
  EXPECT_EQ(test::ReadFile(t.dir.Path() + "/CAPTURE.CAP"), "captured line\r\n");

  // The name typed once is offered the next time; the file is appended to.
  ASSERT_TRUE(t.Run("<Alt-C>MINE.CAP<Enter><Alt-C><Alt-C><Enter><Alt-C><Esc>"));
  EXPECT_TRUE(t.Asked("Capture file name: ", "MINE.CAP"));
  EXPECT_EQ(OfferedCaptureName(), "MINE.CAP");
  EXPECT_TRUE(test::Exists(t.dir.Path() + "/MINE.CAP"));

  // Esc at the question opens nothing.
  ASSERT_TRUE(t.Run("<Alt-C><Esc><Esc>"));
  EXPECT_FALSE(CaptureOpen());
  EXPECT_EQ(t.Seen(1, "[ON]"), nullptr);
}

TEST(ManualTerminal, AClickOnTheBarChoosesItsItem) {
  TerminalRig t;
  ASSERT_TRUE(t.Run("<Click 20 10><Click 3 1><Esc><Esc>"));
  EXPECT_NE(t.Seen(12, "Capture file name:"), nullptr);
  EXPECT_FALSE(CaptureOpen());
}

// The scrollback records from the start of the terminal; conference mode
// switched on and off empties it and stops it until the terminal is left.
TEST(ManualTerminal, ReviewBeforeAndAfterConferenceMode) {
  TerminalRig t;
  t.rig.HostSendsAt(100, "first line\r\nsecond line\r\n");
  ASSERT_TRUE(t.Run("<Wait 1><Alt-R><Esc><Alt-F><Alt-F><Alt-R><Enter><PgUp><Enter><Esc>"));
  const View* review = t.Seen(1, " Return");
  ASSERT_NE(review, nullptr);
  EXPECT_EQ(review->rows[1], "first line");
  EXPECT_EQ(review->rows[2], "second line");
  const std::string log = t.ScreenLog();
  EXPECT_NE(log.find("Scrollback buffer disabled\nScrollback buffer disabled\n"), std::string::npos)
      << "Alt-R and PgUp both: " << log;
  EXPECT_TRUE(t.w().Scrollback().Empty());

  // Entered again, the terminal records and reviews again.
  t.rig.HostSendsAt(t.rig.Now() + 100, "third line\r\n");
  ASSERT_TRUE(t.Run("<Wait 1><PgUp><Esc><Esc>"));
  review = t.Seen(1, " Return");
  ASSERT_NE(review, nullptr);
  EXPECT_EQ(review->rows[1], "third line");

  // A click on Return leaves the review; the button's release, over the
  // bar's Capture item, is not a click of its own in the terminal.
  ASSERT_TRUE(t.Run("<Alt-R><Click 3 1><Esc>"));
  EXPECT_NE(t.Seen(1, " Return"), nullptr);
  EXPECT_EQ(t.Seen(12, "Capture file name:"), nullptr);
}

TEST(ManualTerminal, AltOOpensTheOtherSubmenuDirectly) {
  TerminalRig t;
  ASSERT_TRUE(t.Run("<Alt-O><Esc><Alt-O>f<Alt-O><Esc><Alt-O>s<Esc>"));
  const View* other = t.Seen(3, "Log On");
  ASSERT_NE(other, nullptr);
  EXPECT_NE(other->rows[3].find("Log Off"), std::string::npos);
  EXPECT_NE(other->rows[8].find("ConF. Mode"), std::string::npos);
  // Its ConF. Mode item switched conference mode on; then the submenu was
  // the conference one, whose Standard Mode switched it off.
  const View* split = t.Seen(23, " Ins ");
  ASSERT_NE(split, nullptr);
  const View* conference = t.Seen(3, "Wrap Width");
  ASSERT_NE(conference, nullptr);
  EXPECT_NE(conference->rows[4].find("Standard Mode"), std::string::npos);
  EXPECT_FALSE(t.w().Flag(kConferenceOn));
  EXPECT_EQ(t.w().Interior(), (Rect{1, 2, 80, 24}));
}

TEST(ManualTerminal, WrapWidthAnswers) {
  struct Case {
    const char* answer;
    int width;
  } cases[] = {{"10", 68}, {"11", 11}, {"78", 68}, {"77", 77}, {"abc", 68}, {"", 68}};
  for (const Case& c : cases) {
    TerminalRig t;
    ASSERT_TRUE(t.Run(std::string("<Alt-F><Alt-O>w<Backspace><Backspace>") + c.answer + "<Enter><Esc>")) << c.answer;
    EXPECT_TRUE(t.Asked("New wrap width:", "68")) << "offered: the current width";
    EXPECT_EQ(t.w().wrapWidth, c.width) << c.answer;
    EXPECT_EQ(t.rig.session().wrapWidth, c.width) << "new windows take it too: " << c.answer;
    if (c.width != 68) {
      const View& last = t.views.back();
      EXPECT_EQ(last.rows[22].substr(0, 6), "══") << "still in conference mode";
    }
  }
}

TEST(ManualTerminal, ConferenceModeRefusesExternalsAndScripts) {
  TerminalRig t;
  t.Externals("mytool", false);
  int runs = 0;
  SetRunProgramHook([&](std::string_view, bool, std::string_view) {
    ++runs;
    return kSwapStarted;
  });
  ASSERT_TRUE(t.Run("<Alt-F><Alt-E><Alt-S><F10>e<F10>s<Esc>"));
  EXPECT_EQ(runs, 0);
  EXPECT_EQ(t.Seen(5, "Defined Externals"), nullptr) << "no pick list";
  EXPECT_EQ(t.Seen(12, "Script name:"), nullptr) << "no question";
  EXPECT_TRUE(t.rig.HostReceived().empty());
  EXPECT_FALSE(t.w().Flag(kConferenceOn)) << "left with the terminal";

  // Outside conference mode the same keys ask.
  ASSERT_TRUE(t.Run("<Alt-E><Esc><Alt-S><Esc><Esc>"));
  EXPECT_NE(t.Seen(5, "Defined Externals"), nullptr);
  EXPECT_NE(t.Seen(12, "Script name:"), nullptr);
}

// The program runs with the terminal's screen stepped aside; its last
// output waits for a key; what the service sent meanwhile waited in the
// line and shows afterwards.
TEST(ManualTerminal, AnExternalProgramWithItsKeyWait) {
  TerminalRig t;
  t.Externals("mytool -x", true);
  std::vector<std::string> commands;
  SetRunProgramHook([&](std::string_view command, bool useShell, std::string_view) {
    commands.push_back(std::string(command) + (useShell ? " (shell)" : ""));
    t.rig.host().Write("sent while away\r\n");
    return kSwapStarted;
  });
  ASSERT_TRUE(t.Run("<Alt-E><Enter><Space><Wait 1><Esc>"));
  EXPECT_EQ(commands, std::vector<std::string>{"mytool -x"});
  const View* waiting = t.Seen(25, "Press a key...");
  ASSERT_NE(waiting, nullptr);
  const View* after = t.Seen(2, "sent while away");
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(after->rows[0], kMenuBar) << "the terminal's screen is back";
}

TEST(ManualTerminal, AProgramThatDoesNotStartIsShown) {
  TerminalRig t;
  t.Externals("nosuchtool", true);
  SetRunProgramHook([](std::string_view, bool, std::string_view) { return 2; });
  ASSERT_TRUE(t.Run("<Alt-E><Enter><Space><Esc>"));
  EXPECT_NE(t.ScreenLog().find("Error 2 on nosuchtool"), std::string::npos) << t.ScreenLog();
  EXPECT_EQ(t.Seen(25, "Press a key..."), nullptr) << "no output to wait on";
}

TEST(ManualTerminal, ScriptsAndAddressesAreOffered) {
  TerminalRig t;
  test::WriteFile(t.dir.Path() + "/ADDRBOOK.DB", "Ann Smith;70001,1\r\n");
  ASSERT_TRUE(t.Run("<Alt-S>LOGON.SCR<Enter><Alt-A><Esc><Esc>"));
  EXPECT_NE(t.Seen(12, "Script name:"), nullptr);
  EXPECT_NE(t.Seen(5, "Current Address Entries"), nullptr);
  EXPECT_TRUE(t.rig.HostReceived().empty()) << "this rig has no script interpreter; nothing is sent";
}

// DLE from the service starts a transfer while the terminal runs.
TEST(ManualTerminal, HostStartedTransfersRunInsideTheTerminal) {
  struct Recorder : HostTransfer {
    explicit Recorder(int& n) : n_(n) {}
    void AnswerEnq() override {}
    bool RunHostSession() override { return ++n_ > 0; }
    void SendTerminalId(int, int) override {}
    int& n_;
  };
  TerminalRig t;
  int sessions = 0;
  t.rig.session().parts.makeTransfer = [&](SessionWindow&) { return std::make_unique<Recorder>(sessions); };
  t.rig.HostSendsAt(100, "\x10");
  ASSERT_TRUE(t.Run("<Wait 1><Esc>"));
  EXPECT_EQ(sessions, 1);
}

TEST(ManualTerminal, TheForumBoundaryOpensTheTerminalOnlyWhenAskedFor) {
  test::ScratchDir dir;
  test::SessionRig rig;
  int terminals = 0;
  rig.session().parts.manualTerminal = [&](SessionWindow& w) {
    ++terminals;
    DelayMs(65000);
    w.SetTerminalAfterForum(false);
  };
  TerminalAtForumBoundary(rig.window());
  EXPECT_EQ(terminals, 0);
  EXPECT_FALSE(test::Exists(ActivityLogName()));

  rig.window().SetTerminalAfterForum(true);
  TerminalAtForumBoundary(rig.window());
  TerminalAtForumBoundary(rig.window());
  EXPECT_EQ(terminals, 1) << "once per request";
  const std::string log = test::ReadFile(ActivityLogName());
  EXPECT_NE(log.find("\r\n@ManualTerminal 00:01:05\r\n"), std::string::npos) << log;
}

}  // namespace
}  // namespace kv
