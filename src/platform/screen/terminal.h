#pragma once
// The terminal back end (ncurses) and the keys typed at the terminal.
//
// The screen's cells are drawn with code page 437 mapped to Unicode (line
// drawing characters where the locale is not UTF-8), in 16 colours where the
// terminal has them and in 8 with bold for bright where it has 8; blink where
// it can. Only cells that changed are sent. The terminal is restored at the
// end, on a fatal signal, on a stop signal (and taken back on continue), and
// around child programs.

#include <memory>
#include <string>

#include "platform/screen/keyboard.h"
#include "platform/screen/screen.h"

namespace kv {

// Takes over the terminal; nullptr with a reason when there is none to take.
std::unique_ptr<ScreenBackend> OpenTerminalBackend(std::string& error);
// Keys from the terminal's input, through the KeyDecoder.
std::unique_ptr<KeySource> OpenTerminalKeys();

}  // namespace kv
