// The browser's key names give the codes the window gives for the same keys.
#include <gtest/gtest.h>

#include "host/web/webkeys.h"

namespace {

struct key_case {
    const char* what;
    const char* key;
    bool ctrl, alt;
    int code;
};

const key_case CASES[] = {
    {"Enter is CR", "Enter", false, false, 13},
    {"Escape", "Escape", false, false, 27},
    {"Backspace", "Backspace", false, false, 8},
    {"Tab moves the page's focus", "Tab", false, false, -1},
    {"left arrow scan 75", "ArrowLeft", false, false, 0x100 | 75},
    {"right arrow scan 77", "ArrowRight", false, false, 0x100 | 77},
    {"up arrow scan 72", "ArrowUp", false, false, 0x100 | 72},
    {"down arrow scan 80", "ArrowDown", false, false, 0x100 | 80},
    {"Home scan 71", "Home", false, false, 0x100 | 71},
    {"End scan 79", "End", false, false, 0x100 | 79},
    {"Page Up scan 73", "PageUp", false, false, 0x100 | 73},
    {"Page Down scan 81", "PageDown", false, false, 0x100 | 81},
    {"Insert scan 82", "Insert", false, false, 0x100 | 82},
    {"Delete scan 83", "Delete", false, false, 0x100 | 83},
    {"F1 is the browser's help", "F1", false, false, -1},
    {"F5 reloads the page", "F5", false, false, -1},
    {"F11 is the browser's", "F11", false, false, -1},
    {"a letter is itself", "a", false, false, 'a'},
    {"a shifted letter is itself", "Q", false, false, 'Q'},
    {"space", " ", false, false, ' '},
    {"tilde, the last ASCII", "~", false, false, '~'},
    {"a character beyond ASCII is not taken", "\xc3\xa9", false, false, -1},
    {"Ctrl+Z is undo's control code", "z", true, false, 26},
    {"Ctrl+S with Shift held", "S", true, false, 19},
    {"Ctrl+Shift+Z is redo, an extended key", "Z", true, false, 0x100 | 44},
    {"Ctrl+Y redoes", "y", true, false, 25},
    {"Ctrl+O opens", "o", true, false, 15},
    {"Ctrl+Q quits", "q", true, false, 17},
    {"Ctrl+A selects the page's text", "a", true, false, -1},
    {"Ctrl+F finds in the page", "f", true, false, -1},
    {"Ctrl+C copies", "c", true, false, -1},
    {"Ctrl+V pastes", "V", true, false, -1},
    {"Ctrl+P prints", "p", true, false, -1},
    {"Ctrl+R reloads the page", "r", true, false, -1},
    {"Ctrl+W closes the tab", "w", true, false, -1},
    {"Ctrl with a digit", "1", true, false, -1},
    {"Ctrl+Alt with a letter", "z", true, true, -1},
    {"Alt+F stays the browser's", "f", false, true, -1},
    {"a modifier alone", "Shift", false, false, -1},
    {"a dead key", "Dead", false, false, -1},
    {"nothing", "", false, false, -1},
};

TEST(WebKeys, BrowserNamesGiveTheWindowsCodes) {
    for (const key_case& c : CASES) EXPECT_EQ(web_key_code(c.key, c.ctrl, c.alt), c.code) << c.what;
}

}  // namespace
