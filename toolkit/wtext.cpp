// Text on the current surface: the built-in 8x8 set and font files,
// formatted output, measuring, the text cursor and font loading.
#include "toolkit/wtext.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "toolkit/device/machine.h"
#include "toolkit/device/pump.h"
#include "toolkit/formats/bytes.h"
#include "toolkit/formats/libr.h"
#include "toolkit/wline.h"
#include "toolkit/wscreen.h"

ZEP_MODULE_ID("wtext");

int16_t fore = 0, back = 0, trans = 0, grid = 0;
int16_t xc = 0, yc = 0;
int16_t cstart = 0, cend = 0;
int16_t curspeed = 0;

const char wfont_signature[WFONT_SIGNATURE_SIZE + 1] = "ZEP Font File  ";

static inline uint16_t rd16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }

// Writes one pixel of a glyph cell by the transparency mode.
static inline void plot(uint8_t* p, bool set) {
    if (set) {
        if (trans != 1) *p = uint8_t(fore);
    } else if (trans != 0) {
        *p = uint8_t(back);
    }
}

static int16_t builtin_char(int16_t code, int32_t x, int32_t y) {
    if (code < 0 || code > 255) return 0;
    const uint8_t* glyph = code < 128 ? wfont8x8[code] : wfont8x8_unknown;
    if (grid == 1) {
        x *= 8;
        y *= 8;
    }
    int32_t lastcol = bx - x < 7 ? bx - x : 7;
    int32_t lastrow = by - y < 7 ? by - y : 7;
    int32_t skipcol = 0, skiprow = 0;
    if (x < tx) {
        skipcol = tx - x;
        lastcol -= skipcol;
        x = tx;
    }
    if (y < ty) {
        skiprow = ty - y;
        lastrow -= skiprow;
        y = ty;
    }
    if (lastcol < 0 || lastrow < 0) return 8;
    const int32_t pitch = ZEP_SYS.curwidth;
    for (int32_t r = 0; r <= lastrow; r++) {
        const uint32_t bits = uint32_t(glyph[r + skiprow]) << skipcol;
        uint8_t* p = abuf + (y + r) * pitch + x;
        for (int32_t c = 0; c <= lastcol; c++) plot(p + c, bits & (0x80u >> c));
    }
    return 8;
}

// The glyph record of a character of a font that wfontvalid accepted.
static inline const uint8_t* glyph_record(wfont font, int code) {
    const uint16_t table = rd16(font + WFONT_TABLE_FIELD);
    return font + rd16(font + table + code * 2);
}

static int16_t font_char(int16_t code, int32_t x, int32_t y, wfont font) {
    if (code < 0 || code > 127) return 0;
    const uint8_t* g = glyph_record(font, code);
    const int32_t w = rd16(g), h = rd16(g + 2);
    const int32_t rowbytes = (w + 7) / 8;
    int32_t vw = w, vh = h, skiprows = 0;
    if (x + w > bx) vw = bx - x + 1;
    if (y + h > by) vh = by - y + 1;
    if (y < ty) {
        skiprows = ty - y;
        vh -= skiprows;
        y = ty;
    }
    if (vw < 0 || vh < 0) return int16_t(w);
    const uint8_t* rows = g + 4 + skiprows * rowbytes;
    const int32_t pitch = ZEP_SYS.curwidth;
    for (int32_t r = 0; r < vh; r++) {
        const uint8_t* bits = rows + r * rowbytes;
        uint8_t* p = abuf + (y + r) * pitch;
        for (int32_t c = 0; c < vw; c++) {
            if (x + c < tx) continue;
            plot(p + x + c, bits[c >> 3] & (0x80 >> (c & 7)));
        }
    }
    return int16_t(w);
}

int16_t woutchar(int16_t code, int16_t x, int16_t y, wfont font) {
    return font ? font_char(code, x, y, font) : builtin_char(code, x, y);
}

void wouttextxy(int16_t x, int16_t y, wfont font, const char* text) {
    xc = x;
    const unsigned char* s = reinterpret_cast<const unsigned char*>(text);
    if (grid == 0 || font) {
        for (; *s; s++) xc = int16_t(xc + woutchar(*s, xc, y, font));
    } else {
        // Grid columns count from 1, rows from 0; the pen stays put.
        for (int i = 0; s[i]; i++) woutchar(s[i], int16_t(x - 1 + i), y, nullptr);
    }
}

void zepprintf(int16_t x, int16_t y, wfont font, const char* format, ...) {
    char buf[252];
    va_list ap;
    va_start(ap, format);
    vsnprintf(buf, sizeof buf, format, ap);
    va_end(ap);
    wouttextxy(x, y, font, buf);
}

void wtextcolor(uint8_t colour) { fore = colour; }
void wtextbackground(uint8_t colour) { back = colour; }
void wtexttransparent(int16_t mode) { trans = mode; }
void wtextgrid(int16_t flag) { grid = flag ? 1 : 0; }

void wsetcursor(int16_t start, int16_t end) {
    cstart = start;
    cend = end;
}

// Polls the keyboard until a key waits or curspeed polls were made; at
// least one poll.  The polls keep time: each phase of the cursor lasts
// that many frame ticks.
static void cursor_wait() {
    int16_t polls = 0;
    do {
        zep_keep_time();
        if (kbhit()) return;
    } while (++polls < curspeed);
}

