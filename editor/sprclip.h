// The picture page and the cut buffer: grabbing rectangles of the page into
// the edit area or a slot, stamping sprites onto the page, stretching, and
// the grid's cut and paste tools.
#pragma once
#include <cstdint>

extern int16_t lastgetx, lastgety;  // top-left of the last rectangle grabbed from the page
extern uint8_t buf[64 * 64];        // the cut buffer, column by column
extern int16_t blw, blh;            // cut size in cells, width - 1 and height - 1
extern int16_t blx, bly;            // grid cell of the cut's top-left corner
extern int32_t smag;                // cell size at the time of the cut; 0 before any cut

// Grabs a rectangle of the page into the edit area (at most 64x64, the
// displayed region becomes its size), or into the current slot.
void getspr(bool intoslot);
// Stamps the edit area (or, after a right click on the button, the current
// slot's sprite) onto the page wherever the left button is held.
void putspr();
// Puts the edit area back onto the page where the last grab was taken.
void wputlast();
// Stretches the edit area (what 1) or the page itself (what 2) over the
// page from its top-left corner to the pointer while the left button is held.
void resizespr(int16_t what);
// Fills the page with drawc.
void clearpage();

// The grid's cut and paste gestures.
void cut(int16_t gx, int16_t gy);
void paste(int16_t gx, int16_t gy);
// Copies cells x1..x2, y1..y2 of the displayed region into buf when copy is
// 1, then renders buf at the current cell size as the previews paste puts down.
void drawcut(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t copy);
