#pragma once
// What Reply in the message reader hands the composer: the message
// answered. The composer makes the reply's header from it (for a forum
// message the service's reply command with this number; for a mail a mail
// back to its author).

#include <cstdint>
#include <string>

namespace kv {

struct ReplyHeader {
  int32_t messageNumber = 0;  // the forum message answered; 0 for a mail
  uint16_t section = 0;
  std::string subject;        // the message's subject
  std::string from;           // its author, as its header names him
};

}  // namespace kv
