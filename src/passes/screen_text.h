#pragma once
// The steps' own lines in the session window, beside the text the service
// sends: shown even while the display of received text is off (the SysOp
// statistics switch it off for the service's listing).

#include <string_view>

namespace kv {

class SessionWindow;

// The text at the window's cursor, as the teletype writes it (CR, LF).
void ScreenText(SessionWindow& w, std::string_view text);
// The text, then the end of the line.
void ScreenLine(SessionWindow& w, std::string_view text);
// An alert: white on red (reverse video on a monochrome screen), a BEL in
// the text sounding the error beep; the colour is restored after it.
void ScreenAlert(SessionWindow& w, std::string_view text);

}  // namespace kv
