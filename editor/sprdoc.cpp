// The edit area as a document: its block, the displayed region, the grid
// and view drawn from it, and the onion skin.
#include "editor/sprdoc.h"

#include <cstring>

#include "editor/sprcommon.h"
#include "editor/sprlayout.h"
#include "editor/sprscreen.h"
#include "toolkit/device/mouse.h"
#include "toolkit/wline.h"
#include "toolkit/wscreen.h"

int16_t sx = 1, sy = 1, rx = 64, ry = 64;
int32_t mag = 2;
int16_t max = 128, may = 128;
int16_t onion = 0;

// One allocation for the life of the program: 64x64 pixels behind the
// block's size fields.
static uint8_t areabytes[4 + DOC_SIDE * DOC_SIDE + 1] = {DOC_SIDE, 0, DOC_SIDE, 0};

block doc_area() { return areabytes; }
static uint8_t* pixels() { return areabytes + 4; }

uint8_t doc_at(int x, int y) { return pixels()[y * DOC_SIDE + x]; }
void doc_set(int x, int y, uint8_t c) { pixels()[y * DOC_SIDE + x] = c; }

void doc_reset() {
    memset(pixels(), 0, DOC_SIDE * DOC_SIDE);
    sx = sy = 1;
    rx = ry = DOC_SIDE;
    mag = 2;
    max = may = 128;
    onion = 0;
}

// A copy of the area's rectangle (x1, y1)-(x2, y2), 0-based.
static block copyrect(int x1, int y1, int x2, int y2) {
    if (x2 < x1 || y2 < y1) return nullptr;
    block b = wallocblock(int16_t(x2 - x1 + 1), int16_t(y2 - y1 + 1));
    if (!b) return nullptr;
    wcopyscreen(int16_t(x1), int16_t(y1), int16_t(x2), int16_t(y2), doc_area(), 0, 0, b);
    return b;
}

block doc_copy() { return copyrect(0, 0, DOC_SIDE - 1, DOC_SIDE - 1); }
block doc_copyregion() { return copyrect(sx - 1, sy - 1, rx - 1, ry - 1); }

void doc_load(block b) {
    memset(pixels(), 0, DOC_SIDE * DOC_SIDE);
    if (!b) return;
    wsetscreen(doc_area());
    wputblock(0, 0, b, 0);
    wnormscreen();
}

void doc_begin() {
    wsetscreen(doc_area());
    wclip(int16_t(sx - 1), int16_t(sy - 1), int16_t(rx - 1), int16_t(ry - 1));
}

void doc_end(int show) {
    wnormscreen();
    fullclip();
    doc_show(show);
}

int16_t doc_viewx() { return VIEW_X; }
int16_t doc_viewy() { return VIEW_Y; }

// ---- showing the area ----

// The colour the onion skin shows under edit-area pixel (x, y), 0 for none.
static uint8_t onionat(int x, int y) {
    const int k = snum + onion;
    if (!onion || k < 0 || k > SPR_LASTSLOT || !sprites[k]) return 0;
    block b = sprites[k];
    if (x >= wgetblockwidth(b) || y >= wgetblockheight(b)) return 0;
    return wblockpixels(b)[y * int32_t(wgetblockwidth(b)) + x];
}

// Grid cell (gx, gy) of the region, for edit-area pixel (ex, ey).  An onion
// pixel is a checkerboard of its colour and black, which no pixel of the
// area can look like: the area's pixels fill their cells.
// True when the surface already shows the cell at (x1, y1) as fillcell
// draws it (colour c, with onion colour o on the checkerboard's squares)
// and the whole cell lies inside the surface and the clip: drawing it again
// would change nothing.
static bool cellshown(int x1, int y1, uint8_t c, uint8_t o) {
    const int x2 = x1 + mag - 1, y2 = y1 + mag - 1;
    if (x1 < tx || y1 < ty || x2 > bx || y2 > by || x2 >= ZEP_SYS.curwidth || y2 >= ZEP_SYS.curheight) return false;
    for (int j = 0; j < mag; j++) {
        const uint8_t* row = abuf + (y1 + j) * ZEP_SYS.curwidth + x1;
        for (int i = 0; i < mag; i++)
            if (row[i] != (o && ((i + j) & 1) == 0 ? o : c)) return false;
    }
    return true;
}

