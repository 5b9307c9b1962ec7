// The cell plotter of the magnified grid, the line and ellipse rasterisers,
// the rubber-band gestures, polygons, fill, colour replace, pencil and spray.
#include "editor/sprdraw.h"

#include "editor/sprcommon.h"
#include "editor/sprdoc.h"
#include "editor/sprinput.h"
#include "editor/sprlayout.h"
#include "editor/sprscreen.h"
#include "editor/sprtooltable.h"
#include "toolkit/device/machine.h"
#include "toolkit/device/mouse.h"
#include "toolkit/fill.h"
#include "toolkit/wline.h"
#include "toolkit/wscpoly.h"
#include "toolkit/wscreen.h"

int16_t spraysize = 6;
int16_t spraydelay = 0;

static uint32_t sprayrng = 1;

void sprayseed(uint32_t seed) { sprayrng = seed; }

int32_t sprayrandom() {
    sprayrng = sprayrng * 1103515245u + 12345u;
    return int32_t((sprayrng >> 16) & 0x7FFF);
}

// ---- plotting and rasterising ----

void plotbig(int16_t x, int16_t y, int16_t mode) {
    if (x < 0 || y < 0 || x > rx - sx || y > ry - sy) return;
    const int ex = sx - 1 + x, ey = sy - 1 + y;
    doc_showcell(x, y, mode == PLOT_RESTORE ? doc_at(ex, ey) : drawc);
    if (mode == PLOT_DRAW) doc_set(ex, ey, drawc);
}

void bhline(int16_t x1, int16_t x2, int16_t y, int16_t mode) {
    int16_t a = x1 < x2 ? x1 : x2, b = x1 < x2 ? x2 : x1;
    for (int16_t x = a; x <= b; x++) plotbig(x, y, mode);
}

void bline(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t mode) {
    int16_t dx = int16_t(x2 - x1), dy = int16_t(y2 - y1);
    int16_t ax = int16_t(2 * (dx < 0 ? -dx : dx)), ay = int16_t(2 * (dy < 0 ? -dy : dy));
    int16_t stepx = dx >= 0 ? 1 : -1, stepy = dy >= 0 ? 1 : -1;
    int16_t x = x1, y = y1, d;
    if (ax > ay) {
        d = int16_t(ay - ax / 2);
        for (;;) {
            if (x >= 0 && y >= 0) plotbig(x, y, mode);
            if (x == x2) return;
            if (d >= 0) {
                y = int16_t(y + stepy);
                d = int16_t(d - ax);
            }
            x = int16_t(x + stepx);
            d = int16_t(d + ay);
        }
    }
    d = int16_t(ax - ay / 2);
    for (;;) {
        if (x >= 0 && y >= 0) plotbig(x, y, mode);
        if (y == y2) return;
        if (d >= 0) {
            x = int16_t(x + stepx);
            d = int16_t(d - ay);
        }
        y = int16_t(y + stepy);
        d = int16_t(d + ax);
    }
}

// The midpoint walk over one quadrant shared by the outline and the filled
// ellipse; step(x, y) is called after every move.
template <typename Step>
static void ellipsewalk(int16_t rxr, int16_t ryr, Step step) {
    const int32_t a2 = int32_t(rxr) * rxr, b2 = int32_t(ryr) * ryr;
    const int32_t twoa2 = 2 * a2, twob2 = 2 * b2;
    int32_t x = 0, y = ryr, ppx = 0, ppy = twoa2 * ryr;
    int32_t p = b2 - a2 * ryr + a2 / 4;
    if (ppy > 0) {
        do {
            if (p > 0) {
                y--;
                ppy -= twoa2;
                p -= ppy;
            }
            x++;
            ppx += twob2;
            p += b2 + ppx;
            step(x, y);
        } while (ppx < ppy);
    }
    p += ((3 * (a2 - b2)) / 2 - (ppx + ppy)) / 2;
    if (y > 0) {
        do {
            if (p < 0) {
                x++;
                ppx += twob2;
                p += b2 + ppx;
            }
            y--;
            ppy -= twoa2;
            p += a2 - ppy;
            step(x, y);
        } while (y > 0);
    }
}

static void extremes(int16_t xc, int16_t yc, int16_t rxr, int16_t ryr, int16_t mode) {
    plotbig(xc, int16_t(yc - ryr), mode);
    plotbig(xc, int16_t(yc + ryr), mode);
    plotbig(int16_t(xc - rxr), yc, mode);
    plotbig(int16_t(xc + rxr), yc, mode);
}

void bellipse(int16_t xc, int16_t yc, int16_t rxr, int16_t ryr, int16_t mode) {
    extremes(xc, yc, rxr, ryr, mode);
    ellipsewalk(rxr, ryr, [&](int32_t x, int32_t y) {
        plotbig(int16_t(xc + x), int16_t(yc + y), mode);
        plotbig(int16_t(xc - x), int16_t(yc + y), mode);
        plotbig(int16_t(xc + x), int16_t(yc - y), mode);
        plotbig(int16_t(xc - x), int16_t(yc - y), mode);
    });
}

