#pragma once
// The online rig with a forum world: the simulated service with the given
// forums, FORUMS.DB of the host with a record for each forum the test
// lists, the user logged on, and what the program sends from then on split
// into lines.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datafiles/forum_database.h"
#include "passes/navigation.h"
#include "session/connection.h"
#include "session/online_rig.h"
#include "tools/hostsim/forum_fixture.h"

namespace kv::test {

// A member's forum with a welcome, three sections and two libraries.
inline hostsim::ForumSpec MemberForum(const std::string& id = "IBMNET") {
  hostsim::ForumSpec f;
  f.id = id;
  f.title = "IBM Users Network";
  f.version = "3C(12)";
  f.welcome = {"Please read the rules in library 1."};
  f.sections = {{0, "General"}, {1, "Hardware"}, {2, "Software"}};
  f.libraries = {{0, "General Files"}, {1, "Rules"}};
  return f;
}

// A record of FORUMS.DB for a forum whose work files lie in dir.
inline ForumNode ForumRecordFor(const std::string& id, const std::string& dir, const std::string& prefix = "CIS") {
  ForumNode node;
  node.SetForumId(id);
  node.SetTitle(id);
  node.SetServicePrefix(prefix);
  node.SetForumDir(dir);
  node.SetActive(true);
  return node;
}

// The lines of what was sent, each ended by its CR (a last piece without
// one is left out).
inline std::vector<std::string> CrLines(const std::string& sent) {
  std::vector<std::string> lines;
  size_t from = 0;
  for (size_t cr = sent.find('\r'); cr != std::string::npos; cr = sent.find('\r', from)) {
    lines.push_back(sent.substr(from, cr - from));
    from = cr + 1;
  }
  return lines;
}

class ForumWorld {
 public:
  // The service's fixture and the host may be changed before Start().
  ForumWorld() {
    rig.fixture().paceCps = 0;
    rig.fixture().answerDelayMs = 100;
    rig.host().SetUserName("John Smith");
  }

  // Starts the service with these forums, writes FORUMS.DB with these
  // records and logs on.
  void Start(std::vector<hostsim::ForumSpec> forums, std::vector<ForumNode> records) {
    rig.fixture().forums = std::move(forums);
    rig.Start();
    ForumNodeList().clear();
    for (ForumNode& r : records) ForumNodeList().push_back(r);
    ASSERT_TRUE(SaveForumList());
    ForumNodeList().clear();
    bool online = false;
    ASSERT_EQ(rig.Armed([&] { online = ConnectHost(rig.window()); }), 0);
    ASSERT_TRUE(online);
    mark_ = rig.Sent().size();
  }

  // The lines the program sent since the log-on (or the last call), without
  // their CR.
  std::vector<std::string> SentLines() {
    std::string sent = rig.Sent();
    std::string part = sent.substr(mark_);
    mark_ = sent.size();
    return CrLines(part);
  }

  // The clock moved on to a whole minute, so the texts dated now read
  // alike in every run.
  void ClockToNextMinute() {
    int64_t now = rig.clock().NowMs();
    rig.clock().Advance(60000 - now % 60000);
  }

  std::string Dir(const std::string& name) { return rig.dir() + "/" + name; }

  OnlineRig rig;

 private:
  size_t mark_ = 0;
};

// The answers of the forum options dialogue, as the entry sends them
// (with the forum-name question when the record names one).
inline std::vector<std::string> OptionsLines(const std::string& forumName = "") {
  std::vector<std::string> lines = {"OPT", "1", "1", "2", "3", "3", "N"};
  if (!forumName.empty()) {
    lines.push_back("4");
    lines.push_back(forumName);
  }
  for (const char* l : {"5", "^G", "6", "2", "9", "C", "10", "NO", "11", "NO", "12", "L", "", "P"})
    lines.push_back(l);
  return lines;
}

inline std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

}  // namespace kv::test
