// The receive path on the session rig: the escape filter and its answers,
// the buffers, the teletype display, SESSION.LOG, the capture and the
// password echo.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/dos/clock.h"
#include "session/rig.h"
#include "session/scratch_dir.h"
#include "session/session_window.h"
#include "shared/config/config.h"

namespace kv {
namespace {

using test::ReadFile;

// Records what the display writes.
class RecordingTeletype : public TeletypeScreen {
 public:
  void Put(char c) override { out += c; }
  // The marker goes into the same string as the written characters, so a test sees at which point
  // of the text the window was cleared.
  void ClearWindow() override { out += "<CLS>"; }
  // Beeps are counted apart from the text, so a test can tell a silent BEL from one that sounded.
  void ErrorBeep() override { ++beeps; }
  void GetCursor(int& column, int& row) const override {
    column = col;
    row = line;
  }
  void SetCursor(int column, int row) override {
    col = column;
    line = row;
    // Each cursor move is logged in line with the text, column first. SetCursor(5, 3) followed by
    // 'a' gives "<5,3>a".
    out += "<" + std::to_string(column) + "," + std::to_string(row) + ">";
  }
  // The size shows up in the expected answers: 23 rows and 80 columns give "terminal id 23x80" and
  // the "SS5n" part of the session's own reply.
  int Rows() const override { return 23; }
  int Columns() const override { return 80; }
  std::string out;
  int beeps = 0;
  int col = 1, line = 1;
};

// Records what reaches the file-transfer object.
class RecordingTransfer : public HostTransfer {
 public:
  explicit RecordingTransfer(std::vector<std::string>& events) : events_(events) {}
  void AnswerEnq() override { events_.push_back("enq"); }
  bool RunHostSession() override {
    events_.push_back("dle");
    return true;
  }
  // Rows come first here, unlike the cursor calls, which take the column first.
  void SendTerminalId(int rows, int columns) override {
    events_.push_back("terminal id " + std::to_string(rows) + "x" + std::to_string(columns));
  }

 private:
  // A reference to the list in Bench, so the calls of each transfer object and the picture hook
  // end up in one list, in the order they happened.
  std::vector<std::string>& events_;
};

// A rig whose window draws into a recorder and hands transfers to one.
struct Bench {
  explicit Bench(bool recordTransfer = true) {
    Config().SetScrollbackOn(true);
    w().SetTeletype(&screen);
    if (recordTransfer)
      parts().makeTransfer = [this](SessionWindow&) { return std::make_unique<RecordingTransfer>(events); };
    parts().showPicture = [this](SessionWindow&) { events.push_back("picture"); };
  }
  // The scrollback switch lives in the global configuration and would otherwise stay on for the
  // tests that follow.
  ~Bench() { Config().SetScrollbackOn(false); }
  SessionWindow& w() { return rig.window(); }
  SessionParts& parts() { return rig.session().parts; }
  // Each byte as the event step hands it over.
  void Feed(const std::string& bytes) {
    // This bypasses the port and PollSession. Tests that need neither use it to drive ReceiveChar
    // directly.
    for (char c : bytes) w().ReceiveChar(c);
  }
  // The same bytes from the far end, through the port and the event loop.
  void Arrive(const std::string& bytes) {
    rig.HostSends(bytes);
    // Polls until the port has nothing ready, then returns even if an escape sequence is still
    // incomplete. The next Arrive therefore continues from the filter state this one left.
    rig.Guarded([&] {
      while (rig.port().CharReady()) w().PollSession();
    });
  }

