#include "host/web/webkeys.h"

#include <cstring>

namespace {

struct named_key {
    const char* name;
    int code;
};

// Keys without a character give 0x100 | their scan code, as on the desktop.
const named_key NAMED[] = {
    {"Enter", 13},          {"Escape", 27},         {"Backspace", 8},       {"Tab", 9},
    {"ArrowLeft", 0x100 | 75}, {"ArrowRight", 0x100 | 77}, {"ArrowUp", 0x100 | 72}, {"ArrowDown", 0x100 | 80},
    {"Home", 0x100 | 71},   {"End", 0x100 | 79},    {"Insert", 0x100 | 82}, {"Delete", 0x100 | 83},
    {"PageUp", 0x100 | 73}, {"PageDown", 0x100 | 81},
    {"F1", 0x100 | 59},     {"F2", 0x100 | 60},     {"F3", 0x100 | 61},     {"F4", 0x100 | 62},
    {"F5", 0x100 | 63},     {"F6", 0x100 | 64},     {"F7", 0x100 | 65},     {"F8", 0x100 | 66},
    {"F9", 0x100 | 67},     {"F10", 0x100 | 68},
};

}  // namespace

int web_key_code(const char* key, bool ctrl, bool alt) {
    if (!key || !*key) return -1;
    const unsigned char c = static_cast<unsigned char>(key[0]);
    const bool single = key[1] == 0;
    if (ctrl && !alt && single && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) {
        // Ctrl with a letter gives the letter's control code, as in the
        // window, except the letters the browser keeps for itself: reload,
        // the address bar, new tabs and windows, closing the tab.
        const int letter = (c | 0x20) - 'a';
        if (strchr("rltnw", 'a' + letter)) return -1;
        // Ctrl+Shift+Z (the letter comes as a capital) is redo: an extended
        // key, 0 then Z's scan code.
        if (c == 'Z') return 0x100 | 44;
        return letter + 1;
    }
    if (ctrl || alt) return -1;
    for (const named_key& k : NAMED)
        if (!strcmp(key, k.name)) return k.code;
    // A printable character arrives as itself; the program takes ASCII.
    if (single && c >= 32 && c < 127) return c;
    return -1;
}
