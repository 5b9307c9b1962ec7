// Text: the built-in set, font glyphs, clipping, measuring, the cursor and
// font files, including hostile ones.
#include "toolkit/wtext.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "tests/support/shots.h"
#include "tests/toolkit/geom_surface.h"
#include "tests/toolkit/lib_fixture.h"
#include "toolkit/device/video.h"
#include "toolkit/formats/libr.h"
#include "toolkit/wpal.h"

namespace {

class WText : public testing::Test {
protected:
    void SetUp() override {
        vga256();
        wnormscreen();
        closelibr();
        wtextcolor(1);
        wtextbackground(2);
        wtexttransparent(2);
        wtextgrid(0);
        wsetcursor(0, 0);
    }
    void TearDown() override {
        wnormscreen();
        closelibr();
        wtextgrid(0);
    }
};

// A font built from drawings: '#' glyph pixel, anything else background.
struct test_font {
    std::vector<block> blocks = std::vector<block>(WFONT_CHARS, nullptr);
    ~test_font() {
        for (block b : blocks)
            if (b) wfreeblock(b);
    }
    void set(int code, const std::vector<std::string>& rows) {
        const int16_t h = int16_t(rows.size()), w = int16_t(h ? rows[0].size() : 0);
        block b = wallocblock(w, h);
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) wblockpixels(b)[y * w + x] = rows[y][x] == '#' ? 5 : 0;
        if (blocks[code]) wfreeblock(blocks[code]);
        blocks[code] = b;
    }
    std::vector<uint8_t> bytes() const {
        std::vector<uint8_t> out;
        wfontencode(blocks.data(), out);
        return out;
    }
};

uint16_t le16(const std::vector<uint8_t>& f, size_t at) { return uint16_t(f[at] | (f[at + 1] << 8)); }

TEST_F(WText, BuiltInGlyphDrawsItsCellInEachTransparencyMode) {
    const std::vector<std::string> a = {
        "..11....", ".1111...", "11..11..", "11..11..", "111111..", "11..11..", "11..11..", "........",
    };
    struct mode_case {
        int16_t trans;
        char glyph, background;  // what the cell shows over colour 7
    };
    const mode_case modes[] = {{0, '1', '7'}, {1, '7', '2'}, {2, '1', '2'}, {5, '1', '2'}};
    for (const mode_case& m : modes) {
        geom_surface s(8, 8, 7);
        wtexttransparent(m.trans);
        EXPECT_EQ(woutchar('A', 0, 0, nullptr), 8);
        std::vector<std::string> want = a;
        for (auto& row : want)
            for (char& c : row) c = c == '1' ? m.glyph : m.background;
        EXPECT_EQ(geom_art(), want) << "trans " << m.trans;
    }
}

TEST_F(WText, BuiltInSetIsPrintable) {
    // Every printable code but the space has pixels, and no two look alike.
    for (int c = 33; c < 127; c++) {
        int lit = 0;
        for (int r = 0; r < 8; r++) lit += wfont8x8[c][r] != 0;
        EXPECT_GT(lit, 0) << "code " << c;
        for (int d = 33; d < c; d++) EXPECT_NE(0, memcmp(wfont8x8[c], wfont8x8[d], 8)) << c << " vs " << d;
    }
    for (int r = 0; r < 8; r++) EXPECT_EQ(wfont8x8[32][r], 0);
    // Codes 128-255 show one placeholder glyph and still advance by 8;
    // codes outside 0-255 draw nothing.
    geom_surface s(8, 8, 0);
    EXPECT_EQ(woutchar(200, 0, 0, nullptr), 8);
    for (int r = 0; r < 8; r++)
        for (int c = 0; c < 8; c++) EXPECT_EQ(wgetpixel(int16_t(c), int16_t(r)), (wfont8x8_unknown[r] & (0x80 >> c)) ? 1 : 2);
    wcls(0);
    EXPECT_EQ(woutchar(256, 0, 0, nullptr), 0);
    EXPECT_EQ(woutchar(-1, 0, 0, nullptr), 0);
    EXPECT_EQ(geom_art(), std::vector<std::string>(8, "........"));
}