void bfill_ellipse(int16_t xc, int16_t yc, int16_t rxr, int16_t ryr, int16_t mode) {
    // With no height the walk never runs and only the three points of the
    // outline would be left; the area is then its one row.
    if (ryr == 0) {
        bhline(int16_t(xc - rxr), int16_t(xc + rxr), yc, mode);
        return;
    }
    extremes(xc, yc, rxr, ryr, mode);
    ellipsewalk(rxr, ryr, [&](int32_t x, int32_t y) {
        bhline(int16_t(xc - x), int16_t(xc + x), int16_t(yc + y), mode);
        bhline(int16_t(xc - x), int16_t(xc + x), int16_t(yc - y), mode);
    });
}

// ---- pointer and rubber band ----

void gridcell(int16_t gx, int16_t gy, int16_t* cx, int16_t* cy) {
    int32_t m = mag < 1 ? 1 : mag;
    int32_t a = gx / m, b = gy / m;
    *cx = int16_t(a < 0 ? 0 : a);
    *cy = int16_t(b < 0 ? 0 : b);
}

void pointercell(int16_t x, int16_t y, int16_t* cx, int16_t* cy) {
    gridcell(int16_t(x - GRID_X), int16_t(y - GRID_Y), cx, cy);
}

void confinegrid() { msetbounds(2, 2, int16_t(max + 1), int16_t(may + 1)); }

// The cell of the current poll; with the pointer confined, kept inside the
// displayed region as the live pointer is (a replayed macro may not be).
static void currentcell(bool confined, int16_t* cx, int16_t* cy) {
    pointercell(px, py, cx, cy);
    if (confined) {
        if (*cx > rx - sx) *cx = int16_t(rx - sx);
        if (*cy > ry - sy) *cy = int16_t(ry - sy);
    }
}

void rubberband(rubbershape shape, bool confine, bool leftonly, int16_t gx, int16_t gy, int16_t* x1, int16_t* y1,
                int16_t* x2, int16_t* y2) {
    gridcell(gx, gy, x1, y1);
    if (confine) {
        if (*x1 > rx - sx) *x1 = int16_t(rx - sx);
        if (*y1 > ry - sy) *y1 = int16_t(ry - sy);
        confinegrid();
    }
    *x2 = *x1;
    *y2 = *y1;
    for (;;) {
        readmouse();
        int16_t cx, cy;
        currentcell(confine, &cx, &cy);
        const bool down = leftonly ? pbut == 1 : pbut != 0;
        if (cx == *x2 && cy == *y2 && down) continue;
        moff();
        shape(*x1, *y1, *x2, *y2, PLOT_RESTORE);
        *x2 = cx;
        *y2 = cy;
        shape(*x1, *y1, *x2, *y2, PLOT_PREVIEW);
        mon();
        if (!down) return;
    }
}

void boxshape(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t mode) {
    bline(x1, y1, x2, y1, mode);
    bline(x1, y1, x1, y2, mode);
    bline(x2, y1, x2, y2, mode);
    bline(x1, y2, x2, y2, mode);
}

static int16_t absdiff(int16_t a, int16_t b) { return int16_t(a > b ? a - b : b - a); }

static void circleshape(int16_t x1, int16_t y1, int16_t x2, int16_t, int16_t mode) {
    int16_t r = absdiff(x1, x2);
    bellipse(x1, y1, r, r, mode);
}

static void ellipseshape(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t mode) {
    bellipse(x1, y1, absdiff(x1, x2), absdiff(y1, y2), mode);
}

// ---- the tools ----

void doline(int16_t gx, int16_t gy) {
    int16_t x1, y1, x2, y2;
    rubberband(bline, true, false, gx, gy, &x1, &y1, &x2, &y2);
    moff();
    bline(x1, y1, x2, y2, PLOT_DRAW);
    mon();
    freepointer();
}

void dobox(int16_t gx, int16_t gy, bool filled) {
    int16_t x1, y1, x2, y2;
    rubberband(boxshape, true, false, gx, gy, &x1, &y1, &x2, &y2);
    moff();
    if (filled) {
        int16_t top = y1 < y2 ? y1 : y2, bottom = y1 < y2 ? y2 : y1;
        for (int16_t y = top; y <= bottom; y++) bline(x1, y, x2, y, PLOT_DRAW);
    } else {
        boxshape(x1, y1, x2, y2, PLOT_DRAW);
    }
    mon();
    freepointer();
}

void docircle(int16_t gx, int16_t gy, bool circle, bool filled) {
    int16_t x1, y1, x2, y2;
    rubberband(circle ? circleshape : ellipseshape, false, false, gx, gy, &x1, &y1, &x2, &y2);
    int16_t rxr = absdiff(x1, x2), ryr = circle ? rxr : absdiff(y1, y2);
    moff();
    if (filled)
        bfill_ellipse(x1, y1, rxr, ryr, PLOT_DRAW);
    else
        bellipse(x1, y1, rxr, ryr, PLOT_DRAW);
    mon();
    freepointer();
}

