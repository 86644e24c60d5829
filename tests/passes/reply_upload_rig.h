#pragma once
// The reply upload against the simulated service's forum editor: a forum
// entered, a REP file laid out as the front end writes it (older than
// anything the run writes, as a file the user wrote before the pass), and
// what the run sent and left.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "datafiles/forum_database.h"
#include "passes/forum_entry.h"
#include "passes/reply_upload.h"
#include "shared/formats/reply_file.h"
#include "testutil/files.h"
#include "tests/passes/forum_world.h"
#include "tools/hostsim/forum_editor.h"

namespace kv::test {

struct DraftReply {
  std::string header;
  std::vector<std::string> body;
};

// The bytes the front end writes for these replies.
inline std::string ReplyFileOf(const std::vector<DraftReply>& replies) {
  std::string out;
  ReplyWriter w(out);
  for (const DraftReply& r : replies) {
    w.Begin(r.header);
    for (const std::string& l : r.body) w.Line(l);
    w.End();
  }
  return out;
}

// Where reading goes on after each reply of the file (the marks).
inline std::vector<int64_t> ReplyEnds(const std::string& bytes) {
  LineReader lines;
  lines.Open(MemorySource(bytes));
  std::vector<int64_t> ends;
  for (const ReplyBlock& b : ScanReplies(lines, false, HeaderTest::Trimmed)) ends.push_back(b.next);
  return ends;
}

inline hostsim::ForumSpec EditorForum() {
  hostsim::ForumSpec f = MemberForum();
  f.sections.push_back({3, "Modems"});
  f.firstNumber = 12300;
  f.lastNumber = 12345;
  return f;
}

class UploadWorld : public ForumWorld {
 public:
  // Starts the world with the forum and enters it.
  void Enter(hostsim::ForumSpec forum = EditorForum(), bool saveCopies = false) {
    std::filesystem::create_directory(Dir("ibmnet"));
    ForumNode record = ForumRecordFor("IBMNET", Dir("ibmnet"));
    record.SetSaveSentReplies(saveCopies);
    Start({forum}, {record});
    EntryResult r = EntryResult::NotInList;
    ASSERT_EQ(rig.Armed([&] { r = GoForum(rig.window(), "IBMNET"); }), 0);
    ASSERT_EQ(r, EntryResult::InForum);
    SentLines();
  }
  // The REP file, an hour old, and the forum's replies-pending bit set.
  void WriteReplies(const std::string& bytes) {
    testutil::WriteFile(Rep(), bytes);
    testutil::SetFileTime(Rep(), 1994, 3, 15, 9, 0, 0);
    SetForumPending(CurrentForum(), kPendingReplies);
  }
  // Runs the upload: 0 done, 1 left through the abort point.
  int Upload() { return rig.Armed([&] { SendForumReplies(rig.window()); }); }

  std::string Rep() { return Dir("ibmnet/IBMNET.REP"); }
  std::string Flg() { return Dir("ibmnet/IBMNET.FLG"); }
  std::string Obs() { return Dir("ibmnet/IBMNET.OBS"); }
  bool Exists(const std::string& path) { return std::filesystem::exists(path); }
  bool Pending() { return (CurrentForum()->PendingFlags() & kPendingReplies) != 0; }
  const std::vector<hostsim::BoardMessage>& Posts() {
    static const std::vector<hostsim::BoardMessage> kNone;
    const hostsim::ForumBoard* b = hostsim::BoardOf(rig.service().state());
    if (!b || !b->posts.count("IBMNET")) return kNone;
    return b->posts.at("IBMNET");
  }
  std::vector<hostsim::BoardMail> Mail() {
    const hostsim::ForumBoard* b = hostsim::BoardOf(rig.service().state());
    return b ? b->mail : std::vector<hostsim::BoardMail>{};
  }
};

}  // namespace kv::test
