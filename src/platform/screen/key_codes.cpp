/*
 * Turns keys, given as names, characters or key numbers with modifiers, into 16-bit BIOS codes,
 * and codes back into names. NamedKey is the centre: ParseKeyName strips the prefixes and hands it
 * the rest, ModifiedKeyCode reaches it from a character, and it passes the work on to the
 * functions for cursor, function, Alt, Ctrl and plain character keys. NameTable runs NamedKey over
 * the known names to build the reverse map that KeyName searches. Inside these functions a code of
 * 0 means that there is no such key.
 */
#include "platform/screen/key_codes.h"

#include <cctype>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace kv {

namespace {

// Scan codes of one cursor key for each modifier state; Shift has no column because it does not
// change the code.
struct NavCodes {
  uint8_t plain, ctrl, alt;
};
constexpr NavCodes kNav[] = {
    {0x48, 0x8D, 0x98},  // Up
    {0x50, 0x91, 0xA0},  // Down
    {0x4B, 0x73, 0x9B},  // Left
    {0x4D, 0x74, 0x9D},  // Right
    {0x47, 0x77, 0x97},  // Home
    {0x4F, 0x75, 0x9F},  // End
    {0x49, 0x84, 0x99},  // PgUp
    {0x51, 0x76, 0xA1},  // PgDn
    {0x52, 0x92, 0xA2},  // Ins
    {0x53, 0x93, 0xA3},  // Del
};

// Must keep the order of NavKey and kNav: NamedKey casts the index found here to NavKey, and
// NavKeyCode uses that as the index into kNav.
constexpr const char* kNavNames[] = {"Up", "Down", "Left", "Right", "Home", "End", "PgUp", "PgDn", "Ins", "Del"};

// Scan codes of the printable ASCII characters 20h..7Eh.
constexpr uint8_t kScan[95] = {
    0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28,  //  !"#$%&'
    0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C, 0x34, 0x35,  // ()*+,-./
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08,  // 01234567
    0x09, 0x0A, 0x27, 0x27, 0x33, 0x0D, 0x34, 0x35,  // 89:;<=>?
    0x03, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,  // @ABCDEFG
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // HIJKLMNO
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,  // PQRSTUVW
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x07, 0x0C,  // XYZ[\]^_
    0x29, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,  // `abcdefg
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // hijklmno
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,  // pqrstuvw
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x29,        // xyz{|}~
};

// The name must be longer than the prefix, so that something is left to serve as the key: "Alt--"
// is Alt with "-", while a bare "Alt-" is not split and ends as an unknown name.
bool StartsNoCase(std::string_view s, std::string_view prefix) {
  return s.size() > prefix.size() && SameKeyName(s.substr(0, prefix.size()), prefix);
}

// When several modifiers are set, Alt wins over Ctrl and Ctrl over Shift. Names match in any case,
// but a single character keeps its own: "a" gives 1E61h and "A" 1E41h.
uint16_t NamedKey(std::string_view base, unsigned mods) {
  const bool alt = mods & kModAlt, ctrl = mods & kModCtrl, shift = mods & kModShift;
  for (int i = 0; i < 10; ++i)
    if (SameKeyName(base, kNavNames[i])) return NavKeyCode(static_cast<NavKey>(i), mods);
  // The length test leaves a lone "F" to the character branch below. "F13" gets through here and
  // is turned down by FunctionKeyCode.
  if ((base.size() == 2 || base.size() == 3) && (base[0] == 'F' || base[0] == 'f') &&
      std::isdigit(static_cast<unsigned char>(base[1]))) {
    int n = 0;
    for (char c : base.substr(1)) {
      if (!std::isdigit(static_cast<unsigned char>(c))) return 0;
      n = n * 10 + (c - '0');
    }
    return FunctionKeyCode(n, mods);
  }
  if (SameKeyName(base, "Enter")) return alt ? 0x1C00 : ctrl ? kKeyCtrlEnter : kKeyEnter;
  if (SameKeyName(base, "Esc")) return alt ? 0x0100 : kKeyEsc;
  if (SameKeyName(base, "Tab")) return alt ? 0xA500 : ctrl ? 0x9400 : shift ? kKeyShiftTab : kKeyTab;
  if (SameKeyName(base, "Backspace") || SameKeyName(base, "BS")) return alt ? 0x0E00 : ctrl ? 0x0E7F : kKeyBackspace;
  if (SameKeyName(base, "Space")) return kKeySpace;
  if (base.size() == 1) {
    auto ch = static_cast<uint8_t>(base[0]);
    if (alt) return AltKeyCode(ch);
    if (ctrl) return CtrlKeyCode(ch);
    // Shift changes lower-case letters only; "Shift-1" gives the code of "1", not of "!".
    if (shift && std::islower(ch)) ch = static_cast<uint8_t>(std::toupper(ch));
    return ch >= 0x20 && ch < 0x7F ? CharKeyCode(ch) : 0;
  }
  return 0;
}

// Built once, on first use. Several names can share a code and the first one entered stays, so the
// unshifted prefix has to come first: Shift-Up has the code of Up and is called "Up".
const std::map<uint16_t, std::string>& NameTable() {
  static const std::map<uint16_t, std::string> table = [] {
    std::map<uint16_t, std::string> t;
    t[kKeyMousePress] = "Mouse-Press";
    t[kKeyMouseDrag] = "Mouse-Drag";
    t[kKeyMouseRelease] = "Mouse-Release";
    t[kKeyMouseRightRelease] = "Mouse-Right";
    std::vector<std::string> bases = {"Enter", "Esc", "Tab", "Backspace", "Space"};
    for (const char* n : kNavNames) bases.emplace_back(n);
    for (int i = 1; i <= 12; ++i) bases.push_back("F" + std::to_string(i));
    for (char c = 'A'; c <= 'Z'; ++c) bases.emplace_back(1, c);
    for (char c = '0'; c <= '9'; ++c) bases.emplace_back(1, c);
    for (char c : std::string("-=[];'`\\,./")) bases.emplace_back(1, c);
    const std::pair<unsigned, const char*> prefixes[] = {
        {0, ""}, {kModShift, "Shift-"}, {kModCtrl, "Ctrl-"}, {kModAlt, "Alt-"}};
    for (const auto& [mods, prefix] : prefixes)
      for (const auto& b : bases)
        if (uint16_t code = NamedKey(b, mods); code && !t.count(code)) t[code] = prefix + b;
    // Adds the characters that are not among the bases, such as lower-case letters and shifted
    // signs.
    for (int c = 0x21; c < 0x7F; ++c) t[CharKeyCode(static_cast<uint8_t>(c))] = std::string(1, static_cast<char>(c));
    return t;
  }();
  return table;
}

}  // namespace

