#pragma once
// Opening the program's screen and keys.
//
// KV_SCREEN=headless runs without a terminal: the screen goes to the dump
// file KV_SCREEN_DUMP names (see headless.h) and keys come from the key
// script KV_KEYS names (see key_script.h; none: no key ever comes). Anything
// else takes the terminal through ncurses.

#include <memory>
#include <string>

#include "platform/screen/screen.h"

namespace kv {

// Opens a screen of 25, 43 or 50 rows (other counts give 25), installs it as
// TheScreen() with its keys in TheKeyboard(), registers the terminal hand-off
// for child programs, and makes sure the screen is closed (the terminal
// restored, the last dump written) at exit. Destroying it closes it too.
// nullptr when the terminal cannot be opened; OpenScreenError() says why.
std::unique_ptr<Screen> OpenScreen(int rows = 25);
const std::string& OpenScreenError();

}  // namespace kv
