#pragma once
// Parts of the online program that later work fills in say so when they are
// reached: one line on standard error, once for each part.

#include <string_view>

namespace kv {

void NoteSeam(std::string_view what);

}  // namespace kv
