#pragma once
// The general configuration screen and the colour selection.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "shared/config/config.h"

namespace kv {

inline constexpr std::array<std::string_view, 6> kPrinterPortNames = {"LPT1", "LPT2", "LPT3", "PRN", "Disk File",
                                                                      "User Defined"};
// The picture adapters in their numbering (0 to 10); FFh is "detect".
inline constexpr std::array<std::string_view, 11> kVideoAdapterNames = {
    "Standard VGA", "Tseng ET3000", "Tseng ET4000", "Trident", "Paradise", "Video Seven",
    "ATI",          "Chips & Tech", "Ahead",        "Everex",  "VESA BIOS"};
inline constexpr std::string_view kDetectAdapterName = "Detect at start";

// The video adapter's choices: "Detect at start" first, then the adapters.
std::vector<std::string> AdapterChoices(uint8_t value);
int AdapterIndex(uint8_t value);
uint8_t AdapterValue(int index, uint8_t old);

// Edits a copy of the record; true (and the record changed) when the user
// accepted. DataDir and GifDir are refused when they do not fit, and a
// missing directory is offered for creation.
bool EditGeneralConfig(ConfigRecord& config);

// Edits the live colour sets 1 and 2 with a preview; true when the user
// accepted and a set changed.
bool SelectColours();

}  // namespace kv
