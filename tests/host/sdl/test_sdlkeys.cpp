// The window's keys give the codes the program reads for them.
#include <gtest/gtest.h>

#include <SDL_keycode.h>

#include "host/sdl/sdlkeys.h"

namespace {

constexpr bool CTRL = true, ALT = true, NO = false;
constexpr sdl_key_action KEY = sdl_key_action::key, IGNORE = sdl_key_action::ignore,
                         FULL = sdl_key_action::fullscreen;

struct key_case {
    const char* what;
    SDL_Keycode sym;
    bool ctrl, alt;
    sdl_key_action action;
    int code;
};

const key_case CASES[] = {
    {"Enter is CR", SDLK_RETURN, NO, NO, KEY, 13},
    {"keypad Enter is CR too", SDLK_KP_ENTER, NO, NO, KEY, 13},
    {"Escape", SDLK_ESCAPE, NO, NO, KEY, 27},
    {"Backspace", SDLK_BACKSPACE, NO, NO, KEY, 8},
    {"Tab", SDLK_TAB, NO, NO, KEY, 9},
    {"left arrow scan 75", SDLK_LEFT, NO, NO, KEY, 0x100 | 75},
    {"right arrow scan 77", SDLK_RIGHT, NO, NO, KEY, 0x100 | 77},
    {"up arrow scan 72", SDLK_UP, NO, NO, KEY, 0x100 | 72},
    {"down arrow scan 80", SDLK_DOWN, NO, NO, KEY, 0x100 | 80},
    {"Home scan 71", SDLK_HOME, NO, NO, KEY, 0x100 | 71},
    {"End scan 79", SDLK_END, NO, NO, KEY, 0x100 | 79},
    {"Page Up scan 73", SDLK_PAGEUP, NO, NO, KEY, 0x100 | 73},
    {"Page Down scan 81", SDLK_PAGEDOWN, NO, NO, KEY, 0x100 | 81},
    {"Insert scan 82", SDLK_INSERT, NO, NO, KEY, 0x100 | 82},
    {"Delete scan 83", SDLK_DELETE, NO, NO, KEY, 0x100 | 83},
    {"F1 scan 59", SDLK_F1, NO, NO, KEY, 0x100 | 59},
    {"F10 scan 68", SDLK_F10, NO, NO, KEY, 0x100 | 68},
    {"F12 has no code", SDLK_F12, NO, NO, IGNORE, 0},
    {"special keys ignore Ctrl", SDLK_ESCAPE, CTRL, NO, KEY, 27},
    {"F11 switches full screen", SDLK_F11, NO, NO, FULL, 0},
    {"Alt+Enter switches full screen", SDLK_RETURN, NO, ALT, FULL, 0},
    {"Alt+keypad Enter too", SDLK_KP_ENTER, NO, ALT, FULL, 0},
    {"Ctrl+A is 1", SDLK_a, CTRL, NO, KEY, 1},
    {"Ctrl+Z is 26", SDLK_z, CTRL, NO, KEY, 26},
    {"Ctrl+Alt+Z is nothing", SDLK_z, CTRL, ALT, IGNORE, 0},
    {"a letter comes as text", SDLK_a, NO, NO, IGNORE, 0},
    {"Ctrl with a digit is nothing", SDLK_1, CTRL, NO, IGNORE, 0},
    {"a modifier alone", SDLK_LSHIFT, NO, NO, IGNORE, 0},
};

TEST(SdlKeys, KeysGiveTheProgramsCodes) {
    for (const key_case& c : CASES) {
        const sdl_key k = sdl_key_press(c.sym, c.ctrl, c.alt);
        EXPECT_EQ(k.action, c.action) << c.what;
        if (c.action == KEY) {
            EXPECT_EQ(k.code, c.code) << c.what;
        }
    }
}

TEST(SdlKeys, TypedTextKeepsPrintableAsciiOnly) {
    const struct {
        const char* what;
        unsigned char c;
        int code;
    } cases[] = {
        {"space, the first", ' ', 32}, {"a letter", 'q', 'q'},     {"tilde, the last", '~', 126},
        {"DEL", 127, -1},             {"a control byte", 9, -1}, {"a byte of UTF-8", 0xC3, -1},
    };
    for (const auto& c : cases) EXPECT_EQ(sdl_text_code(c.c), c.code) << c.what;
}

}  // namespace

TEST(SdlKeys, CtrlShiftZIsRedoAndShiftChangesNoOtherControlCode) {
    const sdl_key z = sdl_key_press(SDLK_z, CTRL, NO, true);
    EXPECT_EQ(z.action, KEY);
    EXPECT_EQ(z.code, 0x100 | 44) << "Ctrl+Shift+Z";
    EXPECT_EQ(sdl_key_press(SDLK_a, CTRL, NO, true).code, 1) << "Ctrl+Shift+A";
    EXPECT_EQ(sdl_key_press(SDLK_z, CTRL, ALT, true).action, IGNORE) << "Ctrl+Alt+Shift+Z";
}
