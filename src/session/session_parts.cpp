#include "session/session_parts.h"

#include <string>

#include "session/seam.h"
#include "session/session_window.h"

namespace kv {

namespace {

SessionParts::Pass Seam(const char* what) {
  return [what](SessionWindow&) { NoteSeam(what); };
}

}  // namespace

SessionParts::SessionParts()
    : autoPass1(Seam("AutoPass1")),
      autoPass2(Seam("AutoPass2")),
      singleForumPass1(Seam("SingleForumPass1")),
      singleForumPass2(Seam("SingleForumPass2")),
      profilePass(Seam("ProfilePass")),
      mailPass(Seam("MailPass")),
      servicesPass(Seam("ServicesPass")),
      exchangeMail(Seam("ExchangeMail")),
      manualTerminal(Seam("ManualTerminal")),
      runScript([](SessionWindow&, std::string_view name) {
        NoteSeam("RunScript(" + std::string(name) + ")");
        return false;
      }),
      enterConference(Seam("EnterConference")),
      leaveConference(Seam("LeaveConference")),
      conferenceKey([](SessionWindow&, uint16_t, uint16_t) { NoteSeam("the conference line editor"); }),
      makeTransfer([](SessionWindow& w) { return std::make_unique<HostTransferStandIn>(w.Port()); }),
      showPicture(Seam("the picture display")),
      sendGo([](SessionWindow&, std::string_view target) { NoteSeam("SendGo(" + std::string(target) + ")"); }) {}

}  // namespace kv
