// The receive path on its own, with a recording stand-in for the window:
// the escape filter and its answers, the buffers, the teletype display,
// SESSION.LOG, the capture and the password echo.

#include "session/receive_path.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dos/clock.h"
#include "session/char_count.h"
#include "session/scratch_dir.h"

namespace kv {
namespace {

using test::ReadFile;

class FakeScreen : public TeletypeScreen {
 public:
  void Put(char c) override { out += c; }
  void ClearWindow() override { out += "<CLS>"; }
  void ErrorBeep() override { ++beeps; }
  std::string out;
  int beeps = 0;
};

class FakeHost : public ReceiveHost {
 public:
  bool HostTransferAllowed() const override { return transferAllowed; }
  bool DisplayOff() const override { return displayOff; }
  bool ConferenceOn() const override { return conference; }
  bool ScrollbackOn() const override { return scrollback; }
  void PutString(std::string_view text) override { port += text; }
  void SendTerminalId() override { events.push_back("terminal id"); }
  void AnswerEnq() override { events.push_back("enq"); }
  void RunHostTransfer() override { events.push_back("dle"); }
  void ShowPicture() override { events.push_back("picture"); }
  TeletypeScreen& Teletype() override { return screen; }
  void EnterOutputArea() override { screen.out += "<out>"; }
  void LeaveOutputArea() override { screen.out += "<in>"; }
  const SessionErrorProc& ErrorProc() const override { return report; }

  bool transferAllowed = false, displayOff = false, conference = false, scrollback = true;
  std::string port;
  std::vector<std::string> events;
  FakeScreen screen;
  SessionErrorProc report = [](uint16_t, std::string_view) {};
};

class ReceivePathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetClock(&clock_);
    CharCountOn = false;
    CharsReceived = 0;
  }
  void TearDown() override {
    OpenCapture("", false, false);
    TheSessionLog().Close();
    SetClock(nullptr);
  }
  void Feed(const std::string& bytes) {
    for (char c : bytes) path_.ReceiveChar(c);
  }

  test::ScratchDir dir_;
  TestClock clock_{CivilToMs(1993, 1, 4, 10, 0, 0)};
  FakeHost host_;
  ReceivePath path_{host_};
};

TEST_F(ReceivePathTest, EscapeSequencesAreSwallowedAndAnswered) {
  struct Case {
    const char* name;
    std::string in;
    std::string port;    // bytes put to the port
    std::string event;   // call on the transfer or picture object
    std::string shown;   // what reaches the screen and the buffers
  } cases[] = {
      {"graphics capabilities", "a\x1b[>0gb",
       "#87a;1;0,320,200,4,0;0,640,200,2,2;0,640,350,4,2\r", "", "ab"},
      {"picture", "\x1b[>1g", "", "picture", ""},
      {"no > after [", "x\x1b[0gy", "", "", "xy"},
      {"mode p", "\x1b[>p", "#1,2,3,8\r", "", ""},
      {"mode q", "\x1b[>q", "#1,0,1,0,1;513\r", "", ""},
      {"other ending after [>", "\x1b[>5hz", "", "", "z"},
      {"terminal id", "\x1b" "I", "", "terminal id", ""},
      {"ESC ESC I restarts, one id", "\x1b\x1bIok", "", "terminal id", "ok"},
      {"ESC G skips one", "\x1bGxyz", "", "", "yz"},
      {"ESC # skips one", "\x1b#xyz", "", "", "yz"},
      {"ESC Y skips two", "\x1bY12next", "", "", "next"},
      {"ESC Y may skip an ESC", "\x1bY\x1b\x1b" "ab", "", "", "ab"},
      {"another letter", "\x1bHq", "", "", "q"},
      {"a control ends a sequence", "\x1b[5\rq", "", "", "q"},
      {"the ending character is g after 10", "\x1b[>10g", "#87a;1;0,320,200,4,0;0,640,200,2,2;0,640,350,4,2\r", "", ""},
      // 3 + 38 characters: the 41st (p) is not stored, so nothing answers.
      {"over 40 characters", "\x1b[>" + std::string(37, '1') + "p!", "", "", "!"},
      {"exactly 40 with p last", "\x1b[>" + std::string(36, '1') + "p!", "#1,2,3,8\r", "", "!"},
  };
  for (const Case& c : cases) {
    FakeHost host;
    ReceivePath path(host);
    for (char ch : c.in) path.ReceiveChar(ch);
    EXPECT_EQ(host.port, c.port) << c.name;
    EXPECT_EQ(host.events, c.event.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.event})
        << c.name;
    EXPECT_EQ(host.screen.out, c.shown) << c.name;
    EXPECT_EQ(path.WaitBuffer().Text(), c.shown) << c.name;
    EXPECT_EQ(path.PassBuffer().Text(), c.shown) << c.name;
    EXPECT_EQ(path.Filter().CurrentState(), EscapeFilter::State::Normal) << c.name;
  }
}

