// Lines, horizontal runs, rectangle outlines, filled and exclusive-or boxes.
// Everything draws on the current surface in currentcolor (the xor box takes
// its own value) and honours the clip rectangle tx, ty, bx, by.
#pragma once
#include <cstdint>

// Line from (x1, y1) to (x2, y2), both end points included.  The error sum
// starts at 0, so the minor coordinate steps as late as possible.
void wline(int16_t x1, int16_t y1, int16_t x2, int16_t y2);

// Run on row y from min(x1, x2) to max(x1, x2); columns are clipped to
// tx..bx.  The row is the caller's to keep inside ty..by (rows outside the
// surface are ignored).
void whline(int x1, int x2, int y);

// Outline of the rectangle with corners (x1, y1) and (x2, y2).
void wrectangle(int16_t x1, int16_t y1, int16_t x2, int16_t y2);

// Filled box, corners in any order.
void wbar(int16_t x1, int16_t y1, int16_t x2, int16_t y2);

// Exclusive-or of every pixel of the box with value; a second identical
// call restores the picture.
void wxorbox(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t value);
