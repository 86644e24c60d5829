// Dialling, log-on and log-off against the simulated service, and against a
// far end the test plays where the service cannot misbehave enough.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>

#include "datafiles/host_database.h"
#include "platform/comms/status.h"
#include "platform/screen/key_codes.h"
#include "session/capture.h"
#include "session/connection.h"
#include "session/dispatcher.h"
#include "session/online_rig.h"
#include "session/session_context.h"
#include "session/session_window.h"
#include "session/startup.h"
#include "session/window_talk.h"
#include "shared/config/config.h"

namespace kv::test {
namespace {

using hostsim::DialOutcome;
using hostsim::NetworkKind;

DialOutcome Outcome(const char* result, int64_t delayMs = 2000, NetworkKind net = NetworkKind::A) {
  return DialOutcome{delayMs, result, net};
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// A dial that ends in a log-on; the whole road, then the log-off.
struct LogOnCase {
  const char* name;
  uint8_t networkKind;
  NetworkKind network;
  const char* sent;  // every byte the program sent, in order
};
void PrintTo(const LogOnCase& c, std::ostream* os) { *os << c.name; }

class LogOnAndOff : public ::testing::TestWithParam<LogOnCase> {};

TEST_P(LogOnAndOff, DialsLogsOnAndOff) {
  const LogOnCase& c = GetParam();
  OnlineRig rig;
  rig.host().SetNetworkKind(c.networkKind);
  rig.fixture().modem.anyNumber = {Outcome("CONNECT 2400/ARQ", 2000, c.network)};
  rig.Start();

  bool online = false;
  ASSERT_EQ(rig.Armed([&] { online = ConnectHost(rig.window()); }), 0);
  EXPECT_TRUE(online);
  EXPECT_TRUE(rig.window().Online());
  EXPECT_EQ(SystemName(), "Present system is KVS-01");
  EXPECT_EQ(ConnectCharsPerSecond(), 240);
  EXPECT_TRUE(rig.ui().Shown("dialer 7: Connected 2400/ARQ"));
  EXPECT_TRUE(rig.ui().TimerRunning(3));
  EXPECT_TRUE(rig.session().charCountOn);
  EXPECT_TRUE(rig.window().Flag(kWatchCarrier));
  EXPECT_FALSE(rig.window().Flag(kDisplayOff));

  ASSERT_EQ(rig.Armed([&] { LogOff(rig.window()); }), 0);
  EXPECT_FALSE(rig.window().Online());
  EXPECT_FALSE(rig.session().charCountOn);
  EXPECT_FALSE(rig.port().Carrier());
  EXPECT_EQ(rig.Sent(), c.sent);
  EXPECT_TRUE(rig.TranscriptErrors().empty()) << rig.Transcript();
}

INSTANTIATE_TEST_SUITE_P(
    Networks, LogOnAndOff,
    ::testing::Values(
        // The network's host prompt comes back after the service's goodbye:
        // "OFF" again ends the call.
        LogOnCase{"A", kNetworkService, NetworkKind::A,
                  "\rATDT5551234\r\rCIS\r@?\r70000,100/INT\r******\rOFF\rOFF\r"},
        // The second network wants its terminal identifier, no CR.
        LogOnCase{"B", kNetworkSecond, NetworkKind::B, "\rATDT5551234\rACPS\r@?\r70000,100/INT\r******\rOFF\r"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Dialling, BusyTwiceThenConnect) {
  OnlineRig rig;
  rig.fixture().modem.dials["5551234"] = {Outcome("BUSY", 3000), Outcome("BUSY", 3000),
                                          Outcome("CONNECT 2400")};
  rig.Start();
  bool online = false;
  ASSERT_EQ(rig.Armed([&] { online = ConnectHost(rig.window()); }), 0);
  EXPECT_TRUE(online);
  EXPECT_EQ(Count(rig.Sent(), "ATDT5551234\r"), 3u);
  EXPECT_EQ(std::count(rig.ui().shown.begin(), rig.ui().shown.end(), "dialer 4: BUSY -  waiting 15 seconds"), 2);
  // 15 seconds between the attempts.
  EXPECT_GE(rig.Now(), 2 * 15000 + 3 * 3000);
}

TEST(Dialling, CycleKeyRedialsAtOnce) {
  OnlineRig rig;
  rig.fixture().modem.dials["5551234"] = {Outcome("NO CARRIER", 3000), Outcome("CONNECT 2400")};
  rig.KeyAt(9000, CharKeyCode('c'));
  rig.Start();
  bool online = false;
  ASSERT_EQ(rig.Armed([&] { online = ConnectHost(rig.window()); }), 0);
  EXPECT_TRUE(online);
  EXPECT_TRUE(rig.ui().Shown("dialer 4: NO CARRIER -  waiting 15 seconds"));
  EXPECT_LT(rig.Now(), 15000 + 2 * 3000);
}

// A result that comes at once with the echo of the dial command is kept
// for the result loop, not thrown away with the receive buffer.
TEST(Dialling, QuickResultIsSeen) {
  for (const char* result : {"NO DIALTONE", "BUSY"}) {
    SCOPED_TRACE(result);
    OnlineRig rig;
    rig.fixture().modem.anyNumber = {Outcome(result, 50)};
    rig.KeyAt(12000, kKeyEsc);  // in the redial wait: ends the dialling quietly
    rig.Start();
    bool online = true;
    ASSERT_EQ(rig.Armed([&] { online = ConnectHost(rig.window()); }), 0);
    EXPECT_FALSE(online);
    EXPECT_TRUE(rig.ui().Shown(std::string("dialer 4: ") + result + " -  waiting 15 seconds"));
    EXPECT_FALSE(rig.ui().Shown("error"));
    EXPECT_LT(rig.Now(), 20000);
  }
}

struct DialFailure {
  const char* name;
  const char* result;   // the modem's answer to the dial
  int64_t escAtMs;      // 0: no key
  uint16_t code;
  const char* text;
  const char* after;    // what the program sends after the dial command
};
void PrintTo(const DialFailure& c, std::ostream* os) { *os << c.name; }

class DialFails : public ::testing::TestWithParam<DialFailure> {};

TEST_P(DialFails, ReportsOnTheErrorLine) {
  const DialFailure& c = GetParam();
  OnlineRig rig;
  rig.host().SetDialWait(20);
  rig.fixture().modem.anyNumber = {Outcome(c.result, 3000)};
  if (c.escAtMs) rig.KeyAt(c.escAtMs, kKeyEsc);
  rig.Start();
  bool online = true;
  ASSERT_EQ(rig.Armed([&] { online = ConnectHost(rig.window()); }), 0);
  EXPECT_FALSE(online);
  EXPECT_FALSE(rig.window().Online());
  EXPECT_FALSE(rig.window().Flag(kDisplayOff));
  EXPECT_TRUE(rig.ui().Shown("error " + std::to_string(c.code) + ": " + c.text)) << rig.ui().shown.back();
  std::string sent = rig.Sent();
  EXPECT_EQ(sent.substr(sent.find("ATDT5551234\r") + 12), c.after);
  EXPECT_EQ(rig.port().LastStatus() % 10000, c.code % 10000);
}

INSTANTIATE_TEST_SUITE_P(
    Results, DialFails,
    ::testing::Values(DialFailure{"Silence", "SILENCE", 0, 2923, "Timed out waiting for data", "\rAT\r"},
                      DialFailure{"Error", "ERROR", 0, 19950, "Modem returned error (or other misc errors)", ""},
                      DialFailure{"Esc", "SILENCE", 9000, 2926, "User aborted while waiting", "\r\rAT\r"}),
    [](const auto& info) { return std::string(info.param.name); });

// A control character in the number or the prefix would end the dial
// command early and hand the rest to the modem as a command of its own.
TEST(Dialling, ControlCharacterInTheDialStringSendsNothing) {
  struct Case {
    const char* number;
    const char* prefix;
    const char* text;
  } cases[] = {
      {"555\r1234", "", "The phone number of Sim holds a control character (^M); nothing was dialled"},
      {"555-1234\x7f", "", "The phone number of Sim holds a control character (^?); nothing was dialled"},
      // A modem reads a command's characters by their low seven bits.
      {"555\x8d" "1234", "", "The phone number of Sim holds a control character (^M); nothing was dialled"},
      {"5551234", "ATX3\nAT", "The dial prefix of Sim holds a control character (^J); nothing was dialled"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    OnlineRig rig;
    rig.host().SetHostName("Sim");
    rig.host().SetPhoneNumber(c.number);
    rig.host().SetDialPrefix(c.prefix);
    rig.Start();
    bool online = true;
    ASSERT_EQ(rig.Armed([&] { online = ConnectHost(rig.window()); }), 0);
    EXPECT_FALSE(online);
    EXPECT_EQ(rig.Sent(), "");
    EXPECT_TRUE(rig.ui().Shown(std::string("error 19950: ") + c.text)) << rig.ui().shown.back();
    EXPECT_FALSE(rig.ui().Shown("dialer"));
  }
  // Bytes above 7Fh that are not control characters go out as they are.
  OnlineRig rig;
  rig.host().SetPhoneNumber("5551234\xa0");
  rig.fixture().modem.anyNumber = {Outcome("CONNECT 2400")};
  rig.Start();
  bool online = false;
  ASSERT_EQ(rig.Armed([&] { online = ConnectHost(rig.window()); }), 0);
  EXPECT_TRUE(online);
}

TEST(Dialling, ModemThatNeverSaysOkIsDialledAnyway) {
  OnlineRig rig;
  rig.host().SetResetModem(true);
  rig.StartRaw([&](const std::string& line) {
    if (line.rfind("ATDT", 0) == 0) rig.far().Write("\r\nBUSY\r\n");
  });
  rig.KeyAt(20000, kKeyEsc);
  ASSERT_EQ(rig.Armed([&] { ConnectHost(rig.window()); }), 0);
  EXPECT_EQ(rig.Sent(), "\rATZ\rATDT5551234\r");
  EXPECT_TRUE(rig.ui().Shown("dialer 4: Resetting modem"));
  EXPECT_TRUE(rig.ui().Shown("dialer 4: BUSY -  waiting 15 seconds"));
}

// The rest of a connect line is read only as long as the dial timer runs,
// and Esc ends that read too.
TEST(Dialling, ConnectLineReadIsBounded) {
  {
    OnlineRig rig;
    rig.host().SetDialWait(10);
    rig.StartRaw([&](const std::string& line) {
      if (line.rfind("ATDT", 0) == 0) {
        rig.far().SetCarrier(true);
        rig.far().Write("\r\nCONNECT 2400");  // and never a CR
      }
    });
    rig.window().SetTimeoutHook([](SessionWindow&) { return true; });
    // Connected as far as the line got; the log-on's first wait then times out.
    EXPECT_EQ(rig.Armed([&] { ConnectHost(rig.window()); }), 1);
    EXPECT_TRUE(rig.ui().Shown("dialer 7: Connected 2400"));
    EXPECT_LT(rig.Now(), 45000);
  }
  {
    OnlineRig rig;
    rig.StartRaw([&](const std::string& line) {
      if (line.rfind("ATDT", 0) == 0) {
        rig.far().SetCarrier(true);
        rig.far().Write("\r\nCONNECT 96");
      }
    });
    rig.KeyAt(8000, kKeyEsc);
    bool online = true;
    ASSERT_EQ(rig.Armed([&] { online = ConnectHost(rig.window()); }), 0);
    EXPECT_FALSE(online);
    EXPECT_TRUE(rig.ui().Shown("error 2926: User aborted while waiting"));
    EXPECT_FALSE(rig.ui().Shown("Connected"));
    // The half-made call is hung up.
    EXPECT_NE(std::find(rig.dtrChanges.begin(), rig.dtrChanges.end(), "down"), rig.dtrChanges.end());
  }
}

TEST(LogOn, ReplyToUserIdAsksForTheIdAgain) {
  OnlineRig rig;
  int ids = 0;
  rig.StartRaw([&](const std::string& line) {
    if (line.empty()) {
      rig.far().Write("Host Name: ");
    } else if (line == "CIS") {
      rig.far().Write("User ID: ");
    } else if (line == "@?") {
      rig.far().Write("@?\r\nPresent system is X9\r\nUser ID: ");
    } else if (line == "70000,100/INT") {
      ++ids;
      rig.far().Write(ids == 1 ? "\r\n% Try again\r\nUser ID: " : ids == 2 ? "\r\n?? \r\nUser ID: " : "\r\nPassword: ");
    } else if (line == "SECRET") {
      rig.far().Write("SECRET\r\nWelcome\r\n");  // a service that echoes the password
    }
  });
  rig.far().SetCarrier(true);
  ASSERT_TRUE(OpenSessionLog(rig.window().ErrorReporter()));
  bool ok = false;
  ASSERT_EQ(rig.Armed([&] { ok = HostLogon(rig.window()); }), 0);
  EXPECT_TRUE(ok);
  EXPECT_EQ(ids, 3);
  EXPECT_EQ(SystemName(), "Present system is X9");
  rig.window().PauseTicks(18);
  CloseSessionLog();
  // The password went out once and is nowhere on record or on the screen.
  EXPECT_EQ(Count(rig.Sent(), "SECRET\r"), 1u);
  std::string log = ReadFile("SESSION.LOG");
  EXPECT_NE(log.find("Welcome"), std::string::npos);
  EXPECT_EQ(log.find("SECRET"), std::string::npos);
  EXPECT_EQ(TheScreen().DumpText().find("SECRET"), std::string::npos);
}

TEST(LogOn, EmptyStoredPasswordIsAskedForMasked) {
  for (bool answered : {true, false}) {
    SCOPED_TRACE(answered);
    OnlineRig rig;
    rig.host().SetPassword("");
    if (answered) rig.ui().inputAnswer = "SECRET";
    rig.Start();
    bool online = !answered;
    ASSERT_EQ(rig.Armed([&] { online = ConnectHost(rig.window()); }), 0);
    EXPECT_EQ(online, answered);
    EXPECT_TRUE(rig.ui().Shown("input: Password: (masked)"));
    std::string sent = rig.Sent();
    EXPECT_EQ(sent.find("SECRET"), std::string::npos);
    if (answered) {
      EXPECT_NE(sent.find("/INT\r******\r"), std::string::npos) << sent;
    } else {
      // Esc: the log-off finds the window not online and only tidies up; the
      // line stays up until the port is closed.
      EXPECT_EQ(sent.find("OFF"), std::string::npos);
      EXPECT_TRUE(rig.port().Carrier());
      EXPECT_FALSE(rig.window().Flag(kDisplayOff));
    }
  }
}

// A far end that asks for the password and then, for the test's own
// reasons, answers it: after is what it sends once the password is in.
void PasswordAsker(OnlineRig& rig, std::function<void()> after) {
  rig.StartRaw([&rig, after](const std::string& line) {
    if (line.empty()) rig.far().Write("Host Name: ");
    else if (line == "CIS") rig.far().Write("User ID: ");
    else if (line == "@?") rig.far().Write("@?\r\nUser ID: ");
    else if (line == "70000,100/INT") rig.far().Write("\r\nPassword: ");
    else if (line == "SECRET") after();
  });
  rig.far().SetCarrier(true);
}

// Esc while the log-on waits for the line after the password, answered with
// T: the terminal shows what the service sends, though the log-on had
// switched the display off for the password's echo.
TEST(LogOn, TerminalFromTheAbortQuestionAfterThePasswordShowsTheLine) {
  OnlineRig rig;
  PasswordAsker(rig, [&rig] {
    rig.KeyAt(rig.Now() + 1000, kKeyEsc);
    rig.KeyAt(rig.Now() + 2000, CharKeyCode('t'));
  });
  rig.window().SetAbortHook(AbortHook);
  bool displayOff = true;
  std::string screen;
  rig.session().parts.manualTerminal = [&](SessionWindow& w) {
    displayOff = w.Flag(kDisplayOff);
    rig.far().Write("\r\nService is back\r\n");
    w.PauseTicks(18);
    screen = TheScreen().DumpText();
  };
  EXPECT_EQ(rig.Armed([&] { HostLogon(rig.window()); }), 1);
  EXPECT_FALSE(displayOff);
  EXPECT_NE(screen.find("Service is back"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("SECRET"), std::string::npos);
}

// A service that ends its lines with CR alone never sends the LF the
// password's echo waits for: once that wait is over, what follows is seen.
TEST(LogOn, PasswordEchoEndsWithItsWait) {
  OnlineRig rig;
  PasswordAsker(rig, [&rig] { rig.far().Write("\r"); });
  bool found = false;
  ASSERT_EQ(rig.Armed([&] {
              ASSERT_TRUE(HostLogon(rig.window()));
              rig.far().Write("Welcome\r!");
              rig.window().SetWaitTimeout(10);
              found = rig.window().WaitForText("!");
            }),
            0);
  EXPECT_TRUE(found);
  EXPECT_FALSE(rig.window().SecretEcho());
}

TEST(AfterLogOn, FullLogOnCapturesWhatsNewAndSeesMail) {
  OnlineRig rig;
  rig.fixture().accounts[0].mailWaiting = true;
  rig.fixture().whatsNew = "What's New\r\n 1 Forum news\r\n 2 New rates\r\n";
  rig.Start();
  ASSERT_EQ(rig.Armed([&] { ConnectHost(rig.window()); }), 0);
  EXPECT_TRUE(rig.window().MailWaitingSeen());
  EXPECT_FALSE(CaptureOpen());
  std::string whatsNew = ReadFile(rig.dir() + "/WHATSNEW");
  EXPECT_EQ(whatsNew.substr(0, 40), "What's New This Week, 05-Mar-93 (FREE)\r\n");
  EXPECT_NE(whatsNew.find(" 1 Forum news\r\n 2 New rates\r\n"), std::string::npos) << whatsNew;
  EXPECT_TRUE(rig.TranscriptErrors().empty()) << rig.Transcript();
}

TEST(AfterLogOn, NoMailNoticeNoWhatsNew) {
  OnlineRig rig;
  rig.Start();
  ASSERT_EQ(rig.Armed([&] { ConnectHost(rig.window()); }), 0);
  EXPECT_FALSE(rig.window().MailWaitingSeen());
  EXPECT_FALSE(Exists(rig.dir() + "/WHATSNEW"));
}

TEST(AfterLogOn, BriefLogOnSetsTheProfile) {
  OnlineRig rig;
  rig.fixture().accounts[0].briefLogon = true;
  Config().SetBriefLogOn(true);
  rig.Start();
  ASSERT_EQ(rig.Armed([&] { ConnectHost(rig.window()); }), 0);
  std::string sent = rig.Sent();
  EXPECT_NE(sent.find("******\r\x10SET BRIEF YES\rSET BLANK YES\rSET PAGED NO\r"), std::string::npos) << sent;
  EXPECT_TRUE(rig.TranscriptErrors().empty()) << rig.Transcript();
}

TEST(AfterLogOn, ProfilePassLeavesTheCommandModeAndSetsTheProfile) {
  OnlineRig rig;
    rig.fixture().accounts[0].okPrompt = true;  // the prompt is "OK" until GO TOP
  rig.Start();
  rig.window().SetPassMode(PassMode::Profile);
  ASSERT_EQ(rig.Armed([&] { ConnectHost(rig.window()); }), 0);
  std::string sent = rig.Sent();
  EXPECT_NE(sent.find("70000,100*OTHER/INT\r"), std::string::npos) << sent;
  EXPECT_NE(sent.find("******\rGO TOP\rSET BRIEF YES\rSET PAGED NO\r"), std::string::npos) << sent;
  EXPECT_TRUE(rig.TranscriptErrors().empty()) << rig.Transcript();
}

TEST(LogOffRoutes, DirectLineSendsOffAndEot) {
  OnlineRig rig;
  rig.host().SetNetworkKind(kNetworkDirect);
  rig.StartRaw([](const std::string&) {});
  rig.window().SetOnline(true);
  ASSERT_FALSE(rig.port().Carrier());  // a direct line has no carrier signal
  EXPECT_TRUE(HostCarrier(rig.window()));
  ASSERT_EQ(rig.Armed([&] { LogOff(rig.window()); }), 0);
  EXPECT_EQ(rig.Sent(), "OFF\r\x04");
  EXPECT_FALSE(rig.window().Online());
  EXPECT_TRUE(rig.dtrChanges.empty());
}

TEST(LogOffRoutes, LineAlreadyDownOnlyTidiesUp) {
  OnlineRig rig;
  rig.StartRaw([](const std::string&) {});
  rig.window().SetOnline(true);
  rig.session().charCountOn = true;
  ASSERT_EQ(rig.Armed([&] { LogOff(rig.window()); }), 0);
  EXPECT_EQ(rig.Sent(), "");
  EXPECT_FALSE(rig.window().Online());
  EXPECT_FALSE(rig.session().charCountOn);
}

TEST(LogOffRoutes, ModemThatIgnoresDtrGetsTheSoftDisconnect) {
  OnlineRig rig;
  // A service that never answers "OFF" behind a modem that keeps the line
  // when DTR drops; it hangs up on "ATH0".
  rig.StartRaw([&](const std::string& line) {
    if (line == "+++ATH0") rig.far().SetCarrier(false);
  });
  rig.far().SetCarrier(true);
  rig.window().SetOnline(true);
  ASSERT_EQ(rig.Armed([&] { LogOff(rig.window()); }), 0);
  EXPECT_EQ(rig.Sent(), "OFF\r+++ATH0\r");
  EXPECT_EQ(rig.dtrChanges, (std::vector<std::string>{"down", "up"}));
  EXPECT_TRUE(rig.ui().Shown("status: Sending \"soft\" disconnect..."));
  EXPECT_FALSE(rig.port().Carrier());
}

// A pty, a raw TCP line or a Telnet server without the COM-port option
// read as up while they are open: only the modem's words tell the call.
TEST(NoCarrierSignal, BusyClearsNoLine) {
  for (bool signal : {true, false}) {
    SCOPED_TRACE(signal);
    OnlineRig rig;
    rig.StartRaw([&](const std::string& line) {
      if (line.rfind("ATDT", 0) == 0) rig.far().Write("\r\nBUSY\r\n");
    });
    rig.far().SetCarrierSignal(signal);
    rig.far().SetCarrier(true);  // a modem line that still says carrier after BUSY
    rig.KeyAt(12000, kKeyEsc);
    ASSERT_EQ(rig.Armed([&] { ConnectHost(rig.window()); }), 0);
    EXPECT_TRUE(rig.ui().Shown("dialer 4: BUSY -  waiting 15 seconds"));
    EXPECT_EQ(rig.ui().Shown("dialer 4: Connect failed, clearing line"), signal);
    EXPECT_EQ(rig.Sent(), "\rATDT5551234\r");
    const std::vector<std::string> pulse{"down", "up"};
    EXPECT_EQ(rig.dtrChanges, signal ? pulse : std::vector<std::string>());
  }
}

TEST(NoCarrierSignal, NoSoftDisconnectAfterTheModemSaidNoCarrier) {
  // Network A clears the call after the second OFF and the modem says so.
  OnlineRig rig;
  rig.Start();
  rig.far().SetCarrierSignal(false);
  ASSERT_EQ(rig.Armed([&] { ConnectHost(rig.window()); }), 0);
  ASSERT_EQ(rig.Armed([&] { LogOff(rig.window()); }), 0);
  std::string sent = rig.Sent();
  EXPECT_EQ(sent.substr(sent.size() - 8), "OFF\rOFF\r");
  EXPECT_FALSE(rig.ui().Shown("soft"));
  EXPECT_TRUE(rig.TranscriptErrors().empty()) << rig.Transcript();
}

TEST(NoCarrierSignal, ASilentModemStillGetsTheSoftDisconnect) {
  OnlineRig rig;
  rig.StartRaw([](const std::string&) {});
  rig.far().SetCarrierSignal(false);
  rig.window().SetOnline(true);
  ASSERT_EQ(rig.Armed([&] { LogOff(rig.window()); }), 0);
  EXPECT_EQ(rig.Sent(), "OFF\r+++ATH0\r");
}

// The window opens SESSION.LOG as it is built; its error procedure, the
// error line, is there by then.
TEST(SessionLogAtStart, ALogThatCannotBeMadeIsToldAndTheSessionGoesOn) {
  OnlineRig rig;
  rig.session().settings.sessionLogSwitch = true;
  ASSERT_EQ(::mkdir((rig.dir() + "/SESSION.LOG").c_str(), 0755), 0);  // no file can be made there
  rig.Start();
  EXPECT_TRUE(rig.ui().Shown("error 10005: Unable to create session log file")) << rig.ui().shown.size();
  bool online = false;
  ASSERT_EQ(rig.Armed([&] { online = ConnectHost(rig.window()); }), 0);
  EXPECT_TRUE(online);
}

TEST(OpenPort, FailuresAreReturned) {
  OnlineRig rig;
  HostList().clear();
  SetCurrentHost(nullptr);
  EXPECT_EQ(OpenHostPort(), 8906);
  EXPECT_EQ(OpenPortErrorText(8906), "Error 8906: no host is marked as the default host");

  HostList().push_back(rig.host());
  SetCurrentHost(&HostList().back());
  setenv("KVCOM1", "tcp://127.0.0.1:1", 1);
  uint16_t r = OpenHostPort();
  unsetenv("KVCOM1");
  EXPECT_EQ(r, ecPortNotFound);
  EXPECT_EQ(DriverPort(), nullptr);
  EXPECT_EQ(OpenPortErrorText(r).substr(0, 21), "Error 2931 opening CO");
}

}  // namespace
}  // namespace kv::test
