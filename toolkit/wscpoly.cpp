// Scan polygon and textured polygon fillers.
#include "toolkit/wscpoly.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "toolkit/wline.h"
#include "toolkit/wscreen.h"

ZEP_MODULE_ID("wscpoly");

static constexpr int16_t NO_CROSSING = -16000;

int16_t polygon_buffer_size;
int16_t* pstartx;
int16_t* pinten1;
int16_t* pinten2;
int16_t* pendx;
int16_t* polyx2;
int16_t* polyy2;
int16_t* pinit_array;

block zeptexture;
int32_t xwhole, ywhole;
uint8_t xpart, ypart;
int32_t xincone, yincone;

static int16_t** const row_tables[] = {&pstartx, &pinten1, &pinten2, &pendx, &polyx2, &polyy2, &pinit_array};

void wdeinitpoly() {
    for (int16_t** t : row_tables) {
        free(*t);
        *t = nullptr;
    }
    polygon_buffer_size = 0;
}

void winitpoly(int16_t rows) {
    wdeinitpoly();
    if (rows <= 0) return;
    for (int16_t** t : row_tables) {
        *t = static_cast<int16_t*>(malloc(static_cast<size_t>(rows) * sizeof(int16_t)));
        if (!*t) {
            wdeinitpoly();  // all or nothing: the fillers test the tables
            return;
        }
    }
    polygon_buffer_size = rows;
    for (int16_t i = 0; i < rows; i++) pinit_array[i] = NO_CROSSING;
}

// Rows a filler may touch: the current surface, bounded by the row tables.
static int32_t usable_rows(int32_t table_rows) {
    return std::min<int32_t>(ZEP_SYS.curheight, table_rows);
}

static inline int16_t to16(int64_t v) {
    return static_cast<int16_t>(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX));
}

// ---- scan polygon ------------------------------------------------------

static void add_crossing(scanpoly* poly, int32_t row, int16_t x) {
    uint16_t bytes = poly->counts[row];
    if (bytes > UINT16_MAX - 2) return;  // the byte count is 16-bit
    void* p = realloc(poly->rows[row], bytes + 2u);
    if (!p) return;
    poly->rows[row] = static_cast<int16_t*>(p);
    poly->rows[row][bytes / 2] = x;
    poly->counts[row] = static_cast<uint16_t>(bytes + 2);
}

// Crossings of one edge: every row below its top end down to its bottom end.
static void wpolyline(scanpoly* poly, int32_t nrows, const polypoint& a, const polypoint& b) {
    if (a.y == b.y) return;
    const polypoint& p1 = a.y < b.y ? a : b;
    const polypoint& p2 = a.y < b.y ? b : a;
    const int32_t dy = static_cast<int32_t>(p2.y) - p1.y;
    const int32_t slope = ((static_cast<int32_t>(p2.x) - p1.x) * 256) / dy;
    const int32_t r0 = std::max<int32_t>(p1.y + 1, 0);
    const int32_t r1 = std::min<int32_t>(p2.y, nrows - 1);
    if (r0 > r1) return;
    // acc = x1 * 256 + k * slope for k = row - y1; one addition per row.
    int32_t acc = p1.x * 256 + (r0 - p1.y) * slope;
    for (int32_t row = r0; row <= r1; row++, acc += slope) add_crossing(poly, row, static_cast<int16_t>(acc >> 8));
}

void wscan_convertpoly(const polypoint* points, int16_t count, scanpoly* poly) {
    if (!poly) return;
    poly->nrows = 0;
    poly->rows = static_cast<int16_t**>(calloc(polygon_buffer_size > 0 ? polygon_buffer_size : 1, sizeof(int16_t*)));
    poly->counts = static_cast<uint16_t*>(calloc(polygon_buffer_size > 0 ? polygon_buffer_size : 1, sizeof(uint16_t)));
    if (!poly->rows || !poly->counts) {
        free(poly->rows);
        free(poly->counts);
        poly->rows = nullptr;
        poly->counts = nullptr;
        return;
    }
    poly->nrows = polygon_buffer_size;
    if (!points || count <= 0) return;

    const int32_t nrows = usable_rows(poly->nrows);
    for (int32_t i = 0; i < count; i++) wpolyline(poly, nrows, points[i], points[(i + 1) % count]);
    for (int32_t r = 0; r < nrows; r++)
        if (poly->counts[r] > 2) std::sort(poly->rows[r], poly->rows[r] + poly->counts[r] / 2);
}

