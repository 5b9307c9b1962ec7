// The picture menu driven through the editor's screen: placing pictures of
// several sizes by dragging, saving the page as BMP and PCX for Pillow to
// read, PCX pictures with their own palette, and single sprites.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/headless/headless.h"
#include "tests/e2e/test_pics_support.h"
#include "toolkit/wpal.h"
#include "toolkit/wscreen.h"

namespace {

using namespace pics;

uint8_t pattern(int x, int y) { return uint8_t((x * 7 + y * 13) % 251 + 1); }

const uint16_t openhand[32] = {
    0xFFFF, 0xFFFF, 0xFEAF, 0xFC07, 0xFC03, 0xFC01, 0xE401, 0xC001, 0xC001, 0xE001, 0xE001,
    0xF001, 0xF003, 0xF807, 0xFE0F, 0xFFFF, 0x0000, 0x0000, 0x0000, 0x0150, 0x0150, 0x0154,
    0x0154, 0x1954, 0x1D54, 0x0DFC, 0x0DFC, 0x07FC, 0x07F8, 0x01F0, 0x0000, 0x0000,
};
const uint16_t closedhand[32] = {
    0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFEAF, 0xFC07, 0xE403, 0xC001, 0xE001, 0xE001, 0xF001,
    0xF001, 0xF003, 0xF807, 0xFE0F, 0xFFFF, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0150,
    0x0150, 0x1954, 0x0D54, 0x0DFC, 0x05FC, 0x07FC, 0x07F8, 0x01F0, 0x0000, 0x0000,
};

class Pictures : public editor_dir_test {
protected:
    // Runs the script and quits; the pointer shapes land in the log.
    zep_run_result run(const std::string& script) {
        const std::string sp = dir.file(".script");
        std::ofstream(sp) << script + quit;
        return zep_test_run(dir.path, {zep_test_binary("zepsprite")},
                            {"ZEP_HOST=headless", "ZEP_SCRIPT=" + sp, "ZEP_HEADLESS_LOG=" + dir.file("log.txt")});
    }
    std::vector<std::string> pointers() {
        std::vector<std::string> out;
        std::ifstream in(dir.file("log.txt"));
        for (std::string line; std::getline(in, line);)
            if (line.rfind("pointer ", 0) == 0) out.push_back(line.substr(8));
        return out;
    }
    // Pillow's reading of a saved page must be the expected window in the
    // editor's palette.
    void checkpage(const std::string& name, const bytes& window) {
        decoded d;
        ASSERT_TRUE(pillow_read(dir.path, name, d)) << name;
        EXPECT_EQ(d.mode, "P") << name;
        EXPECT_EQ(d.w, 320);
        EXPECT_EQ(d.h, 200);
        EXPECT_EQ(d.pixels, window) << name;
        EXPECT_EQ(d.pal, times4(pal)) << name;
    }
};

const std::string drag = "move 319 199\nframes 2\npress left\nframes 2\nmove 200 120\nmove 0 0\nframes 2\nrelease left\nframes 2\n";

TEST_F(Pictures, PlacingStopsAtTheEdgesAndThePageGetsTheWindowOnShow) {
    PICS_NEED_PILLOW();
    struct placing {
        int w, h;
        std::string end;  // what ends the placing
        int ox, oy;       // where the picture ends up
    } const cases[] = {
        {640, 480, "click 160 100 right\n", -320, -280},
        {640, 100, "key q\n", -320, 0},
        {100, 50, "click 160 100 right\n", 0, 0},
    };
    for (const placing& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        zep_test_write(dir.file("pic.blk"), blkfile(c.w, c.h, pattern));
        const bool big = c.w == 640 && c.h == 480;
        std::string s = "frames 3\n" + picmenu + (big ? "shot " + shotdir() + "/pics_menu.png\n" : "") + picrow("load pic") +
                        loadrow(BLK) + choose("pic.blk") + drag;
        if (big) s += "shot " + shotdir() + "/pics_placed_once.png\n";
        s += drag + c.end;
        // A BLK picture returns to the load menu; CANCEL closes both menus.
        s += "frames 2\n" + cancelrow + picmenu + savepic(BMP, "page.bmp") + picrow("save pic") + saverow(PCX) + choose("page.pcx") +
             cancelrow;
        auto r = run(s);
        ASSERT_EQ(r.status, 0) << r.errors;
        bytes window(64000, 0);
        for (int y = 0; y < 200; y++)
            for (int x = 0; x < 320; x++)
                if (x - c.ox < c.w && y - c.oy < c.h) window[size_t(y * 320 + x)] = pattern(x - c.ox, y - c.oy);
        checkpage("page.bmp", window);
        checkpage("page.pcx", window);
        // Open hand, closed while dragging, open again, then the arrow.
        const auto p = pointers();
        const std::string open = headless_shape_text(0, 0, openhand), closed = headless_shape_text(0, 0, closedhand);
        auto o1 = std::find(p.begin(), p.end(), open);
        auto c1 = std::find(o1, p.end(), closed);
        auto o2 = std::find(c1, p.end(), open);
        EXPECT_TRUE(o1 != p.end() && c1 != p.end() && o2 != p.end()) << "pointer shapes: " << p.size();
    }
}

TEST_F(Pictures, APcxPicturesPaletteIsUsedOrThePictureRemapped) {
    PICS_NEED_PILLOW();
    // Pillow's PCX: colour i is (4i mod 256, 255 - i, 2i mod 256) in 8 bits.
    bytes ppal;
    for (int i = 0; i < 256; i++) {
        ppal.push_back(uint8_t((i * 4) & 0xFC));
        ppal.push_back(uint8_t((255 - i) & 0xFC));
        ppal.push_back(uint8_t((i * 2) & 0xFC));
    }
    bytes pixels(320 * 200);
    for (int i = 0; i < 64000; i++) pixels[size_t(i)] = uint8_t((i % 320 + i / 320) % 256);
    ASSERT_TRUE(pillow_write(dir.path, "pic.pcx", 320, 200, ppal, pixels));
    uint8_t ppal6[768];
    for (int i = 0; i < 768; i++) ppal6[i] = uint8_t(ppal[size_t(i)] / 4);

    // Use Palette: the page keeps the indices, the editor takes the colours
    // (the interface colours kept).  Remap PIC: the palette stays, the page
    // is converted to it.
    for (int answer : {0, 1}) {
        const std::string s = loadpic(PCX, "pic.pcx") + "click 160 100 right\nframes 2\n" +
                              (answer == 1 ? remappic : usepalette) +
                              picmenu + savepic(BLK, "page.blk") + cancelrow + save("out.spr");
        auto r = run(s);
        ASSERT_EQ(r.status, 0) << r.errors;
        spriteset set(dir.file("out.spr"));
        ASSERT_EQ(set.status, 0);
        bytes page = zep_test_read(dir.file("page.blk"));
        ASSERT_EQ(page.size(), 4u + 64000);
        bytes want(pixels), wantpal(ppal6, ppal6 + 768);
        if (answer == 1) {
            uint8_t table[256];
            wremaptable(ppal6, pal.data(), table);
            for (uint8_t& v : want) v = table[v];
            wantpal = pal;
        }
        // White in 1 and the interface greys of default.pal in 253-255.
        for (int k : {1, 253, 254, 255})
            for (int c = 0; c < 3; c++) wantpal[size_t(k * 3 + c)] = k == 1 ? 63 : pal[size_t(k * 3 + c)];
        EXPECT_EQ(bytes(page.begin() + 4, page.end()), want) << "answer " << answer;
        EXPECT_EQ(bytes(set.pal, set.pal + 768), wantpal) << "answer " << answer;
    }
}

TEST_F(Pictures, SingleSpritesLoadIntoTheCurrentSlotAndSaveAsPictures) {
    PICS_NEED_PILLOW();
    bytes ppal(768, 0), pixels(70 * 40);
    for (int i = 0; i < 768; i++) ppal[size_t(i)] = uint8_t(255 - i % 256);
    for (size_t i = 0; i < pixels.size(); i++) pixels[i] = uint8_t(i % 97 + 3);
    ASSERT_TRUE(pillow_write(dir.path, "one.pcx", 70, 40, ppal, pixels));
    // A missing file leaves the load menu up for the next choice; the
    // picture lands in slot 2 however large; its palette is not taken.
    // Save Single with an empty slot does nothing: no file selector opens.
    const std::string s = slot(2) + picmenu + loadsingle + loadrow(PCX) + choose("nothere.pcx") + loadrow(PCX) +
                          choose("one.pcx") + cancelrow + picmenu + savesingle + saverow(BMP) + choose("one.bmp") +
                          cancelrow + slot(3) + picmenu + savesingle + saverow(BMP) + cancelrow + save("out.spr");
    auto r = run(s);
    ASSERT_EQ(r.status, 0) << r.errors;
    spriteset set(dir.file("out.spr"));
    ASSERT_EQ(set.status, 0);
    ASSERT_NE(set.slots[2], nullptr);
    EXPECT_EQ(wgetblockwidth(set.slots[2]), 70);
    EXPECT_EQ(wgetblockheight(set.slots[2]), 40);
    EXPECT_EQ(bytes(wblockpixels(set.slots[2]), wblockpixels(set.slots[2]) + 2800), pixels);
    EXPECT_EQ(set.slots[3], nullptr);
    EXPECT_EQ(bytes(set.pal, set.pal + 768), pal) << "Load Single leaves the palette alone";
    decoded d;
    ASSERT_TRUE(pillow_read(dir.path, "one.bmp", d));
    EXPECT_EQ(d.w, 70);
    EXPECT_EQ(d.h, 40);
    EXPECT_EQ(d.pixels, pixels);
    EXPECT_EQ(d.pal, times4(pal));
    int files = 0;
    for (auto& e : std::filesystem::directory_iterator(dir.path))
        if (e.path().extension() == ".bmp") files++;
    EXPECT_EQ(files, 1);
}

}  // namespace