// The casts matter: tolower is undefined for a negative char, which a byte from 80h up can be.
bool SameKeyName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

uint16_t NavKeyCode(NavKey key, unsigned mods) {
  const NavCodes& n = kNav[static_cast<int>(key)];
  uint8_t scan = (mods & kModAlt) ? n.alt : (mods & kModCtrl) ? n.ctrl : n.plain;
  return ScanKey(scan);
}

uint16_t FunctionKeyCode(int n, unsigned mods) {
  if (n < 1 || n > 12) return 0;
  const bool alt = mods & kModAlt, ctrl = mods & kModCtrl, shift = mods & kModShift;
  // F1 to F10 form a run of ten scan codes for each modifier: Ctrl-F3 is 5Eh + 2 = 60h, so 6000h.
  if (n <= 10) {
    int base = alt ? 0x68 : ctrl ? 0x5E : shift ? 0x54 : 0x3B;
    return ScanKey(static_cast<uint8_t>(base + n - 1));
  }
  // F11 and F12 lie outside those runs, in pairs of their own: Alt-F12 is 8Bh + 1, so 8C00h.
  int base = alt ? 0x8B : ctrl ? 0x89 : shift ? 0x87 : 0x85;
  return ScanKey(static_cast<uint8_t>(base + n - 11));
}

uint8_t ScanCodeOf(uint8_t ch) { return ch >= 0x20 && ch < 0x7F ? kScan[ch - 0x20] : 0; }

