// The tools and commands as rows: for each number of the tool grid, what a
// click in the magnified grid does, what its button does with the left and
// the right button, whether the previous tool is current again after it,
// whether choosing it takes the UNDO button's snapshot, and its key.  The
// dispatcher, the keys, the tool grid's icons and help take every fact
// about a tool from here.
#pragma once
#include <cstdint>

#include "editor/sprlayout.h"

// Which of a button's actions a click runs, by the buttons it holds.
enum class buttonrule : uint8_t {
    any,         // the left action, whatever the button
    right_only,  // the right action with the right button alone; nothing else
    split,       // the right action while the right button is down, else the left one with the left button
};

// Whether a click's buttons ask for the right action of what they click
// (the right button is down), and for it alone (only the right button).
// Every test for a right action goes through these two: a host that gives
// the right button another way (a toggle on the page, a long press) reports
// it as the right button, and this is the one place that reads it.
constexpr bool rightaction(int16_t buttons) { return (buttons & 2) != 0; }
constexpr bool rightalone(int16_t buttons) { return buttons == 2; }

struct tool_row {
    const char* name;
    void (*grid)(int16_t gx, int16_t gy);  // a click at grid point (gx, gy); null: nothing
    bool frameoff;                         // the view frame is off during the grid gesture
    void (*left)();                        // its button; null: nothing
    void (*right)();                       // its button with the right button, where that differs
    buttonrule rule;
    bool restores;  // after its button the previous tool is current again
    bool snapshot;  // choosing it takes the UNDO button's snapshot of the edit area
    int key;        // its shortcut as getch gives it (0: none); letters match either case
    const char* keyname;
    int16_t icon;   // its picture in sprtools
    int16_t topic;  // its help topic
    // What it is and what the next click does, for the line of help the
    // host shows outside the screen (a window's title, a page's status line).
    const char* line;
};

extern const tool_row tool_rows[TOOLS];

// The row of tool t (0-59).
inline const tool_row& rowoftool(int t) { return tool_rows[t]; }
// Gives the host the line of tool t.
void showtoolline(int t);
// The action a click with buttons pbut runs on the button of row r, or null.
void (*buttonaction(const tool_row& r, int16_t pbut))();
