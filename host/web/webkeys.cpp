#include "host/web/webkeys.h"

#include <cstring>

namespace {

struct named_key {
    const char* name;
    int code;
};

// Keys without a character give 0x100 | their scan code, as on the desktop.
// Tab and the function keys stay the browser's (focus, help, reload, full
// screen): the editor gives them no meaning.
const named_key NAMED[] = {
    {"Enter", 13},          {"Escape", 27},         {"Backspace", 8},
    {"ArrowLeft", 0x100 | 75}, {"ArrowRight", 0x100 | 77}, {"ArrowUp", 0x100 | 72}, {"ArrowDown", 0x100 | 80},
    {"Home", 0x100 | 71},   {"End", 0x100 | 79},    {"Insert", 0x100 | 82}, {"Delete", 0x100 | 83},
    {"PageUp", 0x100 | 73}, {"PageDown", 0x100 | 81},
};

// The control letters the editor's shortcuts use (undo, redo, save, open,
// quit);
// every other Ctrl combination is the browser's (find, print, bookmarks,
// history, select all, copy and paste ...).
const char PAGE_CTRL_LETTERS[] = "zysoq";

}  // namespace

int web_key_code(const char* key, bool ctrl, bool alt) {
    if (!key || !*key) return -1;
    const unsigned char c = static_cast<unsigned char>(key[0]);
    const bool single = key[1] == 0;
    if (ctrl && !alt && single && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) {
        // Ctrl with one of the shortcuts' letters gives its control code,
        // as in the window.
        const int letter = (c | 0x20) - 'a';
        if (!strchr(PAGE_CTRL_LETTERS, 'a' + letter)) return -1;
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
