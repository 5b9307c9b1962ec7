// Lines, runs and boxes on the current surface.
#include "toolkit/wline.h"

#include <cstring>

#include "toolkit/wscreen.h"

ZEP_MODULE_ID("wline");

static inline uint8_t* rowptr(int32_t y) {
    return abuf + static_cast<ptrdiff_t>(y) * ZEP_SYS.curwidth;
}

void whline(int x1, int x2, int y) {
    // The clip rows are not tested, but a row off the surface would write
    // outside it.
    if (y < 0 || y >= ZEP_SYS.curheight) return;
    if (x1 > x2) {
        int t = x1;
        x1 = x2;
        x2 = t;
    }
    if (x1 < tx) x1 = tx;
    if (x2 > bx) x2 = bx;
    if (x1 > x2) return;
    memset(rowptr(y) + x1, currentcolor, static_cast<size_t>(x2 - x1 + 1));
}

void wline(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    if (y1 == y2) {
        // A horizontal line is a run within the clip rows.
        if (y1 >= ty && y1 <= by) whline(x1, x2, y1);
        return;
    }
    if (x1 == x2) {
        if (x1 < tx || x1 > bx) return;
        int32_t a = y1, b = y2;
        if (a > b) {
            int32_t t = a;
            a = b;
            b = t;
        }
        if (a < ty) a = ty;
        if (b > by) b = by;
        const int32_t w = ZEP_SYS.curwidth;
        uint8_t* p = rowptr(a) + x1;
        for (int32_t y = a; y <= b; y++, p += w) *p = currentcolor;
        return;
    }

    const int32_t dx = static_cast<int32_t>(x2) - x1;
    const int32_t dy = static_cast<int32_t>(y2) - y1;
    const int32_t sx = dx > 0 ? 1 : -1;
    const int32_t sy = dy > 0 ? 1 : -1;
    const int32_t adx = dx > 0 ? dx : -dx;
    const int32_t ady = dy > 0 ? dy : -dy;
    const int32_t ctx = tx, cty = ty, cbx = bx, cby = by;
    const int32_t w = ZEP_SYS.curwidth;
    const uint8_t c = currentcolor;
    int32_t x = x1, y = y1, sum = 0;

    if (adx > ady) {
        for (int32_t i = 0; i <= adx; i++) {
            if (x >= ctx && x <= cbx && y >= cty && y <= cby) abuf[static_cast<ptrdiff_t>(y) * w + x] = c;
            sum += ady;
            x += sx;
            if (sum >= adx) {
                sum -= adx;
                y += sy;
            }
        }
    } else {
        for (int32_t i = 0; i <= ady; i++) {
            if (x >= ctx && x <= cbx && y >= cty && y <= cby) abuf[static_cast<ptrdiff_t>(y) * w + x] = c;
            sum += adx;
            if (sum >= ady) {
                sum -= ady;
                x += sx;
            }
            y += sy;
        }
    }
}

void wrectangle(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    wline(x1, y1, x2, y1);
    wline(x2, y2, x1, y2);
    wline(x1, y1, x1, y2);
    wline(x2, y1, x2, y2);
}

// Orders the corners and clamps them to the clip rectangle; false when
// nothing of the box is left.
static bool clipbox(int32_t& x1, int32_t& y1, int32_t& x2, int32_t& y2) {
    if (x1 > x2) {
        int32_t t = x1;
        x1 = x2;
        x2 = t;
    }
    if (y1 > y2) {
        int32_t t = y1;
        y1 = y2;
        y2 = t;
    }
    if (y1 > by || y2 < ty || x1 > bx || x2 < tx) return false;
    if (y2 > by) y2 = by;
    if (x2 > bx) x2 = bx;
    if (y1 < ty) y1 = ty;
    if (x1 < tx) x1 = tx;
    return x1 <= x2 && y1 <= y2;
}

void wbar(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    int32_t a = x1, b = y1, c = x2, d = y2;
    if (!clipbox(a, b, c, d)) return;
    const size_t n = static_cast<size_t>(c - a + 1);
    for (int32_t y = b; y <= d; y++) memset(rowptr(y) + a, currentcolor, n);
}

void wxorbox(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t value) {
    int32_t a = x1, b = y1, c = x2, d = y2;
    if (!clipbox(a, b, c, d)) return;
    for (int32_t y = b; y <= d; y++) {
        uint8_t* p = rowptr(y);
        for (int32_t x = a; x <= c; x++) p[x] ^= value;
    }
}
