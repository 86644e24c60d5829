// A reply file as the front end's composer leaves it (its writer, and the
// pending bit it sets in the forum's record), uploaded by the online
// program's step against the simulated service: the two programs meet in
// these bytes.

#include <gtest/gtest.h>

#include <string>

#include "frontend/writing/drafts.h"
#include "tests/passes/reply_upload_rig.h"
#include "testutil/files.h"

namespace kv::test {
namespace {

TEST(ReplyFromKivra, TheComposersFileIsUploaded) {
  UploadWorld world;
  world.Enter();
  auto forum = [](std::string_view command, const char* to, const char* subject, const char* section) {
    ForumDraft d;
    d.command = std::string(command);
    d.recipient = to;
    d.subject = subject;
    d.section = section;
    return ForumHeaderLine(d);
  };
  ASSERT_TRUE(QueueReply(world.Rep(), forum(kForumNewCommand, "Bob Jones", "Modem settings for the new card", "3"),
                         "Bob,\r\r/EXIT is only a word here.\rTry ATZ first, then the long-\rer string."));
  ASSERT_TRUE(QueueReply(world.Rep(), forum(ForumReplyCommand(12345), "Jane Doe", "Re: modems", ""),
                         "Thanks, that did it."));
  ASSERT_TRUE(QueueReply(world.Rep(), forum(kForumMailCommand, "70000,200", "The \"fast\" modem", ""),
                         "Between us: it is not."));
  EXPECT_EQ(testutil::ReadFile(world.Rep()),
            testutil::ReadFile(testutil::SourcePath("tests/passes/golden/EXAMPLE.REP")));
  EXPECT_TRUE(world.Pending());  // set by the front end's writer

  testutil::SetFileTime(world.Rep(), 1994, 3, 15, 9, 0, 0);
  ASSERT_EQ(world.Upload(), 0);
  EXPECT_EQ(world.Posts().size(), 2u);
  EXPECT_EQ(world.Mail().size(), 1u);
  EXPECT_TRUE(world.rig.TranscriptErrors().empty()) << world.rig.Transcript();
  EXPECT_FALSE(world.Exists(world.Rep()));
  EXPECT_FALSE(world.Pending());
}

}  // namespace
}  // namespace kv::test
