// Region fill: connectivity, clip bounds and deep span stacks.
#include "toolkit/fill.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "tests/toolkit/geom_surface.h"
#include "toolkit/wline.h"

namespace {

// Reference: a plain 4-connected breadth-first fill inside the clip.
std::vector<uint8_t> reference_fill(int16_t sx, int16_t sy, uint8_t colour) {
    const int w = ZEP_SYS.curwidth, h = ZEP_SYS.curheight;
    std::vector<uint8_t> px(abuf, abuf + w * h);
    if (sx < tx || sx > bx || sy < ty || sy > by) return px;
    const uint8_t target = px[sy * w + sx];
    if (target == colour) return px;
    std::vector<std::pair<int, int>> q{{sx, sy}};
    px[sy * w + sx] = colour;
    for (size_t i = 0; i < q.size(); i++) {
        auto [x, y] = q[i];
        const int nb[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
        for (auto& n : nb) {
            if (n[0] < tx || n[0] > bx || n[1] < ty || n[1] > by) continue;
            uint8_t& p = px[n[1] * w + n[0]];
            if (p == target) {
                p = colour;
                q.push_back({n[0], n[1]});
            }
        }
    }
    return px;
}

std::vector<uint8_t> surface_pixels() {
    return std::vector<uint8_t>(abuf, abuf + ZEP_SYS.curwidth * ZEP_SYS.curheight);
}

TEST(WRegionFill, FillsAnOutlineInteriorAndDoesNotLeakThroughDiagonals) {
    geom_surface s(9, 7);
    geom_paint({
        ".........",
        ".1111111.",
        ".1....1..",  // the outline has a diagonal step at the right
        ".1.....1.",
        ".1.11..1.",
        ".1111111.",
        ".........",
    });
    wsetcolor(2);
    wregionfill(2, 2);
    EXPECT_EQ(geom_art(), (std::vector<std::string>{
                              ".........",
                              ".1111111.",
                              ".122221..",
                              ".1222221.",
                              ".1211221.",
                              ".1111111.",
                              ".........",
                          }));
}

TEST(WRegionFill, DoesNothingOnTheCurrentColourOrOutsideTheClip) {
    geom_surface s(10, 10, 4);
    wsetcolor(4);
    wregionfill(5, 5);
    wsetcolor(1);
    wclip(2, 2, 7, 7);
    wregionfill(1, 5);
    wregionfill(8, 5);
    wregionfill(5, 1);
    wregionfill(5, 8);
    wregionfill(-1000, 30000);
    for (uint8_t p : surface_pixels()) ASSERT_EQ(p, 4);
}

TEST(WRegionFill, StaysInsideANarrowerClip) {
    geom_screen();
    wcls(0);
    wclip(10, 20, 99, 149);
    wsetcolor(9);
    wregionfill(50, 50);
    for (int16_t y = 0; y < 200; y++)
        for (int16_t x = 0; x < 320; x++) {
            bool in = x >= 10 && x <= 99 && y >= 20 && y <= 149;
            ASSERT_EQ(wgetpixel(x, y), in ? 9 : 0) << x << "," << y;
        }
}

TEST(WRegionFill, FillsAWholeScreen) {
    geom_screen();
    wcls(3);
    wsetcolor(200);
    wregionfill(319, 199);
    for (uint8_t p : surface_pixels()) ASSERT_EQ(p, 200);
}

// Random noise makes many small, oddly shaped regions; every fill must
// match the reference exactly.
TEST(WRegionFill, MatchesTheReferenceOnNoise) {
    std::mt19937 rng(3);
    for (int round = 0; round < 40; round++) {
        geom_surface s(48, 32);
        std::bernoulli_distribution wall(round % 2 ? 0.35 : 0.45);
        for (int16_t y = 0; y < 32; y++)
            for (int16_t x = 0; x < 48; x++) {
                wsetcolor(wall(rng) ? 1 : 0);
                wfastputpixel(x, y);
            }
        if (round % 3 == 0) wclip(3, 2, 40, 29);
        int16_t x = static_cast<int16_t>(rng() % 48), y = static_cast<int16_t>(rng() % 32);
        wsetcolor(5);
        auto want = reference_fill(x, y, 5);
        wregionfill(x, y);
        ASSERT_EQ(surface_pixels(), want) << "round " << round;
    }
}

// A serpentine maze over the whole screen: one corridor one pixel wide, so
// the path holds a span record for most of its 32,000 pixels.
TEST(WRegionFill, FillsASerpentineMazeToTheEnd) {
    geom_screen();
    wcls(0);
    wsetcolor(1);
    for (int16_t x = 1; x < 320; x += 2) {
        // Walls in every odd column, open alternately at the bottom and top.
        if ((x / 2) % 2 == 0)
            wline(x, 0, x, 198);
        else
            wline(x, 1, x, 199);
    }
    wsetcolor(7);
    auto want = reference_fill(0, 0, 7);
    wregionfill(0, 0);
    EXPECT_EQ(surface_pixels(), want);
    EXPECT_EQ(wgetpixel(318, 199), 7);  // far end of the corridor
}

// Comb of horizontal teeth on a tall block: many short spans stacked deep.
TEST(WRegionFill, HandlesALargeSurface) {
    const int16_t w = 1500, h = 1200;
    geom_surface s(w, h);
    wsetcolor(1);
    for (int16_t y = 1; y < h; y += 2) wline(y % 4 == 1 ? 0 : 1, y, y % 4 == 1 ? w - 2 : w - 1, y);
    wsetcolor(2);
    auto want = reference_fill(0, 0, 2);
    wregionfill(0, 0);
    EXPECT_EQ(surface_pixels(), want);
    EXPECT_EQ(wgetpixel(w - 1, h - 2), 2);  // the last corridor
}

}  // namespace
