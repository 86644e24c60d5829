#pragma once
// The online processor's module start-ups that need the screen: the
// screen itself, the processor start-up around LoadOnlineSettings, the
// session engine's unit, and the FATAL way out.

#include <string>
#include <string_view>
#include <vector>

namespace kv {

// The screen and keyboard of the program (headless with KV_SCREEN=headless).
void StartOnlineScreen();

// The start-up routine of the online processor: banner, the exit procedure
// that restores the screen and the start directory, the settings and
// command line, then the screen as the configuration and switches want it.
// Returns the FATAL text that ends the program, or an empty text.
std::string ProcessorStartup(const std::vector<std::string>& args);

// Shows a FATAL text in the message box and waits for a key; headless, it
// also goes to standard error.
void ShowFatal(std::string_view text);

// The session engine's unit: the automatic-mode key input and the capture
// buffer. Ends the program on a memory failure.
void InitSessionUnit();

// The graphics adapter setting for the picture display: 0..10, or 0 (the
// standard adapter) when the configuration asks for detection.
int GraphicsChipSetting();
// The chip found by detection, when the configuration asked for it.
void SetGraphicsChipSetting(int chip);

}  // namespace kv