static void fillcell(int gx, int gy, int ex, int ey, uint8_t c) {
    const int16_t x1 = int16_t(GRID_X + gx * mag), y1 = int16_t(GRID_Y + gy * mag);
    const uint8_t o = c == 0 ? onionat(ex, ey) : 0;
    if (cellshown(x1, y1, c, o)) {
        wsetcolor(o ? o : c);  // the colour drawing would have left current
        return;
    }
    wsetcolor(c);
    wbar(x1, y1, int16_t(x1 + mag - 1), int16_t(y1 + mag - 1));
    if (!o) return;
    wsetcolor(o);
    for (int j = 0; j < mag; j++)
        for (int i = j & 1; i < mag; i += 2) wputpixel(int16_t(x1 + i), int16_t(y1 + j));
}

static void viewpixel(int x, int y, uint8_t c) {
    wsetcolor(c);
    wputpixel(int16_t(VIEW_X + x), int16_t(VIEW_Y + y));
}

void doc_showcell(int16_t x, int16_t y, uint8_t c) {
    if (x < 0 || y < 0 || x > rx - sx || y > ry - sy) return;
    const int ex = sx - 1 + x, ey = sy - 1 + y;
    fillcell(x, y, ex, ey, c);
    viewpixel(ex, ey, c);
}

void doc_showpixel(int x, int y) {
    const uint8_t c = doc_at(x, y);
    viewpixel(x, y, c);
    if (x < sx - 1 || x > rx - 1 || y < sy - 1 || y > ry - 1) return;
    fillcell(x - sx + 1, y - sy + 1, x, y, c);
}

void doc_viewback() { wputblock(VIEW_X, VIEW_Y, doc_area(), 0); }

// True when the surface already shows the whole row of cells of edit-area
// row y as fillcell draws them, all of it inside the surface and the clip.
// One row of the screen is built and compared at a time, so an unchanged
// row costs a few comparisons of 128 bytes.
static bool gridrowshown(int y) {
    const int x1 = GRID_X, y1 = GRID_Y + (y - sy + 1) * mag, n = (rx - sx + 1) * mag;
    const int x2 = x1 + n - 1, y2 = y1 + mag - 1;
    if (n > GRID_PIXELS || x1 < tx || y1 < ty || x2 > bx || y2 > by || x2 >= ZEP_SYS.curwidth ||
        y2 >= ZEP_SYS.curheight)
        return false;
    uint8_t want[GRID_PIXELS];
    bool onions = false;
    for (int j = 0; j < mag; j++) {
        if (j == 0 || onions) {
            uint8_t* p = want;
            for (int x = sx - 1; x <= rx - 1; x++) {
                const uint8_t c = doc_at(x, y), o = c == 0 ? onionat(x, y) : 0;
                onions |= o != 0;
                for (int i = 0; i < mag; i++) *p++ = o && ((i + j) & 1) == 0 ? o : c;
            }
        }
        if (!zep_same_bytes(abuf + (y1 + j) * ZEP_SYS.curwidth + x1, want, size_t(n))) return false;
    }
    return true;
}

static void redrawgridrow(int y) {
    if (gridrowshown(y)) {
        // The colour drawing the row's last cell would have left current.
        const uint8_t c = doc_at(rx - 1, y), o = c == 0 ? onionat(rx - 1, y) : 0;
        wsetcolor(o ? o : c);
        return;
    }
    for (int x = sx - 1; x <= rx - 1; x++) fillcell(x - sx + 1, y - sy + 1, x, y, doc_at(x, y));
}
static void redrawgridcol(int x) {
    for (int y = sy - 1; y <= ry - 1; y++) fillcell(x - sx + 1, y - sy + 1, x, y, doc_at(x, y));
}
static void redrawgrid() {
    for (int y = sy - 1; y <= ry - 1; y++) redrawgridrow(y);
}