void change(int16_t gx, int16_t gy) {
    int16_t x1, y1, x2, y2;
    rubberband(boxshape, true, false, gx, gy, &x1, &y1, &x2, &y2);
    moff();
    boxshape(x1, y1, x2, y2, PLOT_RESTORE);
    int16_t left = x1 < x2 ? x1 : x2, right = x1 < x2 ? x2 : x1;
    int16_t top = y1 < y2 ? y1 : y2, bottom = y1 < y2 ? y2 : y1;
    for (int16_t y = top; y <= bottom; y++)
        for (int16_t x = left; x <= right; x++) {
            drawc = col;
            if (doc_at(sx - 1 + x, sy - 1 + y) == col2) plotbig(x, y, PLOT_DRAW);
        }
    mon();
    freepointer();
}

constexpr int POLY_VERTICES = 100;

void dopoly(int16_t gx, int16_t gy, bool filled) {
    polypoint v[POLY_VERTICES];
    int16_t n = 0, cx, cy;
    gridcell(gx, gy, &cx, &cy);
    if (cx > rx - sx) cx = int16_t(rx - sx);
    if (cy > ry - sy) cy = int16_t(ry - sy);
    v[n++] = {cx, cy, 0, 0};
    confinegrid();
    bool finished = false;
    while (!finished) {
        const int16_t ex = v[n - 1].x, ey = v[n - 1].y;
        int16_t prevx = ex, prevy = ey;
        noclick();
        for (;;) {
            readmouse();
            currentcell(true, &cx, &cy);
            if (!pbut && cx == prevx && cy == prevy) continue;
            moff();
            bline(ex, ey, prevx, prevy, PLOT_RESTORE);
            prevx = cx;
            prevy = cy;
            bline(ex, ey, cx, cy, PLOT_PREVIEW);
            mon();
            if (!pbut) continue;
            if (rightalone(pbut)) {
                moff();
                bline(ex, ey, cx, cy, PLOT_RESTORE);
                mon();
                finished = true;
            } else if (cx != ex || cy != ey) {
                moff();
                bline(ex, ey, cx, cy, PLOT_DRAW);
                mon();
                v[n++] = {cx, cy, 0, 0};
                noclick();
                finished = n == POLY_VERTICES;
            }
            break;
        }
    }
    if (filled) {
        moff();
        doc_begin();
        wsetcolor(drawc);
        scanpoly poly;
        wscan_convertpoly(v, n, &poly);
        wdraw_scanpoly(int16_t(sx - 1), int16_t(sy - 1), &poly, nullptr);
        wfree_scanpoly(&poly);
        doc_end(DOC_VIEW | DOC_FRAME | DOC_GRID);
        mon();
    }
    freepointer();
    noclick();
}

void filler(int16_t gx, int16_t gy) {
    int16_t cx, cy;
    gridcell(gx, gy, &cx, &cy);
    moff();
    doc_begin();
    wsetcolor(drawc);
    wregionfill(int16_t(sx - 1 + cx), int16_t(sy - 1 + cy));
    doc_end(DOC_VIEW | DOC_FRAME | DOC_GRID);
    mon();
}

// The pencil's last cell and the poll it was drawn at: while the button
// stays down, the main loop calls the pencil on every poll, and each new
// cell is joined to the last by a line, so a stroke has no gaps however
// fast the pointer moves.  Any poll between two calls (the button let go,
// the pointer elsewhere) starts a new stroke.
static int16_t pencil_a = 0, pencil_b = 0;
static uint32_t pencil_poll = 0;

void pencildot(int16_t gx, int16_t gy) {
    moff();
    int16_t a = int16_t(gx / mag), b = int16_t(gy / mag);
    if (a < 0) a = 0;
    if (b < 0) b = 0;
    wsetcolor(drawc);
    const bool continued = pencil_poll != 0 && readmouse_count == pencil_poll + 1;
    if (continued && (a != pencil_a || b != pencil_b))
        bline(pencil_a, pencil_b, a, b, PLOT_DRAW);
    else
        plotbig(a, b, PLOT_DRAW);
    pencil_a = a;
    pencil_b = b;
    pencil_poll = readmouse_count;
    mon();
}

void spraydot(int16_t gx, int16_t gy) {
    moff();
    int16_t size = spraysize < 1 ? 1 : spraysize;
    int16_t a = int16_t(gx / mag), b = int16_t(gy / mag);
    a = int16_t(a + sprayrandom() % size - size / 2);
    b = int16_t(b + sprayrandom() % size - size / 2);
    if (a < 0) a = 0;
    if (b < 0) b = 0;
    wsetcolor(drawc);
    plotbig(a, b, PLOT_DRAW);
    // The pause grows with the setting; delay keeps the display and input alive.
    if (spraydelay > 0) delay(uint32_t(spraydelay));
    mon();
}
