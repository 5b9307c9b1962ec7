// zeptool font: slots 0-127 of a set to a font file, or a font's glyphs to a
// PNG sheet.
#include <algorithm>
#include <cstring>

#include "toolkit/wtext.h"
#include "tools/zeptool/commands.h"
#include "tools/zeptool/ztfiles.h"
#include "tools/zeptool/ztpng.h"

// Little-endian 16-bit value of a font file.
static uint32_t rd16(const uint8_t* p) { return uint32_t(p[0] | (p[1] << 8)); }

// Loads the set, encodes it in memory and checks the result with the same wfontvalid that
// font_to_sheet uses, so a font that fails the check is not written.
static int set_to_font(const std::string& in, const std::string& out) {
    zt_set set;
    if (zt_load_set(in, set)) return 1;
    std::vector<uint8_t> font;
    wfontencode(set.slots, font);
    // Glyph offsets are 16-bit: a larger file could not be read back.
    if (font.size() > 65535 || !wfontvalid(font.data(), font.size()))
        return zt_fail("%s: the font would be %zu bytes, more than its 16-bit offsets reach", out.c_str(), font.size());
    return zt_writefile(out, font) ? 0 : 1;
}

// The offsets in the file are followed without further checks, so wfontvalid has to come first.
static int font_to_sheet(const std::string& in, const std::string& out) {
    std::vector<uint8_t> data;
    std::string err;
    if (!zt_readfile(in, data, err)) return zt_fail("cannot read %s: %s", in.c_str(), err.c_str());
    if (!wfontvalid(data.data(), data.size())) return zt_fail("%s: not a font file", in.c_str());
    // The table holds one 16-bit offset per character, counted from the start of the file. A glyph
    // is its width, its height, then rows of bits from byte 4.
    const uint8_t* table = data.data() + rd16(data.data() + WFONT_TABLE_FIELD);
    // Starting at 1 keeps the cells from having no size when every glyph is empty.
    int32_t cw = 1, ch = 1;
    for (int c = 0; c < WFONT_CHARS; c++) {
        const uint8_t* g = data.data() + rd16(table + c * 2);
        cw = std::max<int32_t>(cw, int32_t(rd16(g)));
        ch = std::max<int32_t>(ch, int32_t(rd16(g + 2)));
    }
    // 16 x 8 cells with a pixel of space around each.
    const int32_t sw = 16 * (cw + 1) + 1, sh = 8 * (ch + 1) + 1;
    std::vector<uint8_t> px(size_t(sw) * size_t(sh), 0);
    for (int c = 0; c < WFONT_CHARS; c++) {
        const uint8_t* g = data.data() + rd16(table + c * 2);
        // Rows are padded to whole bytes: a glyph 9 pixels wide takes (9 + 7) / 8 = 2 bytes a row.
        const int32_t w = int32_t(rd16(g)), h = int32_t(rd16(g + 2)), bytes = (w + 7) / 8;
        // In 8x8 cells character 65 is column 1 of row 4, at x0 = 1 + 9 = 10 and y0 = 1 + 36 = 37.
        const int32_t x0 = 1 + (c % 16) * (cw + 1), y0 = 1 + (c / 16) * (ch + 1);
        for (int32_t y = 0; y < h; y++)
            for (int32_t x = 0; x < w; x++) {
                // The leftmost pixel is the highest bit: x = 9 tests 0x40 in the row's second
                // byte.
                bool on = g[4 + y * bytes + x / 8] & (0x80 >> (x % 8));
                // Unset pixels get colour 2 rather than the background's 0, so the sheet shows
                // each glyph's true size.
                px[size_t(y0 + y) * size_t(sw) + size_t(x0 + x)] = on ? 1 : 2;
            }
    }
    static const uint8_t pal[9] = {0, 0, 0, 63, 63, 63, 24, 24, 24};
    std::vector<uint8_t> png;
    if (!zt_png_encode(px.data(), sw, sh, pal, 3, false, png, err)) return zt_fail("%s: %s", out.c_str(), err.c_str());
    return zt_writefile(out, png) ? 0 : 1;
}

// The output's extension picks the direction; the input is judged by its contents.
int zt_font(const zt_args& args) {
    zt_options o;
    if (zt_parse(args, {}, {}, o)) return 2;
    if (o.pos.size() != 2) return zt_usage("font needs an input and an output");
    const std::string to = zt_extension(o.pos[1]);
    if (to == "wfn") return set_to_font(o.pos[0], o.pos[1]);
    if (to == "png") return font_to_sheet(o.pos[0], o.pos[1]);
    return zt_usage("font writes a .wfn font from a sprite set or a .png sheet from a font");
}
