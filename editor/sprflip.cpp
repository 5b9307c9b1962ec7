// Mirror, quarter turn and clear of the edit area; trim and shrink of the
// sprites kept in slots.
#include "editor/sprflip.h"

#include <cstdio>
#include <cstring>

#include "editor/sprcommon.h"
#include "editor/sprdialog.h"
#include "editor/sprscreen.h"
#include "toolkit/device/mouse.h"
#include "toolkit/wline.h"
#include "toolkit/wscreen.h"

static uint8_t sprat(int x, int y) { return spr[x * 64 + y]; }

// Puts colour c at edit-area pixel (x, y) of the view and, when the pixel
// lies in the displayed region, into its grid cell.
static void plotnew(int x, int y, uint8_t c) {
    wsetcolor(c);
    wputpixel(int16_t(236 + x), int16_t(2 + y));
    if (x < sx - 1 || x > rx - 1 || y < sy - 1 || y > ry - 1) return;
    const int16_t x1 = int16_t(2 + mag * (x - sx + 1)), y1 = int16_t(2 + mag * (y - sy + 1));
    wbar(x1, y1, int16_t(x1 + mag - 1), int16_t(y1 + mag - 1));
}

// Where an old pixel goes under each transform.
enum transform { MIRROR_X, MIRROR_Y, QUARTER };

// Reads spr only and writes the screen only, so no pixel is overwritten
// before it has been read.
static void drawtransform(transform t) {
    moff();
    fullclip();
    for (int oy = 0; oy < 64; oy++)
        for (int ox = 0; ox < 64; ox++) {
            int nx = ox, ny = oy;
            if (t == MIRROR_X) nx = 63 - ox;
            else if (t == MIRROR_Y) ny = 63 - oy;
            else {
                nx = oy;
                ny = 63 - ox;
            }
            plotnew(nx, ny, sprat(ox, oy));
        }
    wsetcolor(drawc);
    mon();
}

void hflip() { drawtransform(MIRROR_X); }
void vflip() { drawtransform(MIRROR_Y); }
void rotate() { drawtransform(QUARTER); }

void erasedata() {
    moff();
    fullclip();
    memset(spr, 0, sizeof spr);
    wsetcolor(0);
    wbar(236, 2, 299, 65);
    drawsprite();
    // Clearing the view wiped the frame of the displayed region with it.
    drawcross();
    wsetcolor(drawc);
    mon();
}

void trimdelete(int16_t slot) {
    char question[48];
    snprintf(question, sizeof question, "Sprite %i is empty. Delete?", int(slot));
    if (yesno(question) && sprites[slot]) {
        wfreeblock(sprites[slot]);
        sprites[slot] = nullptr;
    }
}

static bool usable(int16_t slot) {
    if (slot < 0 || slot > SPR_LASTSLOT || !sprites[slot]) return false;
    return wgetblockwidth(sprites[slot]) <= 64 && wgetblockheight(sprites[slot]) <= 64;
}

// Shows the slot's block alone at the top-left of the view and makes the
// displayed region its size.
static void loadslot(int16_t slot) {
    block b = sprites[slot];
    rx = wgetblockwidth(b);
    ry = wgetblockheight(b);
    fullclip();
    wsetcolor(0);
    wbar(236, 2, 299, 65);
    wputblock(236, 2, b, 0);
}

// Replaces the slot's block by the view rectangle (x1, y1)-(x2, y2), given
// in edit-area pixels.  The old block stays when no memory is left.
static void replaceslot(int16_t slot, int x1, int y1, int x2, int y2) {
    block nb = wnewblock(int16_t(236 + x1), int16_t(2 + y1), int16_t(236 + x2), int16_t(2 + y2));
    if (!nb) return;
    wfreeblock(sprites[slot]);
    sprites[slot] = nb;
}

static void emptyregion() {
    sx = sy = 1;
    rx = ry = 16;
}

static bool rowempty(int y, int w) {
    for (int x = 0; x < w; x++)
        if (sprat(x, y)) return false;
    return true;
}

static bool colempty(int x, int h) {
    for (int y = 0; y < h; y++)
        if (sprat(x, y)) return false;
    return true;
}

void trimspr(int16_t slot) {
    if (!usable(slot)) return;
    moff();
    loadslot(slot);
    getfromscreen();
    const int w0 = rx, h0 = ry;
    int h = h0;
    while (h > 0 && rowempty(h - 1, w0)) h--;
    if (h == 0) {
        trimdelete(slot);
        emptyregion();
    } else {
        int w = w0;
        while (w > 0 && colempty(w - 1, h)) w--;
        replaceslot(slot, 0, 0, w - 1, h - 1);
        sx = sy = 1;
        rx = int16_t(wgetblockwidth(sprites[slot]));
        ry = int16_t(wgetblockheight(sprites[slot]));
    }
    writesize();
    newsprite();
    mon();
}

void shrinkspr(int16_t slot) {
    if (!usable(slot)) return;
    moff();
    loadslot(slot);
    const int w = rx, h = ry;
    int t = -1, l = -1;
    for (int y = 0; y < h && t < 0; y++)
        for (int x = 0; x < w; x++)
            if (wgetpixel(int16_t(236 + x), int16_t(2 + y))) {
                t = y;
                break;
            }
    if (t < 0) {
        trimdelete(slot);
        emptyregion();
        memset(spr, 0, sizeof spr);
        wsetcolor(0);
        wbar(236, 2, 299, 65);
        writesize();
        mon();
        return;
    }
    for (int x = 0; x < w && l < 0; x++)
        for (int y = 0; y < h; y++)
            if (wgetpixel(int16_t(236 + x), int16_t(2 + y))) {
                l = x;
                break;
            }
    replaceslot(slot, l, t, w - 1, h - 1);
    wsetcolor(0);
    wbar(236, 2, 299, 65);
    wputblock(236, 2, sprites[slot], 0);
    getfromscreen();
    sx = sy = 1;
    rx = wgetblockwidth(sprites[slot]);
    ry = wgetblockheight(sprites[slot]);
    writesize();
    mon();
}
