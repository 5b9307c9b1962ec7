// Region (flood) fill on the current surface.
#pragma once
#include <cstdint>

// Replaces the 4-connected region of pixels having the colour found at
// (x, y) with currentcolor, within the clip rectangle.  Does nothing when
// (x, y) is outside the clip rectangle or already has currentcolor.
void wregionfill(int16_t x, int16_t y);
