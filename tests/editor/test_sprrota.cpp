#include <cstring>
#include <string>
#include <vector>

#include "editor/sprrota.h"
#include "tests/e2e/editor_script.h"
#include "tests/editor/editor_fixture.h"
#include "toolkit/device/mouse.h"
#include "toolkit/wscpoly.h"

namespace {

using edscript::click;
using edscript::hitof;
std::string menubutton(const char* name) { return click(ROTATE_CONTROLS, name); }
std::string onbar(const char* name) { return click(ROTATE_BAR_CONTROLS, name); }
// A press and release within one poll, on the bar.
std::string tap(const char* name) { return edscript::moveto(hitof(ROTATE_BAR_CONTROLS, name)) + "press left\nrelease left\n"; }

class Rotate : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        winitpoly(200);
        startrot = 1;
        endrot = 10;
    }
    void TearDown() override {
        wdeinitpoly();
        EditorTest::TearDown();
    }
    // A fresh editor whose pointer follows the script.
    void withclicks(const std::string& script) {
        start("release all\n" + script + "frames 3\n");
        minit();
        msetbounds(0, 0, 319, 199);
        winitpoly(200);
    }
    // Runs the Rotate Menu with the given clicks after it opens.
    // Slots are set up after the editor starts, through setup.
    void menu(const std::string& script, void (*setup)() = nullptr) {
        withclicks(script);
        bar();
        if (setup) setup();
        rotatefreehand();
    }
    // A 20x6 bar at columns 10-29, rows 20-25 of the edit area: colour 5 at
    // its left end, 7 at its right end, 9 between.
    static void bar() {
        paintview([](int x, int y) -> uint8_t {
            if (x < 10 || x > 29 || y < 20 || y > 25) return 0;
            return x < 12 ? 5 : x > 27 ? 7 : 9;
        });
    }
    // Mean position of the pixels of colour c in the slot's block.
    static std::pair<double, double> centre(int slot, uint8_t c) {
        block b = sprites[slot];
        int w = wgetblockwidth(b), h = wgetblockheight(b), n = 0;
        double sx_ = 0, sy_ = 0;
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++)
                if (b[4 + y * w + x] == c) sx_ += x, sy_ += y, n++;
        EXPECT_GT(n, 0) << "colour " << int(c) << " in slot " << slot;
        return {n ? sx_ / n : -1, n ? sy_ / n : -1};
    }
    static block sentinel() {
        block b = wallocblock(2, 2);
        memset(b + 4, 77, 4);
        return b;
    }
};

TEST_F(Rotate, TablesUseTheShortPi) {
    makesin_cos_tables();
    EXPECT_EQ(scmade, 1);
    const struct { const int32_t* table; int index; int32_t value; } rows[] = {
        {rcos, 0, 1024},   {rsin, 30, 511},    {rsin, 45, 724},  {rcos, 45, 724},  {rcos, 60, 512},
        {rsin, 90, 1023},  {rcos, 90, 0},      {rcos, 180, -1023}, {rsin, 270, -1023}, {rsin, 359, -18},
    };
    for (auto& r : rows) EXPECT_EQ(r.table[r.index], r.value) << (r.table == rsin ? "rsin " : "rcos ") << r.index;
}

TEST_F(Rotate, CornersTurnClockwiseAboutTheCentre) {
    initrotate();
    const struct { int16_t angle; int16_t xy[8]; } cases[] = {
        {0, {118, 58, 201, 58, 201, 141, 118, 141}},
        {45, {160, 40, 218, 99, 160, 157, 101, 99}},
        {90, {201, 58, 201, 140, 119, 140, 119, 58}},
    };
    for (auto& c : cases) {
        rotatepoly(160, 100, c.angle);
        for (int i = 0; i < 4; i++) {
            EXPECT_EQ(rpt2[i].x, c.xy[2 * i]) << c.angle << " corner " << i;
            EXPECT_EQ(rpt2[i].y, c.xy[2 * i + 1]) << c.angle << " corner " << i;
            EXPECT_EQ(rpt2[i].u, bitx[i]);
            EXPECT_EQ(rpt2[i].v, bity[i]);
        }
    }
}

TEST_F(Rotate, MultipleFramesFromFiveToEightAreFourQuarterTurnsOfOneSize) {
    startrot = 5, endrot = 8;
    menu(menubutton("multiple frames"), [] {
        sprites[4] = sentinel();
        sprites[9] = sentinel();
        sprites[6] = sentinel();  // replaced without a question
    });
    for (int s = 5; s <= 8; s++) {
        ASSERT_NE(sprites[s], nullptr) << s;
        EXPECT_EQ(wgetblockwidth(sprites[s]), wgetblockwidth(sprites[5])) << s;
        EXPECT_EQ(wgetblockheight(sprites[s]), wgetblockheight(sprites[5])) << s;
    }
    EXPECT_GE(wgetblockwidth(sprites[5]), 19);
    EXPECT_GE(wgetblockheight(sprites[5]), 19);
    EXPECT_EQ(wgetblockwidth(sprites[4]), 2);
    EXPECT_EQ(wgetblockwidth(sprites[9]), 2);
    // 0, 90, 180, 270 degrees clockwise: where the left end went.
    auto l0 = centre(5, 5), r0 = centre(5, 7), l1 = centre(6, 5), r1 = centre(6, 7);
    auto l2 = centre(7, 5), r2 = centre(7, 7), l3 = centre(8, 5), r3 = centre(8, 7);
    EXPECT_LT(l0.first, r0.first);
    EXPECT_LT(l1.second, r1.second);  // the left end on top
    EXPECT_GT(l2.first, r2.first);
    EXPECT_GT(l3.second, r3.second);
    EXPECT_EQ(startrot, 5);
    EXPECT_EQ(endrot, 8);
    // The edit area and its region are left as they were.
    EXPECT_EQ(doc_at(10, 20), 5);
    EXPECT_EQ(rx, 64);
}

