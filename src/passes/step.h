#pragma once
// What every pass step shares: the service prompt and the wait for it, the
// wait time-out the steps return to, the permission for transfers the host
// starts, and the state of the current forum visit (its work-file base and
// the four flags the steps leave for the pass drivers and the front end).
//
// Steps reach the session only through the window they are given and the
// few calls gathered in this folder's step files.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kv {

class SessionWindow;

// Every forum prompt ends in "!" and this character (BEL): the forum
// options make it so.
inline constexpr char kPromptChar = '\x07';
inline constexpr std::string_view kServicePrompt{"!\x07", 2};
// Seconds; the steps set the wait time-out back to this after each capture
// or transfer (not to the window's starting 180).
inline constexpr int32_t kStepWaitTimeout = 300;

// Waits until "!" directly followed by the prompt character has come. Esc,
// carrier loss and an expired wait are the session hooks' business; when
// they abort, this never returns.
void WaitServicePrompt(SessionWindow& w);

// The session flag that lets the receive path hand the host's DLE to the
// transfer protocol.
void AllowHostTransfers(SessionWindow& w, bool on);

// The current forum visit. Forum entry begins one each time it enters a
// forum: a new work-file base, the marks cleared, the sections "ALL".
struct ForumVisit {
  std::string workFileBase;         // the forum's directory and file base, no extension
  bool gotNewMessages = false;      // new messages captured in this visit
  bool gotWaitingMessages = false;  // waiting messages read into the MES file
  bool gotQuickScan = false;        // the QS file of this visit holds headers
  bool readPauseChanged = false;    // the read pause was set to "A" in this visit
  bool forumOptionsSet = false;     // the options dialogue ran in this visit
  bool waitingAnnounced = false;    // the entry announced waiting messages
  bool sectionsFetched = false;     // the script's EN fetched the section names
  // The sections the user is in, as the service last reported them (40 at
  // most).
  std::string sectionSelection = "ALL";
};
// The visit of the session context's run.
ForumVisit& TheForumVisit();
void BeginForumVisit(std::string_view workFileBase);
// The visit's work file with this extension; nothing when the name would
// pass 79 characters.
std::optional<std::string> VisitWorkFile(std::string_view ext);

// The header of a message the program writes itself into the open capture
// (the forum's entry text, the SysOp's report): the number line, the date
// and time, the subject, "Fr: Kivra", "To: " and the current host's user
// name and id, and an empty line.
void CaptureMessageHeader(std::string_view numberLine, std::string_view subject);

// What a capturing step brought: sets the visit's flag and the matching byte
// of the current forum's record together.
enum class Arrival { NewMessages, WaitingMessages, QuickScan };
void SetArrival(Arrival what, bool on = true);

}  // namespace kv
