// zeptool convert: pictures through PNG and back, palettes, refused inputs.
#include <png.h>

#include "tests/zeptool/zt_fixtures.h"
#include "toolkit/formats/wblock.h"
#include "toolkit/formats/wcel.h"
#include "toolkit/formats/wpcx.h"
#include "toolkit/formats/wpictures.h"
#include "tools/zeptool/ztpng.h"

namespace {

// A picture with runs, single pixels, indices from 0 to 255 and odd sides.
block test_picture(int w = 37, int h = 23) {
    block b = wallocblock(int16_t(w), int16_t(h));
    uint8_t* p = wblockpixels(b);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) p[y * w + x] = uint8_t(x < 9 ? y * 11 : (x * 7 + y * 31) & 255);
    return b;
}

// The data of the first chunk of that type in a PNG file.
zt_bytes png_chunk(const zt_bytes& png, const char* type) {
    for (size_t at = 8; at + 12 <= png.size();) {
        size_t len = size_t(png[at]) << 24 | size_t(png[at + 1]) << 16 | size_t(png[at + 2]) << 8 | png[at + 3];
        if (!memcmp(&png[at + 4], type, 4) && at + 8 + len <= png.size())
            return zt_bytes(png.begin() + long(at + 8), png.begin() + long(at + 8 + len));
        at += 12 + len;
    }
    return {};
}

zt_bytes scaled(const zt_bytes& pal6) {
    zt_bytes out;
    for (uint8_t c : pal6) out.push_back(uint8_t(c << 2 | c >> 4));
    return out;
}

TEST(ZeptoolConvert, PictureThroughPngAndBackIsByteIdentical) {
    zep_temp_dir d;
    const zt_bytes pal = zt_test_palette();
    for (const char* ext : {"blk", "pak", "pcx", "cel", "bmp", "lbm"}) {
        SCOPED_TRACE(ext);
        const std::string name = std::string("pic.") + ext, back = std::string("back.") + ext;
        block b = test_picture();
        ASSERT_EQ(zep_picture_format_for(name.c_str())->save(d.file(name).c_str(), b, pal.data()), 0);
        auto r = zt_run(d, {"convert", name, "pic.png"});
        ASSERT_EQ(r.status, 0) << r.errors;
        EXPECT_EQ(r.output + r.errors, "");
        ASSERT_EQ(zt_run(d, {"convert", "pic.png", back}).status, 0);
        EXPECT_EQ(zep_test_read(d.file(back)), zep_test_read(d.file(name)));

        zt_png_image img;
        std::string err;
        zt_bytes png = zep_test_read(d.file("pic.png"));
        ASSERT_TRUE(zt_png_decode(png.data(), png.size(), img, err)) << err;
        EXPECT_EQ(0, memcmp(img.pixels.data(), wblockpixels(b), img.pixels.size()));
        wfreeblock(b);
    }
}

TEST(ZeptoolConvert, PngKeepsEveryPaletteEntryInOrderScaledToEightBits) {
    zep_temp_dir d;
    zt_bytes pal = zt_test_palette();
    // Repeated colours must not be merged: indices 10 and 20 stay apart.
    memcpy(&pal[20 * 3], &pal[10 * 3], 3);
    pal[255 * 3] = 63;
    block b = test_picture();
    ASSERT_EQ(wsavepcx(d.file("p.pcx").c_str(), b, pal.data()), 0);
    ASSERT_EQ(zt_run(d, {"convert", "p.pcx", "p.png"}).status, 0);
    zt_bytes png = zep_test_read(d.file("p.png"));
    EXPECT_EQ(png_chunk(png, "PLTE"), scaled(pal));
    EXPECT_EQ(png_chunk(png, "PLTE")[255 * 3], 255);  // 63 -> 255: the full range
    EXPECT_TRUE(png_chunk(png, "tRNS").empty());      // a picture is opaque
    zt_png_image img;
    std::string err;
    ASSERT_TRUE(zt_png_decode(png.data(), png.size(), img, err));
    EXPECT_EQ(0, memcmp(img.pixels.data(), wblockpixels(b), img.pixels.size()));
    EXPECT_EQ(0, memcmp(img.pal, pal.data(), 768));
    wfreeblock(b);
}