void wdraw_scanpoly(int16_t xoff, int16_t yoff, const scanpoly* poly, polyhline run) {
    if (!poly || !poly->rows || !poly->counts) return;
    if (!run) run = whline;
    const int32_t nrows = usable_rows(poly->nrows);
    for (int32_t r = 0; r < nrows; r++) {
        const int32_t n = poly->counts[r] / 2;
        if (n == 0) continue;
        const int32_t y = r + yoff;
        if (y < 0 || y >= ZEP_SYS.curheight) continue;
        const int16_t* xs = poly->rows[r];
        for (int32_t i = 0; i + 1 < n; i += 2) run(xs[i + 1] + xoff, xs[i] + xoff, y);
    }
}

void wfree_scanpoly(scanpoly* poly) {
    if (!poly) return;
    if (poly->rows && poly->counts)
        for (int32_t r = 0; r < poly->nrows; r++)
            if (poly->counts[r]) free(poly->rows[r]);
    free(poly->rows);
    free(poly->counts);
    poly->rows = nullptr;
    poly->counts = nullptr;
    poly->nrows = 0;
}

// ---- textured polygon --------------------------------------------------

// Records the crossings of one edge with x, u and v walked in 8.8 steps.
// The accumulators are recorded before each step, so the crossings run one
// row behind the end points.
static void wtpolyline(int32_t nrows, int32_t x1, int32_t y1, int32_t u1, int32_t v1, int32_t x2, int32_t y2,
                       int32_t u2, int32_t v2) {
    if (y1 == y2) return;
    if (y1 > y2) {
        std::swap(x1, x2);
        std::swap(y1, y2);
        std::swap(u1, u2);
        std::swap(v1, v2);
    }
    const int32_t dy = y2 - y1;
    const int32_t xs = ((x2 - x1) * 256) / dy;
    const int32_t us = ((u2 - u1) * 256) / dy;
    const int32_t vs = ((v2 - v1) * 256) / dy;
    const int32_t r0 = std::max<int32_t>(y1 + 1, 0);
    const int32_t r1 = std::min<int32_t>(y2, nrows - 1);
    if (r0 > r1) return;
    // Row y1 + k receives the start values plus (k - 1) steps.
    const int64_t k = r0 - y1 - 1;
    int64_t xa = static_cast<int64_t>(x1) * 256 + 1 + k * xs;
    int64_t ua = static_cast<int64_t>(u1) * 256 + k * us;
    int64_t va = static_cast<int64_t>(v1) * 256 + k * vs;
    for (int32_t row = r0; row <= r1; row++, xa += xs, ua += us, va += vs) {
        if (pstartx[row] == NO_CROSSING) {
            pstartx[row] = to16(xa >> 8);
            pinten1[row] = to16(ua >> 8);
            pinten2[row] = to16(va >> 8);
        } else {
            pendx[row] = to16(xa >> 8);
            polyx2[row] = to16(ua >> 8);
            polyy2[row] = to16(va >> 8);
        }
    }
}

