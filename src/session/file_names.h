#pragma once
// Unique file names for captures and the age of a file in days.

#include <cstdint>
#include <string>
#include <string_view>

namespace kv {

// base.1 .. base.100, the first that names no existing file; base.OFL when
// all of them exist.
std::string UniqueFileName(std::string_view base);

// Days since the file's date: 360 per whole year, 30 per whole month of the
// calendar difference, plus its days; a file of today is 1 day old. 0 when
// the file is missing.
int32_t FileAgeDays(std::string_view name);

}  // namespace kv
