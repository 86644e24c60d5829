#pragma once
// The profile pass (pass mode /PP): the mail options (the user's own
// address, retained mail, the full-screen editor off), the system-wide
// profile as one fixed dialogue through the service's profile menus, then
// the forum index.

#include <cstdint>
#include <span>

namespace kv {

class SessionWindow;

// One row of the profile dialogue: a line sent and the answer awaited,
// then, when the row has one, a second line and its answer. A wait of
// nullptr is the menu-choice wait (WaitMenuChoice).
struct ProfileRow {
  // What the row's second line is: a fixed text, or the log-on style
  // ("1", brief, when the configuration asks for the brief log-on, else
  // "4").
  enum class Then : uint8_t { Nothing, Text, LogOnStyle };
  const char* send;
  const char* waitFor;
  Then then = Then::Nothing;
  const char* thenSend = nullptr;
  const char* thenWaitFor = nullptr;
  // Host-started transfers are taken during the second wait.
  bool hostTransfers = false;
};

// The 36 rows, in their order.
std::span<const ProfileRow> ProfileRows();

void ProfilePass(SessionWindow& w);

}  // namespace kv
