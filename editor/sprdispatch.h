// The dispatcher: finds the screen area under a click and runs what belongs there.
#pragma once
#include <cstdint>

// Reads px, py, pbut of the current input event and changes the editor state.
void checkmouse();
// Runs the entry of the current tool as the tool grid does.
void runtool(int16_t previous);
// Flashes a rectangle (exclusive-or with 128); a second call removes it.
void flash(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
