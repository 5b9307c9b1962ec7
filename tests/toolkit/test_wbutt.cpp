// The raised button and its hit test.
#include "toolkit/wbutt.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/toolkit/geom_surface.h"
#include "toolkit/device/mouse.h"

namespace {

// '.' black, 'L' light edge, 'F' face, 'D' dark edge, '-' untouched (7).
std::vector<std::string> bevel_art() {
    std::vector<std::string> rows;
    for (int16_t y = 0; y < ZEP_SYS.curheight; y++) {
        std::string r;
        for (int16_t x = 0; x < ZEP_SYS.curwidth; x++) {
            uint8_t c = wgetpixel(x, y);
            // Any colour outside the five expected ones becomes '?', so a stray pixel fails the
            // comparison and shows where it is.
            r += c == 0 ? '.' : c == 253 ? 'L' : c == 254 ? 'F' : c == 255 ? 'D' : c == 7 ? '-' : '?';
        }
        rows.push_back(r);
    }
    return rows;
}

TEST(WButt, DrawsTheBevelWithCornersInAnyOrderAndKeepsTheColour) {
    const std::vector<std::string> expect = {
        "---------",
        "-......--",
        "-.FLLF.--",
        "-.LFFD.--",
        "-.LFFD.--",
        "-.FDDD.--",
        "-......--",
        "---------",
    };
    // The same box from three corner orders. The corners bound the bevel, 2 to 5 each way; the
    // black frame lies one pixel outside, at 1 and 6, as the expected art shows.
    const int16_t corners[][4] = {{2, 2, 5, 5}, {5, 5, 2, 2}, {5, 2, 2, 5}};
    for (auto& c : corners) {
        geom_surface s(9, 8, 7);
        wsetcolor(42);
        wbutt(c[0], c[1], c[2], c[3]);
        EXPECT_EQ(bevel_art(), expect) << c[0] << "," << c[1] << " - " << c[2] << "," << c[3];
        // The button is drawn in its own colours, yet the caller's colour must still be current
        // afterwards.
        EXPECT_EQ(currentcolor, 42);
    }
}

TEST(WButt, IsClippedLikeAnyDrawing) {
    geom_surface s(6, 6, 7);
    // Columns and rows 4 and 5 lie outside the clip and must keep colour 7. The button's right and
    // bottom edges fall beyond it, so no dark edge appears in the art.
    wclip(0, 0, 3, 3);
    wbutt(1, 1, 8, 8);
    const std::vector<std::string> art = bevel_art();
    EXPECT_EQ(art[0], "....--");
    EXPECT_EQ(art[1], ".FLL--");
    EXPECT_EQ(art[3], ".LFF--");
    EXPECT_EQ(art[4], "------");
}

TEST(HitButton, CountsOnlyPointsStrictlyInside) {
    struct probe {
        int16_t x, y, hit;
    } const probes[] = {
        {290, 89, 0}, {291, 89, 1}, {305, 89, 1}, {306, 89, 0},
        {298, 85, 0}, {298, 86, 1}, {298, 92, 1}, {298, 93, 0},
        {291, 86, 1}, {305, 92, 1}, {0, 0, 0},    {320, 89, 0},
    };
    for (const probe& p : probes) {
        // Sets the pointer position that hitbutton tests against. Points on the edges miss: for
        // 290 to 306 only 291 to 305 count, and for 85 to 93 only 86 to 92.
        mouseevent(0, p.x, p.y);
        EXPECT_EQ(hitbutton(290, 85, 306, 93), p.hit) << p.x << "," << p.y;
    }
    // Only the position counts, not the buttons.
    mouseevent(3, 298, 89);
    EXPECT_EQ(hitbutton(290, 85, 306, 93), 1);
    // Leaves the pointer at the origin with no button down, since the mouse state outlives this
    // test.
    mouseevent(0, 0, 0);
}

}  // namespace
