// The edit area as a document: the 64x64 picture being edited (a toolkit
// block, row by row), the displayed region, the onion skin, and the calls
// every change goes through.  The actual-size view and the magnified grid
// on the screen are drawn from the block; nothing reads them back.
#pragma once
#include <cstdint>

#include "toolkit/zep5.h"

constexpr int16_t DOC_SIDE = 64;

extern int16_t sx, sy, rx, ry;  // displayed region, 1-based, inclusive
extern int32_t mag;             // cell size of the magnified grid
extern int16_t max, may;        // width and height of the magnified grid in pixels

// The area's block, 64x64; pixel (x, y) is edit-area pixel (x, y).
block doc_area();
uint8_t doc_at(int x, int y);
void doc_set(int x, int y, uint8_t c);
// A cleared area and the whole region (start-up state).
void doc_reset();
// A new block holding a copy of the whole area, or of the displayed
// region; null when there is no memory.
block doc_copy();
block doc_copyregion();
// The area cleared, then b put at its top-left (a null b leaves it clear).
void doc_load(block b);

// What doc_end shows of the area on the screen.
enum doc_show : int {
    DOC_NONE = 0,
    DOC_VIEW = 1,   // the whole area into the actual-size view
    DOC_CELLS = 2,  // every cell of the displayed region, the grid left as it is
    DOC_GRID = 4,   // the grid drawn anew (drawsprite)
    DOC_FRAME = 8,  // the frame of the displayed region (drawcross)
};
// Before a change drawn with the toolkit: the area becomes the current
// surface, clipped to the displayed region, so a tool draws at 0-based
// edit-area coordinates (sx - 1 + cell x, sy - 1 + cell y).
void doc_begin();
// After it: the screen is current again with the whole-screen clip, and
// the area is shown as asked.
void doc_end(int show);
// Shows the area as asked without a change (the screen stays current).
void doc_show(int show);

// Grid cell of region cell (x, y) and its view pixel, in colour c; the
// cell shows the onion skin where c is 0.  Cells outside the region are left.
void doc_showcell(int16_t x, int16_t y, uint8_t c);
// The same for edit-area pixel (x, y) in its own colour.
void doc_showpixel(int x, int y);
// The area into the view under the current clip: puts back what a preview
// drew over the view.
void doc_viewback();
// Top-left of edit-area pixel (0, 0) on the screen and of the displayed
// region's first pixel: where previews over the view are drawn.
int16_t doc_viewx();
int16_t doc_viewy();

// Recomputes mag, max, may and redraws the magnified grid from the area.
void drawsprite();
// Draws the view frame around the displayed region.
void drawcross();
// Restores the view pixels under the frame from the area.
void erasecross();
// Moves the whole edit area one pixel with wrap-around: 1 up, 2 down, 3 left, 4 right.
void scrolls(int16_t direction);

// The onion skin: 0 off, -1 the previous slot, +1 the next slot.  The grid
// marks the transparent pixels of the area where that slot has a pixel.
extern int16_t onion;
// Switches it (0 off, -1 previous, +1 next) and redraws the grid.
void doc_setonion(int16_t which);
// Redraws the grid when the onion skin shows (the slot it shows changed).
void doc_onionchanged();
