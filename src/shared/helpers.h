#pragma once
// Small text, date and file routines that both programs share. None of them
// draws anything; file errors become their results.

#include <cstdint>
#include <string>
#include <string_view>

namespace kv {

// Characters 01h..03h in the text: the banner-attribute switches that a
// switching write interprets instead of printing. Length minus this count is
// the printed width.
int AttributeSwitchCount(std::string_view text);

// Today's date as "dd-Mmm-yy" ("05-Mar-93") and the time as "hh:mm:ss", both
// from TheClock().
std::string DateString();
std::string TimeString();

// Base name of a forum's work files: the first 8 characters of the id with
// control characters and blanks trimmed from both ends (inner ones stay).
// A "/" becomes "_", and "." or ".." becomes "_" or "__", so the name always
// stays inside the forum's directory.
std::string ForumFileBase(std::string_view id);

// False only when the path is not there as a directory; an empty name is the
// current directory (true).
bool DirExists(std::string_view dir);

// The n-th ";"-separated field of the line, counted from 1; n <= 1 gives the
// first, a missing field an empty text.
std::string NthField(std::string_view line, int n);

// The 35-character key of the password scrambler. It is fixed for good once
// passwords are stored with it; KV_SCRAMBLE_KEY replaces it when that setting
// is exactly 35 characters long, and is ignored otherwise.
inline constexpr std::string_view kDefaultScrambleKey = "Kivra/offline#navigator*keys~1993!?";
inline constexpr size_t kScrambleKeyLength = 35;
static_assert(kDefaultScrambleKey.size() == kScrambleKeyLength);
std::string ScrambleKey();

// XORs each character with the key, character 36 using key character 1
// again. Its own inverse. Texts are string[255]: longer ones are cut first.
std::string TextScrambler(std::string_view text);

// Cuts the 1Ah bytes off the end of a file, so appended text follows the real
// data. A file of nothing but 1Ah bytes is left alone. The DOS error of the
// open, the cut or the close, 0 for success.
int StripCtrlZ(std::string_view fileName);

// True when the first file's DOS date and time stamp is earlier than the
// second's. A missing first file counts as older; a missing second file
// (with the first there) gives false.
bool IsFileOlder(std::string_view first, std::string_view second);

// Deletes a file; every error is ignored.
void EraseFile(std::string_view name);

// Fixed-column placement into a line that the caller has filled with blanks:
// the text lands with its first character on position column (1-based);
// PutNumberRight puts the number's last digit there. The line's length never
// changes: characters that would fall outside it are dropped.
void PutText(std::string_view text, int column, std::string& line);
void PutNumberLeft(int32_t n, int column, std::string& line);
void PutNumberRight(int32_t n, int column, std::string& line);

}  // namespace kv
