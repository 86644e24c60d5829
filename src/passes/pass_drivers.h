#pragma once
// The pass drivers: which forums a pass visits and in which order the steps
// run in each. The 1st and 2nd automated passes walk every forum of
// FORUMS.DB; the one-forum passes visit the forum the command line names.
//
// Every forum entry reloads the forum list, so the drivers never hold a
// forum node across a step: they walk the list by record position and find
// the forum of a visit again by its id whenever they look at its record.
// Steps are called only through the pass-step table (pass_steps.h) and
// scripts through the window's RunScript.

#include <cstdint>
#include <string>
#include <string_view>

namespace kv {

class ForumRecord;
class SessionWindow;

// Pass modes 0 to 3 of the dispatcher.
void AutoPass1(SessionWindow& w);
void AutoPass2(SessionWindow& w);
void SingleForumPass1(SessionWindow& w);
void SingleForumPass2(SessionWindow& w);

// The steps of one forum visit, for the forum of this id: the 1st pass
// (single: the one-forum pass, which runs the active forum's steps even for
// an inactive forum) and the 2nd.
void ForumPass1(SessionWindow& w, std::string_view forumId, bool single);
void ForumPass2(SessionWindow& w, std::string_view forumId);

// Whether the 1st pass over all forums visits the forum: its one-shot
// requests and settings, the request files its settings let the pass carry
// out, and the CMS, CLS and SLR files. The current visit's work-file base
// must name the forum.
bool HasPendingWork(const ForumRecord& forum);

// The forum of the one-forum passes: the bare file name of the pass
// argument, without directory and from its first "." on.
std::string ForumIdOfArgument(std::string_view argument);

// Runs a script through the window, with the "@ScriptProcessing" line when
// it took more than 15 seconds.
void TimedScript(SessionWindow& w, std::string_view name);

// Scripts and the services pass are logged when they take longer than this.
inline constexpr int64_t kScriptLogSeconds = 15;

}  // namespace kv
