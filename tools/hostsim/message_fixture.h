#pragma once
// The forums' messages and the What's New items of the simulated world,
// from messages.txt in the fixture folder (see README.md), or filled in by
// tests: each message's number, section, sender, addressee, subject, age in
// days and text, and its marks (waiting for the user, held by the user,
// received by its addressee, answered by replies).

#include <string>
#include <vector>

namespace kv::hostsim {

struct ForumSpec;

struct MessageSpec {
  int number = 0;
  int section = 0;
  std::string from, to, subject;
  int ageDays = 0;  // the header's date lies this many days before now
  std::vector<std::string> body;
  bool waiting = false;   // addressed to the user, who has not read it yet
  bool held = false;      // the user holds it: the scrub skips it
  bool received = false;  // its addressee has read it: the scrub deletes it
  int replies = 0;        // a delete in the scrub asks again when it has some
};

struct WhatsNewItem {
  std::string title;
  std::vector<std::string> lines;
};

// Reads messages.txt (a missing file changes nothing) into the forums
// already read and the What's New items. False with a message naming file
// and line on the first malformed line.
bool LoadMessageFixture(const std::string& path, std::vector<ForumSpec>& forums, std::vector<WhatsNewItem>& items,
                        std::string& error);

}  // namespace kv::hostsim
