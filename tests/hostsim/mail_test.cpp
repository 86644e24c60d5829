// The simulated mail area as a terminal sees it: what it refuses (each an
// error in the transcript), a letter saved for the next read, the editor's
// commands, and an address it does not know.

#include <gtest/gtest.h>

#include <string>

#include "tests/hostsim/service_client.h"
#include "testutil/hostsim_world.h"
#include "tools/hostsim/areas.h"
#include "tools/hostsim/mail.h"

namespace kv::hostsim {
namespace {

using testing::Client;
using testing::Harness;
using testing::LogOn;
using testing::Say;

Fixture World() {
  Fixture fx = testing::ServiceWorld();
  fx.mail.unknown = {"99999,999"};
  MailLetter l;
  l.to = kv::testutil::kWorldUserId;
  l.subject = "Kept";
  l.lines = {"text"};
  fx.mail.letters = {l};
  return fx;
}

TEST(MailArea, RefusalsAreErrorsAndASavedLetterStays) {
  Harness h(World());
  ASSERT_NO_FATAL_FAILURE(LogOn(h));
  Say(h, "GO MAIL", "Mail!\a");
  Say(h, "READ ALL", "Action!\a");
  EXPECT_NE(Say(h, "FORWARD", "Action!\a").find("% Invalid action"), std::string::npos);
  EXPECT_NE(Say(h, "DOW /PROTO:B", "Action!\a").find("% Message is not binary"), std::string::npos);
  Say(h, "SAVE", "Mail!\a");
  // Saved, it is shown again by the next read.
  EXPECT_NE(Say(h, "READ ALL", "Action!\a").find("Subj:  Kept"), std::string::npos);
  Say(h, "DEL", "Mail!\a");
  EXPECT_NE(Say(h, "READ ALL", "Mail!\a").find("No messages pending"), std::string::npos);
  EXPECT_NE(Say(h, "UPL /TYP:EXE /PROTO:B", "Mail!\a").find("% Invalid file type"), std::string::npos);
  ASSERT_EQ(h.Errors().size(), 3u) << h.Text();
  EXPECT_NE(h.Text().find("mail: letter \"Kept\" from Kivra Test [71111,222] saved"), std::string::npos);
  EXPECT_NE(h.Text().find("mail: letter \"Kept\" from Kivra Test [71111,222] deleted"), std::string::npos);
}

TEST(MailArea, TheEditorAndTheRecipientQuestions) {
  Harness h(World());
  ASSERT_NO_FATAL_FAILURE(LogOn(h));
  Say(h, "GO MAIL", "Mail!\a");
  Say(h, "COMPOSE", "done)");
  h.Send("first line\r /EXIT as text\r");
  EXPECT_NE(Say(h, "/FOO", "command\r\n").find("% Unknown editor command"), std::string::npos);
  Say(h, "/SEND/REC", "ID): ");
  Say(h, "72222,333;", "end to? ");
  Say(h, "73333,444", "ject: ");
  Say(h, "Hello", "(Y or N)? ");
  Say(h, "Y", "Mail!\a");
  EXPECT_NE(h.Text().find("mail: sent to 72222,333;73333,444 subject \"Hello\" with receipt, 2 line(s)"),
            std::string::npos)
      << h.Text();
  // An address it does not know ends the letter unsent; /EXIT abandons one.
  Say(h, "COMPOSE", "done)");
  Say(h, "/SEND", "ID): ");
  EXPECT_NE(Say(h, "99999,999", "Mail!\a").find("% Invalid address"), std::string::npos);
  Say(h, "COMPOSE", "done)");
  Say(h, "/EXIT", "Mail!\a");
  ASSERT_EQ(h.Errors().size(), 2u) << h.Text();
  EXPECT_NE(h.Errors()[1].find("/EXIT abandoned"), std::string::npos);
}

}  // namespace
}  // namespace kv::hostsim
