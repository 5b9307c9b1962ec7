// Lines, runs, outlines, filled and exclusive-or boxes.
#include "toolkit/wline.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <utility>

#include "tests/toolkit/geom_surface.h"

namespace {

using pts = std::set<std::pair<int, int>>;

pts lit(uint8_t c = 1) {
    pts s;
    for (int16_t y = 0; y < ZEP_SYS.curheight; y++)
        for (int16_t x = 0; x < ZEP_SYS.curwidth; x++)
            if (wgetpixel(x, y) == c) s.insert({x, y});
    return s;
}

struct line_case {
    int16_t x1, y1, x2, y2;
    pts expect;
};

TEST(WLine, LightsTheExpectedPixelsInBothDirections) {
    const line_case cases[] = {
        // x-major: the minor coordinate steps as late as possible
        {0, 0, 4, 1, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 1}}},
        {4, 1, 0, 0, {{4, 1}, {3, 1}, {2, 1}, {1, 1}, {0, 0}}},
        // y-major
        {0, 0, 1, 4, {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 4}}},
        {1, 4, 0, 0, {{1, 4}, {1, 3}, {1, 2}, {1, 1}, {0, 0}}},
        // adx = ady counts as y-major: a clean diagonal
        {0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
        {3, 0, 0, 3, {{3, 0}, {2, 1}, {1, 2}, {0, 3}}},
        // x-major with two minor steps
        {0, 3, 6, 1, {{0, 3}, {1, 3}, {2, 3}, {3, 2}, {4, 2}, {5, 2}, {6, 1}}},
        // horizontal, vertical, single point
        {6, 2, 2, 2, {{2, 2}, {3, 2}, {4, 2}, {5, 2}, {6, 2}}},
        {3, 5, 3, 1, {{3, 1}, {3, 2}, {3, 3}, {3, 4}, {3, 5}}},
        {5, 5, 5, 5, {{5, 5}}},
    };
    for (const line_case& c : cases) {
        geom_surface s(8, 8);
        wsetcolor(1);
        wline(c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(lit(), c.expect) << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2;
    }
}

TEST(WLine, DegenerateLinesOutsideTheClipDrawNothing) {
    geom_surface s(20, 20);
    wclip(5, 5, 14, 14);
    wsetcolor(1);
    wline(4, 4, 4, 4);      // point left of and above the clip
    wline(15, 10, 15, 10);  // point right of it
    wline(0, 4, 19, 4);     // row above
    wline(0, 15, 19, 15);   // row below
    wline(4, 0, 4, 19);     // column left
    wline(15, 0, 15, 19);   // column right
    EXPECT_TRUE(lit().empty());
    wline(14, 14, 14, 14);
    EXPECT_EQ(lit(), (pts{{14, 14}}));
}

TEST(WLine, HorizontalAndVerticalRunsClampToTheClip) {
    geom_surface s(10, 6);
    wclip(2, 1, 7, 4);
    wsetcolor(1);
    wline(-100, 2, 100, 2);
    wline(5, -30000, 5, 30000);
    EXPECT_EQ(geom_art(), (std::vector<std::string>{
                              "..........",
                              ".....1....",
                              "..111111..",
                              ".....1....",
                              ".....1....",
                              "..........",
                          }));
}

// A clipped line lights exactly the pixels of the full line that lie in the
// clip rectangle: drawn on a big surface with a full clip, the same line
// (shifted) gives the reference.
TEST(WLine, ClippedLineMatchesTheUnclippedLineInsideTheClip) {
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> coord(-60, 100);
    const int off = 100;  // the reference surface is shifted by this much
    block ref = wallocblock(400, 400);
    ASSERT_NE(ref, nullptr);
    block clip = wallocblock(40, 40);
    ASSERT_NE(clip, nullptr);
    for (int i = 0; i < 300; i++) {
        int16_t x1 = static_cast<int16_t>(coord(rng)), y1 = static_cast<int16_t>(coord(rng));
        int16_t x2 = static_cast<int16_t>(coord(rng)), y2 = static_cast<int16_t>(coord(rng));
        wsetscreen(ref);
        wcls(0);
        wsetcolor(1);
        wline(x1 + off, y1 + off, x2 + off, y2 + off);
        // Both end points always lie on the line.
        EXPECT_EQ(wgetpixel(x1 + off, y1 + off), 1);
        EXPECT_EQ(wgetpixel(x2 + off, y2 + off), 1);
        pts want;
        for (int y = 5; y <= 30; y++)
            for (int x = 8; x <= 33; x++)
                if (wgetpixel(x + off, y + off)) want.insert({x, y});
        wsetscreen(clip);
        wcls(0);
        wclip(8, 5, 33, 30);
        wline(x1, y1, x2, y2);
        ASSERT_EQ(lit(), want) << x1 << "," << y1 << " - " << x2 << "," << y2;
    }
    wnormscreen();
    wfreeblock(ref);
    wfreeblock(clip);
}

TEST(WLine, ExtremeCoordinatesAreClippedSafely) {
    geom_screen();
    wsetcolor(3);
    wline(-32768, -32768, 32767, 32767);
    wline(32767, -32768, -32768, 32767);
    wline(-32768, 100, 32767, 100);
    // The first diagonal passes (0,0) and (199,199).
    EXPECT_EQ(wgetpixel(0, 0), 3);
    EXPECT_EQ(wgetpixel(199, 199), 3);
    EXPECT_EQ(wgetpixel(0, 100), 3);
    EXPECT_EQ(wgetpixel(319, 100), 3);
}

