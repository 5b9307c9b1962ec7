// Our PNGs and GIFs as Debian's Pillow reads them, and Pillow's PNGs as we
// read them.
#include "tests/zeptool/zt_fixtures.h"
#include "toolkit/formats/wpcx.h"

namespace {

std::string palette_list(const zt_bytes& pal6) {
    std::string s = "[";
    for (uint8_t c : pal6) s += std::to_string(c << 2 | c >> 4) + ",";
    return s + "]";
}

std::string pixel_list(block b) {
    std::string s = "[";
    for (int i = 0; i < wgetblockwidth(b) * wgetblockheight(b); i++) s += std::to_string(wblockpixels(b)[i]) + ",";
    return s + "]";
}

TEST(ZeptoolInterop, PillowReadsOurPngsWithTheirIndicesPaletteAndTransparency) {
    ZT_NEED_PILLOW();
    zep_temp_dir d;
    const zt_bytes pal = zt_test_palette();
    block s = zt_sprite(9, 4, 3);
    std::string pixels = pixel_list(s);
    zt_write_set(d.file("set.spr"), pal, {{12, s}});
    ASSERT_EQ(zt_run(d, {"export", "set.spr", "out"}).status, 0);
    block p = zt_sprite(31, 17, 8);
    std::string picture = pixel_list(p);
    ASSERT_EQ(wsavepcx(d.file("p.pcx").c_str(), p, pal.data()), 0);
    wfreeblock(p);
    ASSERT_EQ(zt_run(d, {"convert", "p.pcx", "p.png"}).status, 0);

    auto r = zt_python(d, "from PIL import Image\n"
                          "pal = " + palette_list(pal) + "\n"
                          "im = Image.open('out/0012.png')\n"
                          "assert im.mode == 'P' and im.size == (9, 4), (im.mode, im.size)\n"
                          "assert list(im.getdata()) == " + pixels + ", list(im.getdata())\n"
                          "assert im.getpalette()[:768] == pal\n"
                          "assert im.info.get('transparency') == 0, im.info\n"
                          "im = Image.open('p.png')\n"
                          "assert im.mode == 'P' and im.size == (31, 17)\n"
                          "assert list(im.getdata()) == " + picture + "\n"
                          "assert im.getpalette()[:768] == pal\n"
                          "assert 'transparency' not in im.info\n");
    EXPECT_EQ(r.status, 0) << r.errors;
}

TEST(ZeptoolInterop, PillowPlaysOurGifWithItsFramesAndDelays) {
    ZT_NEED_PILLOW();
    zep_temp_dir d;
    block a = zt_sprite(6, 5, 1), b = zt_sprite(3, 8, 2);
    std::string pa = pixel_list(a), pb = pixel_list(b);
    zt_write_set(d.file("set.spr"), zt_test_palette(), {{12, a}, {5, b}});
    // Slot 0 opens with sprite 12; then 5, an empty slot, 12; then the end.
    // Numbers may be octal or hexadecimal, as the sequencer reads them.
    std::ofstream(d.file("walk.ani")) << "12 3\n5 0x10\n7 010\n12 0\n-1 0\n";
    auto r = zt_run(d, {"gif", "set.spr", "walk.ani", "walk.gif", "--unit", "20"});
    ASSERT_EQ(r.status, 0) << r.errors;
    r = zt_python(d, "from PIL import Image, GifImagePlugin\n"
                     "GifImagePlugin.LOADING_STRATEGY = GifImagePlugin.LoadingStrategy.RGB_AFTER_DIFFERENT_PALETTE_ONLY\n"
                     "def frame(px, w, h):\n"
                     "    out = [0] * (6 * 8)\n"
                     "    for y in range(h):\n"
                     "        out[y * 6:y * 6 + w] = px[y * w:(y + 1) * w]\n"
                     "    return out\n"
                     "a = frame(" + pa + ", 6, 5)\n"
                     "b = frame(" + pb + ", 3, 8)\n"
                     "want = [(a, 60), (b, 320), ([0] * 48, 160), (a, 0)]\n"
                     "im = Image.open('walk.gif')\n"
                     "assert im.n_frames == 4 and im.size == (6, 8), (im.n_frames, im.size)\n"
                     "assert im.info.get('loop') == 0\n"
                     "for i, (px, ms) in enumerate(want):\n"
                     "    im.seek(i)\n"
                     "    assert im.mode == 'P', im.mode\n"
                     "    assert im.info['duration'] == ms, (i, im.info['duration'])\n"
                     "    assert list(im.getdata()) == px, (i, list(im.getdata()))\n");
    EXPECT_EQ(r.status, 0) << r.errors;
}

TEST(ZeptoolInterop, WeReadPillowsPalettisedPngs) {
    ZT_NEED_PILLOW();
    zep_temp_dir d;
    // Sixteen colours: Pillow stores them in 4 bits a pixel with a 16-entry palette.
    auto r = zt_python(d, "from PIL import Image\n"
                          "im = Image.new('P', (7, 3))\n"
                          "im.putpalette([v for i in range(16) for v in (i * 16, 255 - i * 16, i * 4)])\n"
                          "im.putdata([(x * 3 + y) % 16 for y in range(3) for x in range(7)])\n"
                          "im.save('pil.png', bits=4)\n");
    ASSERT_EQ(r.status, 0) << r.errors;
    r = zt_run(d, {"convert", "pil.png", "pil.pcx"});
    ASSERT_EQ(r.status, 0) << r.errors;
    uint8_t pal[768];
    block b = wloadpcx(d.file("pil.pcx").c_str(), pal);
    ASSERT_TRUE(b);
    for (int y = 0; y < 3; y++)
        for (int x = 0; x < 7; x++) EXPECT_EQ(wblockpixels(b)[y * 7 + x], (x * 3 + y) % 16);
    for (int i = 0; i < 16; i++) {
        EXPECT_EQ(pal[i * 3], (i * 16) >> 2);
        EXPECT_EQ(pal[i * 3 + 1], (255 - i * 16) >> 2);
        EXPECT_EQ(pal[i * 3 + 2], i);
    }
    wfreeblock(b);
}

TEST(ZeptoolInterop, ASheetEditedWithPillowComesBackIntoTheSet) {
    ZT_NEED_PILLOW();
    zep_temp_dir d;
    zt_write_set(d.file("set.spr"), zt_test_palette(), {{3, zt_sprite(8, 8, 1)}, {4, zt_sprite(5, 9, 2)}});
    ASSERT_EQ(zt_run(d, {"export", "set.spr", "sheet.png", "--sheet", "--padding", "1"}).status, 0);
    // Another program paints index 200 into slot 4's sprite, at its (2, 3).
    auto r = zt_python(d, "from PIL import Image\n"
                          "im = Image.open('sheet.png')\n"
                          "im.putpixel((9 + 2, 3), 200)\n"
                          "im.save('sheet.png')\n");
    ASSERT_EQ(r.status, 0) << r.errors;
    r = zt_run(d, {"import", "back.spr", "--sheet", "sheet.png"});
    ASSERT_EQ(r.status, 0) << r.errors;
    std::vector<block> a(ZT_SLOTS, nullptr), b(ZT_SLOTS, nullptr);
    uint8_t pa[768], pb[768];
    ASSERT_EQ(wloadsprites(pa, d.file("set.spr").c_str(), a.data(), 0, SPRITE_LAST_SLOT), 0);
    ASSERT_EQ(wloadsprites(pb, d.file("back.spr").c_str(), b.data(), 0, SPRITE_LAST_SLOT), 0);
    EXPECT_EQ(0, memcmp(pa, pb, 768));
    ASSERT_TRUE(b[3] && b[4]);
    EXPECT_EQ(0, memcmp(a[3], b[3], 4 + 64));
    wblockpixels(a[4])[3 * 5 + 2] = 200;
    EXPECT_EQ(0, memcmp(a[4], b[4], 4 + 45));
    wfreesprites(a.data(), 0, SPRITE_LAST_SLOT);
    wfreesprites(b.data(), 0, SPRITE_LAST_SLOT);
}

}  // namespace
