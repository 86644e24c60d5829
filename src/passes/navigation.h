#pragma once
// The few navigation commands the steps use around a forum: GO (only the
// first GO of a run goes without the slash), the message sections to read
// in, the forum's section and library names into its SEC file, and the
// clean-up of the sections line the service shows at entry.

#include <string>
#include <string_view>

namespace kv {

class SessionWindow;

// Whether the next GO is the first of the run (of the session context).
// Set at start; cleared by the first SendGo and by the profile pass after
// its own GO.
bool FirstGoPending();
void ClearFirstGo();

// "GO " + target the first time in a run, "/GO " + target afterwards, with
// its echo.
void SendGo(SessionWindow& w, std::string_view target);

// "SS " + sections, then the service prompt.
void SelectSections(SessionWindow& w, std::string_view sections);
// "OPT;SS " + sections + ";P", then the service prompt.
void SetForumSections(SessionWindow& w, std::string_view sections);

// "NAM;1;2;T" with its answer captured into the forum's SEC file
// (overwritten), up to the service prompt. Nothing is sent when the SEC
// file's name would pass 79 characters.
void GetSectionNames(SessionWindow& w);

// The sections line as the entry reads it ("Section(s): [1 2  3]" gives
// "1,2,3"): trimmed, the text up to the first ":" and the first "[" and
// "]" dropped, each run of blanks one ","; nothing left is "ALL".
void NormaliseSectionList(std::string& text);

}  // namespace kv
