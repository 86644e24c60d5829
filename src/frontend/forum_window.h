#pragma once
// The forum window: the current host's forums in a pick list beside the
// Forums pull-down, each line with its result and pending marks, and the
// forum selector that makes one of them current (F2 there toggles Active).

#include <cstdint>
#include <string>
#include <string_view>

#include "datafiles/forum_database.h"
#include "shared/formats/text.h"

namespace kv {

inline constexpr std::string_view kForumWindowTitle = " Available Forums ";
inline constexpr std::string_view kForumWindowHint = " <Enter> Select, <F2> Toggle Active ";
inline constexpr std::string_view kNoForumsText = "** NONE **";
inline constexpr int kForumLineWidth = 41;
inline constexpr int kForumItemWidth = 43;

// The line of the n-th forum (from 1): 41 characters; "** NONE **" centred
// in 43 when there is no such forum.
std::string ForumPickLine(int n);

// The window of the main menu (in colour set 2, its own key table with Tab
// bound to 220); the kit's error code when it cannot be made.
uint16_t BuildForumWindow();
void DisposeForumWindow();
void ShowForumWindow();
void HideForumWindow();
// After a switch of the screen's rows, which took every window off: the
// window takes its place for the new rows and counts as not shown.
void RelayForumWindow();
bool ForumWindowUnder(int row, int col);
void SelectForum();

// The forum's work-file base: its ForumDir with a separator added and
// ForumFileBase of its id. False when it is longer than CurrentFileBase
// holds (79 characters); the path is then not given.
bool ForumFileBasePath(const ForumRecord& forum, std::string& path);
// Makes the forum current with its work-file base; a base that does not fit
// is refused with a message, and nothing changes. False then.
bool MakeForumCurrent(ForumNode* forum);
// The base name of a path: no directory, no extension. (WithExtension, for
// the path with its extension replaced, is the formats' own.)
inline std::string BaseNameOf(std::string_view path) { return std::string(StemOf(path)); }

}  // namespace kv
