#pragma once
// The forum editor: how a message gets into a forum.
//
// At the forum prompt COMP (a new message) or REPLY n (an answer to message
// n of the forum's messages.txt, of its numbers range, or posted on this
// line; "% No such message" otherwise) opens the editor with
// "Enter message text (/POST or /EXIT when done)". Every line after it is
// the message's text, until a line that begins with "/" (a line of text
// that should begin with "/" is sent with a blank before it):
//
//   /POST [PRI] [TO:"name"] [SUB:"subject"] [SEC:n]
//       posts it: "Message #n posted", then the forum prompt. A new message
//       needs its subject (24 characters at most); PRI makes it private.
//   /EXIT
//       leaves the editor without posting; the text is kept, and
//       MAIL TO:"name" SUB:"subject" at the forum prompt sends it as mail.
//
// Text past the forum's size limit gets "% Message size limit exceeded" at
// once; the editor then takes only ABORT ("Abort this message (Y or N)? ").
//
// Fault points (faults.txt): "post" after each message posted or mail sent
// from the editor (drop post after=0 n=2 cuts the second confirmation off),
// and "upload-byte" for each byte the terminal sends from its first COMP or
// REPLY line on, that line counted (drop upload-byte n=K drops the line at
// the K-th byte: that byte still arrives, nothing after it does).

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tools/hostsim/commands.h"
#include "tools/hostsim/state_store.h"

namespace kv::hostsim {

inline constexpr const char* kForumEditorArea = "FORUM EDITOR";

struct BoardMessage {
  int64_t number = 0;
  int section = 0;
  std::string from;
  std::string to;
  std::string subject;
  bool privately = false;
  int64_t replyTo = 0;  // 0: a new message
  std::vector<std::string> text;
};

struct BoardMail {
  std::string forum;
  std::string to;
  std::string subject;
  std::vector<std::string> text;
};

// What was posted and mailed through the editor, for the life of the line.
struct ForumBoard {
  std::map<std::string, std::vector<BoardMessage>> posts;  // by forum id, in order
  std::vector<BoardMail> mail;
  std::map<std::string, int64_t> nextNumber;  // by forum id
};

// The world's board; nullptr before anything was posted or mailed.
const ForumBoard* BoardOf(const StateStore& world);

void RegisterForumEditor(CommandRegistry& registry);

}  // namespace kv::hostsim
