#pragma once
// The front end's pop-up dialogs: boxes that tell, ask a yes/no question,
// take a line of input or a file name, and the error procedure that the
// menus and pick lists report their kit errors through. Each is modal: it
// draws itself, waits for the user and takes itself off, leaving the screen
// as it was. Every text shown also goes to the screen log (KV_SCREEN_LOG).
// The boxes are centred, in colour set 3 with the block frame; long texts
// wrap at word ends.
//
// These are the dialogs module's entry points: the resident code calls them
// through the modules' table (modules.h: PopupError and the others there),
// which they fill in.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kv::dialogs {

inline constexpr std::string_view kPopupFooter = " Press a key ";
inline constexpr std::string_view kPopupErrorTitle = " Error ";

// A box with the text until a key or a mouse click.
void PopupMessage(std::string_view text);
// The same with the error beep and " Error " on its frame.
void PopupError(std::string_view text);
// A box of lines as given (blank lines kept), a title on its frame, until a
// key or a click.
void PopupLines(const std::vector<std::string>& lines, std::string_view title);

// A question with the buttons Yes and No: 1 for yes, 0 for no. The button
// lit at first is Yes when defaultYes is 1, No when it is 0. Y and N answer
// at once; Left, Right and Tab move the light and Enter takes the lit one;
// a click on a button takes it; Esc and the right button answer no. With a
// help topic other than 0, F1 shows that topic (help.h) and the question
// stays.
int PopupYesNo(std::string_view text, int defaultYes, int helpTopic = 0);

// One line of input in a box (the screen services' input line): the text
// may grow to length characters, its blanks at both ends are dropped, the
// first typed character replaces it; masked shows "*" for each character.
// True when accepted; only then does text change.
bool PopupInput(std::string_view prompt, std::string& text, uint8_t length = 79, bool masked = false);

// Asks for a file name, starting from path. A name without an extension
// gets "." and defaultExtension; a directory, or a name with "*" or "?",
// opens the file pick list there (a directory lists "*." + the extension)
// and the name chosen is the answer. True with the name in path; false,
// path unchanged, when the user gave up or typed nothing.
bool PopupFileSelect(std::string_view prompt, std::string_view defaultExtension, std::string& path);

// The error procedure of the menus and pick lists: the kit's text, or
// "Error " and the code (modulo 10000) when it gives none, in PopupError.
void MenuErrorProc(uint16_t code, const std::string& text);

// A text in lines of at most width columns, broken after the blanks that
// follow the last word that fits (a longer word is cut); line ends in the
// text stay line ends.
std::vector<std::string> WrapText(std::string_view text, int width);

}  // namespace kv::dialogs
