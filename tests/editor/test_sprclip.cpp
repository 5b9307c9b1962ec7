// The picture page commands and the grid's cut and paste, driven by scripts
// through the dispatcher.
#include "editor/sprclip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "editor/sprdispatch.h"
#include "editor/sprinput.h"
#include "editor/sprsetup.h"
#include "host/headless/headless.h"
#include "tests/editor/editor_fixture.h"

namespace {

class Clip : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        set_sound = 1;
        smag = 0;
        blw = blh = 0;
        lastgetx = lastgety = 0;
        wsetscreen(clipboard);
        for (int y = 0; y < 200; y++)
            for (int x = 0; x < 320; x++) {
                wsetcolor(page(x, y));
                wputpixel(int16_t(x), int16_t(y));
            }
        wnormscreen();
    }
    static uint8_t page(int x, int y) { return uint8_t(1 + (x * 3 + y * 7) % 250); }
    static uint8_t onpage(int x, int y) { return clipboard[4 + y * 320 + x]; }
    static void input(const std::string& script) {
        zep_test_headless(script);
        minit();
        mon();
    }
    // A page command from the tool grid, clicked with the given button.
    static void command(int16_t t, int16_t button, const std::string& script) {
        input(script);
        tool = t;
        pbut = button;
        runtool(0);
    }
    static void gesture(int16_t t, const std::string& script) {
        tool = t;
        input(script);
        do readmouse();
        while (!pbut);
        checkmouse();
    }
    static std::string at(int x, int y) { return std::to_string(2 + x * mag) + " " + std::to_string(2 + y * mag); }
    static std::string click(int x, int y, const char* b = "left") {
        return "click " + std::to_string(x) + " " + std::to_string(y) + " " + b + "\n";
    }
    static std::vector<uint8_t> frame() { return std::vector<uint8_t>(zep_screen, zep_screen + 64000); }
    static std::vector<uint8_t> pagebytes() { return std::vector<uint8_t>(clipboard + 4, clipboard + 4 + 64000); }
    static uint8_t dots(int x, int y) { return uint8_t((x + y) % 3 ? 0 : 10 + x % 5); }
};

TEST_F(Clip, GrabIntoTheEditAreaTakesTheRectangleUpToSixtyFourSquare) {
    struct grabcase {
        int x1, y1, x2, y2;  // clicks
        int gx, gy, gw, gh;  // rectangle grabbed
    } const cases[] = {
        {100, 50, 130, 70, 100, 50, 31, 21},
        {10, 10, 200, 150, 10, 10, 64, 64},  // at most 64x64
        {40, 40, 5, 5, 40, 40, 2, 2},        // the second corner stays right of and below the first
        {300, 180, 319, 199, 300, 180, 20, 20},
        {319, 199, 319, 199, 318, 198, 2, 2},  // a first corner on the last column and row is moved in
    };
    for (const grabcase& c : cases) {
        SetUp();
        command(34, 1, click(c.x1, c.y1) + "move " + std::to_string(c.x2) + " " + std::to_string(c.y2) +
                           "\nframes 3\n" + click(c.x2, c.y2));
        EXPECT_EQ(tool, 0) << "the previous tool is current again";
        EXPECT_EQ(rx - sx + 1, c.gw);
        EXPECT_EQ(ry - sy + 1, c.gh);
        EXPECT_EQ(lastgetx, c.gx);
        EXPECT_EQ(lastgety, c.gy);
        for (int x = 0; x < 64; x++)
            for (int y = 0; y < 64; y++) {
                const uint8_t want = x < c.gw && y < c.gh ? page(c.gx + x, c.gy + y) : 0;
                ASSERT_EQ(doc_at(x, y), want) << c.x1 << "," << c.y1 << ": " << x << "," << y;
            }
        erasecross();
        EXPECT_TRUE(screenmatchesspr());
        EXPECT_EQ(mag, 128 / std::max(c.gw, c.gh));
    }
}