TEST(ZeptoolConvert, PicturesWithoutPaletteTakeTheOptionOrTheEditorPalette) {
    zep_temp_dir d;
    block b = test_picture();
    ASSERT_EQ(wsaveblock(d.file("p.blk").c_str(), b), 0);
    wfreeblock(b);
    zt_bytes pal = zt_test_palette();
    zep_test_write(d.file("my.pal"), pal);
    ASSERT_EQ(zt_run(d, {"convert", "p.blk", "given.png", "--palette", "my.pal"}).status, 0);
    EXPECT_EQ(png_chunk(zep_test_read(d.file("given.png")), "PLTE"), scaled(pal));

    ASSERT_EQ(zt_run(d, {"convert", "p.blk", "default.png"}).status, 0);
    zt_bytes plte = png_chunk(zep_test_read(d.file("default.png")), "PLTE");
    ASSERT_EQ(plte.size(), 768u);
    EXPECT_EQ(zt_bytes(plte.begin(), plte.begin() + 6), (zt_bytes{0, 0, 0, 255, 255, 255}));
    // The interface greys of 253-255, (60,60,60), (45,45,45), (30,30,30) widened.
    EXPECT_EQ(zt_bytes(plte.begin() + 253 * 3, plte.end()), (zt_bytes{243, 243, 243, 182, 182, 182, 121, 121, 121}));
    // The same palette as the editor's own file, when the build has made it.
    zt_bytes editor = zep_test_read(std::string(ZEP_BUILD_DIR) + "/editor/default.pal");
    if (editor.size() == 768) {
        EXPECT_EQ(plte, scaled(editor));
    }

    // With a picture that has a palette, the option replaces it.
    block c = test_picture();
    ASSERT_EQ(wsavecel(d.file("p.cel").c_str(), c, zt_bytes(768, 5).data()), 0);
    wfreeblock(c);
    ASSERT_EQ(zt_run(d, {"convert", "p.cel", "q.pcx", "--palette", "my.pal"}).status, 0);
    uint8_t got[768];
    block q = wloadpcx(d.file("q.pcx").c_str(), got);
    ASSERT_TRUE(q);
    EXPECT_EQ(zt_bytes(got, got + 768), pal);
    wfreeblock(q);
}

TEST(ZeptoolConvert, ReadsPalettisedPngsOfFewerBitsAndRefusesTruecolourOutsideThePalette) {
    zep_temp_dir d;
    // Four colours: libpng stores these with 2 bits a pixel.
    const zt_bytes map = {0, 0, 0, 255, 0, 0, 0, 255, 0, 4, 8, 252};
    const zt_bytes idx = {0, 1, 2, 3, 3, 2, 1, 0, 1, 1};
    zt_write_simple_png(d.file("small.png"), PNG_FORMAT_RGB_COLORMAP, idx, 5, 2, map, 4);
    auto r = zt_run(d, {"convert", "small.png", "small.cel"});
    ASSERT_EQ(r.status, 0) << r.errors;
    uint8_t pal[768];
    block b = wloadcel(d.file("small.cel").c_str(), pal);
    ASSERT_TRUE(b);
    EXPECT_EQ(zt_bytes(wblockpixels(b), wblockpixels(b) + 10), idx);
    EXPECT_EQ(zt_bytes(pal, pal + 12), (zt_bytes{0, 0, 0, 63, 0, 0, 0, 63, 0, 1, 2, 63}));
    EXPECT_EQ(zt_bytes(pal + 12, pal + 768), zt_bytes(756, 0));  // entries the file lacks are black
    wfreeblock(b);

    zt_write_simple_png(d.file("rgb.png"), PNG_FORMAT_RGB, zt_bytes(2 * 2 * 3, 9), 2, 2);
    r = zt_run(d, {"convert", "rgb.png", "rgb.pcx"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.errors.find("1 colour is not in the palette (#090909)"), std::string::npos) << r.errors;
    EXPECT_FALSE(std::ifstream(d.file("rgb.pcx")).good());
}

}  // namespace