void wflashcursor() {
    // The area under the bar (rows yc..yc + cend, widened should cstart lie
    // outside them), cut to the surface: the grab itself does not clip.
    int32_t lo = 0, hi = cend;
    if (hi < lo) {
        lo = cend;
        hi = 0;
    }
    if (cstart < lo) lo = cstart;
    if (cstart > hi) hi = cstart;
    int32_t x1 = xc, y1 = yc + lo, x2 = xc + 8, y2 = yc + hi;
    if (x1 < 0) x1 = 0;
    if (y1 < 0) y1 = 0;
    if (x2 >= ZEP_SYS.curwidth) x2 = ZEP_SYS.curwidth - 1;
    if (y2 >= ZEP_SYS.curheight) y2 = ZEP_SYS.curheight - 1;
    block saved = nullptr;
    if (x1 <= x2 && y1 <= y2) saved = wnewblock(int16_t(x1), int16_t(y1), int16_t(x2), int16_t(y2));
    wbar(xc, int16_t(yc + cstart), int16_t(xc + 7), int16_t(yc + cend));
    cursor_wait();
    if (saved) {
        // Put back whatever the clip rectangle let the bar touch.
        wputblock(int16_t(x1), int16_t(y1), saved, 0);
        wfreeblock(saved);
    }
    cursor_wait();
}

int16_t wgettextwidth(const char* text, wfont font) {
    int32_t w = 0;
    for (const unsigned char* s = reinterpret_cast<const unsigned char*>(text); *s; s++) {
        if (!font)
            w += 8;
        else if (*s < 128)
            w += rd16(glyph_record(font, *s));
    }
    return int16_t(w);
}

int16_t wgettextheight(const char* text, wfont font) {
    if (!font) return 8;
    int16_t h = 0;
    for (const unsigned char* s = reinterpret_cast<const unsigned char*>(text); *s; s++) {
        if (*s >= 128) continue;
        const int16_t gh = int16_t(rd16(glyph_record(font, *s) + 2));
        if (gh > h) h = gh;
    }
    return h;
}

int16_t wfontvalid(const uint8_t* data, size_t size) {
    if (!data || size < size_t(WFONT_FIRST_GLYPH)) return 0;
    const size_t table = rd16(data + WFONT_TABLE_FIELD);
    if (table + WFONT_CHARS * 2 > size) return 0;
    for (int code = 0; code < WFONT_CHARS; code++) {
        const size_t at = rd16(data + table + code * 2);
        if (at + 4 > size) return 0;
        const size_t w = rd16(data + at), h = rd16(data + at + 2);
        if (w > size_t(WFONT_MAX_SIDE) || h > size_t(WFONT_MAX_SIDE)) return 0;
        if (at + 4 + h * ((w + 7) / 8) > size) return 0;
    }
    return 1;
}

wfont wfontfrommemory(const uint8_t* data, size_t size) {
    if (!wfontvalid(data, size)) return nullptr;
    wfont f = static_cast<wfont>(malloc(size));
    if (!f) return nullptr;
    memcpy(f, data, size);
    return f;
}

wfont wloadfont(const char* name) {
    std::vector<uint8_t> data;
    if (!zep_loadfile(name, data, false)) return nullptr;
    return wfontfrommemory(data.data(), data.size());
}

void wfreefont(wfont font) { free(font); }

void wfontencode(const block glyphs[WFONT_CHARS], std::vector<uint8_t>& out) {
    byte_writer wr;
    wr.bytes(wfont_signature, WFONT_SIGNATURE_SIZE);
    wr.u16le(0);
    uint16_t offsets[WFONT_CHARS];
    for (int code = 0; code < WFONT_CHARS; code++) {
        offsets[code] = uint16_t(wr.size());
        const block b = glyphs[code];
        int32_t w = 0, h = 0;
        if (b) {
            w = uint16_t(wgetblockwidth(b));
            h = uint16_t(wgetblockheight(b));
        }
        const int32_t bw = w, gw = w > WFONT_MAX_SIDE ? WFONT_MAX_SIDE : w;
        const int32_t gh = h > WFONT_MAX_SIDE ? WFONT_MAX_SIDE : h;
        wr.u16le(uint16_t(gw));
        wr.u16le(uint16_t(gh));
        for (int32_t y = 0; y < gh; y++) {
            const uint8_t* row = wblockpixels(b) + y * bw;
            for (int32_t x0 = 0; x0 < gw; x0 += 8) {
                uint8_t bits = 0;
                for (int32_t c = 0; c < 8 && x0 + c < gw; c++)
                    if (row[x0 + c]) bits = uint8_t(bits | (0x80 >> c));
                wr.u8(bits);
            }
        }
    }
    const uint16_t table = uint16_t(wr.size());
    for (uint16_t o : offsets) wr.u16le(o);
    wr.out[WFONT_TABLE_FIELD] = uint8_t(table);
    wr.out[WFONT_TABLE_FIELD + 1] = uint8_t(table >> 8);
    out.swap(wr.out);
}

int16_t wsavefont(const char* name, const block glyphs[WFONT_CHARS]) {
    std::vector<uint8_t> data;
    wfontencode(glyphs, data);
    return int16_t(zep_savefile(name, data.data(), data.size()));
}
