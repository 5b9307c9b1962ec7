// Palettes: the display palette, remapping, palette files, fades, dissolve.
#include "toolkit/wpal.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "toolkit/device/machine.h"
#include "toolkit/device/video.h"
#include "toolkit/formats/bytes.h"
#include "toolkit/formats/libr.h"
#include "toolkit/wscreen.h"

ZEP_MODULE_ID("wpal");

static inline uint8_t clamp63(int v) { return uint8_t(v < 0 ? 0 : (v > 63 ? 63 : v)); }

void wsetrgb(uint8_t index, int16_t red, int16_t green, int16_t blue, uint8_t* pal) {
    uint8_t* e = pal + index * 3;
    e[0] = clamp63(red);
    e[1] = clamp63(green);
    e[2] = clamp63(blue);
}

// The display shows 6-bit components; a stray larger value is shown as 63.
void wsetpalette(uint8_t start, uint8_t end, const uint8_t* pal) {
    for (int i = start * 3; i < (end + 1) * 3; i++) zep_display_palette[i] = clamp63(pal[i]);
}

void wreadpalette(uint8_t start, uint8_t end, uint8_t* pal) {
    if (start > end) return;
    memcpy(pal + start * 3, zep_display_palette + start * 3, size_t(end - start + 1) * 3);
}

void wremaptable(const uint8_t* source, const uint8_t* target, uint8_t* table) {
    for (int i = 0; i < 256; i++) {
        const uint8_t* s = source + i * 3;
        int best = 255;
        table[i] = 0;
        // Strictly smaller only: among equally near colours the lowest index wins.
        for (int j = 0; j < 256; j++) {
            const uint8_t* t = target + j * 3;
            int d = abs(s[0] - t[0]) + abs(s[1] - t[1]) + abs(s[2] - t[2]);
            if (d < best) {
                best = d;
                table[i] = uint8_t(j);
                if (d == 0) break;
            }
        }
    }
}

void wremap(const uint8_t* source, block b, const uint8_t* target) {
    uint8_t table[256];
    wremaptable(source, target, table);
    uint8_t* p;
    size_t n;
    if (b) {
        p = wblockpixels(b);
        n = size_t(uint16_t(wgetblockwidth(b))) * uint16_t(wgetblockheight(b));
    } else {
        p = abuf;
        n = size_t(ZEP_SYS.curwidth > 0 ? ZEP_SYS.curwidth : 0) * size_t(ZEP_SYS.curheight > 0 ? ZEP_SYS.curheight : 0);
    }
    for (size_t i = 0; i < n; i++) p[i] = table[p[i]];
}

void wloadpalette(const char* name, uint8_t* pal) {
    std::vector<uint8_t> data;
    if (!zep_loadfile(name, data, true)) zep_fatal("\nCould not find palette file.\n");
    byte_reader r(data);
    for (int i = 0; i < 256; i++) {
        // A short file reads end-of-file for the missing components, which
        // the clamp turns into 63.
        int c[3];
        for (int k = 0; k < 3; k++) c[k] = r.has(1) ? r.u8() : 255;
        wsetrgb(uint8_t(i), int16_t(c[0]), int16_t(c[1]), int16_t(c[2]), pal);
    }
}

int16_t wsavepalette(const char* name, const uint8_t* pal) {
    return int16_t(zep_savefile(name, pal, WPAL_BYTES));
}

// One frame of a fade: the display palette changed, show it.
static void show_step(uint8_t start, uint8_t end, const uint8_t* pal, int16_t speed) {
    wsetpalette(start, end, pal);
    wretrace();
    if (speed > 0) delay(uint32_t(speed));
}

void wfade_out_once(uint8_t start, uint8_t end, uint8_t* pal) {
    for (int i = start * 3; i < (end + 1) * 3; i++)
        if (pal[i]) pal[i]--;
}

void wfade_in_once(uint8_t start, uint8_t end, const uint8_t* target, uint8_t* working) {
    for (int i = start * 3; i < (end + 1) * 3; i++)
        if (working[i] < target[i]) working[i]++;
}

void wfade_between_once(uint8_t start, uint8_t end, uint8_t* working, const uint8_t* target) {
    for (int i = start * 3; i < (end + 1) * 3; i++) {
        if (working[i] > target[i])
            working[i]--;
        else if (working[i] < target[i])
            working[i]++;
    }
}

void wfade_out(uint8_t start, uint8_t end, int16_t speed, const uint8_t* pal) {
    uint8_t work[WPAL_BYTES];
    memcpy(work, pal, sizeof work);
    for (int step = 0; step < 64; step++) {
        wfade_out_once(start, end, work);
        show_step(start, end, work, speed);
    }
}

void wfade_in(uint8_t start, uint8_t end, int16_t speed, const uint8_t* pal) {
    uint8_t work[WPAL_BYTES];
    memcpy(work, pal, sizeof work);
    if (start <= end) memset(work + start * 3, 0, size_t(end - start + 1) * 3);
    wsetpalette(start, end, work);
    wretrace();
    for (int step = 0; step < 64; step++) {
        wfade_in_once(start, end, pal, work);
        show_step(start, end, work, speed);
    }
}

void wfade_between(uint8_t start, uint8_t end, int16_t speed, uint8_t* working, const uint8_t* target) {
    for (int step = 0; step < 64; step++) {
        wfade_between_once(start, end, working, target);
        if (speed > 0) delay(uint32_t(speed));
        wsetpalette(start, end, working);
        wretrace();
    }
}

void wdissolve(block source, const int16_t* pattern, int16_t speed) {
    if (!source || !pattern) return;
    const int32_t w = ZEP_SYS.curwidth, h = ZEP_SYS.curheight;
    const int32_t sw = uint16_t(wgetblockwidth(source)), sh = uint16_t(wgetblockheight(source));
    const uint8_t* src = wblockpixels(source);
    // Only the screen is shown; a dissolve onto a block needs no frames.
    const bool onscreen = abuf == zep_screen;
    const int32_t n = pattern[0];
    for (int32_t k = 0; k < n; k++) {
        const int32_t ox = pattern[1 + 2 * k], oy = pattern[2 + 2 * k];
        if (speed > 0) delay(uint32_t(speed));
        for (int32_t y = oy; y - oy < h; y += 16) {
            if (y < ty || y > by || y >= sh) continue;
            for (int32_t x = ox; x - ox < w; x += 16) {
                if (x < tx || x > bx || x >= sw) continue;
                abuf[y * w + x] = src[y * sw + x];
            }
        }
        // Each timed step is shown; an untimed dissolve shows every fourth
        // step, so the full sweep takes 64 frames, as long as a fade.
        if (onscreen && (speed > 0 || k % 4 == 3 || k == n - 1)) wretrace();
    }
}

void wmakedissolve(int16_t* pattern) {
    int n = 0;
    pattern[n++] = 256;
    for (int d = 15; d >= -15; d--)
        for (int y = 0; y < 16; y++) {
            const int x = y + d;
            if (x < 0 || x > 15) continue;
            pattern[n++] = int16_t(x);
            pattern[n++] = int16_t(y);
        }
}
