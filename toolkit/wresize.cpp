// Point-sampled block scaling.
#include "toolkit/wresize.h"

#include <cstring>

#include "toolkit/wscreen.h"

ZEP_MODULE_ID("wresize");

// Strides of the column routine's inner loop: surface row and block row.
static int32_t dest_stride, src_stride;

// One destination row: an exact 16.16 walk over the source row.
static void resize_row_opaque(uint8_t* d, int32_t n, const uint8_t* s, uint32_t whole, uint16_t part,
                              uint16_t frac) {
    // Two pixels per store.
    while (n >= 2) {
        uint8_t pair[2];
        pair[0] = *s;
        s += whole;
        uint32_t f = static_cast<uint32_t>(frac) + part;
        s += f >> 16;
        frac = static_cast<uint16_t>(f);
        pair[1] = *s;
        s += whole;
        f = static_cast<uint32_t>(frac) + part;
        s += f >> 16;
        frac = static_cast<uint16_t>(f);
        memcpy(d, pair, 2);
        d += 2;
        n -= 2;
    }
    if (n) *d = *s;
}

static void resize_row_masked(uint8_t* d, int32_t n, const uint8_t* s, uint32_t whole, uint16_t part,
                              uint16_t frac) {
    for (; n > 0; n--, d++) {
        if (*s) *d = *s;
        s += whole;
        const uint32_t f = static_cast<uint32_t>(frac) + part;
        s += f >> 16;
        frac = static_cast<uint16_t>(f);
    }
}

void wresize(int16_t x1, int16_t y1, int16_t x2, int16_t y2, block b, int16_t method) {
    if (!b) return;
    const int32_t bw = wgetblockwidth(b), bh = wgetblockheight(b);
    if (bw <= 0 || bh <= 0) return;
    const int32_t dw = (x2 > x1 ? x2 - x1 : x1 - x2) + 1;
    const int32_t dh = (y2 > y1 ? y2 - y1 : y1 - y2) + 1;
    const uint32_t xstep = static_cast<uint32_t>((static_cast<int64_t>(bw) << 16) / dw);
    const uint32_t ystep = static_cast<uint32_t>((static_cast<int64_t>(bh) << 16) / dh);

    const uint8_t* pix = wblockpixels(b);
    int32_t dx = x1, dy = y1, vw = dw, vh = dh;
    ptrdiff_t scol = 0, srow = 0;
    uint16_t xfrac0 = 0;
    uint32_t yfrac = 0;
    if (x1 < tx) {
        const int64_t n = tx - x1;
        dx = tx;
        vw -= static_cast<int32_t>(n);
        scol = static_cast<ptrdiff_t>((n * xstep) >> 16);
        xfrac0 = static_cast<uint16_t>(n * xstep);
    }
    if (y1 < ty) {
        const int64_t n = ty - y1;
        dy = ty;
        vh -= static_cast<int32_t>(n);
        srow = static_cast<ptrdiff_t>((n * ystep) >> 16);
        yfrac = static_cast<uint16_t>(n * ystep);
    }
    if (x1 + dw - 1 > bx) vw -= x1 + dw - 1 - bx;
    if (y1 + dh - 1 > by) vh -= y1 + dh - 1 - by;
    if (x2 < tx || y2 < ty || vw <= 0 || vh < 1) return;

    const uint32_t xwhole = xstep >> 16, ywhole = ystep >> 16;
    const uint16_t xpart = static_cast<uint16_t>(xstep), ypart = static_cast<uint16_t>(ystep);
    uint8_t* d = abuf + static_cast<ptrdiff_t>(dy) * ZEP_SYS.curwidth + dx;
    for (int32_t r = 0; r < vh; r++) {
        // The y walk's reduction by 65,535 gains a fraction per carry; never
        // let it run past the last row of the block.
        if (srow >= bh) srow = bh - 1;
        const uint8_t* s = pix + srow * bw + scol;
        if (method == 0)
            resize_row_opaque(d, vw, s, xwhole, xpart, xfrac0);
        else
            resize_row_masked(d, vw, s, xwhole, xpart, xfrac0);
        d += ZEP_SYS.curwidth;
        yfrac += ypart;
        if (yfrac > 65535) {
            yfrac -= 65535;
            srow++;
        }
        srow += ywhole;
    }
}

void wresize_column(int16_t x, int16_t y1, int16_t y2, block b, int16_t srccol, int16_t method) {
    if (!b) return;
    const int32_t bw = wgetblockwidth(b), bh = wgetblockheight(b);
    if (bw <= 0 || bh <= 0 || srccol < 0 || srccol >= bw) return;
    const bool upside_down = y2 < y1;
    const int32_t top = upside_down ? y2 : y1, bottom = upside_down ? y1 : y2;
    if (x < tx || x > bx || top < ty || bottom > by) return;
    const int32_t n = bottom - top + 1;
    const uint32_t step = static_cast<uint32_t>((static_cast<int64_t>(bh) << 16) / n);

    dest_stride = ZEP_SYS.curwidth;
    src_stride = upside_down ? -bw : bw;
    const ptrdiff_t whole = static_cast<ptrdiff_t>(step >> 16) * src_stride;
    const uint16_t part = static_cast<uint16_t>(step);
    // The source is walked as an offset: an upward walk ends above the block.
    const uint8_t* pix = wblockpixels(b);
    ptrdiff_t s = srccol + (upside_down ? static_cast<ptrdiff_t>(bh - 1) * bw : 0);
    uint8_t* d = abuf + static_cast<ptrdiff_t>(top) * dest_stride + x;
    uint16_t frac = 0;
    for (int32_t i = 0; i < n; i++, d += dest_stride) {
        const uint8_t c = pix[s];
        if (method == 0 || c) *d = c;
        s += whole;
        const uint32_t f = static_cast<uint32_t>(frac) + part;
        if (f > 65535) s += src_stride;
        frac = static_cast<uint16_t>(f);
    }
}