// Clipped drawing must equal unclipped drawing cut to the clip rectangle.
void expect_clipped_equals_cut(wfont font, int code) {
    const int16_t W = 40, H = 40, cx1 = 12, cy1 = 10, cx2 = 27, cy2 = 25;
    for (int16_t y = 0; y <= 32; y += 1)
        for (int16_t x = 0; x <= 32; x += 1) {
            block full = wallocblock(W, H);
            wsetscreen(full);
            wcls(7);
            const int16_t adv = woutchar(int16_t(code), x, y, font);
            block clipped = wallocblock(W, H);
            wsetscreen(clipped);
            wcls(7);
            wclip(cx1, cy1, cx2, cy2);
            EXPECT_EQ(woutchar(int16_t(code), x, y, font), adv);
            wnormscreen();
            for (int py = 0; py < H; py++)
                for (int px = 0; px < W; px++) {
                    const bool in = px >= cx1 && px <= cx2 && py >= cy1 && py <= cy2;
                    const uint8_t want = in ? wblockpixels(full)[py * W + px] : 7;
                    ASSERT_EQ(wblockpixels(clipped)[py * W + px], want)
                        << "char " << code << " at " << x << "," << y << " pixel " << px << "," << py;
                }
            wfreeblock(full);
            wfreeblock(clipped);
        }
}

TEST_F(WText, ClippingOnAllFourSides) {
    expect_clipped_equals_cut(nullptr, 'W');
    expect_clipped_equals_cut(nullptr, 0x1B);  // the full block shows every cell
    test_font tf;
    tf.set('w', {"##########.#", "#.........##", "#..........#", "#..........#", "#..........#", "#..........#",
                 "#..........#", "#..........#", "#..........#", "############"});
    std::vector<uint8_t> bytes = tf.bytes();
    wfont f = wfontfrommemory(bytes.data(), bytes.size());
    ASSERT_NE(f, nullptr);
    expect_clipped_equals_cut(f, 'w');
    wfreefont(f);

    // The two cases as stated: four leftmost columns at the right edge, the
    // columns from 2 on at the left edge.
    geom_surface s(24, 8, 0);
    wclip(4, 0, 19, 7);
    EXPECT_EQ(woutchar(0x1B, 16, 0, nullptr), 8);  // x = bx - 3
    EXPECT_EQ(woutchar(0x1B, 2, 0, nullptr), 8);   // x = tx - 2
    EXPECT_EQ(geom_art()[0], "....111111......1111....");
}

TEST_F(WText, StringsAdvanceThePenAndMeasureTheSame) {
    geom_surface s(64, 16, 0);
    wouttextxy(10, 4, nullptr, "AB");
    EXPECT_EQ(xc, 26);
    EXPECT_EQ(wgettextwidth("ABC", nullptr), 24);
    EXPECT_EQ(wgettextheight("", nullptr), 8);
    EXPECT_EQ(wgettextheight("ABC", nullptr), 8);

    test_font tf;
    tf.set('a', {"###", "#.#", "###"});
    tf.set('b', {"#########.##", "#..........#"});
    tf.set('c', {"#"});
    std::vector<uint8_t> bytes = tf.bytes();
    wfont f = wfontfrommemory(bytes.data(), bytes.size());
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(wgettextwidth("abc", f), 3 + 12 + 1);
    EXPECT_EQ(wgettextwidth("azc", f), 4);  // 'z' has no glyph: width 0
    EXPECT_EQ(wgettextheight("abc", f), 3);
    EXPECT_EQ(wgettextheight("", f), 0);
    wouttextxy(5, 2, f, "abc");
    EXPECT_EQ(xc, 5 + wgettextwidth("abc", f));
    wfreefont(f);
}

TEST_F(WText, GridModePlacesBuiltInTextOnCells) {
    wtextgrid(5);
    EXPECT_EQ(grid, 1);
    geom_surface s(40, 16, 0);
    wtexttransparent(0);
    wouttextxy(2, 1, nullptr, "||");  // cells (1,1) and (2,1)
    EXPECT_EQ(xc, 2);                 // the pen does not move in grid mode
    for (int y = 0; y < 16; y++)
        for (int x = 0; x < 40; x++) {
            const bool bar = y >= 8 && y < 15 && (x == 10 || x == 11 || x == 18 || x == 19);
            ASSERT_EQ(wgetpixel(int16_t(x), int16_t(y)), bar ? 1 : 0) << x << "," << y;
        }
    wtextgrid(0);
    EXPECT_EQ(grid, 0);
}

