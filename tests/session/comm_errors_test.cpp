/*
 * Checks which communication status codes reach a session's error procedure and which are kept
 * quiet, first by calling the report function directly and then through a port that has the
 * reporter installed.
 */
#include "session/comm_errors.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/comms/dce_end.h"
#include "platform/comms/status.h"

namespace kv {
namespace {

TEST(CommErrors, OnlyTheFiveSilentCodesStayQuiet) {
  std::vector<std::pair<uint16_t, std::string>> shown;
  SessionErrorProc report = [&](uint16_t code, std::string_view text) { shown.emplace_back(code, text); };
  struct {
    int code;
    // 2923 is as silent as 12923, and 2901 is shown just like 12901: an added 10000 does not
    // change the verdict.
    bool silent;
  } cases[] = {{0, true},     {12902, true}, {12903, true},  {12923, true},  {12926, true}, {2923, true},
               {12901, false}, {2901, false}, {12921, false}, {12910, false}, {10002, false}};
  for (const auto& c : cases) {
    shown.clear();
    // The call rewrites its argument, so it gets a copy: 12901 comes back as 2901 while the table
    // keeps 12901.
    int code = c.code;
    ReportCommError(code, report);
    EXPECT_EQ(code, c.code % 10000) << "the caller's code becomes the base code";
    if (c.silent) {
      EXPECT_TRUE(shown.empty()) << c.code;
    } else {
      // ASSERT, because the next lines index shown[0].
      ASSERT_EQ(shown.size(), 1u) << c.code;
      EXPECT_EQ(shown[0].first, c.code % 10000);
      EXPECT_EQ(shown[0].second, StatusText(c.code % 10000));
    }
  }
}

TEST(CommErrors, InstalledOnAPortItSeesThePortsErrors) {
  std::vector<uint16_t> shown;
  InProcessLine line = MakeInProcessLine();
  line.dte->SetErrorProc(CommErrorReporter([&](uint16_t code, std::string_view) { shown.push_back(code); }));
  line.dte->GotError(ecTimeout);
  EXPECT_TRUE(shown.empty());
  line.dte->GotError(ecOverrun);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], 2901);
  EXPECT_EQ(line.dte->LastStatus(), 12901) << "the port keeps the recorded status";
}

}  // namespace
}  // namespace kv
