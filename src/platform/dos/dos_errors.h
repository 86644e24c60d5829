#pragma once
// The texts of the DOS-style error numbers the programs show (the numbers
// come from the errno mapping in files.h).

#include <string>

namespace kv {

// "File not found" for 2 and so on; empty for a number without a text.
std::string DosErrorText(int code);

}  // namespace kv
