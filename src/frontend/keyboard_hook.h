#pragma once
// The keys the front end sees. A DOS keyboard hook made the enhanced
// keyboard's codes reach it on every keyboard (Ctrl-Up 8D00h, Alt-Enter
// 1C00h, Ctrl-Tab 9400h and the rest of its table) and turned the E0h that
// the grey keys carry into 00h. The key decoder already gives those codes
// for what the terminal reports; what is left here is the E0h rule and the
// hook's life: hooked from start-up to exit, unhooked around every child
// program, where unhooking hands the terminal over and hooking takes it
// back.

#include <cstdint>

namespace kv {

// A key as the front end sees it: a code with a scan code and the
// character E0h gets 00h (grey Up 48E0h reads as 4800h). A typed E0h
// character (scan code 0) stays.
uint16_t FrontEndKeyCode(uint16_t code);

// Module start-up: hooks the keyboard and chains KeyboardHookExit into the
// exit procedures.
void KeyboardHookInit();
void KeyboardHookExit();

// The key filter on and the terminal taken back.
void HookKeyboard();
// The key filter off and the terminal handed over; a second call does
// nothing.
void UnhookKeyboard();
bool KeyboardHooked();

}  // namespace kv