TEST_F(ReceivePathTest, TerminalIdentificationCarriesTheWindowSizeAndItsSum) {
  auto withSum = [](const std::string& body) {
    unsigned sum = 0;
    for (char c : body) sum += static_cast<unsigned char>(c);
    return body + std::to_string(sum % 65536) + "\r";
  };
  // A full 25 x 80 screen gives '7' and 'n'.
  EXPECT_EQ(TerminalIdAnswer(25, 80), withSum("#PC3,Kivra1.0,CC,AC,CA,SS7n,GF,PB,DT,+"));
  // The session window is 23 rows of 80; ",+" is not added twice.
  EXPECT_EQ(TerminalIdAnswer(23, 80, "AB,+SSxx"), withSum("AB,+SS5n"));
  EXPECT_EQ(TerminalIdAnswer(23, 80, "plain"), withSum("plain,+"));
  // The sum is 16-bit.
  std::string big(300, '\x7f');
  EXPECT_EQ(TerminalIdAnswer(25, 80, big), withSum(big + ",+"));
}

TEST_F(ReceivePathTest, EnqAndDleGoToTheTransferOnlyWhileAllowed) {
  CharCountOn = true;
  Feed("a\x05" "b\x10" "c");
  EXPECT_TRUE(host_.events.empty());
  EXPECT_EQ(host_.screen.out, "a\x05" "b\x10" "c") << "written unchanged";
  EXPECT_EQ(path_.DisplayLine(), "abc") << "not part of the display line";
  EXPECT_EQ(CharsReceived, 3) << "not counted";
  EXPECT_EQ(path_.WaitBuffer().Text(), "a\x05" "b\x10" "c");

  host_.transferAllowed = true;
  host_.screen.out.clear();
  Feed("\x05\x10");
  EXPECT_EQ(host_.events, (std::vector<std::string>{"enq", "dle"}));
  EXPECT_EQ(host_.screen.out, "");
  EXPECT_EQ(path_.WaitBuffer().Text(), "a\x05" "b\x10" "c\x05\x10");
}

TEST_F(ReceivePathTest, TeletypeDisplayAndItsScrollbackLines) {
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
    FakeHost host;
    ReceivePath path(host);
    for (char ch : c.in) path.ReceiveChar(ch);
    EXPECT_EQ(host.screen.out, c.screen) << c.name;
    EXPECT_EQ(host.screen.beeps, 0) << c.name;
    std::vector<std::string> lines;
    for (size_t i = 0; i < path.Scrollback().Size(); ++i) lines.push_back(path.Scrollback().Line(i));
    EXPECT_EQ(lines, c.lines) << c.name;
    EXPECT_EQ(path.DisplayLine(), c.pending) << c.name;
  }
}

TEST_F(ReceivePathTest, DisplayLineKeepsTheLast251AndScrollbackOnlyWhileOn) {
  std::string text;
  for (int i = 0; i < 300; ++i) text += static_cast<char>('A' + i % 26);
  Feed(text);
  EXPECT_EQ(path_.DisplayLine(), text.substr(49));
  host_.scrollback = false;
  Feed("\n");
  EXPECT_TRUE(path_.Scrollback().Empty());
  EXPECT_EQ(path_.DisplayLine(), "");
}

TEST_F(ReceivePathTest, ConferenceModeDrawsInItsOwnAreaAndBeeps) {
  host_.conference = true;
  Feed("a\x07");
  EXPECT_EQ(host_.screen.out, "<out>a<in><out><in>");
  EXPECT_EQ(host_.screen.beeps, 1);
}

TEST_F(ReceivePathTest, DisplayOffCountsButDrawsNothing) {
  CharCountOn = true;
  host_.displayOff = true;
  Feed("hidden\n\x05");
  EXPECT_EQ(host_.screen.out, "");
  EXPECT_EQ(CharsReceived, 7);
  EXPECT_EQ(path_.DisplayLine(), "");
  EXPECT_TRUE(path_.Scrollback().Empty());
  EXPECT_EQ(path_.WaitBuffer().Text(), "hidden\n\x05");
}

TEST_F(ReceivePathTest, SessionLogGetsEverythingCaptureOnlyTheCleanText) {
  ASSERT_TRUE(TheSessionLog().Open(true, host_.report));
  ASSERT_TRUE(OpenCapture("CAPTURE.CAP", true, true));
  std::string stream = "Hi\x1b[>0g there\x1bY!!\r\n\x1b" "I\x07" "bye\n";
  Feed(stream);
  TheSessionLog().Close();
  OpenCapture("", false, false);
  EXPECT_EQ(ReadFile("SESSION.LOG"), stream);
  EXPECT_EQ(ReadFile("CAPTURE.CAP"), "Hi there\r\n\x07" "bye\r\n");
}

TEST_F(ReceivePathTest, PasswordEchoIsKeptOutOfEveryRecord) {
  ASSERT_TRUE(TheSessionLog().Open(true, host_.report));
  ASSERT_TRUE(OpenCapture("CAPTURE.CAP", true, true));
  Feed("Password: ");
  path_.BeginSecretEcho();
  Feed("s3cr\x1bY" "et\r");
  EXPECT_TRUE(path_.SecretEcho());
  Feed("\nWelcome\n");
  EXPECT_FALSE(path_.SecretEcho()) << "the line end closes the window";
  TheSessionLog().Close();
  OpenCapture("", false, false);
  EXPECT_EQ(ReadFile("SESSION.LOG"), "Password: \nWelcome\n");
  EXPECT_EQ(ReadFile("CAPTURE.CAP"), "Password: \r\nWelcome\r\n");
  EXPECT_EQ(host_.screen.out, "Password: \nWelcome\n");
  EXPECT_EQ(path_.PassBuffer().Text(), "Password: \nWelcome\n");
  EXPECT_EQ(path_.Filter().CurrentState(), EscapeFilter::State::Normal);
}

}  // namespace
}  // namespace kv
