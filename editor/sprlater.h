// Stand-ins for the tools and commands that later modules provide.  Each
// placeholder does nothing visible; the module that brings the real routine
// removes its stand-in here and the dispatcher calls the real one.
#pragma once
#include <cstdint>

// Grid tools 1-9 and 11-15.
void placeholder_doline();
void placeholder_dobox();
void placeholder_docircle();
void placeholder_dopoly();
void placeholder_filler();
void placeholder_change();
void placeholder_which();
void placeholder_cut();
void placeholder_paste();
void placeholder_setspray();

// Picture page, pictures, grid grab, text stamping.
void placeholder_clearpage();
void placeholder_resizespr(int16_t what);
void placeholder_getspr();
void placeholder_putspr();
void placeholder_wputlast();

// Copying, cursor designer, animation, fonts, help, palette.
void placeholder_mouseshapemenu();
void placeholder_anifiles();
void placeholder_anspr();
void placeholder_onlinehelp();
void placeholder_editcol();
void placeholder_remap_sprites();
// Picks a colour; the stand-in always answers "none" (-1).
int16_t placeholder_choosecolor(int16_t x, int16_t y);

// The button colour boxes and the palette-grid hover.
extern int16_t in_color_box;  // 1 while the pointer hides over the palette grid
void drawcol(int16_t which);  // 1 the left-button box, otherwise the right
void highlight_color();

// Cut size of the clipboard tools (width - 1, height - 1 in cells).
extern int16_t blw, blh;
// The animation sequence: sprite numbers (-1 ends it) and delays.
extern int16_t ans[81];
extern int16_t ad[81];
