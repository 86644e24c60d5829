#pragma once
// The work the dispatcher hands each pass mode to, and the manual terminal.
// The passes, the mail exchange and the terminal live in later layers of the
// program; the online program puts them into this table at start, so the
// session layer never depends on them. An entry nobody has filled in yet
// notes that it did nothing and returns, and the run goes on to log off.

#include <functional>
#include <string_view>

namespace kv {

class SessionWindow;

struct PassTable {
  using Pass = std::function<void(SessionWindow&)>;
  Pass autoPass1;         // mode 0
  Pass autoPass2;         // mode 1
  Pass singleForumPass1;  // mode 2
  Pass singleForumPass2;  // mode 3
  Pass profilePass;       // mode 4
  Pass mailPass;          // mode 5
  Pass servicesPass;      // mode 7
  Pass exchangeMail;      // the mail fetched first
  Pass manualTerminal;    // mode 8, Alt-T / Alt-S, the abort question's T
  // The GO command with the first-GO rule of forum navigation (the
  // terminal's GO and Enter Forum).
  std::function<void(SessionWindow&, std::string_view target)> sendGo;
};

// The program's table; every entry starts as a seam.
PassTable& Passes();
// Every entry back to its seam (for tests).
void ResetPasses();

}  // namespace kv
