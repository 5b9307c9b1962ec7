// zeptool export, import, remap and font: sprite sets to PNGs and back,
// to another palette, and to font files.
#include "tests/zeptool/zt_fixtures.h"
#include "toolkit/wpal.h"
#include "toolkit/wtext.h"
#include "tools/zeptool/ztpng.h"

namespace {

// Sprites of many sizes with gaps between them, up to the last slot.
void write_mixed_set(const std::string& path) {
    zt_write_set(path, zt_test_palette(),
                 {{0, zt_sprite(1, 1, 5)},
                  {1, zt_sprite(3, 2, 9)},
                  {7, zt_sprite(16, 16, 1)},
                  {8, zt_sprite(64, 64, 2)},
                  {300, zt_sprite(10, 40, 3)},
                  {2000, zt_sprite(5, 7, 4)}});
}

zt_png_image decode(const std::string& path) {
    zt_png_image img;
    std::string err;
    zt_bytes png = zep_test_read(path);
    EXPECT_TRUE(zt_png_decode(png.data(), png.size(), img, err)) << path << ": " << err;
    return img;
}

TEST(ZeptoolSets, SetThroughPngsAndBackIsByteIdentical) {
    struct {
        std::vector<std::string> out, in;
    } cases[] = {
        {{"export", "set.spr", "dir"}, {"import", "back.spr", "dir/0000.png", "dir/0001.png", "dir/0007.png",
                                        "dir/0008.png", "dir/0300.png", "dir/2000.png"}},
        {{"export", "set.spr", "sheet.png", "--sheet"}, {"import", "back.spr", "--sheet", "sheet.png"}},
        {{"export", "set.spr", "sheet.png", "--sheet", "--columns", "2", "--padding", "3"},
         {"import", "back.spr", "--sheet", "sheet.png"}},
        {{"export", "set.spr", "sheet.png", "--sheet", "--data-format", "array", "--margin", "2"},
         {"import", "back.spr", "--sheet", "sheet.png"}},
        {{"export", "set.spr", "sheet.png", "--sheet", "--data-format", "zep", "--padding", "1"},
         {"import", "back.spr", "--sheet", "sheet.png"}},
        {{"export", "set.spr", "sheet.png", "--sheet", "--data-format", "zep", "--margin", "3", "--cell", "64x70"},
         {"import", "back.spr", "--sheet", "sheet.png"}},
        {{"export", "set.spr", "dir", "--name-format", "%d.png"},
         {"import", "back.spr", "dir/0.png", "dir/1.png", "dir/7.png", "dir/8.png", "dir/300.png", "dir/2000.png"}},
    };
    for (auto& c : cases) {
        zep_temp_dir d;
        write_mixed_set(d.file("set.spr"));
        auto r = zt_run(d, c.out);
        ASSERT_EQ(r.status, 0) << r.errors;
        EXPECT_EQ(r.output + r.errors, "");
        r = zt_run(d, c.in);
        ASSERT_EQ(r.status, 0) << r.errors;
        std::string what;
        for (auto& a : c.out) what += a + " ";
        EXPECT_EQ(zep_test_read(d.file("back.spr")), zep_test_read(d.file("set.spr"))) << what;
    }
}

TEST(ZeptoolSets, ExportedPngsKeepThePaletteAndMakeColourZeroTransparent) {
    zep_temp_dir d;
    write_mixed_set(d.file("set.spr"));
    ASSERT_EQ(zt_run(d, {"export", "set.spr", "out", "--slots", "1-8"}).status, 0);
    EXPECT_FALSE(std::ifstream(d.file("out/0000.png")).good());
    EXPECT_FALSE(std::ifstream(d.file("out/0300.png")).good());
    zt_png_image img = decode(d.file("out/0001.png"));
    EXPECT_EQ(img.width, 3);
    EXPECT_EQ(img.height, 2);
    EXPECT_EQ(img.entries, 256);
    EXPECT_EQ(0, memcmp(img.pal, zt_test_palette().data(), 768));
    block s = zt_sprite(3, 2, 9);
    EXPECT_EQ(zt_bytes(img.pixels.begin(), img.pixels.end()), zt_bytes(wblockpixels(s), wblockpixels(s) + 6));
    wfreeblock(s);
    zt_bytes png = zep_test_read(d.file("out/0001.png"));
    const char trns[] = {0, 0, 0, 1, 't', 'R', 'N', 'S', 0};
    EXPECT_NE(std::search(png.begin(), png.end(), trns, trns + 9), png.end());

    // The sheet's description gives each slot's rectangle.
    ASSERT_EQ(zt_run(d, {"export", "set.spr", "s.png", "--sheet", "--columns", "3", "--padding", "1", "--data-format",
                         "zep"}).status,
              0);
    zt_bytes json = zep_test_read(d.file("s.json"));
    std::string text(json.begin(), json.end());
    EXPECT_NE(text.find("\"image\": \"s.png\""), std::string::npos) << text;
    EXPECT_NE(text.find("{\"slot\": 8, \"x\": 0, \"y\": 65, \"w\": 64, \"h\": 64}"), std::string::npos) << text;
    EXPECT_NE(text.find("{\"slot\": 2000, \"x\": 130, \"y\": 65, \"w\": 5, \"h\": 7}"), std::string::npos) << text;
    img = decode(d.file("s.png"));
    EXPECT_EQ(img.width, 3 * 64 + 2);
    EXPECT_EQ(img.height, 2 * 64 + 1);
}

TEST(ZeptoolSets, ImportCutsGridsAndNumbersSlots) {
    zep_temp_dir d;
    // A 2 x 2 grid of 4x3 cells, one pixel apart, starting at (2, 1); the
    // third cell is empty.
    const int w = 2 + 4 + 1 + 4, h = 1 + 3 + 1 + 3;
    std::vector<uint8_t> px(size_t(w * h), 0);
    const int cell[4][2] = {{2, 1}, {7, 1}, {2, 5}, {7, 5}};
    for (int c : {0, 1, 3})
        for (int y = 0; y < 3; y++)
            for (int x = 0; x < 4; x++) px[size_t((cell[c][1] + y) * w + cell[c][0] + x)] = uint8_t(10 * (c + 1) + x);
    zt_bytes pal = zt_test_palette(), png;
    std::string err;
    ASSERT_TRUE(zt_png_encode(px.data(), w, h, pal.data(), 256, false, png, err));
    zep_test_write(d.file("grid.png"), png);
    auto r = zt_run(d, {"import", "g.spr", "--sheet", "grid.png", "--cell", "4x3", "--spacing", "1", "--offset",
                        "2,1", "--first", "100"});
    ASSERT_EQ(r.status, 0) << r.errors;
    std::vector<block> set(ZT_SLOTS, nullptr);
    uint8_t got[768];
    ASSERT_EQ(wloadsprites(got, d.file("g.spr").c_str(), set.data(), 0, SPRITE_LAST_SLOT), 0);
    EXPECT_EQ(zt_bytes(got, got + 768), pal);
    for (int n = 0; n < ZT_SLOTS; n++) EXPECT_EQ(set[size_t(n)] != nullptr, n == 100 || n == 101 || n == 103) << n;
    ASSERT_TRUE(set[103]);
    EXPECT_EQ(wgetblockwidth(set[103]), 4);
    EXPECT_EQ(wgetblockheight(set[103]), 3);
    EXPECT_EQ(wblockpixels(set[103])[5], 41);  // row 1, column 1 of cell 3
    wfreesprites(set.data(), 0, SPRITE_LAST_SLOT);

    // Files named otherwise go in order from --first; without it they are refused.
    zep_test_write(d.file("a.png"), png);
    EXPECT_EQ(zt_run(d, {"import", "h.spr", "a.png"}).status, 1);
    ASSERT_EQ(zt_run(d, {"import", "h.spr", "a.png", "grid.png", "--first", "1999"}).status, 0);
    ASSERT_EQ(wloadsprites(got, d.file("h.spr").c_str(), set.data(), 0, SPRITE_LAST_SLOT), 0);
    EXPECT_TRUE(set[1999] && set[2000]);
    wfreesprites(set.data(), 0, SPRITE_LAST_SLOT);
    EXPECT_EQ(zt_run(d, {"import", "h.spr", "a.png", "grid.png", "--first", "2000"}).status, 1);
}

TEST(ZeptoolSets, ImportRemapsPicturesDrawnUnderAnotherPalette) {
    zep_temp_dir d;
    zt_bytes pal = zt_test_palette(), other(768, 0), png;
    // The second picture's colour 1 is the set's colour 77, its colour 2 the set's 200.
    memcpy(&other[3], &pal[77 * 3], 3);
    memcpy(&other[6], &pal[200 * 3], 3);
    const uint8_t px[] = {0, 1, 2, 1};
    std::string err;
    ASSERT_TRUE(zt_png_encode(px, 2, 2, pal.data(), 256, true, png, err));
    zep_test_write(d.file("0001.png"), png);
    ASSERT_TRUE(zt_png_encode(px, 2, 2, other.data(), 3, true, png, err));
    zep_test_write(d.file("0002.png"), png);
    ASSERT_EQ(zt_run(d, {"import", "s.spr", "0001.png", "0002.png"}).status, 0);
    std::vector<block> set(ZT_SLOTS, nullptr);
    uint8_t got[768];
    ASSERT_EQ(wloadsprites(got, d.file("s.spr").c_str(), set.data(), 0, SPRITE_LAST_SLOT), 0);
    ASSERT_TRUE(set[1] && set[2]);
    EXPECT_EQ(zt_bytes(wblockpixels(set[1]), wblockpixels(set[1]) + 4), (zt_bytes{0, 1, 2, 1}));
    EXPECT_EQ(zt_bytes(wblockpixels(set[2]), wblockpixels(set[2]) + 4), (zt_bytes{0, 77, 200, 77}));
    wfreesprites(set.data(), 0, SPRITE_LAST_SLOT);
}

TEST(ZeptoolSets, RemapMovesEverySpriteToTheNearestColourOfTheNewPalette) {
    zep_temp_dir d;
    const zt_bytes pal = zt_test_palette();
    zt_bytes reversed(768);
    for (int i = 0; i < 256; i++) memcpy(&reversed[size_t(i) * 3], &pal[size_t(255 - i) * 3], 3);
    zep_test_write(d.file("rev.pal"), reversed);
    write_mixed_set(d.file("set.spr"));
    auto r = zt_run(d, {"remap", "set.spr", "rev.pal", "set.spr"});
    ASSERT_EQ(r.status, 0) << r.errors;

    // The colours are all different, so colour p is found again at 255 - p.
    std::vector<block> before(ZT_SLOTS, nullptr), after(ZT_SLOTS, nullptr);
    uint8_t p0[768], p1[768];
    write_mixed_set(d.file("orig.spr"));
    ASSERT_EQ(wloadsprites(p0, d.file("orig.spr").c_str(), before.data(), 0, SPRITE_LAST_SLOT), 0);
    ASSERT_EQ(wloadsprites(p1, d.file("set.spr").c_str(), after.data(), 0, SPRITE_LAST_SLOT), 0);
    EXPECT_EQ(zt_bytes(p1, p1 + 768), reversed);
    for (int n = 0; n < ZT_SLOTS; n++) {
        ASSERT_EQ(before[size_t(n)] != nullptr, after[size_t(n)] != nullptr) << n;
        if (!before[size_t(n)]) continue;
        size_t count = size_t(wgetblockwidth(before[size_t(n)])) * size_t(wgetblockheight(before[size_t(n)]));
        for (size_t i = 0; i < count; i++)
            ASSERT_EQ(wblockpixels(after[size_t(n)])[i], 255 - wblockpixels(before[size_t(n)])[i]) << n << " " << i;
    }
    wfreesprites(before.data(), 0, SPRITE_LAST_SLOT);
    wfreesprites(after.data(), 0, SPRITE_LAST_SLOT);
}

// Builds the glyph record the conversion must write for a sprite.
void glyph_record(zt_bytes& out, block b) {
    int w = b ? std::min<int>(wgetblockwidth(b), 64) : 0, h = b ? std::min<int>(wgetblockheight(b), 64) : 0;
    out.insert(out.end(), {uint8_t(w), uint8_t(w >> 8), uint8_t(h), uint8_t(h >> 8)});
    for (int y = 0; y < h; y++)
        for (int x0 = 0; x0 < w; x0 += 8) {
            uint8_t bits = 0;
            for (int x = x0; x < x0 + 8 && x < w; x++)
                if (wblockpixels(b)[y * wgetblockwidth(b) + x]) bits = uint8_t(bits | 0x80 >> (x - x0));
            out.push_back(bits);
        }
}

TEST(ZeptoolSets, FontFromSlotsZeroTo127AndItsSheet) {
    zep_temp_dir d;
    // An empty set gives 785 bytes with the table at 529.
    zt_write_set(d.file("empty.spr"), zt_test_palette(), {});
    ASSERT_EQ(zt_run(d, {"font", "empty.spr", "empty.wfn"}).status, 0);
    zt_bytes f = zep_test_read(d.file("empty.wfn"));
    ASSERT_EQ(f.size(), 785u);
    EXPECT_EQ(std::string(f.begin(), f.begin() + 15), "ZEP Font File  ");
    EXPECT_EQ(f[15] | f[16] << 8, 529);

    std::map<int, block> slots = {{0, zt_sprite(10, 3, 1)}, {65, zt_sprite(100, 80, 2)}, {127, zt_sprite(8, 8, 3)},
                                  {128, zt_sprite(4, 4, 4)}};
    // A sprite drawn only in colour 0 keeps its size with no bits set.
    block blank = wallocblock(5, 2);
    slots[66] = blank;
    zt_bytes expect = {'Z', 'E', 'P', ' ', 'F', 'o', 'n', 't', ' ', 'F', 'i', 'l', 'e', ' ', ' ', 0, 0};
    std::vector<uint16_t> offsets;
    for (int c = 0; c < 128; c++) {
        offsets.push_back(uint16_t(expect.size()));
        glyph_record(expect, slots.count(c) ? slots[c] : nullptr);
    }
    expect[15] = uint8_t(expect.size());
    expect[16] = uint8_t(expect.size() >> 8);
    for (uint16_t o : offsets) expect.insert(expect.end(), {uint8_t(o), uint8_t(o >> 8)});
    EXPECT_EQ(expect.size() - 17 - 256, 4u * 128 + 3 * 2 + 64 * 8 + 8 + 2);
    zt_write_set(d.file("font.spr"), zt_test_palette(), slots);
    ASSERT_EQ(zt_run(d, {"font", "font.spr", "f.wfn"}).status, 0);
    EXPECT_EQ(zep_test_read(d.file("f.wfn")), expect);

    // The sheet: 16 x 8 cells of the largest glyph (64x64) a pixel apart.
    ASSERT_EQ(zt_run(d, {"font", "f.wfn", "f.png"}).status, 0);
    zt_png_image img = decode(d.file("f.png"));
    EXPECT_EQ(img.width, 16 * 65 + 1);
    EXPECT_EQ(img.height, 8 * 65 + 1);
    EXPECT_EQ(img.entries, 3);
    block s = zt_sprite(10, 3, 1);
    for (int x = 0; x < 10; x++) EXPECT_EQ(img.pixels[size_t(1 * img.width + 1 + x)], wblockpixels(s)[x] ? 1 : 2);
    EXPECT_EQ(img.pixels[size_t(1 * img.width + 1 + 10)], 0);
    wfreeblock(s);
    // Character 66, the blank 5x2 glyph, in row 4, column 2.
    EXPECT_EQ(img.pixels[size_t((1 + 4 * 65) * img.width + 1 + 2 * 65)], 2);
}

}  // namespace
