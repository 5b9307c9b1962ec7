// Editor state, the screen layout and the routines that keep the screen in
// step with the state.
#include "editor/sprscreen.h"

#include <cstring>

#include "editor/sprcolor.h"
#include "editor/sprcommon.h"
#include "editor/sprdialog.h"
#include "editor/sprlayout.h"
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
    slide = oldslide = SLIDER_LEFT;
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
    int16_t x1 = int16_t(GRID_X + gx * mag), y1 = int16_t(GRID_Y + gy * mag);
    wsetcolor(c);
    wbar(x1, y1, int16_t(x1 + mag - 1), int16_t(y1 + mag - 1));
}

void drawsprite() {
    int16_t w = int16_t(rx - sx + 1), h = int16_t(ry - sy + 1);
    if (w < 1) w = 1;
    if (h < 1) h = 1;
    mag = GRID_PIXELS / (w > h ? w : h);
    max = int16_t(w * mag);
    may = int16_t(h * mag);
    moff();
    wsetcolor(0);
    wbar(GRID_AREA);
    wsetcolor(1);
    wrectangle(GRID_AREA.x1, GRID_AREA.y1, int16_t(max + GRID_X), int16_t(may + GRID_Y));
    for (int y = sy - 1; y <= ry - 1; y++)
        for (int x = sx - 1; x <= rx - 1; x++) fillcell(x - sx + 1, y - sy + 1, sprat(x, y));
    mon();
}

void drawcross() {
    moff();
    wsetcolor(253);
    int16_t x1 = int16_t(VIEW_X - 1 + sx), y1 = int16_t(VIEW_Y - 1 + sy), x2 = int16_t(VIEW_X - 1 + rx),
            y2 = int16_t(VIEW_Y - 1 + ry);
    wline(x1, y1, x2, y1);
    wline(x1, y1, x1, y2);
    wline(x2, y1, x2, y2);
    wline(x1, y2, x2, y2);
    mon();
}

