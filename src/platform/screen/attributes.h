#pragma once
// Attribute bytes and the colour-or-monochrome choice.
//
// An attribute is the adapter's byte: foreground colour in bits 0-3 (bit 3
// bright), background in bits 4-6, blink in bit 7. Colours are numbered as
// the adapter numbers them: 0 black, 1 blue, 2 green, 3 cyan, 4 red,
// 5 magenta, 6 brown, 7 light grey, 8-15 their bright forms.

#include <cstdint>

namespace kv {

inline constexpr uint8_t kBlinkBit = 0x80;

constexpr uint8_t MakeAttr(int fg, int bg) { return static_cast<uint8_t>(((bg & 7) << 4) | (fg & 15)); }
constexpr int AttrForeground(uint8_t attr) { return attr & 15; }
constexpr int AttrBackground(uint8_t attr) { return (attr >> 4) & 7; }
constexpr bool AttrBlinks(uint8_t attr) { return (attr & kBlinkBit) != 0; }

// The one switch that makes every choice below take its monochrome member:
// set for a monochrome display, a terminal without colours, or on request.
void SetMonochrome(bool on);
bool IsMonochrome();

// Picks the colour or the monochrome attribute of a pair by the switch.
inline uint8_t ColorMono(uint8_t colour, uint8_t mono) { return IsMonochrome() ? mono : colour; }

}  // namespace kv
