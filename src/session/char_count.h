#pragma once
// The session's count of received characters since the log-on: what the
// display shows and what the file-transfer layer moves, while counting is
// switched on (from the log-on to the log-off).

#include <cstdint>

namespace kv {

extern bool CharCountOn;
extern int32_t CharsReceived;

}  // namespace kv
