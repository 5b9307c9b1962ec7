// The grid plotter and its rasterisers, checked against cell sets worked out
// here from the rules the rasterisers follow, and the plot modes.
#include "editor/sprdraw.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "tests/editor/editor_fixture.h"
#include "tests/editor/sprdraw_ref.h"

namespace {

using namespace drawref;

class Raster : public EditorTest {
protected:
    // The cells a plotting call stores into the edit area, on a clear 64x64 region.
    template <typename F>
    static cellset plotted(F f) {
        doc_load(nullptr);
        drawc = 9;
        f();
        cellset s;
        for (int x = 0; x < 64; x++)
            for (int y = 0; y < 64; y++)
                if (doc_at(x, y)) s.insert({x, y});
        return s;
    }
    static cellset onregion(const cellset& s) {
        cellset r;
        for (auto& c : s)
            if (c.first >= 0 && c.second >= 0 && c.first < 64 && c.second < 64) r.insert(c);
        return r;
    }
};

TEST_F(Raster, LinesFollowTheIdealLineRoundedFromTheStart) {
    const int cases[][4] = {
        {5, 5, 5, 5},    {0, 0, 10, 0},  {10, 3, 0, 3},   {7, 0, 7, 20},  {7, 20, 7, 0},   {0, 0, 9, 9},
        {9, 0, 0, 9},    {3, 3, 13, 5},  {13, 5, 3, 3},   {3, 3, 5, 13},  {5, 13, 3, 3},   {0, 0, 2, 1},
        {2, 1, 0, 0},    {0, 1, 2, 0},   {0, 0, 1, 2},    {10, 40, 50, 7}, {50, 7, 10, 40}, {63, 0, 0, 63},
        {20, 20, 27, 24}, {0, 0, 63, 62}, {-6, -3, 10, 5}, {10, 5, -6, -3}, {60, 60, 70, 66},
    };
    for (auto& c : cases) {
        auto got = plotted([&] { bline(int16_t(c[0]), int16_t(c[1]), int16_t(c[2]), int16_t(c[3]), PLOT_DRAW); });
        EXPECT_EQ(got, onregion(idealline(c[0], c[1], c[2], c[3])))
            << c[0] << "," << c[1] << " - " << c[2] << "," << c[3];
    }
}

TEST_F(Raster, EllipsesFollowTheMidpointWalkWithItsTieBreaks) {
    const int cases[][4] = {
        {30, 30, 0, 0},  {30, 30, 1, 1},  {30, 30, 2, 1},  {30, 30, 1, 2},   {30, 30, 5, 3},  {30, 30, 3, 5},
        {30, 30, 10, 1}, {30, 30, 1, 10}, {30, 30, 7, 7},  {30, 30, 12, 5},  {30, 30, 20, 19}, {30, 30, 4, 0},
        {30, 30, 0, 4},  {2, 3, 9, 6},    {60, 58, 8, 11}, {31, 31, 31, 31},
    };
    for (auto& c : cases) {
        const int16_t xc = int16_t(c[0]), yc = int16_t(c[1]), a = int16_t(c[2]), b = int16_t(c[3]);
        auto outline = plotted([&] { bellipse(xc, yc, a, b, PLOT_DRAW); });
        auto area = plotted([&] { bfill_ellipse(xc, yc, a, b, PLOT_DRAW); });
        EXPECT_EQ(outline, onregion(idealellipse(c[0], c[1], c[2], c[3], false))) << a << "x" << b;
        EXPECT_EQ(area, onregion(idealellipse(c[0], c[1], c[2], c[3], true))) << a << "x" << b;
        // Whole ellipses are symmetric, and the filled one spans each outline
        // row from its leftmost to its rightmost cell.
        if (xc - a < 0 || yc - b < 0 || xc + a > 63 || yc + b > 63) continue;
        for (auto [x, y] : outline) {
            EXPECT_TRUE(outline.count({2 * xc - x, y}) && outline.count({x, 2 * yc - y}));
            for (int i = x < xc ? x : 2 * xc - x; i <= (x < xc ? 2 * xc - x : x); i++)
                EXPECT_TRUE(area.count({i, y})) << a << "x" << b << " row " << y;
        }
    }
}

TEST_F(Raster, DegenerateEllipsesAndLines) {
    EXPECT_EQ(plotted([] { bellipse(20, 20, 0, 0, PLOT_DRAW); }), (cellset{{20, 20}}));
    EXPECT_EQ(plotted([] { bfill_ellipse(20, 20, 0, 0, PLOT_DRAW); }), (cellset{{20, 20}}));
    // A vertical radius of 0: the centre and the two ends of the row.
    EXPECT_EQ(plotted([] { bellipse(20, 20, 6, 0, PLOT_DRAW); }), (cellset{{14, 20}, {20, 20}, {26, 20}}));
    EXPECT_EQ(plotted([] { bfill_ellipse(20, 20, 6, 0, PLOT_DRAW); }).size(), 13u) << "filled: the whole row";
    // A horizontal radius of 0: a column of 2 ry + 1 cells.
    EXPECT_EQ(plotted([] { bellipse(20, 20, 0, 5, PLOT_DRAW); }).size(), 11u);
    EXPECT_EQ(plotted([] { bellipse(20, 20, 1, 1, PLOT_DRAW); }).size(), 8u);
    EXPECT_EQ(plotted([] { bfill_ellipse(20, 20, 1, 1, PLOT_DRAW); }).size(), 9u);
    EXPECT_EQ(plotted([] { bline(8, 9, 8, 9, PLOT_DRAW); }), (cellset{{8, 9}}));
    EXPECT_EQ(plotted([] { bhline(12, 4, 3, PLOT_DRAW); }).size(), 9u);
}

TEST_F(Raster, PlotModesDrawTheCellTheViewAndSpr) {
    sx = 11, sy = 21, rx = 26, ry = 36;  // 16x16 region: cells of 8 pixels
    doc_load(nullptr);
    doc_set((10 + 3), (20 + 2), 44);
    paintview([](int x, int y) { return doc_at(x, y); });
    drawsprite();
    ASSERT_EQ(mag, 8);
    drawc = 7;
    auto cellpixels = [](int gx, int gy) {
        std::set<uint8_t> v;
        for (int x = 0; x < 8; x++)
            for (int y = 0; y < 8; y++) v.insert(pixel(2 + 8 * gx + x, 2 + 8 * gy + y));
        return v;
    };
    plotbig(3, 2, PLOT_PREVIEW);
    EXPECT_EQ(cellpixels(3, 2), std::set<uint8_t>{7});
    EXPECT_EQ(pixel(236 + 13, 2 + 22), 7);
    EXPECT_EQ(doc_at(13, 22), 44);
    plotbig(3, 2, PLOT_RESTORE);
    EXPECT_EQ(cellpixels(3, 2), std::set<uint8_t>{44});
    EXPECT_EQ(pixel(236 + 13, 2 + 22), 44);
    plotbig(0, 0, PLOT_DRAW);
    EXPECT_EQ(doc_at(10, 20), 7);
    EXPECT_TRUE(screenmatchesspr());
    // Cells beyond the displayed region change nothing.
    std::vector<uint8_t> before(zep_screen, zep_screen + 64000), sprbefore(area());
    for (auto [x, y] : std::vector<std::pair<int, int>>{{-1, 0}, {0, -1}, {16, 0}, {0, 16}})
        plotbig(int16_t(x), int16_t(y), PLOT_DRAW);
    EXPECT_EQ(std::vector<uint8_t>(zep_screen, zep_screen + 64000), before);
    EXPECT_EQ(area(), sprbefore);
}

}  // namespace
