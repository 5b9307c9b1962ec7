// Run-length BMPs from other programs through the picture menu: GIMP's RLE4
// (a committed fixture, see tests/fixtures/bmp/) and ImageMagick's RLE8 (made
// here), loaded as a picture with its palette and as a single sprite, and
// held against the picture they were made from.
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/e2e/test_pics_support.h"
#include "toolkit/formats/wpcx.h"

namespace {

using namespace pics;

const char* const CONVERT = "/usr/bin/convert";

struct source_picture {
    int w = 0, h = 0, entries = 0;
    bytes pixels, pal;  // pal: 6-bit, 768 bytes
};

class BmpPictures : public editor_dir_test {
protected:
    // The source as the toolkit reads it, through a PCX that zeptool makes.
    source_picture read_source(const std::string& png, int entries) {
        source_picture s;
        auto r = zep_test_run(dir.path, {zep_test_binary("zeptool"), "convert", png, "src.pcx"});
        EXPECT_EQ(r.status, 0) << r.errors;
        uint8_t p[768];
        block b = wloadpcx(dir.file("src.pcx").c_str(), p);
        EXPECT_NE(b, nullptr);
        if (!b) return s;
        s.w = wgetblockwidth(b);
        s.h = wgetblockheight(b);
        s.pixels.assign(wblockpixels(b), wblockpixels(b) + s.w * s.h);
        s.pal.assign(p, p + 768);
        s.entries = entries;
        wfreeblock(b);
        return s;
    }

    // Load PIC with the picture's palette, then the page and the set saved;
    // Load Single into slot 5.  Both must give the source's pixels, the page
    // its colours (but for the editor's interface colours 1 and 253-255).
    void check(const std::string& bmp, const source_picture& s, const char* what) {
        const std::string script = loadpic(BMP, bmp) + "click 160 100 right\nframes 2\n" + usepalette + picmenu +
                                   savepic(BLK, "page.blk") + cancelrow + slot(5) + picmenu + loadsingle + loadrow(BMP) +
                                   choose(bmp) + cancelrow + save("out.spr") + quit;
        auto r = zep_test_run_editor(dir.path, script, false);
        ASSERT_EQ(r.status, 0) << what << r.errors;
        bytes page = zep_test_read(dir.file("page.blk"));
        ASSERT_EQ(page.size(), 4u + 64000) << what;
        bytes window;
        for (int y = 0; y < s.h; y++)
            window.insert(window.end(), page.begin() + 4 + y * 320, page.begin() + 4 + y * 320 + s.w);
        EXPECT_EQ(window, s.pixels) << what;
        spriteset set(dir.file("out.spr"));
        ASSERT_EQ(set.status, 0) << what;
        for (int i = 0; i < s.entries; i++) {
            if (i == 1 || i >= 253) continue;
            EXPECT_EQ(bytes(set.pal + 3 * i, set.pal + 3 * i + 3), bytes(s.pal.begin() + 3 * i, s.pal.begin() + 3 * i + 3))
                << what << ", entry " << i;
        }
        ASSERT_NE(set.slots[5], nullptr) << what;
        EXPECT_EQ(wgetblockwidth(set.slots[5]), s.w) << what;
        EXPECT_EQ(bytes(wblockpixels(set.slots[5]), wblockpixels(set.slots[5]) + s.w * s.h), s.pixels) << what;
    }
};

}  // namespace

TEST_F(BmpPictures, GimpRle4) {
    const std::string fixtures = std::string(ZEP_SOURCE_DIR) + "/tests/fixtures/bmp/";
    source_picture s = read_source(fixtures + "source16.png", 16);
    ASSERT_EQ(s.w, 37);
    for (const char* name : {"gimp16_rle4.bmp", "gimp16_rle4_v3.bmp"}) {
        zep_test_write(dir.file(name), zep_test_read(fixtures + name));
        check(name, s, name);
    }
}

TEST_F(BmpPictures, ImageMagickRle8) {
    ZEP_NEED(zep_have_program(CONVERT), CONVERT);
    // A picture of ours with runs and 180 colours, as PNG, turned into a
    // run-length BMP by the other program.
    const int w = 53, h = 29;
    block b = wallocblock(w, h);
    for (int i = 0; i < w * h; i++) wblockpixels(b)[i] = uint8_t((i % w < 20 ? 7 : i % w + i / w * 3) % 180);
    ASSERT_EQ(wsavepcx(dir.file("ours.pcx").c_str(), b, pal.data()), 0);
    wfreeblock(b);
    auto r = zep_test_run(dir.path, {zep_test_binary("zeptool"), "convert", "ours.pcx", "ours.png"});
    ASSERT_EQ(r.status, 0) << r.errors;
    r = zep_test_run(dir.path, {CONVERT, "ours.png", "im.bmp"});
    ASSERT_EQ(r.status, 0) << r.errors;
    const bytes f = zep_test_read(dir.file("im.bmp"));
    ASSERT_GT(f.size(), 34u);
    EXPECT_EQ(f[30], 1) << "not a run-length file";
    check("im.bmp", read_source("ours.png", 180), "ImageMagick RLE8");
}
