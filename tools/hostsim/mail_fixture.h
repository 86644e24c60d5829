#pragma once
// The mailboxes of the simulated world, from mail.txt in the fixture folder
// (see README.md): each account's letters (text, or a binary file), the
// addresses the service refuses, and whether the mail area starts in menu
// mode.

#include <string>
#include <vector>

namespace kv::hostsim {

struct MailLetter {
  std::string to;  // the account's user id
  bool binary = false;
  std::string from = "Kivra Test [71111,222]";
  std::string subject;
  std::string date = "15-Mar-94 10:22 EST";
  std::vector<std::string> lines;  // a text letter's body
  std::string data;                // a binary letter's file
  bool downloadRefused = false;    // DOW of it never starts a transfer
};

struct MailSpec {
  std::vector<MailLetter> letters;
  std::vector<std::string> unknown;  // addresses that "% Invalid address" refuses
  bool menuMode = false;             // GO MAIL shows the menu; SET MODE COMMAND leaves it
  bool unavailable = false;          // GO MAIL answers with an error
};

// Reads mail.txt (a missing file leaves the mailboxes as they are). False with a
// message naming file and line on the first malformed line.
bool LoadMailFixture(const std::string& path, MailSpec& mail, std::string& error);

}  // namespace kv::hostsim
