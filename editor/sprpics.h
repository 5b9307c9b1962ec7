// The picture menu: whole pictures loaded onto and saved from the picture
// page, single sprites loaded and saved as picture files, and the placing of
// a loaded picture by dragging it with the hand pointer.
#pragma once
#include <cstdint>

#include "toolkit/wpal.h"
#include "toolkit/zep5.h"

// Palette of the picture last loaded onto the picture page (PCX, CEL, BMP
// and LBM carry one); the palette question reads it.
extern uint8_t palr[WPAL_BYTES];

// The placing pointers: 16 screen-mask words, then 16 cursor-mask words;
// hot spot (0, 0).
extern const uint16_t openhand[32];
extern const uint16_t closedhand[32];

// The picture menu: Load PIC, Save PIC, Load Single, Save Single, CANCEL.
void loadsavepic();
// The load menu; single 0 loads onto the picture page, 1 into the current
// slot.  It stays for the next choice until CANCEL, or until a picture with
// a palette has been placed and the palette question answered; then it
// closes the picture menu too, so the result is always 1.
int16_t loadpics(int16_t single);
// The save menu; single 0 saves the picture page, 1 the current slot's
// sprite.  1 when CANCEL closed it, 0 after a save.
int16_t savepics(int16_t single);
// Shows the picture full-screen, lets the user drag it with the left button
// until the right button or a key ends the placing, then draws the window on
// show into clipboard.
void move_around_pic(block picture);
