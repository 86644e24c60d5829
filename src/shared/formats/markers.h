#pragma once
// The marker bytes and line limits that the message, reply and request files
// of both programs share. The markers are found by a substring test anywhere
// in a line, byte for byte.

#include <cstddef>
#include <string_view>

namespace kv {

// Start of one mail retrieval in a received-message file: CCh "SOM" B9h.
inline constexpr std::string_view kSomMarker{"\xCC" "SOM" "\xB9", 5};
// End of one reply in a reply file, and of a description in an upload
// request file: CCh "EOM" B9h.
inline constexpr std::string_view kEomMarker{"\xCC" "EOM" "\xB9", 5};
// On an end line only: the lines after it still belong to the reply (the
// front end's index keeps them): CCh "CC" B9h.
inline constexpr std::string_view kCcMarker{"\xCC" "CC" "\xB9", 4};

// Readers keep at most this many characters of a line and skip the rest.
inline constexpr size_t kMaxReadLine = 255;
// Writers never write a longer line, so nothing a reader skips is lost.
inline constexpr size_t kMaxWriteLine = 250;

inline bool HasSom(std::string_view line) { return line.find(kSomMarker) != std::string_view::npos; }
inline bool HasEom(std::string_view line) { return line.find(kEomMarker) != std::string_view::npos; }
inline bool HasCc(std::string_view line) { return line.find(kCcMarker) != std::string_view::npos; }

}  // namespace kv
