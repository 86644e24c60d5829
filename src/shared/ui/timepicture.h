#pragma once
// The window kit's time pictures: "h", "m", "s" runs take the hours, minutes
// and seconds right-aligned (lower case pads with zeros, upper case with
// blanks), "t" the a/p mark (and then a 12-hour clock), ":" the separator.

#include <cstdint>
#include <string>
#include <string_view>

namespace kv {

inline constexpr char kTimeSeparator = ':';

// Formats a time of day given in seconds since midnight; values of a day or
// more start again at zero hours.
std::string FormatTimePicture(std::string_view picture, uint32_t secondsOfDay);

}  // namespace kv
