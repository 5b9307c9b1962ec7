// Editor state, the screen layout and the routines that keep the screen in
// step with the state.
#include "editor/sprscreen.h"

#include <cstring>

#include "editor/sprdialog.h"
#include "editor/sprcolor.h"
#include "editor/sprmain.h"
#include "toolkit/device/mouse.h"
#include "toolkit/formats/loadspr.h"
#include "toolkit/wbutt.h"
#include "toolkit/wline.h"
#include "toolkit/wresize.h"
#include "toolkit/wscreen.h"
#include "toolkit/wtext.h"

block sprites[SPR_SLOTS];
int32_t maxsprite = SPR_LASTSLOT;
int16_t snum = 0;
int16_t slide = 200;
int16_t oldslide = 200;
uint8_t spr[64 * 64];
int16_t sx = 1, sy = 1, rx = 64, ry = 64;
int16_t corner = 2;
int32_t mag = 2;
int16_t max = 128, may = 128;
uint8_t col = 1, col2 = 0, drawc = 1;
int16_t excol[8];
int16_t tool = 0;
int16_t toolbank = 0;
int16_t coloroff = 0;
block undo = nullptr;
char* fname = nullptr;
char outint[8];

void spr_reset_state() {
    for (block& b : sprites) b = nullptr;
    maxsprite = SPR_LASTSLOT;
    snum = 0;
    slide = oldslide = 200;
    memset(spr, 0, sizeof spr);
    sx = sy = 1;
    rx = ry = 64;
    corner = 2;
    mag = 2;
    max = may = 128;
    col = 1;
    col2 = 0;
    drawc = 1;
    for (int i = 0; i < 8; i++) excol[i] = int16_t(i);
    tool = 0;
    toolbank = 0;
    undo = nullptr;
    fname = nullptr;
    memset(outint, 0, sizeof outint);
}

static uint8_t sprat(int x, int y) { return spr[x * 64 + y]; }

// Screen rectangle of region cell (gx, gy).
static void fillcell(int gx, int gy, uint8_t c) {
    int16_t x1 = int16_t(2 + gx * mag), y1 = int16_t(2 + gy * mag);
    wsetcolor(c);
    wbar(x1, y1, int16_t(x1 + mag - 1), int16_t(y1 + mag - 1));
}

void drawsprite() {
    int16_t w = int16_t(rx - sx + 1), h = int16_t(ry - sy + 1);
    if (w < 1) w = 1;
    if (h < 1) h = 1;
    mag = 128 / (w > h ? w : h);
    max = int16_t(w * mag);
    may = int16_t(h * mag);
    moff();
    wsetcolor(0);
    wbar(1, 1, 130, 130);
    wsetcolor(1);
    wrectangle(1, 1, int16_t(max + 2), int16_t(may + 2));
    for (int y = sy - 1; y <= ry - 1; y++)
        for (int x = sx - 1; x <= rx - 1; x++) fillcell(x - sx + 1, y - sy + 1, sprat(x, y));
    mon();
}

void drawcross() {
    moff();
    wsetcolor(253);
    int16_t x1 = int16_t(sx + 235), y1 = int16_t(sy + 1), x2 = int16_t(rx + 235), y2 = int16_t(ry + 1);
    wline(x1, y1, x2, y1);
    wline(x1, y1, x1, y2);
    wline(x2, y1, x2, y2);
    wline(x1, y2, x2, y2);
    mon();
}

static void viewpixel(int x, int y) {
    wsetcolor(sprat(x, y));
    wputpixel(int16_t(236 + x), int16_t(2 + y));
}

void erasecross() {
    for (int x = sx - 1; x <= rx - 1; x++) {
        viewpixel(x, sy - 1);
        viewpixel(x, ry - 1);
    }
    for (int y = sy - 1; y <= ry - 1; y++) {
        viewpixel(sx - 1, y);
        viewpixel(rx - 1, y);
    }
}

void newsprite() {
    moff();
    for (int i = 1; i <= 3; i++) {
        int k = snum + i - 2;
        int16_t x1 = int16_t(54 + 66 * i), x2 = int16_t(118 + 66 * i);
        wclip(x1, 133, x2, 197);
        wsetcolor(0);
        wbar(x1, 133, x2, 197);
        wtextcolor(1);
        wtextbackground(0);
        wtexttransparent(2);
        if (k < 0 || k > SPR_LASTSLOT) {
            wsetcolor(1);
            wline(x1, 133, int16_t(117 + 66 * i), 197);
            wline(int16_t(117 + 66 * i), 133, x1, 197);
        } else if (!sprites[k]) {
            wouttextxy(int16_t(56 + 66 * i), 135, nullptr, "EMPTY");
        } else {
            block b = sprites[k];
            int16_t w = wgetblockwidth(b), h = wgetblockheight(b);
            if (w >= 65 || h >= 65) {
                wresize(x1, 133, x2, 197, b, 0);
                zepprintf(int16_t(56 + 66 * i), 135, nullptr, "%ix%i", int(w), int(h));
            } else {
                wputblock(x1, 133, b, 0);
            }
        }
    }
    wclip(0, 0, 319, 199);
    wtextcolor(1);
    wtextbackground(0);
    wtexttransparent(2);
    wsetcolor(0);
    wbar(282, 101, 312, 108);
    zepprintf(282, 101, nullptr, "%i", int(snum));
    mon();
}

