// Sprite-to-font conversion.
#include "editor/sprfont.h"

#include <vector>

#include "editor/sprcommon.h"
#include "editor/sprdialog.h"
#include "editor/sprscreen.h"
#include "toolkit/device/machine.h"
#include "toolkit/device/mouse.h"
#include "toolkit/device/video.h"
#include "toolkit/formats/wsave.h"
#include "toolkit/wbutt.h"
#include "toolkit/wline.h"
#include "toolkit/wscreen.h"
#include "toolkit/wtext.h"

// The work box the glyphs are drawn into and read back from.
constexpr int16_t BOX_X1 = 20, BOX_Y1 = 50, BOX_X2 = 85, BOX_Y2 = 115;

static void glyphsize(int code, int32_t* w, int32_t* h) {
    *w = *h = 0;
    if (block b = sprites[code]) {
        *w = wgetblockwidth(b);
        *h = wgetblockheight(b);
    }
    if (*w > WFONT_MAX_SIDE) *w = WFONT_MAX_SIDE;
    if (*h > WFONT_MAX_SIDE) *h = WFONT_MAX_SIDE;
    if (*w < 0) *w = 0;
    if (*h < 0) *h = 0;
}

size_t font_file_size() {
    size_t size = WFONT_FIRST_GLYPH + WFONT_CHARS * 2;
    for (int code = 0; code < WFONT_CHARS; code++) {
        int32_t w, h;
        glyphsize(code, &w, &h);
        size += 4 + size_t(h) * size_t((w + 7) / 8);
    }
    return size;
}

static void put16(std::vector<uint8_t>& out, size_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

// A message over the conversion screen for two seconds.
static void notice(const char* text) {
    messagebox(text);
    delay(2000);
    restoremouseshape();
}

int16_t create_font(const char* name) {
    moff();
    fullclip();
    wcls(0);
    wbutt(SCREEN);
    wsetcolor(0);
    wbar(BOX_X1, BOX_Y1, BOX_X2, BOX_Y2);
    wtextcolor(1);
    wtexttransparent(0);
    wouttextxy(10, 4, nullptr, "Sprite to Font File (WFN) Conversion");
    mon();
    // The table and the glyph offsets are 16-bit: refuse a font they cannot
    // describe before anything is written.
    if (font_file_size() > FONT_FILE_LIMIT) {
        notice("Font too large: over 65535 bytes!");
        return 0;
    }

    std::vector<uint8_t> out(wfont_signature, wfont_signature + WFONT_SIGNATURE_SIZE);
    put16(out, 0);
    moff();
    wouttextxy(10, 140, nullptr, "Creating Font File");
    wclip(BOX_X1, BOX_Y1, BOX_X2, BOX_Y2);
    size_t offsets[WFONT_CHARS];
    for (int code = 0; code < WFONT_CHARS; code++) {
        offsets[code] = out.size();
        int32_t w, h;
        glyphsize(code, &w, &h);
        put16(out, size_t(w));
        put16(out, size_t(h));
        wsetcolor(0);
        wbar(BOX_X1, BOX_Y1, BOX_X2, BOX_Y2);
        if (sprites[code]) wputblock(BOX_X1, BOX_Y1, sprites[code], 1);
        const int32_t rowbits = (w + 7) / 8 * 8;
        for (int32_t y = 0; y < h; y++) {
            uint8_t bits = 0;
            for (int32_t x = 0; x < rowbits; x++) {
                if (wgetpixel(int16_t(BOX_X1 + x), int16_t(BOX_Y1 + y))) bits = uint8_t(bits | (0x80 >> (x & 7)));
                if ((x & 7) == 7) {
                    out.push_back(bits);
                    bits = 0;
                }
            }
        }
        // Let every eighth glyph show, so the screen follows the progress.
        if ((code & 7) == 7) wretrace();
    }
    const size_t table = out.size();
    fullclip();
    wtextbackground(254);
    wtexttransparent(2);
    wouttextxy(10, 140, nullptr, "Writing Char Table");
    for (size_t o : offsets) put16(out, o);
    out[WFONT_TABLE_FIELD] = uint8_t(table);
    out[WFONT_TABLE_FIELD + 1] = uint8_t(table >> 8);
    mon();
    if (!zep_savefile(name, out.data(), out.size())) {
        notice("Could not write the font file!");
        return 0;
    }
    moff();
    wcls(0);
    mon();
    return 1;
}
