// The grid tools driven as the main loop drives them: a scripted press over
// the grid goes to the dispatcher, which runs the tool's gesture.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "editor/sprdispatch.h"
#include "editor/sprdraw.h"
#include "editor/sprinput.h"
#include "tests/editor/editor_fixture.h"
#include "toolkit/device/pump.h"
#include "tests/editor/sprdraw_ref.h"
#include "toolkit/wscpoly.h"

namespace {

using namespace drawref;

class Tools : public EditorTest {
protected:
    // Polls until a button is down, then hands the click to the dispatcher.
    static void input(const std::string& script) {
        zep_test_headless(script);
        minit();
        mon();
        winitpoly(200);  // the polygon row tables start-up makes
    }
    void TearDown() override {
        wdeinitpoly();
        EditorTest::TearDown();
    }
    static void gesture(int16_t t, const std::string& script) {
        tool = t;
        input(script);
        do readmouse();
        while (!pbut);
        checkmouse();
    }
    // Screen point at the centre-left of grid cell (x, y) for the current mag.
    static std::string at(int x, int y) {
        return std::to_string(2 + x * mag) + " " + std::to_string(2 + y * mag);
    }
    static std::string drag(int x1, int y1, int x2, int y2, const char* button = "left") {
        return "move " + at(x1, y1) + "\npress " + button + "\nframes 1\nmove " + at((x1 + x2) / 2, y1) +
               "\nframes 1\nmove " + at(x2, y2) + "\nframes 1\nrelease " + button + "\nframes 1\n";
    }
    static std::string click(int x, int y, const char* button = "left") {
        return "click " + at(x, y) + " " + button + "\n";
    }
    static cellset drawn(uint8_t colour) {
        cellset s;
        for (int x = 0; x < 64; x++)
            for (int y = 0; y < 64; y++)
                if (doc_at(x, y) == colour) s.insert({x, y});
        return s;
    }
};

TEST_F(Tools, RubberBandShapesCommitWhereTheButtonIsReleased) {
    cellset filledbox;
    for (int x = 4; x <= 12; x++)
        for (int y = 4; y <= 9; y++) filledbox.insert({x, y});
    struct shapecase {
        int16_t tool;
        int x1, y1, x2, y2;
        cellset expected;
    } const cases[] = {
        {1, 4, 4, 12, 7, idealline(4, 4, 12, 7)},
        {1, 30, 30, 30, 30, {{30, 30}}},
        {2, 12, 9, 4, 4, idealbox(12, 9, 4, 4)},
        {3, 4, 9, 12, 4, filledbox},
        {4, 20, 20, 25, 40, idealellipse(20, 20, 5, 5, false)},
        {5, 20, 20, 14, 21, idealellipse(20, 20, 6, 6, true)},
        {6, 20, 20, 26, 24, idealellipse(20, 20, 6, 4, false)},
        {7, 20, 20, 17, 12, idealellipse(20, 20, 3, 8, true)},
        // The circle ignores vertical movement.
        {4, 20, 20, 20, 35, {{20, 20}}},
    };
    for (const shapecase& c : cases) {
        start();
        col = 5;
        gesture(c.tool, drag(c.x1, c.y1, c.x2, c.y2));
        EXPECT_EQ(drawn(5), c.expected) << "tool " << c.tool;
        erasecross();
        EXPECT_TRUE(screenmatchesspr()) << "tool " << c.tool;
    }
    // The right button draws in its own colour.
    start();
    col2 = 8;
    gesture(1, drag(1, 1, 9, 2, "right"));
    EXPECT_EQ(drawn(8), idealline(1, 1, 9, 2));
}

TEST_F(Tools, PreviewsAreRedrawnOnlyWhenThePointerEntersAnotherCell) {
    static std::vector<int16_t> modes;
    modes.clear();
    input("move 20 20\npress left\nmove 21 20\nmove 20 21\nmove 21 21\nmove 23 20\nmove 24 21\nrelease left\n");
    readmouse();
    readmouse();
    int16_t x1, y1, x2, y2;
    // Started at grid point (18, 18): cell (9, 9).
    rubberband([](int16_t, int16_t, int16_t, int16_t, int16_t mode) { modes.push_back(mode); }, true, false, 18, 18,
               &x1, &y1, &x2, &y2);
    // Only the moves into cells (10, 9) and (11, 9) and the release redraw:
    // each wipes the old preview, then draws the new one.
    EXPECT_EQ(modes, (std::vector<int16_t>{PLOT_RESTORE, PLOT_PREVIEW, PLOT_RESTORE, PLOT_PREVIEW, PLOT_RESTORE,
                                           PLOT_PREVIEW}));
    EXPECT_EQ(x1, 9);
    EXPECT_EQ(x2, 11);
    EXPECT_EQ(y2, 9);
}

TEST_F(Tools, LinesAndBoxesStayOnTheGridCirclesDoNot) {
    sx = sy = 1, rx = ry = 32;
    drawsprite();
    col = 6;
    // Dragged far beyond the grid: the pointer stops at its last cell.
    gesture(1, "move 10 10\npress left\nframes 1\nmove 300 190\nframes 1\nrelease left\nframes 1\n");
    EXPECT_EQ(drawn(6), idealline(2, 2, 31, 31));
    // The pointer is free again afterwards.
    input("move 300 190\n");
    readmouse();
    EXPECT_EQ(px, 300);
    EXPECT_EQ(py, 190);
    // A circle may reach past the grid; only its cells on the region are kept.
    start();
    col = 6;
    gesture(4, "move 100 100\npress left\nframes 1\nmove 250 100\nframes 1\nrelease left\nframes 1\n");
    cellset expected;
    for (auto c : idealellipse(49, 49, 75, 75, false))
        if (c.first >= 0 && c.second >= 0 && c.first < 64 && c.second < 64) expected.insert(c);
    EXPECT_EQ(drawn(6), expected);
}

TEST_F(Tools, PolygonsCommitTheirEdgesAndTheFilledOneCloses) {
    const std::string triangle = drag(10, 10, 10, 10) + click(30, 10) + click(20, 30) + click(0, 0, "right");
    col = 4;
    gesture(8, triangle);
    cellset outline = idealline(10, 10, 30, 10);
    for (auto c : idealline(30, 10, 20, 30)) outline.insert(c);
    EXPECT_EQ(drawn(4), outline) << "the outline stays open";

    start();
    col = 4;
    gesture(9, triangle);
    cellset got = drawn(4);
    for (auto c : outline) EXPECT_TRUE(got.count(c));
    EXPECT_TRUE(got.count({20, 15}) && got.count({15, 12}) && got.count({25, 12}));
    for (auto [x, y] : got) EXPECT_TRUE(x >= 10 && x <= 30 && y >= 10 && y <= 30) << x << "," << y;
    erasecross();
    EXPECT_TRUE(screenmatchesspr());
}

TEST_F(Tools, PolygonsWithoutAVertexDrawNothing) {
    const std::string cases[] = {
        drag(10, 10, 10, 10) + click(20, 20, "right"),
        // Clicking the vertex's own cell adds nothing.
        drag(10, 10, 10, 10) + click(10, 10) + "move " + at(30, 30) + "\nframes 1\n" + click(30, 30, "right"),
    };
    for (int16_t t : {8, 9})
        for (const std::string& s : cases) {
            start();
            col = 4;
            gesture(t, s);
            EXPECT_TRUE(drawn(4).empty()) << "tool " << t << ": " << s;
            erasecross();
            EXPECT_TRUE(screenmatchesspr());
        }
}

TEST_F(Tools, APolygonEndsByItselfAtAHundredVertices) {
    std::string s = drag(0, 0, 0, 0);
    cellset expected;
    int lx = 0, ly = 0;
    for (int i = 1; i < 100; i++) {
        int x = (i % 2) * 40, y = i / 2;
        s += click(x, y);
        for (auto c : idealline(lx, ly, x, y)) expected.insert(c);
        lx = x, ly = y;
    }
    // Had the polygon gone on collecting, this would be its 101st vertex.
    s += click(60, 60) + click(0, 0, "right");
    col = 3;
    gesture(8, s);
    EXPECT_EQ(drawn(3), expected);
}

TEST_F(Tools, FillStaysInsideTheDisplayedRegion) {
    // A ring in colour 2 on a 10x10 region; the whole area is colour 0.
    sx = 11, sy = 11, rx = 20, ry = 20;
    doc_load(nullptr);
    for (int i = 12; i <= 17; i++) { doc_set(i, 12, 2); doc_set(i, 17, 2); doc_set(12, i, 2); doc_set(17, i, 2); }
    paintview([](int x, int y) { return doc_at(x, y); });
    drawsprite();
    col = 7;
    gesture(11, "move " + at(0, 0) + "\npress left\nframes 1\nrelease left\nframes 1\n");
    for (int x = 0; x < 64; x++)
        for (int y = 0; y < 64; y++) {
            const bool region = x >= 10 && x <= 19 && y >= 10 && y <= 19;
            const bool ring = x >= 12 && x <= 17 && y >= 12 && y <= 17;
            const bool edge = ring && (x == 12 || x == 17 || y == 12 || y == 17);
            const uint8_t want = edge ? 2 : region && !ring ? 7 : 0;
            ASSERT_EQ(doc_at(x, y), want) << x << "," << y;
        }
    erasecross();
    EXPECT_TRUE(screenmatchesspr());
    // Filling with the colour the pixel already has changes nothing.
    std::vector<uint8_t> before(area());
    gesture(11, "move " + at(1, 1) + "\npress left\nframes 1\nrelease left\nframes 1\n");
    gesture(11, "move " + at(3, 3) + "\npress right\nframes 1\nrelease right\nframes 1\n");  // col2 0 on 0
    EXPECT_EQ(area(), before);
}

TEST_F(Tools, ColourReplaceTurnsTheRightColourIntoTheLeftInsideTheRectangle) {
    auto paint = [] {
        doc_load(nullptr);
        for (int x = 0; x < 64; x += 3)
            for (int y = 0; y < 64; y += 2) doc_set(x, y, uint8_t(x % 2 ? 3 : 9));
        paintview([](int x, int y) { return doc_at(x, y); });
        drawsprite();
    };
    for (const char* button : {"left", "right"}) {
        start();
        paint();
        std::vector<uint8_t> before(area());
        col = 5, col2 = 3;
        gesture(12, drag(30, 25, 6, 4, button));  // dragged up and to the left
        for (int x = 0; x < 64; x++)
            for (int y = 0; y < 64; y++) {
                const bool in = x >= 6 && x <= 30 && y >= 4 && y <= 25;
                const uint8_t was = before[size_t(x * 64 + y)];
                ASSERT_EQ(doc_at(x, y), in && was == 3 ? 5 : was) << button << " " << x << "," << y;
            }
        erasecross();
        EXPECT_TRUE(screenmatchesspr());
    }
    start();
    paint();
    std::vector<uint8_t> before(area());
    col = col2 = 3;
    gesture(12, drag(0, 0, 63, 63));
    EXPECT_EQ(area(), before);
}

// A dot costs its delay and the retraces of hiding and showing the pointer,
// no more: the spray's rate is the main loop's pass.
TEST_F(Tools, ADotWaitsItsDelayAndTheRetraces) {
    constexpr uint64_t frame = 1000000 / ZEP_TICKS_PER_SECOND;
    for (int16_t delayms : {0, 20}) {
        spraydelay = delayms;
        const uint64_t t0 = zep_now_us();
        spraydot(int16_t(20 * mag), int16_t(20 * mag));
        const uint64_t took = zep_now_us() - t0;
        // Hiding and showing the pointer wait a retrace each, the pause
        // between them; the main loop's own polls make up the rest of a pass.
        EXPECT_GE(took, uint64_t(delayms) * 1000 + frame) << "delay " << delayms;
        EXPECT_LE(took, uint64_t(delayms) * 1000 + 3 * frame) << "delay " << delayms;
    }
    spraydelay = 0;
}

TEST_F(Tools, SprayDotsLandInTheSquareAroundTheCell) {
    struct spraycase {
        int16_t size;
        int cx, cy, lo, hi;
    } const cases[] = {{2, 20, 20, -1, 0}, {6, 20, 20, -3, 2}, {7, 30, 30, -3, 3}};
    for (const spraycase& c : cases) {
        doc_load(nullptr);
        spraysize = c.size;
        drawc = 1;
        cellset seen;
        for (int i = 0; i < 1500; i++) {
            spraydot(int16_t(c.cx * mag), int16_t(c.cy * mag));
        }
        for (auto [x, y] : drawn(1)) {
            EXPECT_TRUE(x - c.cx >= c.lo && x - c.cx <= c.hi && y - c.cy >= c.lo && y - c.cy <= c.hi) << x << "," << y;
            seen.insert({x - c.cx, y - c.cy});
        }
        EXPECT_EQ(seen.size(), size_t((c.hi - c.lo + 1) * (c.hi - c.lo + 1))) << "size " << c.size;
    }
    // At the top-left corner the dots pile up on row 0 and column 0.
    doc_load(nullptr);
    spraysize = 6;
    for (int i = 0; i < 200; i++) {
        spraydot(0, 0);
    }
    for (auto [x, y] : drawn(1)) EXPECT_TRUE(x <= 2 && y <= 2);
    EXPECT_TRUE(drawn(1).count({0, 0}));
    spraysize = 6;
}

}  // namespace
