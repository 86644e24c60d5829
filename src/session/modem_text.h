#pragma once
// The texts of the modem dialogue: the dial command, and what the dialler
// makes of the modem's replies. No port, no screen: plain text in and out.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kv {

// The dial prefix trimmed; "AT" put in front when it holds no "AT" in any
// letter case, "AT" alone when it is empty; then "DT" (tone) or "DP".
std::string DialCommand(std::string_view dialPrefix, bool toneDial);

// The first control character of a text that goes into a modem command,
// as "^M" (DEL as "^?"); empty when there is none. A byte with its eighth
// bit set counts by its low seven bits, as a modem reads commands.
std::string ControlCharIn(std::string_view text);

// What the modem sends as a string is given: "~" is a pause, "|" a CR.
// The characters that actually go out.
std::string ModemStringSent(std::string_view text);

// What came after the modem's echo of the command in its reply (the whole
// reply when the echo is not there: the modem does not echo). A dial
// result that came at once with the echo is kept this way.
std::string ReplyAfterEcho(std::string_view reply, std::string_view sent);

// The busy reply as shown while waiting to redial: from "BUSY" (or, without
// it, from "NO ") up to the first CR.
std::string BusyReplyText(std::string_view reply);

// The characters per second of a connect line ("Connected 2400/ARQ" gives
// 240): the non-digits cut from both ends, the rest a number 0..65535,
// divided by 10; nothing when the line holds no such number.
std::optional<int32_t> ConnectCps(std::string_view connectLine);

// Blanks cut from both ends.
std::string TrimBlanks(std::string_view text);
std::string UpperCase(std::string_view text);

}  // namespace kv
