#pragma once
// The steps that work outside a forum's request files: the service's forum
// index into KIVRA.FN, a forum's announcements, GO to a service that is not
// a forum (through its pages that ask to continue), and the weather map.

#include <cstdint>
#include <string_view>

namespace kv {

class SessionWindow;

// How often GoService sends GO again after the service called the name
// invalid, before it gives up: a misspelt name in an unattended pass must
// not loop for ever.
inline constexpr int kGoServiceRetries = 3;
// The weather map's dialogue waits this long (seconds): a picture takes time.
inline constexpr int32_t kWeatherWaitTimeout = 900;

// "GO CIS:INDEX", its topic "FORUMS", and the answer up to "PAGE!"
// captured into KIVRA.FN in the data directory (overwritten).
void FetchForumIndex(SessionWindow& w);

// Registers "oice!" (1) and "oice !" (2), the ends of the service's menu
// prompts, and waits for either; returns which came.
int WaitMenuChoice(SessionWindow& w);

// numbers: a comma list; blanks anywhere do not count, an empty list sends
// nothing. Each announcement goes into the forum's work file AN<n>
// (overwritten), after its first line and an empty line.
void GetAnnouncements(SessionWindow& w, std::string_view numbers);

// GO to target, answering the pages that ask to continue with an empty
// line, until the service's "!" prompt. A name the service calls invalid is
// sent again at most kGoServiceRetries times; then the step gives up with a
// status line. False when it gave up.
bool GoService(SessionWindow& w, std::string_view target);

// Sends the map number at the weather service's prompt and answers the
// dialogue that brings the map (the region question: the region when it is
// 1 to 6, else 6). The picture arrives through the receive path's picture
// escape during these waits and is saved as MAP<map>.GIF.
void GetWeatherMap(SessionWindow& w, int16_t map, int16_t region);

}  // namespace kv
