#pragma once
// The service's mail area (mail.cpp): GO MAIL, the mailbox of the fixture
// read with READ ALL and its per-letter action prompt (DEL, SAVE, and DOW
// /PROTO:B for a binary letter through the B+ host), COMPOSE with the mail
// editor, the recipient, subject and confirmation questions, and UPL of a
// file as mail. Every letter deleted, saved or sent is an event in the
// transcript.

#include <string>
#include <vector>

#include "tools/hostsim/commands.h"
#include "tools/hostsim/mail_fixture.h"
#include "tools/hostsim/service_areas.h"

namespace kv::hostsim {

class Session;

// The mail prompt's area is kMailArea (service_areas.h), which the mail
// options share; the menu is its own.
inline constexpr const char* kMailMenuArea = "MAIL MENU";

// GO MAIL and the mail area's prompt; the mail options (RegisterMailOptions)
// add their commands to the same area.
void RegisterMail(CommandRegistry& registry);

// A letter the service sent on from this line (COMPOSE or UPL).
struct SentMail {
  std::vector<std::string> to;
  std::string subject;
  bool receipt = false;
  std::vector<std::string> lines;  // composed text
  std::string file;                // a file sent as mail: its contents
  std::string fileType;
};

// What the mail area keeps for the life of the line: each account's
// mailbox (made from the fixture on the first visit) and what was sent.
struct MailWorld {
  std::vector<MailLetter> boxes;  // all accounts' letters still on the service
  bool loaded = false;
  std::vector<SentMail> sent;
};
MailWorld& TheMailWorld(Session& s);

}  // namespace kv::hostsim