// Moves a screen rectangle through a temporary block, so overlapping
// source and destination are safe.  0 when no block could be had.
static int moverect(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t dx, int16_t dy) {
    if (x2 < x1 || y2 < y1) return 1;
    block b = wnewblock(x1, y1, x2, y2);
    if (!b) return 0;
    wputblock(dx, dy, b, 0);
    wfreeblock(b);
    return 1;
}

static void redrawgridrow(int y) {
    for (int x = sx - 1; x <= rx - 1; x++) fillcell(x - sx + 1, y - sy + 1, sprat(x, y));
}
static void redrawgridcol(int x) {
    for (int y = sy - 1; y <= ry - 1; y++) fillcell(x - sx + 1, y - sy + 1, sprat(x, y));
}
static void redrawview() {
    for (int x = 0; x < 64; x++)
        for (int y = 0; y < 64; y++) viewpixel(x, y);
}
static void redrawgrid() {
    for (int y = sy - 1; y <= ry - 1; y++) redrawgridrow(y);
}

void scrolls(int16_t direction) {
    uint8_t keep[64];
    int ok = 1;
    int16_t gw = int16_t(max + 1), gh = int16_t(may + 1), m = int16_t(mag);
    switch (direction) {
    case 1:  // up
        for (int x = 0; x < 64; x++) {
            keep[x] = spr[x * 64];
            memmove(&spr[x * 64], &spr[x * 64 + 1], 63);
            spr[x * 64 + 63] = keep[x];
        }
        ok &= moverect(236, 3, 299, 65, 236, 2);
        for (int x = 0; x < 64; x++) viewpixel(x, 63);
        if (ry > sy) ok &= moverect(2, int16_t(m + 2), gw, gh, 2, 2);
        if (ok) redrawgridrow(ry - 1);
        break;
    case 2:  // down
        for (int x = 0; x < 64; x++) {
            keep[x] = spr[x * 64 + 63];
            memmove(&spr[x * 64 + 1], &spr[x * 64], 63);
            spr[x * 64] = keep[x];
        }
        ok &= moverect(236, 2, 299, 64, 236, 3);
        for (int x = 0; x < 64; x++) viewpixel(x, 0);
        if (ry > sy) ok &= moverect(2, 2, gw, int16_t(gh - m), 2, int16_t(m + 2));
        if (ok) redrawgridrow(sy - 1);
        break;
    case 3: {  // left
        uint8_t first[64];
        memcpy(first, &spr[0], 64);
        memmove(&spr[0], &spr[64], 63 * 64);
        memcpy(&spr[63 * 64], first, 64);
        ok &= moverect(237, 2, 299, 65, 236, 2);
        for (int y = 0; y < 64; y++) viewpixel(63, y);
        if (rx > sx) ok &= moverect(int16_t(m + 2), 2, gw, gh, 2, 2);
        if (ok) redrawgridcol(rx - 1);
        break;
    }
    case 4: {  // right
        uint8_t last[64];
        memcpy(last, &spr[63 * 64], 64);
        memmove(&spr[64], &spr[0], 63 * 64);
        memcpy(&spr[0], last, 64);
        ok &= moverect(236, 2, 298, 65, 237, 2);
        for (int y = 0; y < 64; y++) viewpixel(0, y);
        if (rx > sx) ok &= moverect(2, 2, int16_t(gw - m), gh, int16_t(m + 2), 2);
        if (ok) redrawgridcol(sx - 1);
        break;
    }
    default:
        return;
    }
    if (!ok) {
        // No memory for the moves: redraw both pictures from spr instead.
        redrawview();
        redrawgrid();
    }
}

void getbuttons() {
    wloadsprites(palette, "sprite2.bin", sprtools, 0, 79);
}

void freebuttons() {
    wfreesprites(sprtools, 0, 79);
    if (undo) {
        wfreeblock(undo);
        undo = nullptr;
    }
}

void drawtoolicons() {
    for (int r = 0; r < 5; r++)
        for (int k = 0; k < 6; k++) {
            wsetcolor(0);
            wbar(int16_t(133 + 15 * k), int16_t(4 + 20 * r), int16_t(148 + 15 * k), int16_t(20 + 20 * r));
            wputblock(int16_t(134 + 15 * k), int16_t(5 + 20 * r), sprtools[1 + 6 * r + k + 30 * toolbank], 0);
        }
}

void drawtoolframe(uint8_t colour) {
    int k = tool % 6, r = (tool % 30) / 6;
    wsetcolor(colour);
    wrectangle(int16_t(133 + 15 * k), int16_t(4 + 20 * r), int16_t(148 + 15 * k), int16_t(20 + 20 * r));
}

