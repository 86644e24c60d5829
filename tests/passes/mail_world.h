#pragma once
// The online rig with a mail world: the forum world's rig with the test's
// mailbox, the real B+ transfer plugged in, the user logged on (with the
// mail notice when the mailbox is not empty), and what the program types
// from then on split into lines, the B+ packets left out.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bplus/transfer_part.h"
#include "testutil/hostsim_world.h"
#include "tests/passes/forum_world.h"
#include "tools/hostsim/mail.h"

namespace kv::test {

inline hostsim::MailLetter TextLetter(const std::string& subject, std::vector<std::string> lines) {
  hostsim::MailLetter l;
  l.to = testutil::kWorldUserId;
  l.subject = subject;
  l.lines = std::move(lines);
  return l;
}

inline hostsim::MailLetter BinaryLetter(const std::string& subject, const std::string& data) {
  hostsim::MailLetter l;
  l.to = testutil::kWorldUserId;
  l.binary = true;
  l.subject = subject;
  l.data = data;
  return l;
}

class MailWorld : public ForumWorld {
 public:
  MailWorld() { rig.session().parts.makeTransfer = bplus::MakeSessionTransfer; }

  // Starts the service with these letters (and the mail notice when there
  // are any) and logs on; the abort hook agrees to every abort.
  void Start(std::vector<hostsim::MailLetter> letters) {
    rig.fixture().accounts[0].mailWaiting = !letters.empty();
    rig.fixture().mail.letters = std::move(letters);
    ForumWorld::Start({}, {});
    rig.window().SetAbortHook([](SessionWindow&) { return true; });
    mark_ = TypedRuns().size();
  }

  // The lines the program typed since the log-on (or the last call),
  // without their CR; the bytes of B+ transfers are left out.
  std::vector<std::string> SentLines() {
    std::string part;
    size_t n = 0;
    for (const std::string& run : TypedRuns()) {
      if (n++ < mark_) continue;
      if (run.find_first_of(std::string("\x10\x05\x15", 3)) == std::string::npos) part += run;
    }
    mark_ = n;
    return CrLines(part);
  }

  // The transcript's events that begin with "mail: ".
  std::vector<std::string> MailEvents() {
    std::vector<std::string> out;
    std::string t = rig.Transcript();
    for (size_t at = t.find("* mail: "); at != std::string::npos; at = t.find("* mail: ", at + 1))
      out.push_back(t.substr(at + 2, t.find('\n', at) - at - 2));
    return out;
  }

  std::string Path(const std::string& name) { return Dir(name); }
  // The subjects of the letters still on the service.
  std::vector<std::string> LettersLeft() {
    const hostsim::MailWorld& m = rig.service().state().Get<hostsim::MailWorld>();
    std::vector<std::string> out;
    for (const hostsim::MailLetter& l : m.loaded ? m.boxes : rig.fixture().mail.letters) out.push_back(l.subject);
    return out;
  }
  // What the service sent on.
  const std::vector<hostsim::SentMail>& MailSent() { return rig.service().state().Get<hostsim::MailWorld>().sent; }

 private:
  // The runs of bytes from the terminal, as the transcript records them.
  std::vector<std::string> TypedRuns() {
    std::vector<std::string> runs;
    std::string t = rig.Transcript();
    for (size_t at = t.find("< \""); at != std::string::npos; at = t.find("< \"", at + 1)) {
      if (at > 0 && t[at - 1] != '\n') continue;
      std::string run;
      for (size_t i = at + 3; i < t.size() && t[i] != '"'; ++i) {
        if (t[i] != '\\') {
          run += t[i];
          continue;
        }
        char e = t[++i];
        if (e == 'r') run += '\r';
        else if (e == 'n') run += '\n';
        else if (e == 't') run += '\t';
        else if (e == 'x') {
          run += static_cast<char>(std::stoi(t.substr(i + 1, 2), nullptr, 16));
          i += 2;
        } else run += e;
      }
      runs.push_back(run);
    }
    return runs;
  }

  size_t mark_ = 0;
};

}  // namespace kv::test