TEST_F(WText, FormattedTextIsBoundedBy252Bytes) {
    geom_surface s(8, 8, 0);
    zepprintf(0, 0, nullptr, "%d-%s", 42, "x");
    EXPECT_EQ(xc, 32);
    std::string big(600, 'A');
    zepprintf(0, 0, nullptr, "%s", big.c_str());
    EXPECT_EQ(xc, 251 * 8);
}

TEST_F(WText, FontGlyphRowsTakeWholeBytesAndRoundTrip) {
    test_font tf;
    const std::vector<std::string> twelve = {"#..........#", ".##########.", "#.#.#.#.#.#."};
    const std::vector<std::string> nine = {"#.......#", ".#######."};
    const std::vector<std::string> eight = {"#......#", "########", ".#....#."};
    tf.set('A', twelve);
    tf.set('B', nine);
    tf.set('C', eight);
    std::vector<uint8_t> bytes = tf.bytes();
    const uint16_t table = le16(bytes, WFONT_TABLE_FIELD);
    auto record = [&](int code) { return size_t(le16(bytes, table + code * 2)); };
    EXPECT_EQ(record('B') - record('A'), 4u + 3 * 2);
    EXPECT_EQ(record('C') - record('B'), 4u + 2 * 2);
    EXPECT_EQ(record('D') - record('C'), 4u + 3 * 1);
    EXPECT_EQ(0, memcmp(bytes.data(), "ZEP Font File  ", 15));
    // Bits beyond the width are 0.
    EXPECT_EQ(bytes[record('A') + 4], 0x80);
    EXPECT_EQ(bytes[record('A') + 5], 0x10);

    wfont f = wfontfrommemory(bytes.data(), bytes.size());
    ASSERT_NE(f, nullptr);
    const std::vector<std::string>* glyphs[] = {&twelve, &nine, &eight};
    for (int k = 0; k < 3; k++) {
        geom_surface s(16, 4, 0);
        wtexttransparent(0);
        EXPECT_EQ(woutchar(int16_t('A' + k), 0, 0, f), int16_t((*glyphs[k])[0].size()));
        const std::vector<std::string> art = geom_art();
        for (size_t y = 0; y < glyphs[k]->size(); y++)
            for (size_t x = 0; x < 16; x++) {
                const bool on = x < (*glyphs[k])[y].size() && (*glyphs[k])[y][x] == '#';
                EXPECT_EQ(art[y][x], on ? '1' : '.') << char('A' + k) << " " << x << "," << y;
            }
    }
    // Codes 128 and up draw nothing with a font.
    geom_surface s(8, 8, 0);
    EXPECT_EQ(woutchar(200, 0, 0, f), 0);
    EXPECT_EQ(geom_art(), std::vector<std::string>(8, "........"));
    wfreefont(f);
}

