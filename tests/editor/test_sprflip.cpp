#include <vector>

#include "editor/sprflip.h"
#include "editor/sprslots.h"
#include "tests/e2e/editor_script.h"
#include "tests/editor/editor_fixture.h"
#include "toolkit/device/mouse.h"

namespace {

using Flip = EditorTest;

static uint8_t pattern(int x, int y) { return uint8_t(1 + (x * 7 + y * 13) % 200); }

// What the dispatcher does around a transform, leaving the frame off.
static void apply(void (*fn)()) {
    moff();
    erasecross();
    fn();
    mon();
}

struct mapping {
    const char* name;
    void (*fn)();
    int (*fromx)(int x, int y);  // the old pixel that new pixel (x, y) takes
    int (*fromy)(int x, int y);
};

const mapping MAPPINGS[] = {
    {"mirror left to right", hflip, [](int x, int) { return 63 - x; }, [](int, int y) { return y; }},
    {"mirror top to bottom", vflip, [](int x, int) { return x; }, [](int, int y) { return 63 - y; }},
    {"quarter turn", rotate, [](int, int y) { return 63 - y; }, [](int x, int) { return x; }},
};

TEST_F(Flip, EachTransformMovesEveryPixelOfTheWholeArea) {
    for (const mapping& m : MAPPINGS) {
        sx = 5, sy = 9, rx = 40, ry = 30;  // a region smaller than the area
        paintview(pattern);
        drawsprite();
        apply(m.fn);
        for (int x = 0; x < 64; x++)
            for (int y = 0; y < 64; y++)
                ASSERT_EQ(doc_at(x, y), pattern(m.fromx(x, y), m.fromy(x, y))) << m.name << " at " << x << "," << y;
        EXPECT_TRUE(screenmatchesspr()) << m.name;
        EXPECT_EQ(sx, 5);
        EXPECT_EQ(rx, 40);
        EXPECT_EQ(currentcolor, drawc);
    }
}

TEST_F(Flip, TwoMirrorsOrFourQuarterTurnsRestoreTheArea) {
    const struct { void (*fn)(); int times; } cases[] = {{hflip, 2}, {vflip, 2}, {rotate, 4}};
    for (auto& c : cases) {
        paintview(pattern);
        drawsprite();
        std::vector<uint8_t> before(area());
        for (int i = 0; i < c.times; i++) {
            apply(c.fn);
            if (i + 1 < c.times) {
                EXPECT_NE(area(), before);
            }
        }
        EXPECT_EQ(area(), before);
        EXPECT_TRUE(screenmatchesspr());
    }
}

TEST_F(Flip, ASmallSpriteEndsUpAtTheOppositeSide) {
    // A 16x16 sprite in a 16x16 region: mirrored, it lies in columns 48-63
    // and the grid shows only colour 0.
    sx = sy = 1, rx = ry = 16;
    paintview([](int x, int y) { return uint8_t(x < 16 && y < 16 ? 9 : 0); });
    drawsprite();
    apply(hflip);
    for (int x = 0; x < 64; x++)
        for (int y = 0; y < 64; y++) ASSERT_EQ(doc_at(x, y), x >= 48 && y < 16 ? 9 : 0) << x << "," << y;
    for (int y = 2; y < 2 + 128; y++)
        for (int x = 2; x < 2 + 128; x++) ASSERT_EQ(pixel(x, y), 0) << "grid " << x << "," << y;

    // Columns 0-19 and rows 0-9, turned: columns 0-9, rows 44-63; the old
    // top-right corner goes to the top-left.
    paintview([](int x, int y) { return uint8_t(x < 20 && y < 10 ? (x == 19 && y == 0 ? 3 : 4) : 0); });
    apply(rotate);
    for (int x = 0; x < 64; x++)
        for (int y = 0; y < 64; y++) {
            uint8_t want = x < 10 && y >= 44 ? 4 : 0;
            if (x == 0 && y == 44) want = 3;
            ASSERT_EQ(doc_at(x, y), want) << x << "," << y;
        }
}

TEST_F(Flip, ClearEmptiesTheAreaAndKeepsTheFrame) {
    sx = sy = 3, rx = ry = 20;
    paintview(pattern);
    drawsprite();
    erasedata();
    for (int i = 0; i < 4096; i++) ASSERT_EQ(area()[i], 0);
    EXPECT_EQ(pixel(236 + 10, 2 + 40), 0);
    EXPECT_EQ(pixel(2 + 5, 2 + 5), 0);  // grid
    EXPECT_EQ(pixel(3 + 235, 10), 253);  // left edge of the view frame
    EXPECT_EQ(pixel(20 + 235, 10), 253);
}

// ---- trim and shrink ----

class Trim : public EditorTest {
protected:
    // A fresh editor whose pointer follows the script.
    void withclicks(const std::string& script) {
        start("release all\n" + script + "frames 3\n");
        minit();
        msetbounds(0, 0, 319, 199);
    }
};

// A w x h block, colour 5 at the listed pixels.
static block sprite(int w, int h, std::vector<std::pair<int, int>> dots) {
    block b = wallocblock(int16_t(w), int16_t(h));
    for (auto& d : dots) b[4 + d.second * w + d.first] = 5;
    return b;
}

struct sizecase {
    const char* name;
    int w, h;
    std::vector<std::pair<int, int>> dots;
    int trimw, trimh;      // after trim
    int shrinkw, shrinkh;  // after shrinking the original
};

const sizecase SIZES[] = {
    {"only (0,0)", 10, 10, {{0, 0}}, 1, 1, 10, 10},
    {"only the bottom-right", 10, 7, {{9, 6}}, 10, 7, 1, 1},
    {"rows 5-9, columns 3-7", 20, 20, {{3, 5}, {7, 9}, {5, 7}}, 8, 10, 17, 15},
    {"last column of 64x64", 64, 64, {{63, 30}}, 64, 31, 1, 34},
    {"full", 3, 4, {{0, 0}, {2, 3}}, 3, 4, 3, 4},
};

TEST_F(Trim, TrimAndShrinkGiveTheSizesOfTheCases) {
    for (const sizecase& c : SIZES) {
        for (int shrink = 0; shrink < 2; shrink++) {
            snum = 7;
            sprites[7] = sprite(c.w, c.h, c.dots);
            if (shrink) shrinkspr(7);
            else trimspr(7);
            const int w = shrink ? c.shrinkw : c.trimw, h = shrink ? c.shrinkh : c.trimh;
            const char* what = shrink ? "shrink" : "trim";
            ASSERT_NE(sprites[7], nullptr) << c.name;
            EXPECT_EQ(wgetblockwidth(sprites[7]), w) << what << " " << c.name;
            EXPECT_EQ(wgetblockheight(sprites[7]), h) << what << " " << c.name;
            EXPECT_EQ(sx, 1);
            EXPECT_EQ(sy, 1);
            EXPECT_EQ(rx, w) << what << " " << c.name;
            EXPECT_EQ(ry, h) << what << " " << c.name;
            // The edit area holds the result at its top-left, 0 elsewhere.
            const int ox = shrink ? c.w - w : 0, oy = shrink ? c.h - h : 0;
            for (int x = 0; x < 64; x++)
                for (int y = 0; y < 64; y++) {
                    bool dot = false;
                    for (auto& d : c.dots) dot |= d.first == x + ox && d.second == y + oy;
                    ASSERT_EQ(doc_at(x, y), dot && x < w && y < h ? 5 : 0) << what << " " << c.name;
                }
            EXPECT_EQ(pixel(236, 2), doc_at(0, 0));
            wfreeblock(sprites[7]);
            sprites[7] = nullptr;
        }
    }
}

TEST_F(Trim, TrimThenShrinkCropsToTheNonZeroPixels) {
    sprites[0] = sprite(20, 20, {{3, 5}, {7, 9}});
    trimspr(0);
    shrinkspr(0);
    ASSERT_NE(sprites[0], nullptr);
    EXPECT_EQ(wgetblockwidth(sprites[0]), 5);
    EXPECT_EQ(wgetblockheight(sprites[0]), 5);
    EXPECT_EQ(sprites[0][4], 5);
    EXPECT_EQ(sprites[0][4 + 24], 5);
}

TEST_F(Trim, MissingAndOversizedSpritesAreLeftAlone) {
    sprites[1] = sprite(70, 3, {{1, 1}});
    paintview(pattern);
    trimspr(0);
    shrinkspr(0);
    trimspr(1);
    shrinkspr(1);
    EXPECT_EQ(wgetblockwidth(sprites[1]), 70);
    EXPECT_EQ(doc_at(5, 5), pattern(5, 5));
    EXPECT_EQ(rx, 64);
}

TEST_F(Trim, AnEmptySpriteIsOfferedForDeletion) {
    // OK deletes it, CANCEL keeps the empty block; either way the region
    // becomes 16x16 and the edit area empty.
    for (int answer = 0; answer < 2; answer++)
        for (int shrink = 0; shrink < 2; shrink++) {
            withclicks(answer ? edscript::ok : edscript::cancel);
            sprites[3] = wallocblock(12, 9);
            paintview(pattern);
            if (shrink) shrinkspr(3);
            else trimspr(3);
            EXPECT_EQ(sprites[3] == nullptr, answer == 1) << "shrink " << shrink;
            EXPECT_EQ(rx, 16);
            EXPECT_EQ(ry, 16);
            for (int i = 0; i < 4096; i++) ASSERT_EQ(area()[i], 0);
            if (sprites[3]) wfreeblock(sprites[3]);
            sprites[3] = nullptr;
        }
}

TEST_F(Trim, TrimAllAsksOncePerEmptySpriteInSlotOrder) {
    // "Trim all sprites?" OK; slot 2 (empty) OK; slot 5 (empty) CANCEL.
    withclicks(edscript::ok + edscript::ok + edscript::cancel);
    sprites[2] = wallocblock(4, 4);
    sprites[3] = sprite(30, 30, {{1, 2}});
    sprites[5] = wallocblock(6, 6);
    sprites[6] = sprite(80, 2, {});  // too wide: passed over
    cmd_trimall();
    EXPECT_EQ(sprites[2], nullptr);
    ASSERT_NE(sprites[3], nullptr);
    EXPECT_EQ(wgetblockwidth(sprites[3]), 2);
    EXPECT_EQ(wgetblockheight(sprites[3]), 3);
    ASSERT_NE(sprites[5], nullptr);
    EXPECT_EQ(wgetblockwidth(sprites[5]), 6);
    EXPECT_EQ(wgetblockwidth(sprites[6]), 80);
    EXPECT_EQ(rx, 16);  // the last slot trimmed was the empty one
}

}  // namespace