TEST(WHline, OrdersAndClipsColumnsOnly) {
    geom_surface s(10, 4);
    wclip(2, 1, 7, 2);
    wsetcolor(1);
    whline(9, -5, 1);
    whline(4, 4, 2);
    // The row is the caller's: a row inside the surface but outside the clip
    // is drawn, one off the surface is ignored.
    whline(0, 9, 3);
    whline(0, 9, 4);
    whline(0, 9, -1);
    EXPECT_EQ(geom_art(), (std::vector<std::string>{
                              "..........",
                              "..111111..",
                              "....1.....",
                              "..111111..",
                          }));
}

TEST(WRectangle, DrawsTheOutlineIncludingCorners) {
    geom_surface s(7, 5);
    wsetcolor(2);
    wrectangle(5, 3, 1, 1);
    EXPECT_EQ(geom_art(), (std::vector<std::string>{
                              ".......",
                              ".22222.",
                              ".2...2.",
                              ".22222.",
                              ".......",
                          }));
}

TEST(WBar, CornersInAnyOrderAndClipped) {
    {
        geom_surface s(16, 16);
        wsetcolor(1);
        wbar(10, 10, 5, 5);
        auto a = geom_art();
        wcls(0);
        wbar(5, 5, 10, 10);
        EXPECT_EQ(geom_art(), a);
        EXPECT_EQ(lit().size(), 36u);
        EXPECT_EQ(wgetpixel(5, 5), 1);
        EXPECT_EQ(wgetpixel(10, 10), 1);
    }
    {
        geom_surface s(8, 5);
        wclip(1, 1, 5, 3);
        wsetcolor(1);
        wbar(-20, 2, 100, 100);
        wbar(6, 0, 9, 4);  // wholly right of the clip
        EXPECT_EQ(geom_art(), (std::vector<std::string>{
                                  "........",
                                  "........",
                                  ".11111..",
                                  ".11111..",
                                  "........",
                              }));
    }
}

// An inverted clip rectangle, which wclip stores unchanged, makes every
// clipped primitive draw nothing.
TEST(WLineAndBoxes, InvertedClipDrawsNothing) {
    geom_surface s(64, 16, 7);
    wclip(50, 0, 40, 10);
    wsetcolor(1);
    wbar(0, 0, 63, 15);
    wxorbox(0, 0, 63, 15, 0xFF);
    wline(0, 5, 63, 5);
    wline(45, 0, 45, 15);
    wline(0, 0, 63, 15);
    whline(0, 63, 3);
    wrectangle(0, 0, 63, 15);
    EXPECT_TRUE(lit(1).empty());
    EXPECT_EQ(lit(7).size(), 64u * 16u);
}

TEST(WXorBox, InvertsTheClippedBoxAndUndoesItself) {
    geom_surface s(12, 8);
    for (int16_t y = 0; y < 8; y++)
        for (int16_t x = 0; x < 12; x++) {
            wsetcolor(static_cast<uint8_t>(x * 8 + y));
            wfastputpixel(x, y);
        }
    auto before = geom_art();
    wclip(1, 1, 9, 6);
    wxorbox(20, -4, 4, 3, 128);
    for (int16_t y = 0; y < 8; y++)
        for (int16_t x = 0; x < 12; x++) {
            uint8_t orig = static_cast<uint8_t>(x * 8 + y);
            bool in = x >= 4 && x <= 9 && y >= 1 && y <= 3;
            EXPECT_EQ(wgetpixel(x, y), in ? (orig ^ 128) : orig) << x << "," << y;
        }
    wxorbox(20, -4, 4, 3, 128);
    EXPECT_EQ(geom_art(), before);
    wxorbox(10, 0, 11, 7, 0xFF);  // wholly right of the clip
    EXPECT_EQ(geom_art(), before);
}

// Random primitives with coordinates across the whole 16-bit range never
// touch a pixel outside the clip rectangle.
TEST(WLineAndBoxes, RandomArgumentsStayInsideTheClip) {
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> any(-32768, 32767), near(-20, 60);
    geom_surface s(40, 30, 0);
    for (int i = 0; i < 2000; i++) {
        auto c = [&] { return static_cast<int16_t>(i % 2 ? any(rng) : near(rng)); };
        wnormscreen();
        wsetscreen(s.b);
        wcls(0);
        int16_t cx1 = static_cast<int16_t>(near(rng)), cy1 = static_cast<int16_t>(near(rng));
        wclip(cx1, cy1, static_cast<int16_t>(near(rng)), static_cast<int16_t>(near(rng)));
        wsetcolor(1);
        switch (i % 4) {
            case 0: wline(c(), c(), c(), c()); break;
            case 1: wbar(c(), c(), c(), c()); break;
            case 2: wxorbox(c(), c(), c(), c(), 1); break;
            case 3: wrectangle(c(), c(), c(), c()); break;
        }
        for (int16_t y = 0; y < 30; y++)
            for (int16_t x = 0; x < 40; x++)
                if (x < tx || x > bx || y < ty || y > by) {
                    ASSERT_EQ(wgetpixel(x, y), 0) << i << ": " << x << "," << y;
                }
    }
}

}  // namespace
