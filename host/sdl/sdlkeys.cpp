#include "host/sdl/sdlkeys.h"

#include <SDL_keycode.h>

static int special_key(SDL_Keycode k) {
    switch (k) {
        case SDLK_RETURN: case SDLK_KP_ENTER: return 13;
        case SDLK_ESCAPE: return 27;
        case SDLK_BACKSPACE: return 8;
        case SDLK_TAB: return 9;
        case SDLK_LEFT: return 0x100 | 75;
        case SDLK_RIGHT: return 0x100 | 77;
        case SDLK_UP: return 0x100 | 72;
        case SDLK_DOWN: return 0x100 | 80;
        case SDLK_HOME: return 0x100 | 71;
        case SDLK_END: return 0x100 | 79;
        case SDLK_INSERT: return 0x100 | 82;
        case SDLK_DELETE: return 0x100 | 83;
        case SDLK_PAGEUP: return 0x100 | 73;
        case SDLK_PAGEDOWN: return 0x100 | 81;
        default: break;
    }
    if (k >= SDLK_F1 && k <= SDLK_F10) return 0x100 | (59 + (k - SDLK_F1));
    return -1;
}

sdl_key sdl_key_press(int32_t sym, bool ctrl, bool alt, bool shift) {
    const SDL_Keycode k = sym;
    if (k == SDLK_F11 || (alt && (k == SDLK_RETURN || k == SDLK_KP_ENTER))) return {sdl_key_action::fullscreen, 0};
    int code = special_key(k);
    // Ctrl with a letter gives the letter's control code; the text input
    // sends nothing for it.
    // Ctrl+Shift+Z (redo) is an extended key, 0 then Z's scan code.
    if (code < 0 && ctrl && shift && !alt && k == SDLK_z) code = 0x100 | 44;
    if (code < 0 && ctrl && !alt && k >= SDLK_a && k <= SDLK_z) code = int(k - SDLK_a) + 1;
    if (code < 0) return {sdl_key_action::ignore, 0};
    return {sdl_key_action::key, code};
}

int sdl_text_code(unsigned char c) { return c >= 32 && c < 127 ? c : -1; }
