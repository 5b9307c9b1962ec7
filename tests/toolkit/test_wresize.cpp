// Block resizing: exact pixel picks, clipping, transparency, columns.
#include "toolkit/wresize.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "tests/toolkit/geom_surface.h"

namespace {

// Block whose pixel (x, y) is 1 + x + w * y (mod 250): every pick is visible.
block numbered(int16_t w, int16_t h) {
    block b = wallocblock(w, h);
    for (int i = 0; i < w * h; i++) wblockpixels(b)[i] = static_cast<uint8_t>(1 + i % 250);
    return b;
}

uint8_t px(block b, int x, int y) { return wblockpixels(b)[y * wgetblockwidth(b) + x]; }

TEST(WResize, WholeFactorEnlargementMakesSquares) {
    geom_screen();
    block b = numbered(16, 16);
    wresize(0, 0, 63, 63, b, 0);
    for (int16_t y = 0; y < 64; y++)
        for (int16_t x = 0; x < 64; x++) ASSERT_EQ(wgetpixel(x, y), px(b, x / 4, y / 4)) << x << "," << y;
    EXPECT_EQ(wgetpixel(64, 0), 0);
    EXPECT_EQ(wgetpixel(0, 64), 0);
    wfreeblock(b);
}

TEST(WResize, HalvingTakesEverySecondPixelFromTheTopLeft) {
    geom_screen();
    block b = numbered(64, 64);
    wresize(10, 20, 41, 51, b, 0);
    for (int16_t y = 0; y < 32; y++)
        for (int16_t x = 0; x < 32; x++) ASSERT_EQ(wgetpixel(10 + x, 20 + y), px(b, 2 * x, 2 * y));
    wfreeblock(b);
}

// 8 -> 14: step 37,449.  Columns walk exactly; rows lose one unit of
// fraction at each carry (the fraction is reduced by 65,535), which moves
// destination row 7 onto source row 4 where the exact walk gives 3.
TEST(WResize, RowWalkReducesTheFractionBy65535) {
    geom_screen();
    block b = numbered(8, 8);
    wresize(0, 0, 13, 13, b, 0);
    const int cols[14] = {0, 0, 1, 1, 2, 2, 3, 3, 4, 5, 5, 6, 6, 7};
    const int rows[14] = {0, 0, 1, 1, 2, 2, 3, 4, 4, 5, 5, 6, 6, 7};
    for (int16_t y = 0; y < 14; y++)
        for (int16_t x = 0; x < 14; x++) ASSERT_EQ(wgetpixel(x, y), px(b, cols[x], rows[y])) << x << "," << y;
    // A top clip starts from (n * step) mod 65,536, the exact position: row 7
    // clipped at the top shows source row 3.
    wcls(0);
    wclip(0, 7, 319, 199);
    wresize(0, 0, 13, 13, b, 0);
    EXPECT_EQ(wgetpixel(0, 6), 0);
    EXPECT_EQ(wgetpixel(0, 7), px(b, 0, 3));
    EXPECT_EQ(wgetpixel(0, 8), px(b, 0, 4));
    wfreeblock(b);
}

TEST(WResize, ClippingKeepsPixelsInPlace) {
    block b = numbered(7, 5);
    block full = wallocblock(100, 60), clipped = wallocblock(100, 60);
    // Enlarged by a fraction so the clip lands mid-pixel.
    const int16_t rect[4] = {-13, 4, 60, 37};
    wsetscreen(full);
    wresize(rect[0], rect[1], rect[2], rect[3], b, 0);
    wsetscreen(clipped);
    wclip(5, 0, 50, 30);
    wresize(rect[0], rect[1], rect[2], rect[3], b, 0);
    for (int16_t y = 0; y < 60; y++)
        for (int16_t x = 0; x < 100; x++) {
            bool in = x >= 5 && x <= 50 && y <= 30;
            ASSERT_EQ(wblockpixels(clipped)[y * 100 + x], in ? wblockpixels(full)[y * 100 + x] : 0) << x << "," << y;
        }
    wnormscreen();
    wfreeblock(full);
    wfreeblock(clipped);
    wfreeblock(b);
}

TEST(WResize, RectanglesAtTheClipEdges) {
    block b = numbered(4, 4);
    {
        geom_surface s(20, 10);
        wclip(6, 0, 19, 9);
        wresize(-5, 2, 6, 5, b, 0);  // right column on tx: that column alone
        for (int16_t y = 0; y < 10; y++)
            for (int16_t x = 0; x < 20; x++) {
                uint8_t want = (x == 6 && y >= 2 && y <= 5) ? px(b, 3, y - 2) : 0;
                ASSERT_EQ(wgetpixel(x, y), want) << x << "," << y;
            }
        wresize(-5, 2, 5, 5, b, 0);   // right column left of tx
        wresize(20, 2, 30, 5, b, 0);  // left of it right of bx
        wresize(8, -9, 12, -1, b, 0);  // wholly above
        wresize(8, 10, 12, 15, b, 0);  // wholly below
        int n = 0;
        for (int16_t y = 0; y < 10; y++)
            for (int16_t x = 0; x < 20; x++) n += wgetpixel(x, y) != 0;
        EXPECT_EQ(n, 4);
    }
    wfreeblock(b);
}

TEST(WResize, TransparentMethodSkipsColourZero) {
    geom_screen();
    wcls(33);
    block b = wallocblock(3, 3);
    wblockpixels(b)[4] = 8;  // only the centre is solid
    wresize(0, 0, 11, 11, b, 1);
    for (int16_t y = 0; y < 12; y++)
        for (int16_t x = 0; x < 12; x++) {
            bool centre = x >= 4 && x <= 7 && y >= 4 && y <= 7;
            ASSERT_EQ(wgetpixel(x, y), centre ? 8 : 33) << x << "," << y;
        }
    wresize(0, 0, 8, 8, b, 0);
    EXPECT_EQ(wgetpixel(0, 0), 0);
    wfreeblock(b);
}

// The step is truncated, so a factor whose step 65,536 / k is not whole
// lags: 3 -> 9 repeats the first pixel four times and the last twice.
TEST(WResize, TruncatedStepLagsForFactorThree) {
    geom_screen();
    block b = numbered(3, 3);
    wresize(0, 0, 8, 8, b, 0);
    const int picks[9] = {0, 0, 0, 0, 1, 1, 1, 2, 2};
    for (int16_t y = 0; y < 9; y++)
        for (int16_t x = 0; x < 9; x++) ASSERT_EQ(wgetpixel(x, y), px(b, picks[x], picks[y])) << x << "," << y;
    wfreeblock(b);
}

// Odd widths exercise the single pixel left after the paired stores.
TEST(WResize, OpaqueRowsOfEveryLength) {
    geom_screen();
    block b = numbered(5, 1);
    for (int16_t w = 1; w <= 12; w++) {
        wcls(0);
        wresize(0, 0, w - 1, 0, b, 0);
        for (int16_t x = 0; x < w; x++) ASSERT_EQ(wgetpixel(x, 0), px(b, x * 5 / w, 0)) << w << ":" << x;
        ASSERT_EQ(wgetpixel(w, 0), 0) << w;
    }
    wfreeblock(b);
}

TEST(WResizeColumn, DrawsAColumnUprightOrUpsideDown) {
    geom_screen();
    block b = numbered(4, 6);
    wresize_column(10, 0, 11, b, 2, 0);
    wresize_column(20, 11, 0, b, 2, 0);
    for (int16_t y = 0; y < 12; y++) {
        EXPECT_EQ(wgetpixel(10, y), px(b, 2, y / 2)) << y;
        EXPECT_EQ(wgetpixel(20, y), px(b, 2, 5 - y / 2)) << y;
    }
    EXPECT_EQ(wgetpixel(10, 12), 0);
    // Shrinking: every second row.
    wresize_column(30, 0, 2, b, 1, 0);
    for (int16_t y = 0; y < 3; y++) EXPECT_EQ(wgetpixel(30, y), px(b, 1, 2 * y));
    wfreeblock(b);
}

TEST(WResizeColumn, DrawsOnlyRunsWhollyInsideTheClip) {
    geom_surface s(10, 10, 5);
    block b = numbered(2, 4);
    wblockpixels(b)[2] = 0;  // column 0, row 1
    wclip(2, 2, 7, 7);
    wresize_column(1, 3, 6, b, 0, 0);  // column left of the clip
    wresize_column(3, 1, 6, b, 0, 0);  // top above it
    wresize_column(3, 3, 8, b, 0, 0);  // bottom below it
    wresize_column(3, 3, 6, b, 5, 0);  // no such source column
    for (int16_t y = 0; y < 10; y++)
        for (int16_t x = 0; x < 10; x++) ASSERT_EQ(wgetpixel(x, y), 5);
    // 4 rows onto 6: source rows 0, 0, 1, 1, 2, 3; row 1 is colour 0.
    wresize_column(7, 2, 7, b, 0, 1);
    const int src[6] = {0, 0, -1, -1, 2, 3};
    for (int16_t i = 0; i < 6; i++) EXPECT_EQ(wgetpixel(7, 2 + i), src[i] < 0 ? 5 : px(b, 0, src[i])) << i;
    wfreeblock(b);
}

// Random rectangles and clips: nothing outside the clip changes, and no
// read strays outside the block (the sanitizer build checks that).
TEST(WResize, RandomArgumentsStayInsideTheClip) {
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> any(-32768, 32767), near(-30, 70), side(1, 40);
    geom_surface s(50, 40);
    for (int i = 0; i < 1500; i++) {
        block b = numbered(static_cast<int16_t>(side(rng)), static_cast<int16_t>(side(rng)));
        auto c = [&] { return static_cast<int16_t>(i % 3 == 0 ? any(rng) : near(rng)); };
        wsetscreen(s.b);
        wcls(0);
        wclip(static_cast<int16_t>(near(rng)), static_cast<int16_t>(near(rng)), static_cast<int16_t>(near(rng)),
              static_cast<int16_t>(near(rng)));
        if (i % 2)
            wresize(c(), c(), c(), c(), b, static_cast<int16_t>(i % 4 == 1));
        else
            wresize_column(c(), c(), c(), b, static_cast<int16_t>(near(rng)), 0);
        wfreeblock(b);
        for (int16_t y = 0; y < 40; y++)
            for (int16_t x = 0; x < 50; x++)
                if (x < tx || x > bx || y < ty || y > by) {
                    ASSERT_EQ(wgetpixel(x, y), 0) << i << ": " << x << "," << y;
                }
    }
}

}  // namespace