TEST_F(WText, FontWriterLayout) {
    test_font empty;
    std::vector<uint8_t> bytes = empty.bytes();
    EXPECT_EQ(bytes.size(), 785u);
    EXPECT_EQ(le16(bytes, WFONT_TABLE_FIELD), 529);
    for (int c = 0; c < 128; c++) {
        EXPECT_EQ(le16(bytes, 529 + c * 2), 17 + c * 4);
        EXPECT_EQ(le16(bytes, 17 + c * 4), 0);
        EXPECT_EQ(le16(bytes, 19 + c * 4), 0);
    }
    // A sprite larger than 64x64 keeps its top-left 64x64; colour 0 only
    // gives a glyph of its size with no bits.
    test_font tf;
    block big = wallocblock(100, 80);
    for (int y = 0; y < 80; y++)
        for (int x = 0; x < 100; x++) wblockpixels(big)[y * 100 + x] = uint8_t((x == 63 && y == 63) || x == 64 || y == 64);
    tf.blocks[0] = big;
    tf.blocks[1] = wallocblock(10, 3);
    bytes = tf.bytes();
    EXPECT_EQ(le16(bytes, 17), 64);
    EXPECT_EQ(le16(bytes, 19), 64);
    const size_t rec0 = 17, rec1 = rec0 + 4 + 64 * 8;
    for (size_t i = rec0 + 4; i < rec1; i++) EXPECT_EQ(bytes[i], i == rec1 - 1 ? 0x01 : 0) << i;
    EXPECT_EQ(le16(bytes, rec1), 10);
    EXPECT_EQ(le16(bytes, rec1 + 2), 3);
    for (size_t i = rec1 + 4; i < rec1 + 10; i++) EXPECT_EQ(bytes[i], 0);

    zep_temp_dir dir;
    ASSERT_EQ(wsavefont(dir.file("t.wfn").c_str(), tf.blocks.data()), 1);
    EXPECT_EQ(zep_test_read(dir.file("t.wfn")), bytes);
    EXPECT_EQ(wsavefont(dir.file("none/t.wfn").c_str(), tf.blocks.data()), 0);
}

TEST_F(WText, LoadsFontsFromFilesAndTheLibrary) {
    zep_temp_dir dir;
    test_font tf;
    tf.set('x', {"#.#", ".#.", "#.#"});
    const std::vector<uint8_t> bytes = tf.bytes();
    zep_test_write(dir.file("x.wfn"), bytes);
    wfont f = wloadfont(dir.file("x.wfn").c_str());
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(0, memcmp(f, bytes.data(), bytes.size()));
    EXPECT_EQ(wgettextwidth("xx", f), 6);
    wfreefont(f);
    EXPECT_EQ(wloadfont(dir.file("missing.wfn").c_str()), nullptr);

    zep_test_write(dir.file("fonts.dat"), make_library({{"little.wfn", bytes}}));
    setlib(dir.file("fonts.dat").c_str());
    setpassword("");
    f = wloadfont("little.wfn");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(0, memcmp(f, bytes.data(), bytes.size()));
    wfreefont(f);
    // A library file that cannot be opened is an ordinary failure here.
    ASSERT_EQ(unlink(dir.file("fonts.dat").c_str()), 0);
    EXPECT_EQ(wloadfont("little.wfn"), nullptr);
    closelibr();
}

TEST_F(WText, HostileFontFilesFailCleanly) {
    test_font tf;
    tf.set('a', {"####", "#..#"});
    tf.set('b', {"#"});
    const std::vector<uint8_t> good = tf.bytes();
    ASSERT_EQ(wfontvalid(good.data(), good.size()), 1);
    const uint16_t table = le16(good, WFONT_TABLE_FIELD);
    const size_t rec_a = le16(good, table + 'a' * 2);

    struct bad_case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<bad_case> cases;
    auto patched = [&](size_t at, uint16_t v) {
        std::vector<uint8_t> b = good;
        b[at] = uint8_t(v);
        b[at + 1] = uint8_t(v >> 8);
        return b;
    };
    cases.push_back({"empty", {}});
    cases.push_back({"signature only", std::vector<uint8_t>(good.begin(), good.begin() + 15)});
    cases.push_back({"table past the end", patched(WFONT_TABLE_FIELD, uint16_t(good.size() - 255))});
    cases.push_back({"table at 0xFFFF", patched(WFONT_TABLE_FIELD, 0xFFFF)});
    cases.push_back({"glyph offset past the end", patched(table + 'a' * 2, uint16_t(good.size() - 3))});
    cases.push_back({"glyph offset negative as signed", patched(table + 'b' * 2, 0x8000)});
    cases.push_back({"glyph wider than 64", patched(rec_a, 65)});
    cases.push_back({"glyph taller than 64", patched(rec_a + 2, 65)});
    {
        // A last record appended after the table whose rows run one byte short.
        std::vector<uint8_t> b = patched(table + 127 * 2, uint16_t(good.size()));
        const uint8_t tail[] = {8, 0, 3, 0, 0xFF, 0xFF, 0xFF};
        b.insert(b.end(), tail, tail + sizeof tail);
        EXPECT_EQ(wfontvalid(b.data(), b.size()), 1);  // all three rows there
        b.pop_back();
        cases.push_back({"rows past the end", b});
    }
    for (size_t n = 0; n < good.size(); n += 37)
        cases.push_back({"truncated", std::vector<uint8_t>(good.begin(), good.begin() + long(n))});
    zep_temp_dir dir;
    for (const bad_case& c : cases) {
        EXPECT_EQ(wfontvalid(c.bytes.data(), c.bytes.size()), 0) << c.what;
        EXPECT_EQ(wfontfrommemory(c.bytes.data(), c.bytes.size()), nullptr) << c.what;
        zep_test_write(dir.file("bad.wfn"), c.bytes);
        EXPECT_EQ(wloadfont(dir.file("bad.wfn").c_str()), nullptr) << c.what;
    }

    // Random damage: whatever is accepted can be drawn and measured in full.
    std::mt19937 rng(7);
    geom_surface s(80, 80, 0);
    std::string all;
    for (int c = 1; c < 128; c++) all += char(c);
    int accepted = 0;
    for (int round = 0; round < 400; round++) {
        std::vector<uint8_t> b = good;
        for (int k = 0; k < 4; k++) b[rng() % b.size()] = uint8_t(rng());
        b.resize(b.size() - rng() % 3);
        wfont f = wfontfrommemory(b.data(), b.size());
        if (!f) continue;
        accepted++;
        for (int c = 0; c < 128; c++) woutchar(int16_t(c), 3, 3, f);
        wgettextwidth(all.c_str(), f);
        wgettextheight(all.c_str(), f);
        wfreefont(f);
    }
    EXPECT_GT(accepted, 0);
}

