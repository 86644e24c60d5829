/*
 * Gives every slot a callable default, so a slot can be called before anything is assigned. Void
 * defaults note a text and return; runScript also returns false, and makeTransfer builds an
 * UnpluggedTransfer on the window's port.
 */
#include "session/session_parts.h"

#include <string>

#include "session/unplugged.h"
#include "session/session_window.h"

namespace kv {

namespace {

SessionParts::Pass Unplugged(const char* what) {
  // Only the pointer is kept, so what must outlive the slot; the literals below do.
  return [what](SessionWindow&) { NoteUnplugged(what); };
}

}  // namespace

SessionParts::SessionParts()
    : autoPass1(Unplugged("AutoPass1")),
      autoPass2(Unplugged("AutoPass2")),
      singleForumPass1(Unplugged("SingleForumPass1")),
      singleForumPass2(Unplugged("SingleForumPass2")),
      profilePass(Unplugged("ProfilePass")),
      mailPass(Unplugged("MailPass")),
      servicesPass(Unplugged("ServicesPass")),
      exchangeMail(Unplugged("ExchangeMail")),
      manualTerminal(Unplugged("ManualTerminal")),
      runScript([](SessionWindow&, std::string_view name) {
        // The name is part of the noted text, so different scripts give different notes.
        NoteUnplugged("RunScript(" + std::string(name) + ")");
        return false;
      }),
      enterConference(Unplugged("EnterConference")),
      leaveConference(Unplugged("LeaveConference")),
      conferenceKey([](SessionWindow&, uint16_t, uint16_t) { NoteUnplugged("the conference line editor"); }),
      makeTransfer([](SessionWindow& w) { return std::make_unique<UnpluggedTransfer>(w.Port()); }),
      showPicture(Unplugged("the picture display")),
      sendGo([](SessionWindow&, std::string_view target) { NoteUnplugged("SendGo(" + std::string(target) + ")"); }) {}

}  // namespace kv
