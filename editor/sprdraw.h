// Drawing on the magnified grid: the cell plotter, the line and ellipse
// rasterisers, and the grid tools that use them.
#pragma once
#include <cstdint>

// Plot modes: how a grid tool draws a cell.
constexpr int16_t PLOT_RESTORE = 0;  // the edit area's own colour
constexpr int16_t PLOT_PREVIEW = 1;  // drawc, the edit area untouched
constexpr int16_t PLOT_DRAW = 3;     // drawc, stored into the edit area

extern int16_t spraysize;   // 2..64: side of the square the dots land in
extern int16_t spraydelay;  // 0..64: pause after each dot

// Plots grid cell (x, y) of the displayed region; cells outside it are ignored.
void plotbig(int16_t x, int16_t y, int16_t mode);
// Cells min(x1, x2)..max(x1, x2) of row y, left to right.
void bhline(int16_t x1, int16_t x2, int16_t y, int16_t mode);
// The cells of a line, both ends included; cells with a negative
// coordinate are skipped.
void bline(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t mode);
// Outline and filled area of the ellipse with centre (xc, yc) and radii
// rx, ry >= 0, in cells.
void bellipse(int16_t xc, int16_t yc, int16_t rx, int16_t ry, int16_t mode);
void bfill_ellipse(int16_t xc, int16_t yc, int16_t rx, int16_t ry, int16_t mode);

// Grid coordinates (gx, gy) are relative to the top-left of the grid's
// first cell: a screen point (x, y) is (x - GRID_X, y - GRID_Y).
// The cell of grid point (gx, gy): (gx / mag, gy / mag), each coordinate
// below 0 raised to 0; and the cell under the screen point (x, y).
void gridcell(int16_t gx, int16_t gy, int16_t* cx, int16_t* cy);
void pointercell(int16_t x, int16_t y, int16_t* cx, int16_t* cy);
// Confines the pointer to the grid's cells, (2, 2)-(max + 1, may + 1).
void confinegrid();
// Follows a rubber-band drag that starts at the cell of grid point
// (gx, gy): shape is previewed for (start, current cell) and
// redrawn only when the pointer enters another cell.  The drag lasts while
// a button is down (the left button alone when leftonly) and leaves the
// last preview on the screen.  confine: keep the pointer on the grid.
typedef void (*rubbershape)(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t mode);
void rubberband(rubbershape shape, bool confine, bool leftonly, int16_t gx, int16_t gy, int16_t* x1, int16_t* y1,
                int16_t* x2, int16_t* y2);
// The box outline of the box tools, the cut and colour replace.
void boxshape(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t mode);

// The grid tools, each started by a click at grid point (gx, gy).  Each
// reads drawc and pbut, runs its gesture to the end and leaves the
// pointer free on the whole screen.
void doline(int16_t gx, int16_t gy);
void dobox(int16_t gx, int16_t gy, bool filled);
// A circle (radius from the x distance) or an ellipse.
void docircle(int16_t gx, int16_t gy, bool circle, bool filled);
void dopoly(int16_t gx, int16_t gy, bool filled);
void change(int16_t gx, int16_t gy);
void filler(int16_t gx, int16_t gy);

// One pencil dot / one spray dot at grid point (gx, gy), in drawc.
void pencildot(int16_t gx, int16_t gy);
void spraydot(int16_t gx, int16_t gy);
// The spray's generator: 15-bit values, 0..32767.
int32_t sprayrandom();
void sprayseed(uint32_t seed);
