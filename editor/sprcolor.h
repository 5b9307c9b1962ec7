// Colour selection and palette editing: the button colour boxes, the
// palette-grid hover, choosing a colour, the colour pick tool, the palette
// editor, blending and copying entries, the picture palette question and
// remapping all sprites to a palette file.
#pragma once
#include <cstdint>

extern int16_t in_color_box;  // 1 while the pointer hides over the palette grid
extern int16_t val[4];        // 1-3: red, green, blue of the colour being edited

// Redraws the left-button colour box when which is 1, else the right one.
void drawcol(int16_t which);
// Flashes the outline of the palette-grid swatch under the pointer.
void highlight_color();
// x > 0: a colour chosen in the palette grid, its number shown at (x, y);
// x < 0: a pixel picked anywhere on the screen, previewed in extra colour
// box -x - 1.  The colour when the choice ended with the left button alone,
// else -1.
int16_t choosecolor(int16_t x, int16_t y);
// The colour pick tool of the grid.
void which(int16_t gx, int16_t gy);
// The palette editor; edits drawc first.
void editcol();
// Entries strictly between a and b become a blend of the two; copycol makes
// entry b a copy of entry a.  Both apply the whole palette.
void blendcol(int16_t a, int16_t b);
void copycol(int16_t a, int16_t b);
// The question after a picture with its own palette (palr) was loaded onto
// the picture page: "Use Palette" takes palr as the editor palette, "Remap
// PIC" remaps the page to the editor palette.  The panel stays on the
// screen; the caller redraws the editor screen.
void askremap();
// Remaps every sprite to a palette file chosen by the user, which then
// becomes the editor palette (command 39).
void remap_sprites();
