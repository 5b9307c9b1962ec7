// The cursor designer: masks from the two sprites, the source text, and the
// command's test panel driven through a script.
#include "editor/sprcursor.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "host/headless/headless.h"
#include "tests/editor/editor_fixture.h"
#include "toolkit/formats/wsave.h"

namespace {

block filled(int w, int h, uint8_t c) {
    block b = wallocblock(int16_t(w), int16_t(h));
    std::fill(wblockpixels(b), wblockpixels(b) + w * h, c);
    return b;
}


class Cursor : public EditorTest {
protected:
    zep_temp_dir dir;
    std::string olddir;
    std::vector<uint8_t> before;  // the screen when the command started
    void SetUp() override {
        EditorTest::SetUp();
        char buf[4096];
        olddir = getcwd(buf, sizeof buf) ? buf : "";
        // The file selector lists and writes in the current directory.
        ASSERT_EQ(chdir(dir.path.c_str()), 0);
    }
    void TearDown() override {
        if (chdir(olddir.c_str()) != 0) {}
        EditorTest::TearDown();
    }
    // The editor screen with the script as input; sprites go in afterwards.
    void prepare(const std::string& script) {
        // Spare polls for the waits that follow long delays.
        std::string spare;
        for (int i = 0; i < 10; i++) spare += "move 160 100\n";
        start(script + "frames 10\n" + spare);
        minit();
        mon();
        before.assign(zep_screen, zep_screen + 64000);
    }
    std::string file(const std::string& name) {
        auto b = zep_test_read(dir.file(name));
        return std::string(b.begin(), b.end());
    }
};

TEST(CursorSource, AllColourOneGivesTheFiveLinesByteForByte) {
    block a = filled(16, 16, 1), b = filled(16, 16, 1);
    uint16_t shape[CURSOR_WORDS];
    ASSERT_EQ(cursormasks(a, b, shape), 1);
    const std::string expected =
        "unsigned cursor1[32] = {\n"
        "        0,0,0,0,0,0,0,0,\n"
        "        0,0,0,0,0,0,0,0,\n"
        "        65535,65535,65535,65535,65535,65535,65535,65535,\n"
        "        65535,65535,65535,65535,65535,65535,65535,65535};";
    EXPECT_EQ(cursorsource(shape), expected);
    wfreeblock(a);
    wfreeblock(b);
}

TEST(CursorSource, EachPixelPairSetsItsTwoBits) {
    struct pair {
        uint8_t picture, mask;
        int screenbit, cursorbit;
    } const cases[] = {{5, 0, 1, 1}, {5, 9, 0, 1}, {0, 0, 1, 0}, {0, 9, 0, 0}};
    for (const pair& c : cases)
        for (int x : {0, 7, 15}) {
            block pic = filled(16, 16, 0), msk = filled(16, 16, 3);
            // Pixel (x, 4) carries the pair; the rest is a visible-free background.
            wblockpixels(pic)[4 * 16 + x] = c.picture;
            wblockpixels(msk)[4 * 16 + x] = c.mask;
            uint16_t shape[CURSOR_WORDS];
            ASSERT_EQ(cursormasks(pic, msk, shape), 1);
            const uint16_t bit = uint16_t(1u << (15 - x));
            EXPECT_EQ(shape[4], c.screenbit ? bit : 0) << int(c.picture) << "," << int(c.mask) << " x " << x;
            EXPECT_EQ(shape[20], c.cursorbit ? bit : 0) << int(c.picture) << "," << int(c.mask) << " x " << x;
            EXPECT_EQ(shape[3], 0);
            EXPECT_EQ(shape[19], 0);
            wfreeblock(pic);
            wfreeblock(msk);
        }
    // Both entirely colour 0: an invisible pointer.
    block z1 = filled(16, 16, 0), z2 = filled(16, 16, 0);
    uint16_t shape[CURSOR_WORDS];
    ASSERT_EQ(cursormasks(z1, z2, shape), 1);
    for (int i = 0; i < 16; i++) {
        EXPECT_EQ(shape[i], 65535);
        EXPECT_EQ(shape[16 + i], 0);
    }
    wfreeblock(z1);
    wfreeblock(z2);
}

TEST(CursorSource, OnlyTwoSixteenBySixteenSpritesMakeAShape) {
    block ok = filled(16, 16, 1), wide = filled(17, 16, 1), low = filled(16, 15, 1);
    uint16_t shape[CURSOR_WORDS];
    EXPECT_EQ(cursormasks(ok, nullptr, shape), 0);
    EXPECT_EQ(cursormasks(nullptr, ok, shape), 0);
    EXPECT_EQ(cursormasks(wide, ok, shape), 0);
    EXPECT_EQ(cursormasks(ok, low, shape), 0);
    wfreeblock(ok);
    wfreeblock(wide);
    wfreeblock(low);
}

TEST_F(Cursor, SWritesTheSourceOfTheShapeOnTrial) {
    prepare("frames 3\ntype s\nframes 2\ntype ptr.c\nkey enter\n");
    sprites[3] = filled(16, 16, 1);
    sprites[4] = filled(16, 16, 0);
    wblockpixels(sprites[3])[0] = 0;   // (0,0) clear in the picture
    wblockpixels(sprites[4])[17] = 2;  // (1,1) opaque in the mask
    snum = 3;
    uint16_t shape[CURSOR_WORDS];
    ASSERT_EQ(cursormasks(sprites[3], sprites[4], shape), 1);
    EXPECT_EQ(shape[0], 0xFFFF);
    EXPECT_EQ(shape[1], 0xBFFF);
    EXPECT_EQ(shape[16], 0x7FFF);
    mouseshapemenu();
    EXPECT_EQ(file("ptr.c"), cursorsource(shape));
    // The new pointer was on show, and the normal one is back.
    const auto& shapes = headless_log().shapes;
    EXPECT_NE(std::find(shapes.begin(), shapes.end(), headless_shape_text(0, 0, shape)), shapes.end());
    EXPECT_TRUE(std::equal(zepnormalcursor, zepnormalcursor + 32, mouse_current_shape()));
    EXPECT_EQ(mouse_visibility(), 0);
    // Nothing in the slots changed.
    EXPECT_EQ(wblockpixels(sprites[3])[0], 0);
    EXPECT_EQ(wgetblockwidth(sprites[4]), 16);
}

TEST_F(Cursor, AClickOrAnotherKeyEndsWithoutWriting) {
    // Delete comes as 0 and scan code 83, the code of "S": not a save.
    prepare("frames 3\ntype xq\nkey delete\nframes 2\nclick 100 100\n");
    sprites[0] = filled(16, 16, 1);
    sprites[1] = filled(16, 16, 1);
    mouseshapemenu();
    EXPECT_TRUE(std::filesystem::is_empty(dir.path));
    EXPECT_TRUE(before == std::vector<uint8_t>(zep_screen, zep_screen + 64000)) << "the screen is put back";
}

TEST_F(Cursor, SpritesNotSixteenBySixteenBeepAndChangeNothing) {
    struct layout {
        int16_t slot;
        int w1, h1, w2, h2;
    } const cases[] = {{0, 16, 16, 0, 0}, {0, 16, 16, 16, 17}, {0, 8, 8, 16, 16}, {SPR_LASTSLOT, 16, 16, 0, 0}};
    for (const layout& c : cases) {
        prepare("");
        snum = c.slot;
        sprites[c.slot] = filled(c.w1, c.h1, 1);
        if (c.w2 && c.slot < SPR_LASTSLOT) sprites[c.slot + 1] = filled(c.w2, c.h2, 1);
        // The host's record keeps what earlier runs did: count the beeps.
        const auto& tones = headless_log().tones;
        const auto beeps = std::count(tones.begin(), tones.end(), 300);
        mouseshapemenu();
        EXPECT_EQ(std::count(tones.begin(), tones.end(), 300), beeps + 1) << "slot " << c.slot;
        EXPECT_TRUE(std::equal(zepnormalcursor, zepnormalcursor + 32, mouse_current_shape()));
        EXPECT_EQ(mouse_visibility(), 0);
    }
}

}  // namespace
