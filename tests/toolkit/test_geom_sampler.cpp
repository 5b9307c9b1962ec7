// One screen with every geometry primitive, saved as a PNG for looking at.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/support/shots.h"
#include "tests/toolkit/geom_surface.h"
#include "toolkit/fill.h"
#include "toolkit/wline.h"
#include "toolkit/wresize.h"
#include "toolkit/wscpoly.h"
#include "toolkit/wtext.h"

namespace {

// Bright hues of the mode's default palette.
constexpr uint8_t RED = 32, YELLOW = 36, GREEN = 40, CYAN = 44, BLUE = 48, MAGENTA = 52;
constexpr uint8_t WHITE = 15, GREY = 8;

void label(int16_t x, int16_t y, const char* text) {
    wtextgrid(0);
    wtextcolor(WHITE);
    wtexttransparent(0);  // glyph pixels only
    wouttextxy(x, y, nullptr, text);
}

// A panel is 106 by 100 pixels with both corners included. With left edges at 0, 107 and 214, one
// column stays free between neighbours and the last panel ends at 214 + 105 = 319, the screen's
// last column.
void panel_frame(int16_t x, int16_t y) {
    wsetcolor(GREY);
    wrectangle(x, y, x + 105, y + 99);
}

void draw_lines(int16_t ox, int16_t oy) {
    const uint8_t hues[] = {RED, YELLOW, GREEN, CYAN, BLUE, MAGENTA};
    // Runs on through both loops, so the hues keep cycling; the two lines drawn in one pass share
    // a hue.
    int n = 0;
    // A fan to the panel's edge, clipped to an inner rectangle.
    wclip(ox + 6, oy + 14, ox + 99, oy + 93);
    for (int16_t x = ox; x <= ox + 105; x += 7) {
        wsetcolor(hues[n++ % 6]);
        wline(ox + 52, oy + 54, x, oy + 10);
        wline(ox + 52, oy + 54, x, oy + 99);
    }
    for (int16_t y = oy + 10; y <= oy + 99; y += 7) {
        wsetcolor(hues[n++ % 6]);
        wline(ox + 52, oy + 54, ox, y);
        wline(ox + 52, oy + 54, ox + 105, y);
    }
    // Lifts the clip before the label is written: the text starts at oy + 3, above the clip's top
    // row oy + 14, and the later panels lie outside the rectangle too.
    wnormscreen();
    label(ox + 3, oy + 3, "lines");
}

void draw_boxes(int16_t ox, int16_t oy) {
    wsetcolor(BLUE);
    wbar(ox + 8, oy + 14, ox + 60, oy + 60);
    wsetcolor(YELLOW);
    wbar(ox + 95, oy + 90, ox + 40, oy + 40);  // corners given reversed
    wsetcolor(WHITE);
    wrectangle(ox + 20, oy + 26, ox + 85, oy + 75);
    wxorbox(ox + 30, oy + 20, ox + 75, oy + 85, 8);
    wsetcolor(RED);
    wline(ox + 8, oy + 95, ox + 8, oy + 95);  // single points
    wline(ox + 12, oy + 95, ox + 12, oy + 95);
    label(ox + 3, oy + 3, "boxes");
}

void draw_fill(int16_t ox, int16_t oy) {
    wsetcolor(WHITE);
    // A box split by a diagonal: the halves touch only corner to corner.
    wrectangle(ox + 8, oy + 14, ox + 60, oy + 93);
    wline(ox + 8, oy + 14, ox + 60, oy + 93);
    // An outline with a notch, filled from inside.
    wline(ox + 70, oy + 14, ox + 97, oy + 30);
    wline(ox + 97, oy + 30, ox + 90, oy + 93);
    wline(ox + 90, oy + 93, ox + 80, oy + 50);
    wline(ox + 80, oy + 50, ox + 66, oy + 90);
    wline(ox + 66, oy + 90, ox + 70, oy + 14);
    wsetcolor(GREEN);
    // Both outlines must be complete before this point, as the fill stops only at a change of
    // colour. At column 12 the diagonal passes near row 20, so the seed at row 80 lies in the
    // lower left half and the upper right half stays empty.
    wregionfill(ox + 12, oy + 80);
    wsetcolor(MAGENTA);
    wregionfill(ox + 75, oy + 30);
    label(ox + 3, oy + 3, "fill");
}

void draw_scanpolys(int16_t ox, int16_t oy) {
    std::vector<polypoint> star;
    for (int i = 0; i < 5; i++) {
        // Starts at the top, point (30, 0), and turns 4/5 of pi (144 degrees) a step, so each edge
        // skips a corner. The edges cross and wind twice round the centre, which is what makes the
        // even-odd rule visible.
        double a = -M_PI / 2 + i * 4 * M_PI / 5;
        star.push_back({static_cast<int16_t>(std::lround(30 + 30 * std::cos(a))),
                        static_cast<int16_t>(std::lround(30 + 30 * std::sin(a))), 0, 0});
    }
    scanpoly sp{};
    // The points stay in the star's own 0 to 60 range; the position is given only when drawing, so
    // one conversion serves both places.
    wscan_convertpoly(star.data(), 5, &sp);
    // One record, drawn twice; the centre stays empty (even-odd).
    wsetcolor(CYAN);
    wdraw_scanpoly(ox + 4, oy + 14, &sp, nullptr);
    wsetcolor(RED);
    wdraw_scanpoly(ox + 42, oy + 36, &sp, nullptr);
    wfree_scanpoly(&sp);
    label(ox + 3, oy + 3, "scan poly");
}

// Returns a block that the caller must free. The tests on each pixel run in order and a later one
// overrides an earlier one, so the border and the corner mark win over the checks and the hole.
block sampler_texture() {
    block t = wallocblock(32, 32);
    uint8_t* p = wblockpixels(t);
    for (int y = 0; y < 32; y++)
        for (int x = 0; x < 32; x++) {
            int dx = x - 16, dy = y - 16;
            uint8_t c = ((x / 4 + y / 4) % 2) ? YELLOW : BLUE;
            // Offsets of -5 to 5 pass on the middle row (25 < 36), which makes the hole 11 pixels
            // across.
            if (dx * dx + dy * dy < 36) c = 0;  // a transparent hole
            if (x == 0 || y == 0 || x == 31 || y == 31) c = RED;
            if (x > 2 && y > 2 && x + y < 12) c = GREEN;  // marks the top-left corner
            p[y * 32 + x] = c;
        }
    return t;
}

void draw_textured(int16_t ox, int16_t oy, block tex) {
    wsetcolor(GREY);
    wbar(ox + 30, oy + 30, ox + 75, oy + 70);  // shows through the hole
    const double ang = 30 * M_PI / 180;
    const int uv[4][2] = {{0, 0}, {31, 0}, {31, 31}, {0, 31}};
    polypoint p[4];
    for (int i = 0; i < 4; i++) {
        // Centres the 0 to 31 texture square on the origin (15.5 is its middle) and enlarges it
        // 2.2 times before the turn. Corner (0, 0) becomes (-34.1, -34.1), then (-12, -47) after
        // turning by 30 degrees and rounding.
        double x = (uv[i][0] - 15.5) * 2.2, y = (uv[i][1] - 15.5) * 2.2;
        p[i] = {static_cast<int16_t>(std::lround(x * std::cos(ang) - y * std::sin(ang))),
                static_cast<int16_t>(std::lround(x * std::sin(ang) + y * std::cos(ang))),
                static_cast<int16_t>(uv[i][0]), static_cast<int16_t>(uv[i][1])};
    }
    wtexturedpoly(p, 4, ox + 53, oy + 55, tex, 1);
    label(ox + 3, oy + 3, "textured");
}

void draw_resized(int16_t ox, int16_t oy, block tex) {
    // Corners are inclusive: 4 to 51 is 48 pixels for 32 texels, and 56 to 71 below is 16.
    wresize(ox + 4, oy + 14, ox + 51, oy + 61, tex, 0);    // enlarged
    wresize(ox + 56, oy + 14, ox + 71, oy + 29, tex, 0);   // halved
    wresize(ox + 56, oy + 34, ox + 101, oy + 45, tex, 1);  // stretched, transparent
    // Draws the texture one column at a time; giving the lower row, 95, before the upper one, 66,
    // is what turns it over.
    for (int16_t c = 0; c < 32; c++) wresize_column(ox + 4 + c, oy + 95, oy + 66, tex, c, 0);  // upside down
    label(ox + 3, oy + 3, "resize");
}

// The only check is that the PNG gets saved; whether the shapes are right is left to whoever looks
// at it.
TEST(GeomSampler, DrawsEveryPrimitive) {
    winitpoly(200);
    geom_screen();
    wcls(0);
    block tex = sampler_texture();
    const int16_t xs[3] = {0, 107, 214};
    // The remainder picks the column and the quotient the row: i = 4 gives x = 107, y = 100.
    for (int i = 0; i < 6; i++) panel_frame(xs[i % 3], static_cast<int16_t>(i / 3 * 100));
    draw_lines(0, 0);
    draw_boxes(107, 0);
    draw_fill(214, 0);
    draw_scanpolys(0, 100);
    draw_textured(107, 100, tex);
    draw_resized(214, 100, tex);
    // Two panels draw from this one texture, so it is freed only after the last of them.
    wfreeblock(tex);
    wdeinitpoly();
    const std::string path = std::string(ZEP_BUILD_DIR) + "/geom_sampler.png";
    EXPECT_TRUE(zep_test_save_png(path)) << path;
}

}  // namespace
