// The raised button and the button hit test, shared by the file selector
// and every dialog of the editor.
#pragma once
#include <cstdint>

// Draws a raised button over the rectangle on the current surface: a black
// outline one pixel outside it, a face in 254, light top and left edges
// (253), dark bottom and right edges (255).  Corners in any order; the
// drawing colour is kept.
void wbutt(int16_t x1, int16_t y1, int16_t x2, int16_t y2);

// 1 when the pointer in the live mouse record lies strictly inside the
// rectangle (edges excluded), else 0.
int16_t hitbutton(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
