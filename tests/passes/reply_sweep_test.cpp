// The reply upload broken off at every byte: the simulated service drops
// the line at byte k of a three-reply upload, and a second session on the
// same line runs the upload again to its end. Across both runs every reply
// is posted exactly once, except where the line dropped at the end of a
// post command the service took (its answer lost): that reply is posted
// twice, never lost. After the broken run the REP file, the mark and the
// pending bit are as the last complete reply left them; after the second,
// all three are gone. All on the test clock.

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "session/connection.h"
#include "shared/formats/resume_mark.h"
#include "tests/passes/reply_upload_rig.h"

namespace kv::test {
namespace {

const std::vector<DraftReply> kReplies = {
    {";COMP;;All;New board;3", {"Hi all,", "/ is text"}},
    {";REPLY 12345;;Jane Doe;Re: modems;", {"Thanks."}},
    {";MAIL;;70000,200;Private;", {"Just us."}},
};

// What each reply posted: the new message, the reply, the mail.
struct Tally {
  int fresh = 0, reply = 0, mail = 0;
};

Tally Count(UploadWorld& world) {
  Tally t;
  for (const hostsim::BoardMessage& m : world.Posts()) (m.replyTo == 12345 ? t.reply : t.fresh)++;
  t.mail = static_cast<int>(world.Mail().size());
  return t;
}

// The bytes of the whole upload when nothing goes wrong, and where each
// reply's bytes begin.
struct Reference {
  std::string bytes;
  std::vector<size_t> starts;
};

const Reference& TheReference() {
  static const Reference ref = [] {
    Reference r;
    UploadWorld world;
    world.Enter();
    world.WriteReplies(ReplyFileOf(kReplies));
    const size_t before = world.rig.Sent().size();
    EXPECT_EQ(world.Upload(), 0);
    r.bytes = world.rig.Sent().substr(before);
    r.starts = {0, r.bytes.find("REPLY 12345\r"), r.bytes.find("COMP\r", r.bytes.find("REPLY 12345\r"))};
    return r;
  }();
  return ref;
}

// True when byte k (from 1) ends a post or mail command: the service takes
// it, and the answer the line drops after is what the upload never sees.
bool EndsAPost(const std::string& bytes, size_t k) {
  if (bytes[k - 1] != '\r') return false;
  const size_t prev = k >= 2 ? bytes.rfind('\r', k - 2) : std::string::npos;
  const size_t begin = prev == std::string::npos ? 0 : prev + 1;
  const std::string line = bytes.substr(begin, k - 1 - begin);
  return line.starts_with("/POST") || line.starts_with("MAIL ");
}

struct Range {
  size_t from, to;  // bytes from..to (from 1), clipped to the upload
};
void PrintTo(const Range& r, std::ostream* os) { *os << "bytes " << r.from << "-" << r.to; }

class AbortSweep : public ::testing::TestWithParam<Range> {};

TEST_P(AbortSweep, EveryReplyIsPostedOnce) {
  const Reference& ref = TheReference();
  ASSERT_GT(ref.bytes.size(), 100u);
  const std::string rep = ReplyFileOf(kReplies);
  const std::vector<int64_t> ends = ReplyEnds(rep);
  const size_t last = std::min(GetParam().to, ref.bytes.size());
  for (size_t k = GetParam().from; k <= last; ++k) {
    SCOPED_TRACE("line dropped at byte " + std::to_string(k) + " of " + std::to_string(ref.bytes.size()));
    UploadWorld world;
    hostsim::Fault drop;
    drop.kind = hostsim::Fault::Drop;
    drop.point = "upload-byte";
    drop.occurrence = static_cast<int>(k);
    world.rig.fixture().faults = {drop};
    world.Enter();
    world.WriteReplies(rep);
    ASSERT_EQ(world.Upload(), 1);

    // As the last reply done left them.
    const size_t reply = static_cast<size_t>(std::upper_bound(ref.starts.begin(), ref.starts.end(), k - 1) -
                                             ref.starts.begin());  // 1..3
    EXPECT_EQ(testutil::ReadFile(world.Rep()), rep);
    if (reply == 1) EXPECT_FALSE(world.Exists(world.Flg()));
    else EXPECT_EQ(testutil::ReadFile(world.Flg()), ResumeMarkBytes(static_cast<int32_t>(ends[reply - 2])));
    EXPECT_TRUE(world.Pending());

    // The next session on the same line, to the end.
    bool online = false;
    ASSERT_EQ(world.rig.Armed([&] { online = ConnectHost(world.rig.window()); }), 0);
    ASSERT_TRUE(online);
    EntryResult entered = EntryResult::NotInList;
    ASSERT_EQ(world.rig.Armed([&] { entered = GoForum(world.rig.window(), "IBMNET"); }), 0);
    ASSERT_EQ(entered, EntryResult::InForum);
    ASSERT_EQ(world.Upload(), 0);

    Tally t = Count(world);
    const bool twice = EndsAPost(ref.bytes, k);
    EXPECT_EQ(t.fresh, twice && reply == 1 ? 2 : 1);
    EXPECT_EQ(t.reply, twice && reply == 2 ? 2 : 1);
    EXPECT_EQ(t.mail, twice && reply == 3 ? 2 : 1);
    EXPECT_FALSE(world.Exists(world.Rep()));
    EXPECT_FALSE(world.Exists(world.Flg()));
    EXPECT_FALSE(world.Pending());
    if (HasFailure()) break;
  }
}

// In parts, so the parts run side by side.
INSTANTIATE_TEST_SUITE_P(Bytes, AbortSweep,
                         ::testing::Values(Range{1, 20}, Range{21, 40}, Range{41, 60}, Range{61, 80},
                                           Range{81, 100}, Range{101, 120}, Range{121, 140}, Range{141, 400}),
                         [](const auto& info) {
                           return "bytes_" + std::to_string(info.param.from) + "_" + std::to_string(info.param.to);
                         });

// The parts above reach past the end of the upload, and it holds the
// three posts whose answer a drop can cut off.
TEST(AbortSweepCover, ThePartsCoverTheUpload) {
  const std::string& bytes = TheReference().bytes;
  EXPECT_LE(bytes.size(), 400u);
  int posts = 0;
  for (size_t k = 1; k <= bytes.size(); ++k) posts += EndsAPost(bytes, k);
  EXPECT_EQ(posts, 3);
}

}  // namespace
}  // namespace kv::test
