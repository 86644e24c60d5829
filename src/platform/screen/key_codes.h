#pragma once
// Keys as 16-bit BIOS key codes: the character in the low byte, the scan
// code in the high byte. Keys without a character (function keys, cursor
// keys, Alt combinations) have 00h in the low byte. Mouse events are keys
// of their own with the pointer's cell beside them.

#include <cstdint>
#include <string>
#include <string_view>

namespace kv {

struct KeyEvent {
  uint16_t code = 0;
  int col = 0;  // the cell under the pointer, for mouse keys (1-based)
  int row = 0;
};

constexpr uint8_t KeyChar(uint16_t code) { return static_cast<uint8_t>(code & 0xFF); }
constexpr uint8_t KeyScan(uint16_t code) { return static_cast<uint8_t>(code >> 8); }
constexpr uint16_t ScanKey(uint8_t scan) { return static_cast<uint16_t>(scan << 8); }

inline constexpr uint16_t kKeyEsc = 0x011B;
inline constexpr uint16_t kKeyEnter = 0x1C0D;
inline constexpr uint16_t kKeyCtrlEnter = 0x1C0A;
inline constexpr uint16_t kKeyTab = 0x0F09;
inline constexpr uint16_t kKeyShiftTab = 0x0F00;
inline constexpr uint16_t kKeyBackspace = 0x0E08;
inline constexpr uint16_t kKeySpace = 0x3920;
inline constexpr uint16_t kKeyHome = 0x4700;
inline constexpr uint16_t kKeyUp = 0x4800;
inline constexpr uint16_t kKeyPgUp = 0x4900;
inline constexpr uint16_t kKeyLeft = 0x4B00;
inline constexpr uint16_t kKeyRight = 0x4D00;
inline constexpr uint16_t kKeyEnd = 0x4F00;
inline constexpr uint16_t kKeyDown = 0x5000;
inline constexpr uint16_t kKeyPgDn = 0x5100;
inline constexpr uint16_t kKeyIns = 0x5200;
inline constexpr uint16_t kKeyDel = 0x5300;
inline constexpr uint16_t kKeyCtrlLeft = 0x7300;
inline constexpr uint16_t kKeyCtrlRight = 0x7400;
inline constexpr uint16_t kKeyF1 = 0x3B00;  // F1..F10 follow at 3Bh..44h
inline constexpr uint16_t kKeyF2 = 0x3C00;
inline constexpr uint16_t kKeyF10 = 0x4400;
inline constexpr uint16_t kKeyAltD = 0x2000;
inline constexpr uint16_t kKeyAltE = 0x1200;
inline constexpr uint16_t kKeyAltT = 0x1400;
inline constexpr uint16_t kKeyAltS = 0x1F00;
inline constexpr uint16_t kKeyAltX = 0x2D00;

// The window kit's mouse keys.
inline constexpr uint16_t kKeyMousePress = 0xE800;
inline constexpr uint16_t kKeyMouseDrag = 0xE700;
inline constexpr uint16_t kKeyMouseRelease = 0xEF00;       // left button released
inline constexpr uint16_t kKeyMouseRightRelease = 0xEE00;  // right button released
constexpr bool IsMouseKey(uint16_t code) {
  return code == kKeyMousePress || code == kKeyMouseDrag || code == kKeyMouseRelease ||
         code == kKeyMouseRightRelease;
}

enum KeyModifier : unsigned { kModShift = 1, kModAlt = 2, kModCtrl = 4 };

// The keys that exist with and without modifiers.
enum class NavKey { Up, Down, Left, Right, Home, End, PgUp, PgDn, Ins, Del };

// A cursor-block key with modifiers (Shift gives the plain key).
uint16_t NavKeyCode(NavKey key, unsigned mods);
// F1..F12 with modifiers; 0 for any other number.
uint16_t FunctionKeyCode(int n, unsigned mods);
// The scan code of the key that types an ASCII character on a US keyboard
// (shifted characters share their key's scan code); 0 when there is none.
uint8_t ScanCodeOf(uint8_t ch);
// An ASCII character as typed (character and scan code), control characters
// as Ctrl with their letter; a code page 437 character from 80h up has scan
// code 0. DEL (7Fh) is Backspace.
uint16_t CharKeyCode(uint8_t ch);
// Alt with the key of an ASCII character ("Alt-X" 2D00h, "Alt-1" 7800h,
// "Alt-Enter" 1C00h); 0 when the BIOS has no such key.
uint16_t AltKeyCode(uint8_t ch);
// Ctrl with a letter, 01h..1Ah and the letter's scan code; 0 for others.
uint16_t CtrlKeyCode(uint8_t letter);
// An ASCII key (Tab, Enter, Esc, Backspace, Space or a printable
// character) with modifiers, as the enhanced keyboard gives it: Ctrl-Tab
// 9400h, Alt-Tab A500h, Alt-Enter 1C00h, Alt-Esc 0100h, Alt-Backspace
// 0E00h, Alt or Ctrl with a character as AltKeyCode and CtrlKeyCode. 0 when
// the keyboard has no such key.
uint16_t ModifiedKeyCode(uint8_t ch, unsigned mods);
// The keypad keys that the cursor block does not have: "5" (the centre key
// with Num Lock off: 4C00h, Ctrl 8F00h, Alt 9C00h), "*", "-" and "+" (Ctrl
// and Alt give 8E00h/4A00h for "-", 9000h/4E00h for "+", Alt 3700h for
// "*"; otherwise the character).
uint16_t KeypadKeyCode(char key, unsigned mods);

// Parses a key name: "Enter", "Esc", "Tab", "Backspace" ("BS"), "Space",
// "Up", "Down", "Left", "Right", "Home", "End", "PgUp", "PgDn", "Ins",
// "Del", "F1".."F12", a single character, and any of them after "Alt-",
// "Ctrl-" or "Shift-" (combined, in any order). False for an unknown name.
bool ParseKeyName(std::string_view name, uint16_t& code);
// Key names and key-script words match without regard to case.
bool SameKeyName(std::string_view a, std::string_view b);
// A readable name of a key code ("Alt-X", "Ctrl-Left", "'a'", "Mouse-Press"
// or "Key 1234" for codes without a name).
std::string KeyName(uint16_t code);

}  // namespace kv
