// The grid grab: a sheet of equally sized sprites cut from the picture page
// into consecutive slots, with a dialog for the grid and a view of it.
#pragma once
#include <cstdint>

constexpr int GRID_VARS = 8;
// Cell width and height (0-64), columns, rows, horizontal and vertical
// spacing (1: cells touch), offsets from the left and from the top.  Kept
// for the whole run.
extern int32_t gridvars[GRID_VARS];
// The characters the value fields accept.
extern const char numbers[];

// Runs the dialog until Exit.
void sprgrid();
// Draws the dialog.
void gridmenu();
// Mode 1 outlines every cell on the current surface, mode 2 cuts every cell
// that lies wholly on the screen into the slots from snum on (at most 2000).
void performgrid(int16_t mode);
