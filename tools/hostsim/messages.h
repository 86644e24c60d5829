#pragma once
// The forums' message store and its commands (messages.cpp, message_scan.cpp):
//
//   forum and messages prompts:
//     REA NUM:n      the message; with the read pause "A", then its
//                    "Read action !" prompt (HOLD v, CHA, FMA, FMB, DEL, M)
//     DEL n          "Delete message n (Y or N)? "
//     HI n, HIGH;L   the high message pointer (a number, the latest)
//   messages prompt:
//     REA WAI;SCR    the waiting messages, read (they become received)
//     SEL;ALL;ALL;SCR  the new messages of the user's sections, read (the
//                    high pointer moves past them); with the read pause
//                    "A" the service pauses first at "Press <CR> !"
//     SCA WAI        the waiting messages' headers
//     SCA QUI NEW SEC:list  QuickScan lines of the new messages
//     SCA REV DAYS:n PRO  the scrub scan: the user's sections' messages n
//                    days old or older, newest first, each header marked
//                    (H) held or (X) received, then "DEL or <SK>ip: "
//     M              back to the forum prompt
//
// The store lives with the world (a deleted message stays deleted at the
// next log-on); the high pointer and the read pause are the user's. Every
// change is an event in the transcript.

#include <string>

#include "tools/hostsim/commands.h"

namespace kv::hostsim {

void RegisterMessages(CommandRegistry& registry);
// GO CIS:NEW, the What's New menu and its items (whats_new.cpp).
void RegisterWhatsNew(CommandRegistry& registry);

}  // namespace kv::hostsim
