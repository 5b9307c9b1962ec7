// Truecolour PNGs into sprite sets and pictures: exact colours, alpha,
// --nearest, and the refusal that names the colours missing.
#include <png.h>

#include "tests/zeptool/zt_fixtures.h"
#include "toolkit/formats/wpcx.h"

namespace {

void write_rgba(const std::string& path, const zt_bytes& rgba, int w, int h) {
    zt_write_simple_png(path, PNG_FORMAT_RGBA, rgba, w, h);
}

// A palette whose entry i is grey 4i (6-bit i, 8-bit i << 2 | i >> 4) for
// i < 64, with entry 5 black like entry 0; the rest black.
zt_bytes grey_palette() {
    zt_bytes p(768, 0);
    for (int i = 0; i < 64; i++) memset(&p[size_t(i) * 3], i, 3);
    memset(&p[15], 0, 3);
    return p;
}

uint8_t grey8(int i) { return uint8_t(i << 2 | i >> 4); }

TEST(ZeptoolTruecolour, PixelsTakeTheirPaletteIndicesOrAreRefusedByName) {
    const uint8_t g10 = grey8(10), g63 = grey8(63);
    struct {
        const char* what;
        zt_bytes rgba;  // four pixels
        std::vector<std::string> extra;
        bool sprite;         // import (colour 0 kept for transparency) or convert
        zt_bytes want;       // indices, or empty for a refusal
        const char* message;
    } cases[] = {
        {"exact colours, low alpha to 0",
         {g10, g10, g10, 255, g63, g63, g63, 128, 9, 9, 9, 127, 200, 0, 0, 0}, {}, true, {10, 63, 0, 0}, ""},
        {"an opaque colour of entry 0 takes another entry in a sprite",
         {0, 0, 0, 255, g10, g10, g10, 255, 0, 0, 0, 0, 0, 0, 0, 255}, {}, true, {5, 10, 0, 5}, ""},
        {"and entry 0 in a picture",
         {0, 0, 0, 255, g10, g10, g10, 255, 0, 0, 0, 0, 0, 0, 0, 255}, {}, false, {0, 10, 0, 0}, ""},
        {"a colour off the palette is refused by name",
         {41, 41, 41, 255, g10, g10, g10, 255, 1, 2, 3, 255, 41, 41, 41, 200}, {}, true, {},
         "2 colours are not in the palette (#292929, #010203); give the palette with --palette, or --nearest"},
        {"--nearest takes the nearest after cutting to 6 bits",
         {41, 41, 41, 255, g10, g10, g10, 255, 1, 2, 3, 255, 255, 250, 255, 255}, {"--nearest"}, true, {10, 10, 5, 63},
         ""},
        {"--nearest in a picture may take entry 0",
         {1, 2, 3, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {"--nearest"}, false, {0, 0, 0, 0}, ""},
    };
    for (auto& c : cases) {
        zep_temp_dir d;
        zep_test_write(d.file("grey.pal"), grey_palette());
        write_rgba(d.file("0007.png"), c.rgba, 4, 1);
        std::vector<std::string> args = c.sprite
                                            ? std::vector<std::string>{"import", "o.spr", "0007.png", "--palette", "grey.pal"}
                                            : std::vector<std::string>{"convert", "0007.png", "o.pcx", "--palette", "grey.pal"};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        auto r = zt_run(d, args);
        if (c.want.empty()) {
            EXPECT_EQ(r.status, 1) << c.what;
            EXPECT_NE(r.errors.find(c.message), std::string::npos) << c.what << ": " << r.errors;
            continue;
        }
        ASSERT_EQ(r.status, 0) << c.what << ": " << r.errors;
        uint8_t pal[768];
        block b = nullptr;
        std::vector<block> set(ZT_SLOTS, nullptr);
        if (c.sprite) {
            ASSERT_EQ(wloadsprites(pal, d.file("o.spr").c_str(), set.data(), 0, SPRITE_LAST_SLOT), 0) << c.what;
            b = set[7];
        } else {
            b = wloadpcx(d.file("o.pcx").c_str(), pal);
        }
        ASSERT_TRUE(b) << c.what;
        EXPECT_EQ(zt_bytes(wblockpixels(b), wblockpixels(b) + 4), c.want) << c.what;
        EXPECT_EQ(zt_bytes(pal, pal + 768), grey_palette()) << c.what;
        if (c.sprite) wfreesprites(set.data(), 0, SPRITE_LAST_SLOT);
        else wfreeblock(b);
    }
}

TEST(ZeptoolTruecolour, ARefusalCountsEveryMissingColourAndNamesTheFirstFive) {
    zep_temp_dir d;
    zt_bytes rgba;
    for (int i = 0; i < 9; i++) rgba.insert(rgba.end(), {uint8_t(1 + i), 0, 0, 255});
    write_rgba(d.file("many.png"), rgba, 9, 1);
    auto r = zt_run(d, {"convert", "many.png", "x.pcx"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.errors.find("many.png: 9 colours are not in the palette (#010000, #020000, #030000, #040000, #050000, ...)"),
              std::string::npos)
        << r.errors;
    EXPECT_FALSE(std::ifstream(d.file("x.pcx")).good());
}

TEST(ZeptoolTruecolour, ASheetMadeTruecolourByAnotherProgramComesBackByteIdentical) {
    ZT_NEED_PILLOW();
    zep_temp_dir d;
    zt_write_set(d.file("set.spr"), zt_test_palette(),
                 {{1, zt_sprite(5, 4, 1)}, {2, zt_sprite(16, 9, 2)}, {30, zt_sprite(3, 3, 3)}});
    ASSERT_EQ(zt_run(d, {"export", "set.spr", "s.png", "--sheet", "--padding", "1"}).status, 0);
    auto r = zt_python(d, "from PIL import Image\n"
                          "im = Image.open('s.png').convert('RGBA')\n"
                          "im.save('s.png')\n"
                          "assert Image.open('s.png').mode == 'RGBA'\n");
    ASSERT_EQ(r.status, 0) << r.errors;
    r = zt_run(d, {"import", "back.spr", "--sheet", "s.png", "--palette", "set.spr"});
    ASSERT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(zep_test_read(d.file("back.spr")), zep_test_read(d.file("set.spr")));
}

}  // namespace
