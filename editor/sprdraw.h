// Drawing on the magnified grid: the cell plotter, the pencil and the spray.
#pragma once
#include <cstdint>

// Plot modes: how a grid tool draws a cell.
constexpr int16_t PLOT_RESTORE = 0;  // colour stored in spr
constexpr int16_t PLOT_PREVIEW = 1;  // drawc, spr untouched
constexpr int16_t PLOT_DRAW = 3;     // drawc, stored into spr

extern int16_t spraysize;   // 2..64: side of the square the dots land in
extern int16_t spraydelay;  // 0..64: pause after each dot

// Plots grid cell (x, y) of the displayed region; cells outside it are ignored.
void plotbig(int16_t x, int16_t y, int16_t mode);
// One pencil dot / one spray dot at the grid-relative pointer (px, py
// already reduced by 2), in drawc.
void pencildot();
void spraydot();
// The spray's generator: 15-bit values, 0..32767.
int32_t sprayrandom();
void sprayseed(uint32_t seed);
