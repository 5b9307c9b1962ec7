// The interface images ("sprite2.bin") and the small font ("little.wfn").
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "data/gen/gen.h"
#include "toolkit/formats/loadspr.h"
#include "toolkit/wpal.h"
#include "toolkit/wscreen.h"
#include "toolkit/wtext.h"

static constexpr int IMAGE_SLOTS = 80;

// Copies a picture into a new block of the same size. A failed allocation gives a null block,
// which gen_sprites then reports as a slot without an image.
static block picture_block(const gen_picture& p) {
    block b = wallocblock(int16_t(p.width), int16_t(p.height));
    if (b) memcpy(wblockpixels(b), p.pixels.data(), p.pixels.size());
    return b;
}

int gen_sprites(const std::string& icons, const std::string& palette, const std::string& out) {
    gen_art art;
    uint8_t pal[WPAL_BYTES];
    if (!gen_readart(icons, {"image"}, art) || !gen_palette(palette, pal)) return 0;
    block set[IMAGE_SLOTS] = {};
    int ok = 1;
    // Errors do not stop this loop, so one run reports each bad image.
    for (const gen_picture& p : art.drawings["image"]) {
        char* end = nullptr;
        // strtol takes the leading digits, so a name like "12 brush" means slot 12; if end is
        // still at the start, there were none.
        long slot = strtol(p.name.c_str(), &end, 10);
        if (end == p.name.c_str() || slot < 0 || slot >= IMAGE_SLOTS) {
            ok = gen_error(icons, p.line, "an image needs a slot number 0-%d", IMAGE_SLOTS - 1);
        } else if (set[slot]) {
            ok = gen_error(icons, p.line, "slot %ld is drawn twice", slot);
        } else {
            set[slot] = picture_block(p);
        }
    }
    // The file is written only when slots 0 to 79 are all filled; the first gap ends the search.
    for (int i = 0; i < IMAGE_SLOTS && ok; i++)
        if (!set[i]) ok = gen_error(icons, 0, "slot %d has no image", i);
    if (ok && wsavesprites(pal, out.c_str(), set, 0, IMAGE_SLOTS - 1) != 0)
        ok = gen_error(out, 0, "cannot write the file");
    wfreesprites(set, 0, IMAGE_SLOTS - 1);
    return ok;
}

// Glyph drawings: "char CODE ..." and then GLYPH_ROWS rows of "#" and ".".
static constexpr int GLYPH_ROWS = 6;

// Lines whose first word is not "char" are skipped, so free text may stand between glyphs. Each
// glyph goes into the table under its code. The first error stops the reading, and control still
// passes through the loop at the end that frees the blocks.
int gen_font(const std::string& font, const std::string& out) {
    std::vector<std::string> lines;
    if (!gen_readlines(font, lines)) return 0;
    block glyphs[WFONT_CHARS] = {};
    int ok = 1;
    for (size_t i = 0; i < lines.size() && ok; i++) {
        std::istringstream in(lines[i]);
        std::string word;
        int code = -1;
        if (!(in >> word) || word != "char") continue;
        const int lineno = int(i) + 1;
        if (!(in >> code) || code < 32 || code > 126) {
            ok = gen_error(font, lineno, "a glyph needs a printable code, 32-126");
            break;
        }
        if (glyphs[code]) {
            ok = gen_error(font, lineno, "code %d is drawn twice", code);
            break;
        }
        // The last row is line i + 6 and must exist: a "char" at index 10 needs indices 11 to 16,
        // so at least 17 lines.
        if (i + GLYPH_ROWS >= lines.size()) {
            ok = gen_error(font, lineno, "a glyph has %d rows", GLYPH_ROWS);
            break;
        }
        // The width must stay below WFONT_MAX_SIDE because the spacing column is added to it.
        const size_t width = lines[i + 1].size();
        if (width == 0 || width >= WFONT_MAX_SIDE) {
            ok = gen_error(font, lineno + 1, "a glyph is 1-%d pixels wide", WFONT_MAX_SIDE - 1);
            break;
        }
        // One empty column on the right keeps letters apart.
        block g = wallocblock(int16_t(width + 1), GLYPH_ROWS);
        memset(wblockpixels(g), 0, (width + 1) * GLYPH_ROWS);
        // Stored before its rows are checked, so the cleanup below also frees a glyph with a bad
        // row.
        glyphs[code] = g;
        for (int r = 0; r < GLYPH_ROWS && ok; r++) {
            const std::string& row = lines[i + 1 + r];
            if (row.size() != width) {
                ok = gen_error(font, lineno + 1 + r, "row is %zu wide, the glyph's first row %zu", row.size(),
                               width);
                break;
            }
            for (size_t x = 0; x < width; x++) {
                if (row[x] != '#' && row[x] != '.') {
                    ok = gen_error(font, lineno + 1 + r, "glyph rows hold only '#' and '.'");
                    break;
                }
                // The stride includes the spacing column: with width 5, row 2, column 3 is byte 2
                // * 6 + 3 = 15.
                wblockpixels(g)[r * (width + 1) + x] = row[x] == '#';
            }
        }
        i += GLYPH_ROWS;
    }
    for (int c = 32; c <= 126 && ok; c++)
        if (!glyphs[c]) ok = gen_error(font, 0, "character %d ('%c') has no glyph", c, c);
    if (ok && !wsavefont(out.c_str(), glyphs)) ok = gen_error(out, 0, "cannot write the file");
    for (block g : glyphs)
        if (g) wfreeblock(g);
    return ok;
}