// The bytes 08h, 09h, 0Ah and 0Dh count as the editing keys, not as Ctrl with a letter: 08h gives
// 0E08h here, while CtrlKeyCode('h') gives 2308h.
uint16_t CharKeyCode(uint8_t ch) {
  switch (ch) {
    case 0x00: return 0x0300;
    case 0x08:
    case 0x7F: return kKeyBackspace;
    case 0x09: return kKeyTab;
    case 0x0A: return kKeyCtrlEnter;
    case 0x0D: return kKeyEnter;
    case 0x1B: return kKeyEsc;
    case 0x1C: return 0x2B1C;
    case 0x1D: return 0x1B1D;
    case 0x1E: return 0x071E;
    case 0x1F: return 0x0C1F;
    default: break;
  }
  // Maps 01h-1Ah back to the letter for its scan code: 03h is "c", scan 2Eh, so 2E03h. The codes
  // 1Ch-1Fh have no letter and are listed above.
  if (ch < 0x1B) return static_cast<uint16_t>(ScanKey(ScanCodeOf(static_cast<uint8_t>('a' + ch - 1))) | ch);
  if (ch < 0x80) return static_cast<uint16_t>(ScanKey(ScanCodeOf(ch)) | ch);
  return ch;
}

uint16_t AltKeyCode(uint8_t ch) {
  switch (ch) {
    case 0x08:
    case 0x7F: return 0x0E00;
    case 0x09: return 0xA500;
    case 0x0D: return 0x1C00;
    case 0x1B: return 0x0100;
    case ' ': return kKeySpace;
    default: break;
  }
  uint8_t scan = ScanCodeOf(ch);
  if (scan == 0) return 0;
  // Moves scan codes 02h-0Dh to 78h-83h. Unmoved, Alt-2 would be 0300h, the code CharKeyCode gives
  // to character 00h; moved, it is 7900h.
  if (scan >= 0x02 && scan <= 0x0D) return ScanKey(static_cast<uint8_t>(scan + 0x76));  // the number row
  return ScanKey(scan);
}

uint16_t CtrlKeyCode(uint8_t letter) {
  if (!std::isalpha(letter)) return 0;
  // The mask folds both cases into one code: "A" (41h) and "a" (61h) give 1E01h.
  return static_cast<uint16_t>(ScanKey(ScanCodeOf(letter)) | (letter & 0x1F));
}

uint16_t ModifiedKeyCode(uint8_t ch, unsigned mods) {
  switch (ch) {
    case 0x08:
    case 0x7F: return NamedKey("Backspace", mods);
    case 0x09: return NamedKey("Tab", mods);
    case 0x0D: return NamedKey("Enter", mods);
    case 0x1B: return NamedKey("Esc", mods);
    case ' ': return NamedKey("Space", mods);
    default: break;
  }
  // Other control characters, DEL's neighbours from 80h up included, have no modified form here.
  if (ch <= 0x20 || ch >= 0x7F) return 0;
  return NamedKey(std::string_view(reinterpret_cast<const char*>(&ch), 1), mods);
}

// Without a modifier that has its own code, the signs give what the main keyboard gives: "-" is
// 0C2Dh. Shift is ignored, and so is Ctrl with "*".
uint16_t KeypadKeyCode(char key, unsigned mods) {
  const bool alt = mods & kModAlt, ctrl = mods & kModCtrl;
  switch (key) {
    case '5': return alt ? 0x9C00 : ctrl ? 0x8F00 : 0x4C00;
    case '*': return alt ? 0x3700 : CharKeyCode('*');
    case '-': return alt ? 0x4A00 : ctrl ? 0x8E00 : CharKeyCode('-');
    case '+': return alt ? 0x4E00 : ctrl ? 0x9000 : CharKeyCode('+');
    default: return 0;
  }
}

// Prefixes are taken off until none is left, so their order and repetition do not matter:
// "ctrl-ALT-x" leaves "x" with both bits set, and Alt wins to give 2D00h. On failure code keeps
// its old value.
bool ParseKeyName(std::string_view name, uint16_t& code) {
  unsigned mods = 0;
  for (;;) {
    if (StartsNoCase(name, "Alt-")) {
      mods |= kModAlt;
      name.remove_prefix(4);
    } else if (StartsNoCase(name, "Ctrl-")) {
      mods |= kModCtrl;
      name.remove_prefix(5);
    } else if (StartsNoCase(name, "Shift-")) {
      mods |= kModShift;
      name.remove_prefix(6);
    } else {
      break;
    }
  }
  uint16_t c = NamedKey(name, mods);
  if (c == 0) return false;
  code = c;
  return true;
}

// The result is for reading and need not parse back: ParseKeyName knows neither the mouse names
// nor the "Key 0300" form.
std::string KeyName(uint16_t code) {
  auto it = NameTable().find(code);
  if (it != NameTable().end()) return it->second;
  char buf[16];
  std::snprintf(buf, sizeof buf, "Key %04X", code);
  return buf;
}

}  // namespace kv
