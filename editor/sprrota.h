// Free rotation: the sprite in the edit area turned by any whole number of
// degrees into the current slot, or into a run of slots as the frames of a
// full turn cut to one common size.
#pragma once
#include <cstdint>

#include "toolkit/wscpoly.h"

// Sine and cosine of whole degrees times 1024, truncated toward zero.
extern int32_t rsin[360];
extern int32_t rcos[360];
extern int16_t scmade;  // 1 once the tables are built
// The unrotated square, its texture corners and the turned square.
extern polypoint rpt[4];
extern const int16_t bitx[4];
extern const int16_t bity[4];
extern polypoint rpt2[4];
// First and last slot of a multiple-frame rotation, 0-2000.
extern int32_t startrot, endrot;

void makesin_cos_tables();
// Builds the tables if needed and sets rpt to the unrotated square.
void initrotate();
// Turns rpt about (cx, cy) by angle degrees (0-359) into rpt2; positive
// angles turn clockwise on the screen.
void rotatepoly(int16_t cx, int16_t cy, int16_t angle);
// The Rotate Menu and everything behind it.
void rotatefreehand();