void drawsprite() {
    int16_t w = int16_t(rx - sx + 1), h = int16_t(ry - sy + 1);
    if (w < 1) w = 1;
    if (h < 1) h = 1;
    mag = GRID_PIXELS / (w > h ? w : h);
    max = int16_t(w * mag);
    may = int16_t(h * mag);
    moff();
    // The grid area is cleared where no cell lies; the cells are drawn
    // where the screen does not show them already.  The screen ends as if
    // the whole area had been cleared and every cell drawn.
    const rect a = GRID_AREA;
    wsetcolor(0);
    wbar(a.x1, a.y1, a.x2, int16_t(GRID_Y - 1));
    wbar(a.x1, GRID_Y, int16_t(GRID_X - 1), a.y2);
    if (GRID_X + max <= a.x2) wbar(int16_t(GRID_X + max), GRID_Y, a.x2, a.y2);
    if (GRID_Y + may <= a.y2) wbar(GRID_X, int16_t(GRID_Y + may), int16_t(GRID_X + max - 1), a.y2);
    wsetcolor(1);
    wrectangle(GRID_AREA.x1, GRID_AREA.y1, int16_t(max + GRID_X), int16_t(may + GRID_Y));
    redrawgrid();
    mon();
}

void doc_show(int show) {
    if (show & DOC_VIEW) doc_viewback();
    if (show & DOC_CELLS) redrawgrid();
    if (show & DOC_GRID) drawsprite();
    if (show & DOC_FRAME) drawcross();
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

void erasecross() {
    for (int x = sx - 1; x <= rx - 1; x++) {
        viewpixel(x, sy - 1, doc_at(x, sy - 1));
        viewpixel(x, ry - 1, doc_at(x, ry - 1));
    }
    for (int y = sy - 1; y <= ry - 1; y++) {
        viewpixel(sx - 1, y, doc_at(sx - 1, y));
        viewpixel(rx - 1, y, doc_at(rx - 1, y));
    }
}

// ---- scrolling ----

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

void scrolls(int16_t direction) {
    uint8_t* p = pixels();
    uint8_t keep[DOC_SIDE];
    // The onion skin does not move with the area: the grid is drawn anew.
    int ok = onion ? 0 : 1;
    const int16_t gw = int16_t(max + 1), gh = int16_t(may + 1), m = int16_t(mag);
    switch (direction) {
    case 1:  // up: the top row goes to the bottom
        memcpy(keep, p, DOC_SIDE);
        memmove(p, p + DOC_SIDE, (DOC_SIDE - 1) * DOC_SIDE);
        memcpy(p + (DOC_SIDE - 1) * DOC_SIDE, keep, DOC_SIDE);
        if (ok && ry > sy) ok &= moverect(GRID_X, int16_t(m + GRID_Y), gw, gh, GRID_X, GRID_Y);
        if (ok) redrawgridrow(ry - 1);
        break;
    case 2:  // down
        memcpy(keep, p + (DOC_SIDE - 1) * DOC_SIDE, DOC_SIDE);
        memmove(p + DOC_SIDE, p, (DOC_SIDE - 1) * DOC_SIDE);
        memcpy(p, keep, DOC_SIDE);
        if (ok && ry > sy) ok &= moverect(GRID_X, GRID_Y, gw, int16_t(gh - m), GRID_X, int16_t(m + GRID_Y));
        if (ok) redrawgridrow(sy - 1);
        break;
    case 3:  // left: the first column goes to the right
        for (int y = 0; y < DOC_SIDE; y++) {
            uint8_t* row = p + y * DOC_SIDE;
            const uint8_t first = row[0];
            memmove(row, row + 1, DOC_SIDE - 1);
            row[DOC_SIDE - 1] = first;
        }
        if (ok && rx > sx) ok &= moverect(int16_t(m + GRID_X), GRID_Y, gw, gh, GRID_X, GRID_Y);
        if (ok) redrawgridcol(rx - 1);
        break;
    case 4:  // right
        for (int y = 0; y < DOC_SIDE; y++) {
            uint8_t* row = p + y * DOC_SIDE;
            const uint8_t last = row[DOC_SIDE - 1];
            memmove(row + 1, row, DOC_SIDE - 1);
            row[0] = last;
        }
        if (ok && rx > sx) ok &= moverect(GRID_X, GRID_Y, int16_t(gw - m), gh, int16_t(m + GRID_X), GRID_Y);
        if (ok) redrawgridcol(sx - 1);
        break;
    default:
        return;
    }
    doc_viewback();
    // No memory for the grid's move (or the onion skin shows): redraw it.
    if (!ok) redrawgrid();
}

// ---- the onion skin ----

void doc_setonion(int16_t which) {
    onion = which;
    moff();
    drawsprite();
    mon();
}

void doc_onionchanged() {
    if (!onion) return;
    moff();
    redrawgrid();
    mon();
}