  test::SessionRig rig;
  RecordingTeletype screen;
  std::vector<std::string> events;
};

class ReceivePathTest : public ::testing::Test {
 protected:
  // Runs even when a failed ASSERT has left a test early, so the log and the capture are ended
  // before dir_ is destroyed and do not carry over into the next test.
  void TearDown() override {
    OpenCapture("", false, false);
    TheSessionLog().Close();
  }
  test::ScratchDir dir_;
};

TEST_F(ReceivePathTest, EscapeSequencesAreSwallowedAndAnswered) {
  const std::string caps = "#87a;1;0,320,200,4,0;0,640,200,2,2;0,640,350,4,2\r";
  // The shown text is checked three times: against the screen, the wait buffer and the pass
  // buffer. Some literals are split because a hex escape takes in all hex digits that follow:
  // "\x1bab" would be read as one number, not as ESC, 'a', 'b'.
  struct Case {
    const char* name;
    std::string in;
    std::string port;    // bytes put to the port
    std::string event;   // call on the transfer or picture object
    std::string shown;   // what reaches the screen and the buffers
  } cases[] = {
      {"graphics capabilities", "a\x1b[>0gb", caps, "", "ab"},
      {"picture", "\x1b[>1g", "", "picture", ""},
      {"no > after [", "x\x1b[0gy", "", "", "xy"},
      {"mode p", "\x1b[>p", "#1,2,3,8\r", "", ""},
      {"mode q", "\x1b[>q", "#1,0,1,0,1;513\r", "", ""},
      {"other ending after [>", "\x1b[>5hz", "", "", "z"},
      {"terminal id", "\x1b" "I", "", "terminal id 23x80", ""},
      {"ESC ESC I restarts, one id", "\x1b\x1bIok", "", "terminal id 23x80", "ok"},
      {"ESC G skips one", "\x1bGxyz", "", "", "yz"},
      {"ESC # skips one", "\x1b#xyz", "", "", "yz"},
      {"ESC Y skips two", "\x1bY12next", "", "", "next"},
      {"ESC Y may skip an ESC", "\x1bY\x1b\x1b" "ab", "", "", "ab"},
      {"another letter", "\x1bHq", "", "", "q"},
      {"a control ends a sequence", "\x1b[5\rq", "", "", "q"},
      {"the character before g decides", "\x1b[>10g", caps, "", ""},
      // 3 + 38 characters: the 41st (p) is not stored, so nothing answers.
      {"over 40 characters", "\x1b[>" + std::string(37, '1') + "p!", "", "", "!"},
      {"exactly 40 with p last", "\x1b[>" + std::string(36, '1') + "p!", "#1,2,3,8\r", "", "!"},
  };
  for (const Case& c : cases) {
    // A new Bench for each case, so the buffers, events and filter state start afresh.
    Bench b;
    b.Arrive(c.in);
    EXPECT_EQ(b.rig.HostReceived(), c.port) << c.name;
    EXPECT_EQ(b.events, c.event.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.event})
        << c.name;
    EXPECT_EQ(b.screen.out, c.shown) << c.name;
    EXPECT_EQ(b.w().WaitBuffer(), c.shown) << c.name;
    EXPECT_EQ(b.w().PassBuffer(), c.shown) << c.name;
    // Even a sequence that was too long or had an unknown ending must leave the filter ready for
    // plain text.
    EXPECT_EQ(b.w().Filter().CurrentState(), EscapeFilter::State::Normal) << c.name;
  }
}

TEST_F(ReceivePathTest, TheFilterStateCarriesAcrossReads) {
  Bench b;
  b.Arrive("\x1b[>");
  EXPECT_EQ(b.w().Filter().CurrentState(), EscapeFilter::State::Collecting);
  // The q completes the sequence begun in the previous read and triggers the answer. ESC Y then
  // has two characters to skip: the 'a' of the next read is the first, 'b' is the second, and 'c'
  // is shown.
  b.Arrive("q\x1bY");
  b.Arrive("a");
  EXPECT_EQ(b.w().Filter().CurrentState(), EscapeFilter::State::Skipping);
  b.Arrive("bc");
  EXPECT_EQ(b.rig.HostReceived(), "#1,0,1,0,1;513\r");
  EXPECT_EQ(b.screen.out, "c");
}

TEST_F(ReceivePathTest, TerminalIdentificationCarriesTheWindowSizeAndItsSum) {
  // Builds the expected answer: the body, the sum of its bytes modulo 65536 in decimal, and a CR.
  // The cast keeps bytes above 127 from counting as negative where char is signed.
  auto withSum = [](const std::string& body) {
    unsigned sum = 0;
    for (char c : body) sum += static_cast<unsigned char>(c);
    return body + std::to_string(sum % 65536) + "\r";
  };
  // A full 25 x 80 screen gives '7' and 'n'.
  EXPECT_EQ(TerminalIdAnswer(25, 80), withSum("#PC3,Kivra1.0,CC,AC,CA,SS7n,GF,PB,DT,+"));
  // ",+" is not added twice; the sum is 16-bit.
  EXPECT_EQ(TerminalIdAnswer(23, 80, "AB,+SSxx"), withSum("AB,+SS5n"));
  // Without an "SS" in the text there is no place for the size, so only ",+" is added before the
  // sum.
  EXPECT_EQ(TerminalIdAnswer(23, 80, "plain"), withSum("plain,+"));
  // Long enough to pass 16 bits: 600 times 127 is 76200, ",+" adds 44 and 43 to make 76287, and
  // less 65536 the sum sent is 10751.
  std::string big(600, '\x7f');
  EXPECT_EQ(TerminalIdAnswer(25, 80, big), withSum(big + ",+"));

  // Until the transfer layer takes over, the session answers ESC I itself,
  // with the size of the window it draws in.
  Bench b(false);
  b.Arrive("\x1b" "I");
  EXPECT_EQ(b.rig.HostReceived(), withSum("#PC3,Kivra1.0,CC,AC,CA,SS5n,GF,PB,DT,+"));
}

TEST_F(ReceivePathTest, EnqAndDleGoToTheTransferOnlyWhileAllowed) {
  Bench b;
  // Counting has to be on for the check of charsReceived below: a, b and c count, while ENQ and
  // DLE do not.
  b.rig.session().charCountOn = true;
  b.Arrive("a\x05" "b\x10" "c");
  EXPECT_TRUE(b.events.empty());
  EXPECT_EQ(b.screen.out, "a\x05" "b\x10" "c") << "written unchanged";
  EXPECT_EQ(b.w().DisplayLine(), "abc") << "not part of the display line";
  EXPECT_EQ(b.rig.session().charsReceived, 3) << "not counted";
  EXPECT_EQ(b.w().WaitBuffer(), "a\x05" "b\x10" "c");

  b.w().SetFlag(kHostTransferAllowed, true);
  // Clears the recorder alone. The wait buffer keeps its earlier text, so the last check expects
  // the old and new bytes together: control characters handed to the transfer are still recorded
  // there.
  b.screen.out.clear();
  b.Arrive("\x05\x10");
  EXPECT_EQ(b.events, (std::vector<std::string>{"enq", "dle"}));
  EXPECT_EQ(b.screen.out, "");
  EXPECT_EQ(b.w().WaitBuffer(), "a\x05" "b\x10" "c\x05\x10");
}

TEST_F(ReceivePathTest, PortErrorsAreSilentDuringAHostStartedTransfer) {
  // A transfer that meets a port error, then one that is left by an abort.
  struct ErrorTransfer : HostTransfer {
    explicit ErrorTransfer(SessionWindow& w, bool abort) : w(w), abort(abort) {}
    void AnswerEnq() override {}
    bool RunHostSession() override {
      w.Port().GotError(2901);
      // Leaves by exception, to prove that error reporting comes back on this way out as well as
      // after a normal return.
      if (abort) throw SessionAbort{};
      return true;
    }
    void SendTerminalId(int, int) override {}
    SessionWindow& w;
    bool abort;
  };
  for (bool abort : {false, true}) {
    Bench b(false);
    b.parts().makeTransfer = [abort](SessionWindow& w) { return std::make_unique<ErrorTransfer>(w, abort); };
    b.w().SetFlag(kHostTransferAllowed, true);
    b.rig.Armed([&] { b.Feed("\x10"); });
    EXPECT_TRUE(b.rig.errors.empty()) << abort;
    b.w().Port().GotError(2901);
    // An ASSERT rather than an EXPECT, because the next line reads the first element.
    ASSERT_EQ(b.rig.errors.size(), 1u) << "reported again afterwards, abort " << abort;
    EXPECT_EQ(b.rig.errors[0].first, 2901);
  }
}

TEST_F(ReceivePathTest, TeletypeDisplayAndItsScrollbackLines) {
  // The screen field is what was written, lines are the finished scrollback lines, and pending is
  // the line not yet ended. A form feed stores a pending line if there is one and then adds two
  // empty lines: "one" gives three entries, an empty line gives two.
  struct Case {
    const char* name;
    std::string in;
    std::string screen;
    std::vector<std::string> lines;
    std::string pending;
  } cases[] = {
      {"bare CR joins the line", "abc\rxyz\n", "abc\rxyz\n", {"abcxyz"}, ""},
      {"backspace", "ab\bc\n", "ab\b \bc\n", {"ac"}, ""},
      {"backspace on an empty line", "\bq", "\b \bq", {}, "q"},
      {"form feed with a pending line", "one\fx", "one<CLS>x", {"one", "", ""}, "x"},
      {"form feed on an empty line", "\f", "<CLS>", {"", ""}, ""},
      {"BEL is silent and not written", "a\x07" "b", "ab", {}, "ab"},
  };
  for (const Case& c : cases) {
    Bench b;
    b.Arrive(c.in);
    EXPECT_EQ(b.screen.out, c.screen) << c.name;
    EXPECT_EQ(b.screen.beeps, 0) << c.name;
    std::vector<std::string> lines;
    for (size_t i = 0; i < b.w().Scrollback().Size(); ++i) lines.push_back(b.w().Scrollback().Line(i));
    EXPECT_EQ(lines, c.lines) << c.name;
    EXPECT_EQ(b.w().DisplayLine(), c.pending) << c.name;
  }
}

TEST_F(ReceivePathTest, TheWindowItselfShowsTheText) {
  // Uses the rig without a Bench, so the text goes to the real window and is read back from the
  // screen by row. The first line of text is on row 2.
  test::SessionRig rig;
  SessionWindow& w = rig.window();
  w.Draw();
  rig.HostSends("Hello\r\nWorld\r\nab\bc");
  // The waiting text is taken in during the pause; nothing else in this test polls the session.
  rig.Guarded([&] { w.PauseTicks(2); });
  EXPECT_EQ(rig.screen().RowText(2), "Hello");
  EXPECT_EQ(rig.screen().RowText(3), "World");
  EXPECT_EQ(rig.screen().RowText(4), "ac");
  rig.HostSends("\fnew");
  rig.Guarded([&] { w.PauseTicks(2); });
  EXPECT_EQ(rig.screen().RowText(2), "new") << "FF clears the window and starts at its top";
  EXPECT_EQ(rig.screen().RowText(3), "");
  for (int i = 0; i < 30; ++i) rig.HostSends("line " + std::to_string(i) + "\r\n");
  rig.Guarded([&] { w.PauseTicks(18); });
  EXPECT_EQ(rig.screen().RowText(23), "line 29") << "the window scrolls";
  EXPECT_EQ(rig.screen().RowText(25), "") << "the bottom row is not the window's";
}

TEST_F(ReceivePathTest, DisplayLineKeepsTheLast251AndScrollbackOnlyWhileOn) {
  Bench b;
  std::string text;
  for (int i = 0; i < 300; ++i) text += static_cast<char>('A' + i % 26);
  b.Feed(text);
  // Of 300 characters the last 251 remain, so the first 49 are gone. Both buffers have the same
  // limit.
  EXPECT_EQ(b.w().DisplayLine(), text.substr(49));
  EXPECT_EQ(b.w().WaitBuffer(), text.substr(49));
  EXPECT_EQ(b.w().PassBuffer(), text.substr(49));
  // With scrollback off the LF still ends the display line, but its text is dropped instead of
  // stored.
  Config().SetScrollbackOn(false);
  b.Feed("\n");
  EXPECT_TRUE(b.w().Scrollback().Empty());
  EXPECT_EQ(b.w().DisplayLine(), "");

  Config().SetScrollbackOn(true);
  for (int i = 1; i <= 401; ++i) b.Feed("line " + std::to_string(i) + "\r\n");
  ASSERT_EQ(b.w().Scrollback().Size(), 400u);
  EXPECT_EQ(b.w().Scrollback().Line(0), "line 2");
}

TEST_F(ReceivePathTest, ConferenceModeDrawsInItsOwnAreaAndBeeps) {
  Bench b;
  b.w().SetFlag(kConferenceOn, true);
  b.w().outputCursor = {5, 3};
  b.screen.col = 10;
  b.screen.line = 20;  // the input line
  b.Feed("a\x07");
  // For each character the cursor goes to the output area and then back to the input line at
  // 10,20. BEL makes the same trip but writes nothing. The second trip starts at 5,3 again because
  // the recorder's Put does not advance its cursor.
  EXPECT_EQ(b.screen.out, "<5,3>a<10,20><5,3><10,20>");
  EXPECT_EQ(b.screen.beeps, 1);
  EXPECT_EQ(b.w().inputCursor.row, 20);
}

TEST_F(ReceivePathTest, DisplayOffCountsButDrawsNothing) {
  Bench b;
  b.rig.session().charCountOn = true;
  b.w().SetFlag(kDisplayOff, true);
  b.Feed("hidden\n\x05");
  EXPECT_EQ(b.screen.out, "");
  // The six letters and the LF count; the ENQ does not.
  EXPECT_EQ(b.rig.session().charsReceived, 7);
  EXPECT_EQ(b.w().DisplayLine(), "");
  EXPECT_TRUE(b.w().Scrollback().Empty());
  // Waiting for text has to work with the display off, so this buffer fills regardless.
  EXPECT_EQ(b.w().WaitBuffer(), "hidden\n\x05");
}

TEST_F(ReceivePathTest, SessionLogGetsEverythingCaptureOnlyTheCleanText) {
  Bench b;
  ASSERT_TRUE(TheSessionLog().Open(true, b.w().ErrorReporter()));
  ASSERT_TRUE(OpenCapture("CAPTURE.CAP", true, true));
  std::string stream = "Hi\x1b[>0g there\x1bY!!\r\n\x1b" "I\x07" "bye\n";
  b.Arrive(stream);
  TheSessionLog().Close();
  OpenCapture("", false, false);
  EXPECT_EQ(test::ReadFile("SESSION.LOG"), stream);
  // The log holds the stream byte for byte, escape sequences included. The capture has them
  // removed and its line ends made uniform: a bare LF becomes CR LF, an existing CR LF stays as it
  // is, and BEL is kept.
  EXPECT_EQ(test::ReadFile("CAPTURE.CAP"), "Hi there\r\n\x07" "bye\r\n");
}

TEST_F(ReceivePathTest, PasswordEchoIsKeptOutOfEveryRecord) {
  Bench b;
  ASSERT_TRUE(TheSessionLog().Open(true, b.w().ErrorReporter()));
  ASSERT_TRUE(OpenCapture("CAPTURE.CAP", true, true));
  b.Arrive("Password: ");
  b.w().SendSecretLine("s3cret");
  EXPECT_EQ(b.rig.HostReceived(), "s3cret\r");
  // The echo contains an escape sequence: ESC Y skips the "et". The CR does not yet end the secret
  // period; the LF in the next read does, and that LF is itself recorded.
  b.Arrive("s3cr\x1bY" "et\r");
  EXPECT_TRUE(b.w().SecretEcho());
  b.Arrive("\nWelcome\n");
  EXPECT_FALSE(b.w().SecretEcho()) << "the line end closes the window";
  TheSessionLog().Close();
  OpenCapture("", false, false);
  // Even the log, which otherwise takes the raw stream, has nothing between the prompt and the LF.
  EXPECT_EQ(test::ReadFile("SESSION.LOG"), "Password: \nWelcome\n");
  EXPECT_EQ(test::ReadFile("CAPTURE.CAP"), "Password: \r\nWelcome\r\n");
  EXPECT_EQ(b.screen.out, "Password: \nWelcome\n");
  EXPECT_EQ(b.w().PassBuffer(), "Password: \nWelcome\n");
  EXPECT_EQ(b.w().Filter().CurrentState(), EscapeFilter::State::Normal);
}

TEST_F(ReceivePathTest, WaitingForThePasswordsLineEnd) {
  // As the log-on does it: the wait for LF ends on the echo's line end.
  Bench b;
  // The echo is due later, so WaitForChar has to take it in itself. The stars and the CR are
  // withheld, but the LF must reach the wait buffer or this wait would not succeed.
  b.rig.HostSendsAt(1000, "******\r\n");
  b.w().SendSecretLine("pw");
  bool got = false;
  b.rig.Guarded([&] { got = b.w().WaitForChar('\n'); });
  EXPECT_TRUE(got);
  EXPECT_EQ(b.w().WaitBuffer(), "\n");
  EXPECT_EQ(b.screen.out, "\n");
}

}  // namespace
}  // namespace kv
