#pragma once
// The steps that change messages and reading marks on the service: the
// deletes the user marked (the forum's DLT file), the high-message
// pointer, and four actions on one message read by its number (HOLD,
// change of subject, FMA and FMB). The scrub has its own file.

#include <string_view>

namespace kv {

class SessionWindow;

// The DLT file, one message number a line. The DOS code of opening it, or
// the fault that kept it.
int DeleteRequests(SessionWindow& w);

// Sends a delete command; when the service asks (a question ending in
// "N)"), answers "Y" and waits for the service prompt. A delete it does not
// ask about (the prompt came back: no such message) ends there.
void SendConfirmedDelete(SessionWindow& w, std::string_view command);

// "HI " + number; "HIGH;L" (the latest message).
void SetHighMessage(SessionWindow& w, std::string_view number);
void SetHighLatest(SessionWindow& w);

// The read pause set to "A" once per forum visit, before the first scrub or
// read action of the visit (the forum passes set it back).
void SetReadPauseOnce(SessionWindow& w);

// The read actions; the arguments are ";"-separated fields:
//   HoldMessage    hold value (4); message number (10)
//   ChangeSubject  message number (10); section (4); new subject (40)
//   ReadActionFma  message number (10); answer at "same):" (60); delete (3)
//   ReadActionFmb  message number (10); answer at "To:" (60); two answers
//                  at "message?" (3 each); delete (3)
// Empty answers at "message?" and empty delete fields are "N"; a delete
// field beginning with "Y" or "y" deletes the message after the action.
void HoldMessage(SessionWindow& w, std::string_view arg);
void ChangeSubject(SessionWindow& w, std::string_view arg);
void ReadActionFma(SessionWindow& w, std::string_view arg);
void ReadActionFmb(SessionWindow& w, std::string_view arg);

}  // namespace kv