TEST_F(Clip, GrabIntoASlotTakesAnySizeAndCancelsCleanly) {
    sprites[3] = wallocblock(2, 2);
    snum = 3;
    command(40, 1, click(0, 0) + click(319, 199));
    ASSERT_NE(sprites[3], nullptr);
    ASSERT_EQ(wgetblockwidth(sprites[3]), 320);
    ASSERT_EQ(wgetblockheight(sprites[3]), 200);
    EXPECT_EQ(std::vector<uint8_t>(sprites[3] + 4, sprites[3] + 4 + 64000), pagebytes());

    // A right click at the second corner drops the first one.
    command(40, 1, click(10, 10) + "move 50 50\nframes 2\n" + click(50, 50, "right") + click(60, 70) + click(62, 73));
    ASSERT_EQ(wgetblockwidth(sprites[3]), 3);
    EXPECT_EQ(sprites[3][4], page(60, 70));

    // The right button at the first corner, or the middle one at the second:
    // nothing changes.
    newsprite();
    const std::vector<uint8_t> screen = frame(), before(area());
    const std::string cancels[] = {click(20, 20, "right"),
                                   click(20, 20) + "move 40 40\nframes 2\n" + click(40, 40, "middle")};
    for (const std::string& s : cancels)
        for (int16_t t : {34, 40}) {
            block kept = sprites[3];
            command(t, 1, s);
            EXPECT_EQ(sprites[3], kept);
            EXPECT_EQ(area(), before);
            EXPECT_EQ(frame(), screen) << "tool " << t;
        }
}

TEST_F(Clip, StampingPaintsATrailWhileTheLeftButtonIsHeld) {
    paintview(dots);
    command(35, 1,
            "move 50 50\nframes 1\npress left\nframes 1\nmove 60 50\nframes 1\nrelease left\nframes 1\n"
            "move 100 100\nframes 2\n" + click(100, 100, "right"));
    for (int x = 0; x < 64; x++)
        for (int y = 0; y < 64; y++) {
            // The later stamp lies over the earlier one; colour 0 lets the page through.
            uint8_t want = page(50 + x, 50 + y);
            if (dots(x, y)) want = dots(x, y);
            if (x >= 10 && dots(x - 10, y)) want = dots(x - 10, y);
            ASSERT_EQ(onpage(50 + x, 50 + y), want) << x << "," << y;
            if (y >= 14) {
                ASSERT_EQ(onpage(100 + x, 100 + y), page(100 + x, 100 + y)) << "no stamp on release";
            }
        }
    // From an empty slot nothing happens, not even a poll.
    const std::vector<uint8_t> before = pagebytes();
    snum = 7;
    command(35, 2, "click 20 20\n");
    EXPECT_EQ(pagebytes(), before);
    // A slot's sprite after a right click on the button.
    sprites[7] = wallocblock(3, 1);
    sprites[7][4] = 5, sprites[7][5] = 0, sprites[7][6] = 6;
    command(35, 2, click(200, 150) + click(0, 0, "right"));
    EXPECT_EQ(onpage(200, 150), 5);
    EXPECT_EQ(onpage(201, 150), page(201, 150));
    EXPECT_EQ(onpage(202, 150), 6);
}

TEST_F(Clip, PutBackStretchAndClear) {
    paintview(dots);
    lastgetx = 250, lastgety = 170;
    command(41, 1, "");
    for (int x = 0; x < 64; x++)
        for (int y = 0; y < 64; y++) {
            const int px = 250 + x, py = 170 + y;
            if (px > 319 || py > 199) continue;
            ASSERT_EQ(onpage(px, py), dots(x, y) ? dots(x, y) : page(px, py));
        }

    // The edit area stretched to twice its size from the top-left corner.
    SetUp();
    paintview(dots);
    command(32, 1, "move 127 127\nframes 1\npress left\nframes 2\nrelease left\nframes 1\n" + click(0, 0, "right"));
    for (int x = 0; x < 128; x += 7)
        for (int y = 0; y < 128; y += 5) ASSERT_EQ(onpage(x, y), dots(x / 2, y / 2)) << x << "," << y;
    EXPECT_EQ(onpage(200, 150), page(200, 150));

    // The page shrunk to half its size.
    SetUp();
    command(33, 1, "move 159 99\nframes 1\npress left\nframes 2\nrelease left\nframes 1\n" + click(0, 0, "right"));
    for (int x = 0; x < 160; x += 9)
        for (int y = 0; y < 100; y += 7) ASSERT_EQ(onpage(x, y), page(2 * x, 2 * y)) << x << "," << y;
    EXPECT_EQ(onpage(300, 150), page(300, 150));

    // Stretching ended before any left press leaves the page as it was.
    SetUp();
    const std::vector<uint8_t> before = pagebytes();
    command(33, 1, click(100, 100, "right"));
    EXPECT_EQ(pagebytes(), before);

    drawc = 9;
    command(24, 1, "");
    EXPECT_EQ(pagebytes(), std::vector<uint8_t>(64000, 9));
}

