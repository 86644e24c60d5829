#pragma once
// The service's forums: GO to a forum of the fixture and its entry dialogue
// (forum_entry.cpp), the forum prompt and the forum's own commands (JOIN,
// NAM, SS, MESS with the SysOp's count selection, T), and the options
// (forum_options.cpp). Later areas of a forum (messages, libraries, ...)
// add their commands to the areas named here, from their own files, and
// build their prompts with the functions below.
//
// Every prompt ends in "!" and the user's prompt character for the forum
// (BEL, none, or another character) and is never followed by CR LF.

#include <string>
#include <vector>

#include "tools/hostsim/commands.h"
#include "tools/hostsim/forum_fixture.h"

namespace kv::hostsim {

class Session;

// The areas of a forum.
inline constexpr const char* kForumArea = "FORUM";                   // the forum prompt (or its menu)
inline constexpr const char* kForumMessagesArea = "FORUM MESSAGES";  // "Messages !"
inline constexpr const char* kForumOptionsArea = "FORUM OPTIONS";    // the items of an "OPT;..." chain
inline constexpr const char* kForumNamesArea = "FORUM NAMES";        // NAM's menu
inline constexpr const char* kForumVisitorArea = "FORUM VISITOR";    // the non-member's menu

void RegisterForums(CommandRegistry& registry);

// The user's standing in a forum, kept for the life of the line (a forum
// joined stays joined at the next log-on).
struct ForumUser {
  bool member = false;
  bool menuMode = false;
  std::string promptChar;
  std::string name;
  std::vector<int> selected;  // the message sections the user is in
  bool allSelected = true;
};
ForumUser& UserOf(Session& s, const ForumSpec& forum);

// The forum the session last entered; nullptr before the first.
const ForumSpec* CurrentForumSpec(Session& s);
void SetCurrentForumSpec(Session& s, const ForumSpec* forum);
// True in the forum's areas.
bool InForum(Session& s);

// The user's prompt character in the current forum (the service's own
// outside a forum).
std::string PromptChar(Session& s);
// "\r\nForum !" + the prompt character, or the forum's menu in menu mode.
std::string ForumPrompt(Session& s);
// "\r\nEnter choice !", the prompt of every menu.
std::string MenuPrompt(Session& s);
// "\r\nLIB 3 !", the prompt inside a library.
std::string LibraryPrompt(Session& s, int library);
// "\r\nRead action !", after a message read by number.
std::string ReadActionPrompt(Session& s);
// "\r\nPress <CR> !", between pages of a listing.
std::string PausePrompt(Session& s);

// Back to the forum prompt (the T of the forum's areas).
void ToForum(Session& s);

// A prompt character as the options take it: "^G" (a control character),
// one plain character, or nothing. False for anything else.
bool ParsePromptChar(const std::string& text, std::string& promptChar);
// The character as the transcript shows it ("^G", "none", ">").
std::string ShowPromptChar(const std::string& promptChar);

// The entry dialogue (forum_entry.cpp): GO to a forum of the fixture.
bool ResolveForumGo(Session& s, const std::string& target);
// The joining dialogue after JOIN (or the non-member's menu).
void JoinDialogue(Session& s);
// The options (forum_options.cpp).
void RegisterForumOptions(CommandRegistry& registry);

}  // namespace kv::hostsim
