// The picture page commands (grab, stamp, put back, stretch, clear) and the
// grid's cut and paste.
#include "editor/sprclip.h"

#include <cstring>

#include "editor/sprcommon.h"
#include "editor/sprdialog.h"
#include "editor/sprdoc.h"
#include "editor/sprdraw.h"
#include "editor/sprinput.h"
#include "editor/sprmain.h"
#include "editor/sprscreen.h"
#include "editor/sprslots.h"
#include "editor/sprtooltable.h"
#include "toolkit/device/machine.h"
#include "toolkit/device/mouse.h"
#include "toolkit/wline.h"
#include "toolkit/wresize.h"
#include "toolkit/wscreen.h"

int16_t lastgetx = 0, lastgety = 0;
uint8_t buf[64 * 64];
int16_t blw = 0, blh = 0;
int16_t blx = 0, bly = 0;
int32_t smag = 0;

// The cut block rendered at the current cell size, magnified and actual size.
static block cutbig = nullptr;
static block cutsmall = nullptr;

// ---- showing the page ----

// Saves the editor screen (without the view frame) and shows the page.
static void showpage() {
    moff();
    fullclip();
    erasecross();
    savescreen();
    blocktoscreen(clipboard);
    mon();
}

// Puts the editor screen back; the view frame is the caller's to redraw.
static void hidepage() {
    moff();
    fullclip();
    restorescreen();
    mon();
    freepointer();
}

// The 64x64 edit area as a new block; the view frame is left off.
static block editarea() {
    moff();
    erasecross();
    block b = doc_copy();
    mon();
    return b;
}

static void frameback() {
    moff();
    drawcross();
    mon();
}

// Puts the block transparently at (x, y) on the screen and into the page.
static void stamp(int16_t x, int16_t y, block b) {
    wputblock(x, y, b, 1);
    wsetscreen(clipboard);
    wputblock(x, y, b, 1);
    wnormscreen();
}

// ---- grab ----

static void rectedges(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    wline(x1, y1, x2, y1);
    wline(x1, y1, x1, y2);
    wline(x2, y1, x2, y2);
    wline(x1, y2, x2, y2);
}

// Puts the page's pixels back under the rectangle's edges.
static void wipeedges(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    wcopyscreen(x1, y1, x2, y1, clipboard, x1, y1, nullptr);
    wcopyscreen(x1, y2, x2, y2, clipboard, x1, y2, nullptr);
    wcopyscreen(x1, y1, x1, y2, clipboard, x1, y1, nullptr);
    wcopyscreen(x2, y1, x2, y2, clipboard, x2, y1, nullptr);
}

// Picks the rectangle; false when the user cancelled.
static bool pickrectangle(bool intoslot, int16_t* x1, int16_t* y1, int16_t* x2, int16_t* y2) {
    for (;;) {
        noclick();
        do readmouse();
        while (!pbut);
        if (pbut != 1) return false;
        noclick();
        // A first corner on the last column or row is moved in by one, so
        // that the smallest rectangle still fits on the screen.
        *x1 = clampi(px, 0, 318);
        *y1 = clampi(py, 0, 198);
        const int16_t lx = int16_t(*x1 + 1), ly = int16_t(*y1 + 1);
        const int16_t hx = intoslot ? 319 : clampi(*x1 + 63, 0, 319);
        const int16_t hy = intoslot ? 199 : clampi(*y1 + 63, 0, 199);
        msetbounds(lx, ly, hx, hy);
        *x2 = clampi(px, lx, hx);
        *y2 = clampi(py, ly, hy);
        uint8_t blink = 0;
        for (;;) {
            moff();
            wsetcolor(blink);
            rectedges(*x1, *y1, *x2, *y2);
            mon();
            blink ^= 1;
            readmouse();
            const int16_t nx = clampi(px, lx, hx), ny = clampi(py, ly, hy);
            if (nx != *x2 || ny != *y2 || pbut) {
                moff();
                wipeedges(*x1, *y1, *x2, *y2);
                mon();
            }
            if (pbut) break;
            *x2 = nx;
            *y2 = ny;
        }
        if (pbut == 1) return true;
        if (pbut != 2) return false;
        // The right button drops the first corner: choose it again anywhere.
        freepointer();
    }
}

