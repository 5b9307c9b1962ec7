// Keys and the wheel on the main screen.  Each shortcut is a click on its
// button, made through the dispatcher, so it does exactly what the click
// does; the wheel clicks the previous or next slot button.
#pragma once
#include <cstdint>

// The tools' shortcuts are in their rows (sprtooltable.h).

// Ctrl+Shift+Z as the hosts give it: an extended key, 0 then the scan code of Z.
constexpr int KEY_CTRL_SHIFT_Z = 0x100 | 44;
// The keys of the document that no button has: undo and redo through the
// history, the onion skin.  Letters here are matched by case.
struct dockey {
    int key;
    void (*run)();
    const char* name;
};
extern const dockey doc_keys[];
extern const int doc_key_count;

// Called once per main-loop pass: takes the keys waiting and the wheel
// steps turned since the last pass and acts on them.
void mainkeys();
