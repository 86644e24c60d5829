#pragma once
// The forum's file libraries: the short and long scans that list them into
// the forum's directory (S<n>, L<n>, U<n>), the abstracts of single files
// asked for in the SLR file, and the library entry dialogue that these and
// the transfers share.

#include <string>
#include <string_view>
#include <vector>

namespace kv {

class SessionWindow;

// "pad command err" (the network's answer to a garbled command) is met
// with a pause, a CR and the same LIB again this many times; once more is
// taken as the forum prompt, so a network that keeps answering so cannot
// hold an unattended pass online.
inline constexpr int kPadErrorRetries = 3;

// Every library of the forum, as a comma list of the numbers in its SEC
// file (at most 79 characters, whole numbers only); the default list of 0
// to 18 without a SEC file or library in it.
inline constexpr std::string_view kDefaultLibraryList = "0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18";
std::string AllLibrariesList();

// A scan's library text: the list and, after the first blank, the DIR
// arguments of a long scan.
struct LibraryScanText {
  std::vector<std::string> libraries;  // leading zeros removed
  std::string dirArguments;
};
LibraryScanText ParseLibraryText(std::string_view text);

// The library entry dialogue: "LIB n" and what the service answered.
// `previous`, when not empty, is the library this scan is in, whose prompt
// coming back means n was not there. Every prompt it matches has come
// whole.
enum class LibraryAnswer : uint8_t { Entered = 1, ForumPrompt = 2, Elsewhere = 4 };
LibraryAnswer EnterLibrary(SessionWindow& w, std::string_view library, std::string_view previous);

// The short scan (S<n>), or the long one (L<n>, or U<n> with new files only).
void ScanLibraries(SessionWindow& w, bool longScan, bool newOnly, std::string_view text);

// The SLR file's abstracts into U<n>; the DOS error of opening it, 0 when
// it ran.
int GetAbstracts(SessionWindow& w);

// "LIB n !" and the prompt character: the whole library prompt.
std::string LibraryPromptText(std::string_view library);

}  // namespace kv