void getspr(bool intoslot) {
    showpage();
    freepointer();
    int16_t x1, y1, x2, y2;
    block b = nullptr;
    const bool accepted = pickrectangle(intoslot, &x1, &y1, &x2, &y2);
    if (accepted) {
        moff();
        b = wnewblock(x1, y1, x2, y2);
        mon();
        if (b) {
            lastgetx = x1;
            lastgety = y1;
            if (!intoslot) {
                sx = sy = 1;
                rx = int16_t(x2 - x1 + 1);
                ry = int16_t(y2 - y1 + 1);
            } else {
                if (sprites[snum]) wfreeblock(sprites[snum]);
                sprites[snum] = b;
            }
        }
    }
    hidepage();
    if (accepted && !b) {
        // The slot and the edit area keep what they held.
        timedmessage("Not enough memory to grab!");
    } else if (b && !intoslot) {
        moff();
        doc_load(b);
        doc_show(DOC_VIEW);
        mon();
        wfreeblock(b);
    }
    freepointer();
    pbut = 0;
    noclick();
}

// ---- stamp, put back, stretch, clear ----

void putspr() {
    const bool fromslot = rightalone(pbut);
    block b = fromslot ? sprites[snum] : editarea();
    if (!b) {
        frameback();
        return;
    }
    const int16_t w = wgetblockwidth(b), h = wgetblockheight(b);
    showpage();
    noclick();
    readmouse();
    for (;;) {
        const int16_t ox = px, oy = py;
        moff();
        wputblock(ox, oy, b, 1);
        mon();
        do readmouse();
        while (px == ox && py == oy && !pbut);
        moff();
        if (w > 0 && h > 0)
            wcopyscreen(ox, oy, int16_t(ox + w - 1), int16_t(oy + h - 1), clipboard, ox, oy, nullptr);
        if (pbut == 1) stamp(px, py, b);
        mon();
        if (rightalone(pbut)) break;
    }
    if (!fromslot) wfreeblock(b);
    hidepage();
    frameback();
    noclick();
}

void wputlast() {
    block b = editarea();
    if (!b) {
        frameback();
        return;
    }
    showpage();
    moff();
    stamp(lastgetx, lastgety, b);
    mon();
    wfreeblock(b);
    hidepage();
    frameback();
}

void resizespr(int16_t what) {
    block b = editarea();
    if (what == 1 && !b) {
        frameback();
        return;
    }
    block source = what == 1 ? b : clipboard;
    showpage();
    noclick();
    readmouse();
    fullclip();
    for (;;) {
        readmouse();
        if (pbut == 1) {
            moff();
            wresize(0, 0, px, py, source, 0);
            mon();
        }
        if (rightalone(pbut)) break;
    }
    if (b) wfreeblock(b);
    moff();
    screentoblock(clipboard);
    mon();
    hidepage();
    frameback();
    noclick();
}

void clearpage() {
    wsetscreen(clipboard);
    wcls(drawc);
    wnormscreen();
}

// ---- cut and paste ----

void drawcut(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t copy) {
    const int16_t w = clampi(x2 - x1 + 1, 1, 64), h = clampi(y2 - y1 + 1, 1, 64);
    if (copy == 1)
        for (int i = 0; i < w; i++)
            for (int j = 0; j < h; j++) buf[i * 64 + j] = doc_at(sx - 1 + x1 + i, sy - 1 + y1 + j);
    if (cutbig) wfreeblock(cutbig);
    if (cutsmall) wfreeblock(cutsmall);
    const int32_t m = mag < 1 ? 1 : mag;
    cutsmall = wallocblock(w, h);
    cutbig = wallocblock(int16_t(w * m), int16_t(h * m));
    for (int i = 0; i < w; i++)
        for (int j = 0; j < h; j++) {
            const uint8_t c = buf[i * 64 + j];
            if (cutsmall) wblockpixels(cutsmall)[j * w + i] = c;
            if (!cutbig) continue;
            for (int32_t v = 0; v < m; v++)
                memset(wblockpixels(cutbig) + (j * m + v) * (w * m) + i * m, c, size_t(m));
        }
}

