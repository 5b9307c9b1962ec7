// Block resizing by nearest-sample scaling in 16.16 fixed point.
#pragma once
#include <cstdint>

#include "toolkit/zep5.h"

// Draws the whole block scaled to the rectangle (x1, y1)-(x2, y2), top-left
// corner first, clipped.  Method 0 is opaque; other values skip colour 0.
void wresize(int16_t x1, int16_t y1, int16_t x2, int16_t y2, block b, int16_t method);

// Draws column srccol of the block scaled to the vertical run x, y1..y2;
// with y2 < y1 the column is drawn upside down.  The run is drawn only when
// it lies wholly inside the clip rectangle.
void wresize_column(int16_t x, int16_t y1, int16_t y2, block b, int16_t srccol, int16_t method);
