#pragma once
// The password scrambler that guards the service password in the host
// list: each character XOR one character of a 35-character key.

#include <cstddef>
#include <string>
#include <string_view>

namespace kv {

// The 35-character key of the password scrambler. It is fixed for good once
// passwords are stored with it; KV_SCRAMBLE_KEY replaces it when that setting
// is exactly 35 characters long, and is ignored otherwise.
inline constexpr std::string_view kDefaultScrambleKey = "Kivra/offline#navigator*keys~1993!?";
inline constexpr size_t kScrambleKeyLength = 35;
static_assert(kDefaultScrambleKey.size() == kScrambleKeyLength);
std::string ScrambleKey();

// XORs each character with the key, character 36 using key character 1
// again. Its own inverse. Texts are string[255]: longer ones are cut first.
std::string TextScrambler(std::string_view text);

}  // namespace kv
