#pragma once
// Command numbers: what a command processor turns keys into. Numbers from
// 200 up are the programs' own.

#include <cstdint>

namespace kv {

inline constexpr uint16_t kCmdNone = 0;         // a key with no command
inline constexpr uint16_t kCmdChar = 1;         // an ordinary character
inline constexpr uint16_t kCmdSelect = 3;       // Enter: accept, choose
inline constexpr uint16_t kCmdQuit = 4;         // Esc: leave
inline constexpr uint16_t kCmdError = 5;        // the kit reported an error
inline constexpr uint16_t kCmdMouseSelect = 6;  // left button released
inline constexpr uint16_t kCmdHome = 8;
inline constexpr uint16_t kCmdEnd = 9;
inline constexpr uint16_t kCmdLeft = 10;
inline constexpr uint16_t kCmdRight = 11;
inline constexpr uint16_t kCmdUp = 12;
inline constexpr uint16_t kCmdDown = 13;
inline constexpr uint16_t kCmdTextStart = 14;  // Ctrl-Home: the first line of a text
inline constexpr uint16_t kCmdTextEnd = 15;    // Ctrl-End: the last line
inline constexpr uint16_t kCmdWordLeft = 16;
inline constexpr uint16_t kCmdWordRight = 17;
inline constexpr uint16_t kCmdPageUp = 18;
inline constexpr uint16_t kCmdPageDown = 19;
inline constexpr uint16_t kCmdNextField = 20;  // Tab in an entry form
inline constexpr uint16_t kCmdPrevField = 21;  // Shift-Tab
inline constexpr uint16_t kCmdAccept = 22;     // Ctrl-Enter: accept a whole form
inline constexpr uint16_t kCmdDelete = 25;
inline constexpr uint16_t kCmdInsert = 30;
inline constexpr uint16_t kCmdHelp = 31;
inline constexpr uint16_t kCmdMousePress = 134;  // a button pressed
inline constexpr uint16_t kCmdMouseQuit = 135;   // right button released
inline constexpr uint16_t kCmdUser = 200;        // the first of the programs' own

// Characters that the kit's editors take as keys of their own.
inline constexpr uint8_t kBackspaceChar = 0x08;
inline constexpr uint8_t kTabChar = 0x09;
inline constexpr uint8_t kCtrlYChar = 0x19;  // clears a line editor, deletes a text editor's line

}  // namespace kv