static void viewpixel(int x, int y) {
    wsetcolor(sprat(x, y));
    wputpixel(int16_t(VIEW_X + x), int16_t(VIEW_Y + y));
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

static void writeslot() {
    wsetcolor(0);
    wbar(SLOT_TEXT);
    zepprintf(SLOT_X, SLOT_Y, nullptr, "%i", int(snum));
}

void newsprite() {
    moff();
    for (int i = 1; i <= PREVIEWS; i++) {
        int k = snum + i - 2;
        const rect box = preview(i);
        const int16_t tx = int16_t(box.x1 + PREVIEW_TEXT_DX), ty = int16_t(box.y1 + PREVIEW_TEXT_DY);
        wclip(box);
        wsetcolor(0);
        wbar(box);
        wtextcolor(1);
        wtextbackground(0);
        wtexttransparent(2);
        if (k < 0 || k > SPR_LASTSLOT) {
            // A cross one pixel short of the right edge.
            const int16_t right = int16_t(box.x2 - 1);
            wsetcolor(1);
            wline(box.x1, box.y1, right, box.y2);
            wline(right, box.y1, box.x1, box.y2);
        } else if (!sprites[k]) {
            wouttextxy(tx, ty, nullptr, "EMPTY");
        } else {
            block b = sprites[k];
            int16_t w = wgetblockwidth(b), h = wgetblockheight(b);
            if (w >= 65 || h >= 65) {
                wresize(box.x1, box.y1, box.x2, box.y2, b, 0);
                zepprintf(tx, ty, nullptr, "%ix%i", int(w), int(h));
            } else {
                wputblock(box.x1, box.y1, b, 0);
            }
        }
    }
    fullclip();
    wtextcolor(1);
    wtextbackground(0);
    wtexttransparent(2);
    writeslot();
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
        ok &= moverect(VIEW.x1, int16_t(VIEW.y1 + 1), VIEW.x2, VIEW.y2, VIEW.x1, VIEW.y1);
        for (int x = 0; x < 64; x++) viewpixel(x, 63);
        if (ry > sy) ok &= moverect(GRID_X, int16_t(m + GRID_Y), gw, gh, GRID_X, GRID_Y);
        if (ok) redrawgridrow(ry - 1);
        break;
    case 2:  // down
        for (int x = 0; x < 64; x++) {
            keep[x] = spr[x * 64 + 63];
            memmove(&spr[x * 64 + 1], &spr[x * 64], 63);
            spr[x * 64] = keep[x];
        }
        ok &= moverect(VIEW.x1, VIEW.y1, VIEW.x2, int16_t(VIEW.y2 - 1), VIEW.x1, int16_t(VIEW.y1 + 1));
        for (int x = 0; x < 64; x++) viewpixel(x, 0);
        if (ry > sy) ok &= moverect(GRID_X, GRID_Y, gw, int16_t(gh - m), GRID_X, int16_t(m + GRID_Y));
        if (ok) redrawgridrow(sy - 1);
        break;
    case 3: {  // left
        uint8_t first[64];
        memcpy(first, &spr[0], 64);
        memmove(&spr[0], &spr[64], 63 * 64);
        memcpy(&spr[63 * 64], first, 64);
        ok &= moverect(int16_t(VIEW.x1 + 1), VIEW.y1, VIEW.x2, VIEW.y2, VIEW.x1, VIEW.y1);
        for (int y = 0; y < 64; y++) viewpixel(63, y);
        if (rx > sx) ok &= moverect(int16_t(m + GRID_X), GRID_Y, gw, gh, GRID_X, GRID_Y);
        if (ok) redrawgridcol(rx - 1);
        break;
    }
    case 4: {  // right
        uint8_t last[64];
        memcpy(last, &spr[63 * 64], 64);
        memmove(&spr[64], &spr[0], 63 * 64);
        memcpy(&spr[0], last, 64);
        ok &= moverect(VIEW.x1, VIEW.y1, int16_t(VIEW.x2 - 1), VIEW.y2, int16_t(VIEW.x1 + 1), VIEW.y1);
        for (int y = 0; y < 64; y++) viewpixel(0, y);
        if (rx > sx) ok &= moverect(GRID_X, GRID_Y, int16_t(gw - m), gh, int16_t(m + GRID_X), GRID_Y);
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
    for (int r = 0; r < TOOL_ROWS; r++)
        for (int k = 0; k < TOOL_COLUMNS; k++) {
            wsetcolor(0);
            wbar(toolbutton(k, r));
            wputblock(toolicon_x(k), toolicon_y(r), sprtools[IMG_TOOL_ICONS + toolat(k, r, toolbank)], 0);
        }
}

void drawtoolframe(uint8_t colour) {
    wsetcolor(colour);
    wrectangle(toolbutton(toolcolumn(tool), toolrow(tool)));
}

void makebuttons() {
    drawtoolicons();
    wputblock(MOUSE_IMAGE_X, MOUSE_IMAGE_Y, sprtools[IMG_MOUSE], 1);
    wputblock(PALETTE_EDIT_X, PALETTE_EDIT_Y, sprtools[IMG_PALETTE_EDIT], 0);
    wsetcolor(255);
    varrow(MOUSE_LEFT_ARROW);
    varrow(MOUSE_RIGHT_ARROW);
    wbutt(LEFT_COLOUR_BOX);
    wbutt(RIGHT_COLOUR_BOX);
    drawcol(1);
    drawcol(2);
}

void getfromscreen() {
    moff();
    for (int x = 0; x < 64; x++)
        for (int y = 0; y < 64; y++) spr[x * 64 + y] = wgetpixel(int16_t(VIEW_X + x), int16_t(VIEW_Y + y));
    mon();
}

void getundo() {
    moff();
    if (undo) wfreeblock(undo);
    erasecross();
    undo = wnewblock(VIEW);
    drawcross();
    mon();
}

void putundo() {
    moff();
    erasecross();
    if (undo) wputblock(VIEW_X, VIEW_Y, undo, 0);
    getfromscreen();
    drawsprite();
    drawcross();
    mon();
    noclick();
}

void drawknob() {
    const rect k = knob(slide);
    wclip(k);
    wputblock(k.x1, k.y1, sprtools[IMG_KNOB], 0);
    fullclip();
}

void moveknob(int16_t x) {
    wsetcolor(0);
    wbar(knob(slide));
    slide = x;
    drawknob();
}

void moveslider() {
    const int16_t x = int16_t(snum / SLIDER_SLOTS + SLIDER_LEFT);
    if (slide == x) return;
    moff();
    moveknob(x);
    mon();
}

void writesize() {
    moff();
    wtextcolor(1);
    wtextbackground(0);
    wtexttransparent(2);
    zepprintf(SIZE_X, WIDTH_Y, nullptr, "%2i", int(rx - sx + 1));
    zepprintf(SIZE_X, HEIGHT_Y, nullptr, "%2i", int(ry - sy + 1));
    mon();
}

void drawcornerframes() {
    wsetcolor(corner == 1 ? 253 : 0);
    wrectangle(CORNER1_SELECTED);
    wsetcolor(corner == 2 ? 253 : 0);
    wrectangle(CORNER2_SELECTED);
}

void drawscreen() {
    wbutt(SCREEN);
    drawsprite();
    // Actual-size view.
    wsetcolor(1);
    wrectangle(VIEW_FRAME);
    redrawview();
    drawcross();
    // Scroll buttons.
    wbutt(SCROLL_UP_BUTTON);
    wbutt(SCROLL_LEFT_BUTTON);
    wbutt(SCROLL_RIGHT_BUTTON);
    wbutt(SCROLL_DOWN_BUTTON);
    wsetcolor(255);
    varrow(SCROLL_UP_ARROW);
    varrow(SCROLL_LEFT_ARROW);
    varrow(SCROLL_RIGHT_ARROW);
    varrow(SCROLL_DOWN_ARROW);
    // Corner buttons.
    wbutt(CORNER1_BUTTON);
    wbutt(CORNER2_BUTTON);
    wsetcolor(1);
    for (const segment& l : CORNER1_MARK) wline(l);
    for (const segment& l : CORNER2_MARK) wline(l);
    drawcornerframes();
    wputblock(HELP_BUTTON_X, HELP_BUTTON_Y, sprtools[IMG_HELP], 0);
    // Size and slot texts.
    wtextcolor(1);
    wtexttransparent(0);
    wouttextxy(LABEL_X, WIDTH_Y, nullptr, "Width :");
    wouttextxy(LABEL_X, HEIGHT_Y, nullptr, "Height:");
    wouttextxy(LABEL_X, SLOT_Y, nullptr, "Slot #");
    writesize();
    writeslot();
    // Tool grid, the mouse colours and the palette-editing button.
    makebuttons();
    drawtoolframe(253);
    // Extra colour boxes.
    wsetcolor(0);
    wbar(EXTRA_STRIP);
    for (int i = 0; i < EXTRA_BOXES; i++) {
        wsetcolor(253);
        wrectangle(extraframe(i));
        wsetcolor(uint8_t(excol[i]));
        wbar(extrafill(i));
    }
    // Slot buttons and the slider.
    wbutt(FETCH_BUTTON);
    wbutt(STORE_BUTTON);
    wbutt(PREV_BUTTON);
    wbutt(NEXT_BUTTON);
    wsetcolor(255);
    varrow(FETCH_ARROW);
    varrow(STORE_ARROW);
    varrow(PREV_ARROW);
    varrow(NEXT_ARROW);
    wsetcolor(0);
    wbar(SLIDER_TRACK);
    drawknob();
    // Preview slots.
    wsetcolor(1);
    for (int i = 1; i <= PREVIEWS; i++) wrectangle(previewframe(i));
    // Palette grid.
    for (int j = 0; j < PALETTE_ROWS; j++)
        for (int i = 0; i < PALETTE_COLUMNS; i++) {
            wsetcolor(uint8_t(PALETTE_COLUMNS * j + i));
            wbar(swatch(i, j));
        }
}