TEST_F(WText, CursorBlinkLeavesThePictureAsItWas) {
    struct cursor_case {
        int16_t x, y, start, end;
    };
    const cursor_case cases[] = {
        {10, 10, 0, 0}, {10, 10, 6, 7}, {10, 10, 0, 7}, {314, 195, 0, 7},  // at the surface's corner
        {-4, -3, 0, 7},  {10, 10, 9, 2},                                    // bar rows outside the grab
    };
    for (const cursor_case& c : cases) {
        vga256();
        for (int i = 0; i < 64000; i++) zep_screen[i] = uint8_t(i * 13);
        const std::vector<uint8_t> before(zep_screen, zep_screen + 64000);
        xc = c.x;
        yc = c.y;
        wsetcursor(c.start, c.end);
        wsetcolor(1);
        wflashcursor();
        EXPECT_EQ(0, memcmp(before.data(), zep_screen, 64000)) << c.x << "," << c.y;
    }
}

TEST_F(WText, FontSampleShot) {
    // All 128 codes in a 16x8 grid, a line of text and the placeholder, for
    // looking at.
    uint8_t pal[768] = {0};
    wsetrgb(1, 63, 63, 63, pal);
    wsetrgb(2, 0, 0, 24, pal);
    wsetrgb(3, 63, 50, 10, pal);
    wsetpalette(0, 255, pal);
    wcls(0);
    wtexttransparent(2);
    for (int c = 0; c < 128; c++) {
        wtextcolor(1);
        wtextbackground(2);
        woutchar(int16_t(c), int16_t(8 + (c % 16) * 12), int16_t(8 + (c / 16) * 12), nullptr);
    }
    wtexttransparent(0);
    wtextcolor(3);
    wouttextxy(8, 112, nullptr, "The quick brown fox jumps over");
    wouttextxy(8, 122, nullptr, "the lazy dog. 0123456789 (ok)?");
    wouttextxy(8, 132, nullptr, "SPRITE EDITOR: Save, Load, Quit");
    wouttextxy(8, 142, nullptr, "{[<gjpqy>]} @#$%^&*_+-=|\\/~`'\"");
    wtextcolor(1);
    wouttextxy(8, 156, nullptr, "Free memory:1234k  Slot 0017");
    const std::string unknown(3, char(0xE9));
    wouttextxy(8, 170, nullptr, ("caf" + unknown).c_str());
    EXPECT_TRUE(zep_test_save_png(std::string(ZEP_BUILD_DIR) + "/wtext_font_sample.png"));
}

}  // namespace
