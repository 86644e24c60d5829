#pragma once
// Starting one child program and waiting for it, the Linux way, and keeping
// the keyboard's break signals away from the caller meanwhile.

#include <memory>
#include <string>
#include <vector>

namespace kv {

// Starts path with argv and the caller's environment, and waits until it has
// ended. The child starts with every signal at its default action, an empty
// signal mask and no open descriptor but 0, 1 and 2. path is not searched for
// in PATH. Returns 0 when the child was started (whatever its exit status),
// else the DOS error of the start.
int StartChildAndWait(const std::string& path, const std::vector<std::string>& argv);

// Ctrl-C and Ctrl-Break (SIGINT, SIGQUIT) reach the caller too while a child
// has the terminal: while this object lives the caller ignores them; the
// actions before come back at its end.
class BreaksIgnored {
 public:
  BreaksIgnored();
  ~BreaksIgnored();
  BreaksIgnored(const BreaksIgnored&) = delete;
  BreaksIgnored& operator=(const BreaksIgnored&) = delete;

 private:
  struct Saved;
  std::unique_ptr<Saved> saved_;
};

}  // namespace kv