void makebuttons() {
    drawtoolicons();
    wputblock(47, 171, sprtools[61], 1);
    wputblock(102, 134, sprtools[71], 0);
    wsetcolor(255);
    varrow(35, 175, 48, 175, 2, 4);
    varrow(80, 175, 68, 175, 3, 4);
    wbutt(2, 172, 32, 192);
    wbutt(83, 172, 113, 192);
    drawcol(1);
    drawcol(2);
}

void getfromscreen() {
    moff();
    for (int x = 0; x < 64; x++)
        for (int y = 0; y < 64; y++) spr[x * 64 + y] = wgetpixel(int16_t(236 + x), int16_t(2 + y));
    mon();
}

void getundo() {
    moff();
    if (undo) wfreeblock(undo);
    erasecross();
    undo = wnewblock(236, 2, 299, 65);
    drawcross();
    mon();
}

void putundo() {
    moff();
    erasecross();
    if (undo) wputblock(236, 2, undo, 0);
    getfromscreen();
    drawsprite();
    drawcross();
    mon();
    noclick();
}

void moveslider() {
    int16_t old = slide;
    slide = int16_t(snum / 20 + 200);
    if (slide == old) return;
    moff();
    wsetcolor(0);
    wbar(old, 119, int16_t(old + 3), 127);
    wclip(slide, 119, int16_t(slide + 3), 127);
    wputblock(slide, 119, sprtools[67], 0);
    wclip(0, 0, 319, 199);
    mon();
}

void writesize() {
    moff();
    wtextcolor(1);
    wtextbackground(0);
    wtexttransparent(2);
    zepprintf(290, 85, nullptr, "%2i", int(rx - sx + 1));
    zepprintf(290, 93, nullptr, "%2i", int(ry - sy + 1));
    mon();
}

void drawcornerframes() {
    wsetcolor(corner == 1 ? 253 : 0);
    wrectangle(234, 68, 267, 80);
    wsetcolor(corner == 2 ? 253 : 0);
    wrectangle(268, 68, 301, 80);
}

void drawscreen() {
    wbutt(0, 0, 319, 199);
    drawsprite();
    // Actual-size view.
    wsetcolor(1);
    wrectangle(235, 1, 300, 66);
    redrawview();
    drawcross();
    // Scroll buttons.
    wbutt(302, 3, 317, 19);
    wbutt(302, 21, 309, 46);
    wbutt(311, 21, 317, 46);
    wbutt(302, 48, 317, 63);
    wsetcolor(255);
    varrow(309, 4, 309, 17, 0, 3);
    varrow(303, 34, 307, 34, 2, 2);
    varrow(315, 34, 311, 34, 3, 2);
    varrow(309, 62, 309, 50, 1, 3);
    // Corner buttons.
    wbutt(235, 69, 266, 79);
    wbutt(269, 69, 300, 79);
    wsetcolor(1);
    wline(245, 70, 257, 70);
    wline(245, 70, 245, 76);
    wline(278, 76, 290, 76);
    wline(290, 76, 290, 70);
    drawcornerframes();
    wputblock(304, 68, sprtools[70], 0);
    // Size and slot texts.
    wtextcolor(1);
    wtexttransparent(0);
    wouttextxy(230, 85, nullptr, "Width :");
    wouttextxy(230, 93, nullptr, "Height:");
    wouttextxy(230, 101, nullptr, "Slot #");
    writesize();
    wsetcolor(0);
    wbar(282, 101, 312, 108);
    zepprintf(282, 101, nullptr, "%i", int(snum));
    // Tool grid, the mouse colours and the palette-editing button.
    makebuttons();
    drawtoolframe(253);
    // Extra colour boxes.
    wsetcolor(0);
    wbar(133, 103, 220, 116);
    for (int i = 0; i < 7; i++) {
        wsetcolor(253);
        wrectangle(int16_t(134 + 12 * i), 104, int16_t(147 + 12 * i), 115);
        wsetcolor(uint8_t(excol[i]));
        wbar(int16_t(135 + 12 * i), 105, int16_t(146 + 12 * i), 114);
    }
    // Slot buttons and the slider.
    wbutt(133, 119, 156, 129);
    wbutt(160, 119, 183, 129);
    wbutt(187, 118, 198, 129);
    wbutt(305, 118, 316, 129);
    wsetcolor(255);
    varrow(144, 121, 144, 128, 0, 4);
    varrow(171, 127, 171, 120, 1, 4);
    varrow(189, 124, 198, 124, 2, 3);
    varrow(314, 124, 305, 124, 3, 3);
    wsetcolor(0);
    wbar(199, 119, 303, 127);
    wclip(slide, 119, int16_t(slide + 3), 127);
    wputblock(slide, 119, sprtools[67], 0);
    wclip(0, 0, 319, 199);
    // Preview slots.
    wsetcolor(1);
    for (int i = 1; i <= 3; i++) wrectangle(int16_t(53 + 66 * i), 132, int16_t(119 + 66 * i), 198);
    // Palette grid.
    for (int j = 0; j < 8; j++)
        for (int i = 0; i < 32; i++) {
            wsetcolor(uint8_t(32 * j + i));
            wbar(int16_t(2 + 3 * i), int16_t(133 + 4 * j), int16_t(4 + 3 * i), int16_t(136 + 4 * j));
        }
}
