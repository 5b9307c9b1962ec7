// Mirror, quarter turn and clear of the edit area; trim and shrink of the
// sprites kept in slots.
#include "editor/sprflip.h"

#include <cstdio>

#include "editor/sprcommon.h"
#include "editor/sprdialog.h"
#include "editor/sprdoc.h"
#include "editor/sprscreen.h"
#include "toolkit/device/mouse.h"
#include "toolkit/wline.h"
#include "toolkit/wscreen.h"

// Where an old pixel goes under each transform.
enum transform { MIRROR_X, MIRROR_Y, QUARTER };

// Transforms the area from a copy of it and shows every pixel in the view
// and, inside the displayed region, in its grid cell.
static void drawtransform(transform t) {
    uint8_t old[DOC_SIDE][DOC_SIDE];
    for (int y = 0; y < DOC_SIDE; y++)
        for (int x = 0; x < DOC_SIDE; x++) old[y][x] = doc_at(x, y);
    moff();
    fullclip();
    for (int oy = 0; oy < DOC_SIDE; oy++)
        for (int ox = 0; ox < DOC_SIDE; ox++) {
            int nx = ox, ny = oy;
            if (t == MIRROR_X) nx = DOC_SIDE - 1 - ox;
            else if (t == MIRROR_Y) ny = DOC_SIDE - 1 - oy;
            else {
                nx = oy;
                ny = DOC_SIDE - 1 - ox;
            }
            doc_set(nx, ny, old[oy][ox]);
            doc_showpixel(nx, ny);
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
    doc_load(nullptr);
    doc_show(DOC_VIEW | DOC_GRID);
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

// Loads the slot's block alone at the top-left of the edit area, shows it in
// the view and makes the displayed region its size.
static void loadslot(int16_t slot) {
    block b = sprites[slot];
    rx = wgetblockwidth(b);
    ry = wgetblockheight(b);
    fullclip();
    doc_load(b);
    doc_show(DOC_VIEW);
}

// Replaces the slot's block by the area's rectangle (x1, y1)-(x2, y2).  The
// old block stays when no memory is left.
static void replaceslot(int16_t slot, int x1, int y1, int x2, int y2) {
    block nb = wallocblock(int16_t(x2 - x1 + 1), int16_t(y2 - y1 + 1));
    if (!nb) return;
    wcopyscreen(int16_t(x1), int16_t(y1), int16_t(x2), int16_t(y2), doc_area(), 0, 0, nb);
    wfreeblock(sprites[slot]);
    sprites[slot] = nb;
}

static void emptyregion() {
    sx = sy = 1;
    rx = ry = 16;
}

static bool rowempty(int y, int w) {
    for (int x = 0; x < w; x++)
        if (doc_at(x, y)) return false;
    return true;
}

static bool colempty(int x, int h) {
    for (int y = 0; y < h; y++)
        if (doc_at(x, y)) return false;
    return true;
}

void trimspr(int16_t slot) {
    if (!usable(slot)) return;
    moff();
    loadslot(slot);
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
            if (doc_at(x, y)) {
                t = y;
                break;
            }
    if (t < 0) {
        trimdelete(slot);
        emptyregion();
        doc_load(nullptr);
        doc_show(DOC_VIEW);
        writesize();
        mon();
        return;
    }
    for (int x = 0; x < w && l < 0; x++)
        for (int y = 0; y < h; y++)
            if (doc_at(x, y)) {
                l = x;
                break;
            }
    replaceslot(slot, l, t, w - 1, h - 1);
    doc_load(sprites[slot]);
    doc_show(DOC_VIEW);
    sx = sy = 1;
    rx = wgetblockwidth(sprites[slot]);
    ry = wgetblockheight(sprites[slot]);
    writesize();
    mon();
}