TEST_F(Rotate, RunsFillTheirSlotsWithOneCommonSize) {
    const struct { int32_t start, end; } runs[] = {{1, 10}, {3, 3}, {2000, 1998}};
    for (auto& r : runs) {
        startrot = r.start, endrot = r.end;
        menu(menubutton("multiple frames"));
        const int32_t lo = std::min(r.start, r.end), hi = std::max(r.start, r.end);
        for (int32_t s = lo; s <= hi; s++) {
            ASSERT_NE(sprites[s], nullptr) << s;
            EXPECT_EQ(wgetblockwidth(sprites[s]), wgetblockwidth(sprites[lo]));
            EXPECT_EQ(wgetblockheight(sprites[s]), wgetblockheight(sprites[lo]));
        }
        EXPECT_EQ(sprites[hi + 1 <= 2000 ? hi + 1 : 0], nullptr);
        EXPECT_EQ(startrot, r.start);
        EXPECT_EQ(endrot, r.end);
        wfreesprites(sprites, 0, SPR_LASTSLOT);
    }
}

TEST_F(Rotate, OneFrameEqualToTheEndIsTheSpriteItself) {
    startrot = endrot = 3;
    menu(menubutton("multiple frames"));
    ASSERT_NE(sprites[3], nullptr);
    ASSERT_EQ(wgetblockwidth(sprites[3]), 20);
    ASSERT_EQ(wgetblockheight(sprites[3]), 6);
    for (int y = 0; y < 6; y++)
        for (int x = 0; x < 20; x++) EXPECT_EQ(sprites[3][4 + y * 20 + x], doc_at((10 + x), 20 + y)) << x << "," << y;
}

TEST_F(Rotate, ReversedRunTurnsTheOtherWay) {
    startrot = 8, endrot = 5;
    menu(menubutton("multiple frames"));
    // Slot 6 holds the 270-degree frame: the left end at the bottom.
    auto l = centre(6, 5), r = centre(6, 7);
    EXPECT_GT(l.second, r.second);
    EXPECT_EQ(startrot, 8);
    EXPECT_EQ(endrot, 5);
}

TEST_F(Rotate, FortyFiveDegreesCutsTheCornersOffAFullSprite) {
    // Eight frames of 45 degrees from a sprite filling the whole area; the
    // corners of the 45-degree frame hold colour 0, nothing of the frame
    // drawn before it.
    startrot = 1, endrot = 8;
    withclicks(menubutton("multiple frames"));
    paintview([](int, int) -> uint8_t { return 6; });
    rotatefreehand();
    ASSERT_NE(sprites[2], nullptr);
    block b = sprites[2];
    const int w = wgetblockwidth(b), h = wgetblockheight(b);
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 64);
    for (auto [x, y] : {std::pair{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}})
        EXPECT_EQ(b[4 + y * w + x], 0) << x << "," << y;
    EXPECT_EQ(b[4 + (h / 2) * w + w / 2], 6);
}

TEST_F(Rotate, OneFrameSnapsToQuarterTurnsAndStoresTheView) {
    // One Frame; one poll on the angle display snaps 0 to 90; DONE.
    menu(menubutton("one frame") + tap("angle") + tap("done"),
         [] { snum = 12; });
    ASSERT_NE(sprites[12], nullptr);
    EXPECT_EQ(wgetblockwidth(sprites[12]), 64);
    EXPECT_EQ(wgetblockheight(sprites[12]), 64);
    auto l = centre(12, 5), r = centre(12, 7);
    EXPECT_LT(l.second, r.second - 10);
    EXPECT_NEAR(l.first, r.first, 1.0);
}

TEST_F(Rotate, QuitAndDoneStoreNothing) {
    for (const std::string& script : {menubutton("one frame") + onbar("angle") + onbar("quit"), menubutton("done")}) {
        static block before;
        menu(script, [] { before = sprites[0] = sentinel(); });
        EXPECT_EQ(sprites[0], before) << script;
        for (int s = 1; s <= 10; s++) EXPECT_EQ(sprites[s], nullptr) << script;
        wfreesprites(sprites, 0, SPR_LASTSLOT);
    }
}

TEST_F(Rotate, StartAndEndStepWithinTheSlots) {
    startrot = 0, endrot = 1999;
    // Start minus stays at 0, start plus 1 (left: one per click), end plus
    // twice reaches 2000 and stops; held with the right button the start
    // counts up by 2 per poll.
    menu(menubutton("start -") + menubutton("start +") + menubutton("end +") + menubutton("end +") +
         edscript::hold(hitof(ROTATE_CONTROLS, "start +"), "right", 4) + menubutton("done"));
    EXPECT_EQ(endrot, 2000);
    EXPECT_GE(startrot, 5);
    EXPECT_EQ((startrot - 1) % 2, 0);
}

TEST_F(Rotate, AnEmptyOrOneColumnSpriteReturnsAtOnce) {
    // No clicks are given: a poll would end the run.
    sprites[0] = nullptr;
    for (int w = 0; w < 2; w++) {
        paintview([](int, int) -> uint8_t { return 0; });
        if (w) {
            for (int y = 5; y < 30; y++) doc_set(7, y, 3);
        }
        std::vector<uint8_t> before(zep_screen, zep_screen + 64000);
        rotatefreehand();
        EXPECT_EQ(std::vector<uint8_t>(zep_screen, zep_screen + 64000), before);
    }
}

}  // namespace
