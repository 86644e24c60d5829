// The texts of the modem dialogue and of the session statistics.

#include <gtest/gtest.h>

#include "session/dispatcher.h"
#include "session/modem_text.h"
#include "session/stats.h"

namespace kv {
namespace {

TEST(DialCommand, PrefixGetsAtOnlyWhenItHasNone) {
  struct Case {
    const char* prefix;
    bool tone;
    const char* want;
  } cases[] = {
      {"", true, "ATDT"},
      {"   ", false, "ATDP"},
      {"X4", true, "ATX4DT"},
      {"  &F1 ", true, "AT&F1DT"},
      {"ATZ", true, "ATZDT"},
      {"at&c1", false, "at&c1DP"},      // either letter case counts
      {"S7=60AT", true, "S7=60ATDT"},   // anywhere in the prefix
  };
  for (const Case& c : cases) EXPECT_EQ(DialCommand(c.prefix, c.tone), c.want) << '"' << c.prefix << '"';
}

TEST(ModemReply, WhatFollowsTheEchoIsKept) {
  struct Case {
    const char* reply;
    const char* sent;
    const char* want;
  } cases[] = {
      // A result that came at once with the echo.
      {"ATDT5551234\r\r\nBUSY\r\n", "ATDT5551234\r", "\r\r\nBUSY\r\n"},
      {"ATDT555\r\r\nNO DIALTONE\r\n", "ATDT555\r", "\r\r\nNO DIALTONE\r\n"},
      // The modem reply is kept upper case; the command may not be.
      {"ATDT555\r", "atdt555\r", "\r"},
      // No echo (E0): everything is result.
      {"\r\nERROR\r\n", "ATDT555\r", "\r\nERROR\r\n"},
      {"", "ATDT555\r", ""},
      // A command with several lines is known by its last one.
      {"ATZ\r\r\nOK\r\nATDT1\r\r\nBUSY", "ATZ\rATDT1\r", "\r\r\nBUSY"},
  };
  for (const Case& c : cases) EXPECT_EQ(ReplyAfterEcho(c.reply, c.sent), c.want) << c.reply;
  EXPECT_EQ(ModemStringSent("AT~Z|~"), "ATZ\r");
}

TEST(ModemReply, BusyTextRunsFromTheWordToTheLineEnd) {
  EXPECT_EQ(BusyReplyText("\r\nBUSY\r\n"), "BUSY");
  EXPECT_EQ(BusyReplyText("\r\nNO DIALTONE\r\nOK"), "NO DIALTONE");
  EXPECT_EQ(BusyReplyText("\r\nNO CARRIER"), "NO CARRIER");
  // BUSY wins over an earlier NO.
  EXPECT_EQ(BusyReplyText("NO ANSWER\r\nBUSY\r"), "BUSY");
}

TEST(ModemReply, ConnectSpeedGivesCharactersPerSecond) {
  EXPECT_EQ(ConnectCps("Connected 2400/ARQ"), 240);
  EXPECT_EQ(ConnectCps("Connected 9600"), 960);
  EXPECT_EQ(ConnectCps("Connected 65535"), 6553);
  EXPECT_EQ(ConnectCps("Connected"), std::nullopt);          // no number: nothing changes
  EXPECT_EQ(ConnectCps("Connected 65536"), std::nullopt);     // too large
  EXPECT_EQ(ConnectCps("Connected 14400/V42/LAPM"), std::nullopt);  // digits inside: not a number
  EXPECT_EQ(ConnectCps("Connected 123456"), std::nullopt);
}

TEST(SessionStatsText, ShortSessionsShowNoTime) {
  struct Case {
    bool running;
    int64_t seconds;
    int32_t chars;
    const char* want;
    int32_t cps;
  } cases[] = {
      {true, 65, 650, "00:01:05, 650 chars, 10cps", 10},
      {true, 5, 650, "00:00:00, 650 chars, 0cps", 0},
      {true, 6, 650, "00:00:06, 650 chars, 108cps", 108},
      {false, 600, 650, "00:00:00, 650 chars, 0cps", 0},
      {true, 3600 * 25, 0, "01:00:00, 0 chars, 0cps", 0},  // a day starts again at zero hours
  };
  for (const Case& c : cases) {
    int32_t cps = -1;
    EXPECT_EQ(SessionStatsText(c.running, c.seconds, c.chars, cps), c.want);
    EXPECT_EQ(cps, c.cps);
  }
}

TEST(StatusRows, SwitchesTakeNoColumnAndLeaveTheClockFree) {
  std::string connecting = ConnectingLine(80);
  EXPECT_EQ(connecting.size(), 74u);
  EXPECT_EQ(connecting.substr(0, 29), "\x01" "Connecting - please wait..." "\x01");
  std::string automatic = AutomaticLine(80);
  EXPECT_EQ(automatic.size(), 80u);
  EXPECT_EQ(automatic.substr(0, 14), "\x03" "Auto" "\x03" "  " "\x01" "Esc" "\x01" "=");
}

}  // namespace
}  // namespace kv
