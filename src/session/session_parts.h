#pragma once
// The parts of the online session that later layers supply, in one registry.
//
// Everything the session calls but does not build itself is one slot of
// SessionParts: the passes, the mail exchange, the manual terminal, the
// script interpreter, conference mode, the host-started file transfer and
// the picture display. A slot is a plain function. The session calls a part
// only through its slot, so it never depends on the layer that supplies it.
//
// Plugging a part in is always the same three steps:
//   1. its slot is here, with an unplugged default;
//   2. the session calls it as TheSession().parts.slot(...);
//   3. kvonline's main assigns it (PlugInParts in src/apps/kvonline.cpp):
//        session.parts.autoPass1 = AutoPass1;
// A test assigns the slot in its rig's session context instead.
//
// kvonline fills every slot. One a rig leaves at its default writes one
// line to standard error when it is called, once, saying that the part is
// not plugged in, and returns what its comment says.

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "session/host_transfer.h"

namespace kv {

class SessionWindow;

struct SessionParts {
  SessionParts();

  using Pass = std::function<void(SessionWindow&)>;

  // The work the dispatcher hands each pass mode to.
  Pass autoPass1;         // mode 0
  Pass autoPass2;         // mode 1
  Pass singleForumPass1;  // mode 2
  Pass singleForumPass2;  // mode 3
  Pass profilePass;       // mode 4
  Pass mailPass;          // mode 5
  Pass servicesPass;      // mode 7
  Pass exchangeMail;      // the mail fetched first in the forum passes
  Pass manualTerminal;    // mode 8, Alt-T / Alt-S, the abort question's T

  // The script interpreter: runs the named script file (a custom pass file,
  // LOGON.SCR); false when it could not be run or failed. Unplugged: false.
  std::function<bool(SessionWindow&, std::string_view name)> runScript;

  // Conference mode: switched on and off with the conference command, and
  // the line editor's share of each key while it is on.
  Pass enterConference;
  Pass leaveConference;
  std::function<void(SessionWindow&, uint16_t command, uint16_t key)> conferenceKey;

  // The file-transfer object that ENQ, DLE and ESC I go to: made once for
  // each window, when the first of them arrives. Unplugged, it answers
  // only the terminal identification.
  std::function<std::unique_ptr<HostTransfer>(SessionWindow&)> makeTransfer;

  // The picture display that the host's picture escape starts.
  Pass showPicture;

  // Forum navigation's GO command with its first-GO rule (the manual
  // terminal's GO and Enter Forum). Unplugged, it sends nothing.
  std::function<void(SessionWindow&, std::string_view target)> sendGo;
};

}  // namespace kv
