// Drawing surfaces, blocks, the clip rectangle and single pixels.
#include "toolkit/wscreen.h"

#include <cstdlib>
#include <cstring>

#include "toolkit/os/os.h"

ZEP_MODULE_ID("wscreen");

zep_sys_rec ZEP_SYS = {0, 0, 0, 0, 0};
uint8_t zep_screen[64000];
uint8_t* abuf = zep_screen;
int16_t tx = 0, ty = 0, bx = 319, by = 199;
uint8_t currentcolor = 0;

static inline void setfields(block b, int16_t w, int16_t h) {
    b[0] = uint8_t(w);
    b[1] = uint8_t(uint16_t(w) >> 8);
    b[2] = uint8_t(h);
    b[3] = uint8_t(uint16_t(h) >> 8);
}

int16_t wgetblockwidth(block b) { return int16_t(b[0] | (b[1] << 8)); }
int16_t wgetblockheight(block b) { return int16_t(b[2] | (b[3] << 8)); }

void wsetscreen(block b) {
    if (b) {
        ZEP_SYS.curwidth = wgetblockwidth(b);
        ZEP_SYS.curheight = wgetblockheight(b);
        abuf = wblockpixels(b);
    } else {
        ZEP_SYS.curwidth = ZEP_SYS.scrwidth;
        ZEP_SYS.curheight = ZEP_SYS.scrheight;
        abuf = zep_screen;
    }
    tx = 0;
    ty = 0;
    bx = int16_t(ZEP_SYS.curwidth - 1);
    by = int16_t(ZEP_SYS.curheight - 1);
}

void wnormscreen() { wsetscreen(nullptr); }

// Surface geometry of a source or destination of a copy.
static inline uint8_t* surface_pixels(block b) { return b ? wblockpixels(b) : zep_screen; }
static inline int32_t surface_pitch(block b) { return b ? uint16_t(wgetblockwidth(b)) : 320; }

void wcopyscreen(int16_t x1, int16_t y1, int16_t x2, int16_t y2, block src, int16_t dx, int16_t dy,
                 block dst) {
    int32_t width = std::abs(int32_t(x1) - x2) + 1;
    int32_t height = std::abs(int32_t(y1) - y2) + 1;
    int32_t sx = x1, sy = y1, ddx = dx, ddy = dy;
    if (width > bx + 1 - ddx) width = bx + 1 - ddx;
    if (height > by + 1 - ddy) height = by + 1 - ddy;
    if (ddy < ty) {
        sy += ty - ddy;
        height -= ty - ddy;
        ddy = ty;
    }
    if (ddx < tx) {
        sx += tx - ddx;
        width -= tx - ddx;
        ddx = tx;
    }
    if (width <= 0 || height <= 0) return;
    const int32_t spitch = surface_pitch(src), dpitch = surface_pitch(dst);
    const uint8_t* s = surface_pixels(src) + sy * spitch + sx;
    uint8_t* d = surface_pixels(dst) + ddy * dpitch + ddx;
    for (int32_t row = 0; row < height; row++) {
        if (d > s && d < s + width) {
            // Overlapping rightward copy on one surface: a plain forward copy.
            for (int32_t i = 0; i < width; i++) d[i] = s[i];
        } else {
            memmove(d, s, size_t(width));
        }
        s += spitch;
        d += dpitch;
    }
}

void wputblock(int16_t x, int16_t y, block b, int16_t method) {
    if (!b) return;
    const int32_t w = uint16_t(wgetblockwidth(b)), h = uint16_t(wgetblockheight(b));
    int32_t xx = x, yy = y, srcx = 0, srcy = 0;
    int32_t visible = w;
    if (xx + w > bx) visible = bx + 1 - xx;
    if (xx < tx) {
        srcx = tx - xx;
        visible -= tx - xx;
        xx = tx;
    }
    if (visible <= 0) return;
    int32_t last = yy + h - 1;
    if (last > by) last = by;
    if (yy < ty) {
        srcy = ty - yy;
        yy = ty;
    }
    const uint8_t* s = wblockpixels(b) + srcy * w + srcx;
    uint8_t* d = abuf + yy * int32_t(ZEP_SYS.curwidth) + xx;
    for (int32_t row = yy; row <= last; row++) {
        if (method == 0) {
            memcpy(d, s, size_t(visible));
        } else {
            int32_t i = 0;
            // Four source pixels per step; an all-zero group writes nothing.
            for (; i + 4 <= visible; i += 4) {
                uint32_t four;
                memcpy(&four, s + i, 4);
                if (!four) continue;
                if (s[i]) d[i] = s[i];
                if (s[i + 1]) d[i + 1] = s[i + 1];
                if (s[i + 2]) d[i + 2] = s[i + 2];
                if (s[i + 3]) d[i + 3] = s[i + 3];
            }
            for (; i < visible; i++)
                if (s[i]) d[i] = s[i];
        }
        s += w;
        d += ZEP_SYS.curwidth;
    }
}

static block allocate(int32_t w, int32_t h, bool clear) {
    if (w < 0 || h < 0) return nullptr;
    size_t bytes = 4 + size_t(w) * size_t(h) + 1;
    block b = static_cast<block>(clear ? calloc(1, bytes) : malloc(bytes));
    if (!b) return nullptr;
    os_prefer_huge_pages(b, bytes);
    setfields(b, int16_t(w), int16_t(h));
    return b;
}

block wnewblock(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    const int32_t w = std::abs(int32_t(x1) - x2) + 1, h = std::abs(int32_t(y1) - y2) + 1;
    const int32_t left = x1 < x2 ? x1 : x2, top = y1 < y2 ? y1 : y2;
    block b = allocate(w, h, false);
    if (!b) return nullptr;
    uint8_t* d = wblockpixels(b);
    for (int32_t row = 0; row < h; row++)
        memcpy(d + row * w, abuf + (top + row) * int32_t(ZEP_SYS.curwidth) + left, size_t(w));
    d[w * h] = 0;
    return b;
}

block wallocblock(int16_t width, int16_t height) { return allocate(width, height, true); }

void wfreeblock(block b) { free(b); }

void wclip(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    tx = x1 < 0 ? 0 : x1;
    ty = y1 < 0 ? 0 : y1;
    bx = x2 >= ZEP_SYS.curwidth ? int16_t(ZEP_SYS.curwidth - 1) : x2;
    by = y2 >= ZEP_SYS.curheight ? int16_t(ZEP_SYS.curheight - 1) : y2;
}

uint8_t wgetpixel(int16_t x, int16_t y) { return abuf[int32_t(y) * ZEP_SYS.curwidth + x]; }

void wputpixel(int16_t x, int16_t y) {
    if (x >= tx && x <= bx && y >= ty && y <= by) abuf[int32_t(y) * ZEP_SYS.curwidth + x] = currentcolor;
}

void wfastputpixel(int16_t x, int16_t y) { abuf[int32_t(y) * ZEP_SYS.curwidth + x] = currentcolor; }

void wsetcolor(uint8_t c) { currentcolor = c; }

void wcls(uint8_t c) { memset(abuf, c, size_t(ZEP_SYS.curwidth) * size_t(ZEP_SYS.curheight)); }