TEST_F(Clip, PasteIsRefusedBeforeACutAndAtLargerCells) {
    paintview(dots);
    drawsprite();
    const std::vector<uint8_t> before(area());
    auto beeped = [](size_t from) {
        const std::vector<int>& t = headless_log().tones;
        return std::count(t.begin() + long(from), t.end(), 700);
    };
    const size_t tones = headless_log().tones.size();
    gesture(15, "move " + at(10, 10) + "\npress left\nframes 1\nrelease left\nframes 1\n");
    EXPECT_EQ(beeped(tones), 1);
    EXPECT_EQ(area(), before);

    // Cut at mag 2, then the region shrinks to 32x32 (mag 4): refused.
    gesture(14, "move " + at(4, 4) + "\npress left\nframes 1\nmove " + at(6, 5) + "\nframes 1\nrelease left\n");
    EXPECT_EQ(smag, 2);
    rx = ry = 32;
    drawsprite();
    const size_t t2 = headless_log().tones.size();
    gesture(15, "move " + at(10, 10) + "\npress left\nframes 1\nrelease left\nframes 1\n");
    EXPECT_EQ(beeped(t2), 1);
    EXPECT_EQ(area(), before);
}

TEST_F(Clip, PasteHoldsTheBlockByItsBottomRightCellAndKeepsColourZeroClear) {
    rx = ry = 32;  // cells of 4: later pastes may use cells of up to 4
    paintview(dots);
    drawsprite();
    // Cut cells (3..5, 6..7); dots() is 0 at some of them.
    gesture(14, "move " + at(5, 7) + "\npress left\nframes 1\nmove " + at(3, 6) + "\nframes 1\nrelease left\n");
    EXPECT_EQ(blw, 2);
    EXPECT_EQ(blh, 1);
    EXPECT_EQ(blx, 3);
    EXPECT_EQ(bly, 6);
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 2; j++) EXPECT_EQ(buf[i * 64 + j], dots(3 + i, 6 + j));

    struct pastecase {
        int16_t sx, sy, rx, ry;
        int cx, cy;  // cell the pointer ends on (bottom-right of the block)
    } const cases[] = {
        {1, 1, 64, 64, 40, 30},
        {1, 1, 64, 64, 1, 0},    // beyond the top and left edges
        {1, 1, 32, 32, 32, 33},  // beyond the right and bottom edges (cells 4 wide)
        {5, 9, 40, 44, 10, 12},  // an offset region
    };
    for (const pastecase& c : cases) {
        sx = c.sx, sy = c.sy, rx = c.rx, ry = c.ry;
        paintview([](int, int) -> uint8_t { return 77; });
        drawsprite();
        // Pressed on the grid, moved while held, released at the end cell.
        gesture(15, "move " + at(0, 0) + "\npress left\nframes 1\nmove " + at(9, 9) + "\nframes 1\nmove " +
                        at(c.cx, c.cy) + "\nframes 1\nrelease left\nframes 1\n");
        for (int x = 0; x < 64; x++)
            for (int y = 0; y < 64; y++) {
                const int gx = x - (sx - 1), gy = y - (sy - 1), i = gx - (c.cx - 2), j = gy - (c.cy - 1);
                const bool onregion = gx >= 0 && gy >= 0 && x < rx && y < ry;
                uint8_t want = 77;
                if (onregion && i >= 0 && i < 3 && j >= 0 && j < 2 && dots(3 + i, 6 + j)) want = dots(3 + i, 6 + j);
                ASSERT_EQ(doc_at(x, y), want) << c.cx << "," << c.cy << ": " << x << "," << y;
            }
        erasecross();
        EXPECT_TRUE(screenmatchesspr());
    }
    // A single cell cut gives a 1x1 block; pasting its colour 0 changes nothing.
    sx = sy = 1, rx = ry = 64;
    paintview(dots);
    drawsprite();
    gesture(14, "move " + at(1, 0) + "\npress left\nframes 1\nrelease left\n");
    EXPECT_EQ(blw, 0);
    EXPECT_EQ(blh, 0);
    ASSERT_EQ(dots(1, 0), 0);
    const std::vector<uint8_t> before(area());
    gesture(15, "move " + at(20, 20) + "\npress left\nframes 1\nrelease left\nframes 1\n");
    EXPECT_EQ(area(), before);
}

}  // namespace
