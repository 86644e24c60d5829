// The simulated service's forum editor on the test clock: COMP and REPLY n,
// the text, /POST with its words, /EXIT and MAIL, the size limit, and the
// editor's two fault points.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/hostsim/service_client.h"
#include "testutil/temp_dir.h"
#include "tools/hostsim/forum_editor.h"
#include "tools/hostsim/forums.h"
#include "tools/hostsim/message_fixture.h"

namespace kv::hostsim {
namespace {

using testing::Harness;
using testing::LogOn;
using testing::Say;

Fixture World(std::vector<Fault> faults = {}) {
  Fixture fx = testing::ServiceWorld();
  ForumSpec f;
  f.id = "IBMNET";
  f.title = "IBM Users Network";
  f.sections = {{1, "Hardware"}, {3, "Software"}};
  f.firstNumber = 12300;
  f.lastNumber = 12345;
  f.sizeLimit = 60;
  fx.forums = {f};
  fx.faults = std::move(faults);
  return fx;
}

void InForum(Harness& h) {
  ASSERT_NO_FATAL_FAILURE(LogOn(h));
  h.Send("GO IBMNET\r");
  ASSERT_TRUE(h.WaitFor("Forum !\a")) << h.Text();
  h.Drain();
}

// Lines of text: nothing comes back but their echo.
void Type(Harness& h, const std::vector<std::string>& lines) {
  for (const std::string& l : lines) h.Send(l + "\r");
  h.Run(1000);
  h.Drain();
}

const std::vector<BoardMessage>& Posts(Harness& h) {
  static const std::vector<BoardMessage> kNone;
  const ForumBoard* b = BoardOf(h.service().state());
  auto it = b ? b->posts.find("IBMNET") : decltype(b->posts.find(""))();
  return b && it != b->posts.end() ? it->second : kNone;
}

TEST(ForumEditor, PostsRepliesAndMail) {
  Harness h(World());
  InForum(h);
  EXPECT_EQ(Say(h, "COMP", "done)"), "COMP\r\n\r\nEnter message text (/POST or /EXIT when done)");
  Type(h, {"Hello all,", " /EXIT is text with its blank", ""});
  EXPECT_EQ(Say(h, "/POST TO:\"Bob Jones\" SUB:\"Disk drives\" SEC:3", "Forum !\a"),
            "/POST TO:\"Bob Jones\" SUB:\"Disk drives\" SEC:3\r\n\r\nMessage #12346 posted\r\n\r\nForum !\a");

  EXPECT_NE(Say(h, "REPLY 12346", "done)").find("Replying to #12346"), std::string::npos);
  Type(h, {"A private word."});
  EXPECT_NE(Say(h, "/POST PRI", "Forum !\a").find("Message #12347 posted"), std::string::npos);
  EXPECT_NE(Say(h, "REPLY 12345", "done)").find("Replying to #12345"), std::string::npos);
  Type(h, {"From the fixture's range."});
  Say(h, "/POST", "Forum !\a");

  // An answer the service cannot take: no such message.
  EXPECT_EQ(Say(h, "REPLY 99", "Forum !\a"), "REPLY 99\r\n\r\n% No such message: 99\r\n\r\nForum !\a");

  // Mail from the editor: /EXIT keeps the text, MAIL sends it.
  Say(h, "COMP", "done)");
  Type(h, {"Mail text."});
  EXPECT_NE(Say(h, "/EXIT", "Forum !\a").find("Nothing posted"), std::string::npos);
  EXPECT_NE(Say(h, "MAIL TO:\"70000,200\" SUB:\"About disks\"", "Forum !\a").find("Mail sent to 70000,200"),
            std::string::npos);
  EXPECT_TRUE(h.Errors().empty()) << h.Text();

  const std::vector<BoardMessage>& posts = Posts(h);
  ASSERT_EQ(posts.size(), 3u);
  EXPECT_EQ(posts[0].to, "Bob Jones");
  EXPECT_EQ(posts[0].subject, "Disk drives");
  EXPECT_EQ(posts[0].section, 3);
  EXPECT_EQ(posts[0].text, (std::vector<std::string>{"Hello all,", " /EXIT is text with its blank", ""}));
  EXPECT_EQ(posts[1].replyTo, 12346);
  EXPECT_TRUE(posts[1].privately);
  EXPECT_EQ(posts[1].subject, "Disk drives");
  EXPECT_EQ(posts[1].section, 3);
  EXPECT_EQ(posts[2].replyTo, 12345);
  EXPECT_FALSE(posts[2].privately);
  const ForumBoard* board = BoardOf(h.service().state());
  ASSERT_EQ(board->mail.size(), 1u);
  EXPECT_EQ(board->mail[0].to, "70000,200");
  EXPECT_EQ(board->mail[0].subject, "About disks");
  EXPECT_EQ(board->mail[0].text, std::vector<std::string>{"Mail text."});
}

TEST(ForumEditor, RepliesToAStoredMessage) {
  Fixture fx = World();
  MessageSpec m;
  m.number = 500;
  m.section = 3;
  m.from = "Ann Lee 70000,300";
  m.subject = "Old thread";
  fx.forums[0].messages = {m};
  Harness h(fx);
  InForum(h);
  Say(h, "REPLY 500", "done)");
  Type(h, {"Still here."});
  Say(h, "/POST", "Forum !\a");
  ASSERT_EQ(Posts(h).size(), 1u);
  EXPECT_EQ(Posts(h)[0].to, "Ann Lee 70000,300");
  EXPECT_EQ(Posts(h)[0].subject, "Old thread");
  EXPECT_EQ(Posts(h)[0].section, 3);
  EXPECT_TRUE(h.Errors().empty()) << h.Text();
}

TEST(ForumEditor, IsStrict) {
  Harness h(World());
  InForum(h);
  Say(h, "COMP", "done)");
  // A line beginning with "/" is a command, never text.
  Say(h, "/EXITING", "% Invalid editor command\r\n");
  // A subject past 24 characters is kept to 24, and that is an error.
  Say(h, "/POST SUB:\"A subject of thirty chars\" SEC:1", "Forum !\a");
  // A new message needs a subject; an unknown section and option are refused.
  Say(h, "COMP", "done)");
  EXPECT_NE(Say(h, "/POST TO:\"All\"", "needed\r\n").find("% A subject is needed"), std::string::npos);
  EXPECT_NE(Say(h, "/POST SUB:\"x\" SEC:9", "section: 9\r\n").find("% No such section: 9"), std::string::npos);
  EXPECT_NE(Say(h, "/POST NOW", "option: NOW\r\n").find("% Invalid option: NOW"), std::string::npos);
  // MAIL with no text kept.
  Say(h, "/POST SUB:\"x\"", "Forum !\a");
  EXPECT_NE(Say(h, "MAIL TO:\"Bob\" SUB:\"x\"", "Forum !\a").find("% No message text to send"), std::string::npos);
  std::vector<std::string> errors = h.Errors();
  ASSERT_EQ(errors.size(), 6u) << h.Text();
  EXPECT_NE(errors[0].find("unknown editor command \"/EXITING\""), std::string::npos);
  EXPECT_NE(errors[1].find("longer than 24"), std::string::npos);
  EXPECT_EQ(Posts(h)[0].subject, "A subject of thirty char");
  EXPECT_EQ(Posts(h)[1].section, 1);  // no SEC: the forum's first section
}

TEST(ForumEditor, RefusesTextPastTheSizeLimit) {
  Harness h(World());
  InForum(h);
  Say(h, "COMP", "done)");
  h.Send(std::string(40, 'a') + "\r");
  h.Send(std::string(40, 'b') + "\r");
  // At once, behind the echo of the line that passed the limit.
  h.Run(1);
  EXPECT_NE(h.Unread().find(std::string(40, 'b') + "\r\n% Message size limit exceeded\r\n"), std::string::npos)
      << h.Unread();
  Type(h, {"more text"});
  EXPECT_NE(Say(h, "/POST SUB:\"x\"", "exceeded\r\n").find("% Message size limit exceeded"), std::string::npos);
  EXPECT_NE(Say(h, "ABORT", "(Y or N)? ").find("Abort this message (Y or N)? "), std::string::npos);
  EXPECT_NE(Say(h, "Y", "Forum !\a").find("Message aborted"), std::string::npos);
  EXPECT_TRUE(Posts(h).empty());
  EXPECT_EQ(h.Errors().size(), 1u) << h.Text();  // the /POST past the limit
}

Fault DropAt(const char* point, int occurrence) {
  Fault f;
  f.kind = Fault::Drop;
  f.point = point;
  f.occurrence = occurrence;
  return f;
}

TEST(ForumEditor, DropsTheLineAfterAPost) {
  Harness h(World({DropAt("post", 2)}));
  InForum(h);
  for (int i = 0; i < 2; ++i) {
    Say(h, "COMP", "done)");
    Type(h, {"text"});
    h.Send("/POST SUB:\"x\"\r");
    h.Run(3000);
  }
  // Both were posted; the second one's answer never came.
  EXPECT_EQ(Posts(h).size(), 2u);
  EXPECT_EQ(h.Unread().find("Message #12347"), std::string::npos);
  EXPECT_NE(h.Text().find("fault: carrier drop at post"), std::string::npos);
  EXPECT_FALSE(h.carrier());
}

TEST(ForumEditor, DropsTheLineAtAByteOfTheUpload) {
  // "COMP\r" is bytes 1-5, "text\r" 6-10: the line drops at the "x".
  Harness h(World({DropAt("upload-byte", 8)}));
  InForum(h);
  h.Send("COMP\r");
  h.Run(1000);
  h.Drain();
  h.Send("text\r/POST SUB:\"x\"\r");
  h.Run(3000);
  EXPECT_TRUE(Posts(h).empty());
  EXPECT_FALSE(h.carrier());
  const std::string t = h.Text();
  EXPECT_NE(t.find("fault: carrier drop at upload-byte"), std::string::npos) << t;
  // Nothing after that byte arrived: not even its echo.
  EXPECT_EQ(h.Unread().find("text"), std::string::npos) << h.Unread();
}

TEST(ForumEditor, TheFixtureKeys) {
  kv::testutil::TempDir dir;
  dir.Write("forums.txt", "[IBMNET]\nnumbers = 12300-12345\nsize_limit = 2000\n");
  std::vector<ForumSpec> forums;
  std::string error;
  ASSERT_TRUE(LoadForumFixture(dir / "forums.txt", forums, error)) << error;
  EXPECT_EQ(forums[0].firstNumber, 12300);
  EXPECT_EQ(forums[0].lastNumber, 12345);
  EXPECT_EQ(forums[0].sizeLimit, 2000);
  for (const char* bad : {"numbers = 12345-12300", "numbers = 12300", "numbers = -5-7", "size_limit = lots"}) {
    dir.Write("forums.txt", std::string("[IBMNET]\n") + bad + "\n");
    forums.clear();
    EXPECT_FALSE(LoadForumFixture(dir / "forums.txt", forums, error)) << bad;
    EXPECT_NE(error.find("forums.txt:2:"), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace kv::hostsim
