// The window's keys as host key codes.  Kept apart from the window so that
// the mapping can be tested without one.
#pragma once
#include <cstdint>

enum class sdl_key_action : uint8_t {
    ignore,      // nothing for the program; a typed character comes as text
    fullscreen,  // F11 or Alt+Enter: the window switches full screen
    key,         // the host key code in code
};
struct sdl_key {
    sdl_key_action action;
    int code;
};

// A key pressed: sym is its SDL keycode, ctrl and alt the modifiers held.
// Special keys give their codes (Enter 13, Escape 27, arrows and the like
// 0x100 | scan code); Ctrl with a letter gives the letter's control code.
sdl_key sdl_key_press(int32_t sym, bool ctrl, bool alt, bool shift = false);
// A byte of typed text: its code for printable ASCII (32-126), else -1.
int sdl_text_code(unsigned char c);
