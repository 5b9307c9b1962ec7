// Drawing surfaces, blocks, the clip rectangle and single pixels.
#pragma once
#include "toolkit/zep5.h"

struct zep_sys_rec {
    int16_t curwidth;   // width of the current surface, also its row length
    int16_t curheight;  // height of the current surface
    int16_t mode;       // video mode last set
    int16_t scrwidth;   // 320 once the mode is set
    int16_t scrheight;  // 200 once the mode is set
};
extern zep_sys_rec ZEP_SYS;
extern uint8_t* abuf;  // top-left pixel of the current surface
extern int16_t tx, ty, bx, by;  // clip rectangle, inclusive
extern uint8_t currentcolor;

// The screen frame: 320x200 bytes.
extern uint8_t zep_screen[64000];

inline uint8_t* wblockpixels(block b) { return b + 4; }

void wsetscreen(block b);
void wnormscreen();
void wcopyscreen(int16_t x1, int16_t y1, int16_t x2, int16_t y2, block src, int16_t dx, int16_t dy,
                 block dst);
void wputblock(int16_t x, int16_t y, block b, int16_t method);
block wnewblock(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
block wallocblock(int16_t width, int16_t height);
void wfreeblock(block b);
int16_t wgetblockwidth(block b);
int16_t wgetblockheight(block b);
void wclip(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
uint8_t wgetpixel(int16_t x, int16_t y);
void wputpixel(int16_t x, int16_t y);
void wfastputpixel(int16_t x, int16_t y);
void wsetcolor(uint8_t c);
void wcls(uint8_t c);