void cut(int16_t gx, int16_t gy) {
    int16_t x1, y1, x2, y2;
    rubberband(boxshape, true, true, gx, gy, &x1, &y1, &x2, &y2);
    moff();
    boxshape(x1, y1, x2, y2, PLOT_RESTORE);
    mon();
    if (x2 < x1) {
        int16_t t = x1;
        x1 = x2;
        x2 = t;
    }
    if (y2 < y1) {
        int16_t t = y1;
        y1 = y2;
        y2 = t;
    }
    blw = int16_t(x2 - x1);
    blh = int16_t(y2 - y1);
    drawcut(x1, y1, x2, y2, 1);
    blx = x1;
    bly = y1;
    smag = mag;
    freepointer();
}

// Clips to the intersection of two rectangles; false when it is empty.
static bool clipboth(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t cx1, int32_t cy1, int32_t cx2,
                     int32_t cy2) {
    if (x1 < cx1) x1 = cx1;
    if (y1 < cy1) y1 = cy1;
    if (x2 > cx2) x2 = cx2;
    if (y2 > cy2) y2 = cy2;
    if (x1 > x2 || y1 > y2) return false;
    wclip(int16_t(x1), int16_t(y1), int16_t(x2), int16_t(y2));
    return true;
}

void paste(int16_t gx, int16_t gy) {
    if (smag < mag) {
        wsound(700);
        delay(50);
        nosound();
        noclick();
        drawsprite();
        return;
    }
    drawcut(0, 0, blw, blh, 0);
    moff();
    block keepgrid = wnewblock(0, 0, 130, 130);
    mon();
    // Where the pasted block lands in the edit area, 0-based.
    int16_t left = 0, top = 0;
    if (keepgrid) {
        const int32_t m = mag, bw = (blw + 1) * m, bh = (blh + 1) * m;
        const int32_t gx2 = max + 1, gy2 = may + 1;
        // The displayed region on the view, where the preview is drawn.
        const int32_t vx1 = doc_viewx() - 1 + sx, vy1 = doc_viewy() - 1 + sy, vx2 = doc_viewx() - 1 + rx,
                      vy2 = doc_viewy() - 1 + ry;
        int16_t cx, cy;
        gridcell(gx, gy, &cx, &cy);
        left = int16_t(cx - blw);
        top = int16_t(cy - blh);
        for (;;) {
            readmouse();
            pointercell(px, py, &cx, &cy);
            const int16_t nl = int16_t(cx - blw), nt = int16_t(cy - blh);
            if (pbut && nl == left && nt == top) continue;
            moff();
            const int32_t ox = 2 + m * left, oy = 2 + m * top;
            if (clipboth(ox, oy, ox + bw - 1, oy + bh - 1, 2, 2, gx2, gy2)) wputblock(0, 0, keepgrid, 0);
            if (clipboth(vx1, vy1, vx2, vy2, vx1, vy1, vx2, vy2)) doc_viewback();
            left = nl;
            top = nt;
            if (clipboth(2, 2, gx2, gy2, 2, 2, gx2, gy2))
                wputblock(int16_t(2 + m * left), int16_t(2 + m * top), cutbig, 1);
            if (clipboth(vx1, vy1, vx2, vy2, vx1, vy1, vx2, vy2))
                wputblock(int16_t(vx1 + left), int16_t(vy1 + top), cutsmall, 1);
            fullclip();
            mon();
            if (!pbut) break;
        }
    }
    if (keepgrid) {
        wfreeblock(keepgrid);
        // The block stays where it was let go, in the region, its 0 pixels clear.
        doc_begin();
        wputblock(int16_t(sx - 1 + left), int16_t(sy - 1 + top), cutsmall, 1);
        doc_end(DOC_NONE);
    }
    freepointer();
    fullclip();
    drawsprite();
    noclick();
    pbut = 0;
}