// One row of the textured polygon from x1 to x2 with texture coordinates
// interpolated between the ends.
void wtextline(int32_t x1, int32_t x2, int32_t row, int32_t us, int32_t vs, int32_t ue, int32_t ve, int16_t method) {
    if (x1 > x2) {
        std::swap(x1, x2);
        std::swap(us, ue);
        std::swap(vs, ve);
    }
    int32_t du = 0, dv = 0;
    if (x1 != x2) {
        du = ((ue - us) * 256) / (x2 - x1);
        dv = ((ve - vs) * 256) / (x2 - x1);
    }
    if (x1 < tx) {
        const int64_t n = tx - x1;
        us += static_cast<int32_t>((n * du) / 256);
        vs += static_cast<int32_t>((n * dv) / 256);
        x1 = tx;
    }
    if (x2 > bx) x2 = bx;
    if (x2 < x1) return;

    const int32_t tw = wgetblockwidth(zeptexture);
    const int32_t th = wgetblockheight(zeptexture);
    xwhole = du / 256;
    ywhole = dv / 256;
    xpart = static_cast<uint8_t>(std::abs(du - xwhole * 256));
    ypart = static_cast<uint8_t>(std::abs(dv - ywhole * 256));
    xincone = du > 0 ? 1 : -1;
    yincone = dv > 0 ? tw : -tw;
    const ptrdiff_t whole = xwhole + static_cast<ptrdiff_t>(ywhole) * tw;

    // The texel is tracked as an offset into the texture; a texel outside it
    // (texture coordinates past its edges) is skipped rather than read.
    // After k pixels the offset has moved by k whole steps and one carry for
    // each time k fractions passed 256, that is (k * part) >> 8 carries, so
    // the loop computes it from the pixel's index with no branch on a carry.
    const uint8_t* tex = wblockpixels(zeptexture);
    const size_t limit = static_cast<size_t>(tw) * static_cast<size_t>(th);
    const ptrdiff_t t0 = static_cast<ptrdiff_t>(vs) * tw + us;
    uint8_t* d = abuf + static_cast<ptrdiff_t>(row) * ZEP_SYS.curwidth + x1;
    const int32_t n = x2 - x1 + 1;
    const ptrdiff_t xcarry = xincone, ycarry = yincone;
    const uint32_t xp = xpart, yp = ypart;
    ptrdiff_t tw_k = t0;  // t0 + k whole steps
    uint32_t xa = 0, ya = 0;  // k * xpart, k * ypart
    if (method == 0) {
        for (int32_t k = 0; k < n; k++, tw_k += whole, xa += xp, ya += yp) {
            const ptrdiff_t t = tw_k + xcarry * ptrdiff_t(xa >> 8) + ycarry * ptrdiff_t(ya >> 8);
            if (static_cast<size_t>(t) < limit) d[k] = tex[t];
        }
    } else {
        for (int32_t k = 0; k < n; k++, tw_k += whole, xa += xp, ya += yp) {
            const ptrdiff_t t = tw_k + xcarry * ptrdiff_t(xa >> 8) + ycarry * ptrdiff_t(ya >> 8);
            if (static_cast<size_t>(t) < limit && tex[t] != 0) d[k] = tex[t];
        }
    }
}

void wtexturedpoly(const polypoint* points, int16_t count, int16_t xoff, int16_t yoff, block texture,
                   int16_t method) {
    if (!points || count <= 0 || !texture || !pstartx) return;
    zeptexture = texture;
    const size_t bytes = static_cast<size_t>(polygon_buffer_size) * sizeof(int16_t);
    memcpy(pstartx, pinit_array, bytes);
    memcpy(pendx, pinit_array, bytes);

    const int32_t nrows = usable_rows(polygon_buffer_size);
    for (int32_t i = 0; i < count; i++) {
        const polypoint& a = points[i];
        const polypoint& b = points[(i + 1) % count];
        wtpolyline(nrows, a.x + xoff, a.y + yoff, a.u, a.v, b.x + xoff, b.y + yoff, b.u, b.v);
    }
    for (int32_t r = 0; r < nrows; r++) {
        if (pstartx[r] == NO_CROSSING) continue;
        if (pendx[r] == NO_CROSSING)
            wtextline(pstartx[r], pstartx[r], r, pinten1[r], pinten2[r], pinten1[r], pinten2[r], method);
        else
            wtextline(pstartx[r], pendx[r], r, pinten1[r], pinten2[r], polyx2[r], polyy2[r], method);
    }
}
