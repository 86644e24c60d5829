#pragma once
// The message box (with its fallback line on row 2), the progress box and
// the error line on row 1. At most one message box and one progress box
// are open at a time.

#include <cstdint>
#include <string>
#include <string_view>

namespace kv {

inline constexpr std::string_view kMessageFooter = " Press a key ";
inline constexpr std::string_view kFallbackFooter = "Press a key:";
inline constexpr std::string_view kErrorLineSuffix = ". Press any key:";
// Below this many free bytes the message box shows as a line on row 2.
inline constexpr uint64_t kMessageBoxMemory = 4000;

// A one-row box on row 10 in colour set 3 with the block frame, " Press a
// key " in its bottom edge when withFooter (a text with line ends takes a
// row for each of its lines). Does nothing while a message box
// is open. Falls back to the line on row 2 when memory is short or the box
// does not fit the screen.
void OpenMessageBox(std::string_view text, bool withFooter);
void CloseMessageBox();
bool MessageBoxOpen();
// True when the open message box is the row-2 line.
bool MessageBoxIsFallback();
// The message box with its footer until a key or a click; returns at once
// while a message box is open.
void ShowMessage(std::string_view text);

// The same geometry in colour set 2 with the dialog frame; nothing shown
// when it does not fit. Does nothing while a progress box is open.
void OpenProgressBox(std::string_view text, bool withFooter);
void CloseProgressBox();
bool ProgressBoxOpen();

// "text. Press any key:" on row 1 in 4Fh (70h on monochrome), up to the
// status clock's columns, until a key or a click; an empty text shows
// "Error " and the code modulo 10000. Row 1 and the cursor come back.
void ErrorLine(uint16_t code, std::string_view text);
inline void ShowErrorLine(std::string_view text) { ErrorLine(0, text); }

// No box open (the start-ups); an open one is taken off first.
void ResetMessageBoxes();

}  // namespace kv
