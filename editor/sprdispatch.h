// The dispatcher: finds the screen area under a click and runs what belongs there.
#pragma once
#include <cstdint>

// Reads px, py, pbut of the current input event and changes the editor
// state.  Keys typed while what it runs is up are consumed there or dropped.
void checkmouse();
// A left click at (x, y) made by a key or the wheel: does what a click there
// does wherever the pointer rests, with the input event as it was after.
void clickat(int16_t x, int16_t y);
// Runs the entry of the current tool as the tool grid does.
void runtool(int16_t previous);

// Where a click goes, with the editor state as it is now; the dispatcher
// decides with these, and the tests ask them.
// The areas tested first, in order: the first that holds the click acts.
enum class clickarea : uint8_t {
    none, grid, view, swap, palette_edit, palette, store, next, previous, fetch, knob, scroll, corner1, corner2
};
clickarea chainarea(int16_t x, int16_t y);
// Before any of these, a click is moved to where it lands: it stays where it
// is, unless the host asks for a minimum hit size and it is near a small
// area (then the nearest point of that area).
void clicklanding(int16_t* x, int16_t* y);
const char* clickareaname(clickarea a);
// Then, for a click outside the grid: the extra colour box (0-6, or -1),
// the tool button of the shown bank (column + 6 row, or -1 in a gap or
// outside), and the number fields and the help button.
int extraboxat(int16_t x, int16_t y);
int16_t toolbuttonat(int16_t x, int16_t y);
enum class clickfield : uint8_t { none, help, width, height, slot };
clickfield fieldat(int16_t x, int16_t y);
// The scroll direction of the button under (x, y) in the scroll column, or 0.
int16_t scrolldirection(int16_t x, int16_t y);
