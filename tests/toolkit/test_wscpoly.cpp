// Scan polygon and textured polygon.
#include "toolkit/wscpoly.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <vector>

#include "tests/toolkit/geom_surface.h"
#include "toolkit/wline.h"

namespace {

struct PolyTest : ::testing::Test {
    void SetUp() override { winitpoly(200); }
    void TearDown() override { wdeinitpoly(); }
};

block numbered_texture(int16_t w, int16_t h) {
    block t = wallocblock(w, h);
    for (int i = 0; i < w * h; i++) wblockpixels(t)[i] = static_cast<uint8_t>(1 + i % 250);
    return t;
}

void fill_scan(const std::vector<polypoint>& p, int16_t xoff = 0, int16_t yoff = 0) {
    scanpoly sp{};
    wscan_convertpoly(p.data(), static_cast<int16_t>(p.size()), &sp);
    wdraw_scanpoly(xoff, yoff, &sp, nullptr);
    wfree_scanpoly(&sp);
}

TEST_F(PolyTest, TriangleSkipsItsTopRow) {
    geom_surface s(12, 12);
    wsetcolor(1);
    fill_scan({{0, 0, 0, 0}, {10, 0, 0, 0}, {0, 10, 0, 0}});
    for (int16_t y = 0; y < 12; y++)
        for (int16_t x = 0; x < 12; x++) {
            bool in = y >= 1 && y <= 10 && x <= 10 - y;
            ASSERT_EQ(wgetpixel(x, y), in ? 1 : 0) << x << "," << y;
        }
}

TEST_F(PolyTest, ConcaveOutlineWithHorizontalEdges) {
    geom_surface s(10, 8);
    wsetcolor(1);
    // A U shape: horizontal edges add no crossings, the notch stays open.
    fill_scan({{1, 1, 0, 0}, {3, 1, 0, 0}, {3, 4, 0, 0}, {6, 4, 0, 0}, {6, 1, 0, 0},
               {8, 1, 0, 0}, {8, 6, 0, 0}, {1, 6, 0, 0}});
    EXPECT_EQ(geom_art(), (std::vector<std::string>{
                              "..........",
                              "..........",
                              ".111..111.",
                              ".111..111.",
                              ".111..111.",
                              ".11111111.",
                              ".11111111.",
                              "..........",
                          }));
}

TEST_F(PolyTest, SelfCrossingStarLeavesItsCentreEmpty) {
    geom_surface s(64, 64);
    wsetcolor(1);
    std::vector<polypoint> star;
    for (int i = 0; i < 5; i++) {
        double a = -M_PI / 2 + i * 4 * M_PI / 5;  // every second vertex of a pentagon
        star.push_back({static_cast<int16_t>(std::lround(32 + 28 * std::cos(a))),
                        static_cast<int16_t>(std::lround(32 + 28 * std::sin(a))), 0, 0});
    }
    fill_scan(star);
    EXPECT_EQ(wgetpixel(32, 32), 0);  // inner pentagon: crossed twice
    EXPECT_EQ(wgetpixel(32, 10), 1);  // top point
    EXPECT_EQ(wgetpixel(12, 27), 1);  // left point
    EXPECT_EQ(wgetpixel(2, 2), 0);    // outside
}

TEST_F(PolyTest, OneRecordDrawnAtTwoOffsets) {
    geom_screen();
    wsetcolor(5);
    std::vector<polypoint> p{{0, 0, 0, 0}, {20, 3, 0, 0}, {12, 25, 0, 0}, {2, 15, 0, 0}};
    scanpoly sp{};
    wscan_convertpoly(p.data(), 4, &sp);
    wdraw_scanpoly(10, 0, &sp, nullptr);
    wdraw_scanpoly(50, 0, &sp, nullptr);
    wfree_scanpoly(&sp);
    EXPECT_EQ(sp.rows, nullptr);
    int count = 0;
    for (int16_t y = 0; y < 30; y++)
        for (int16_t x = 0; x < 40; x++) {
            ASSERT_EQ(wgetpixel(x + 10, y), wgetpixel(x + 50, y)) << x << "," << y;
            count += wgetpixel(x + 10, y) == 5;
        }
    EXPECT_GT(count, 200);
}

// Rows are clipped to the surface, columns by the run routine; a custom
// routine receives (second crossing, first crossing, row).
TEST_F(PolyTest, RunRoutineAndRowClipping) {
    static std::vector<std::array<int, 3>> calls;
    calls.clear();
    geom_surface s(20, 10);
    std::vector<polypoint> sq{{2, -5, 0, 0}, {6, -5, 0, 0}, {6, 30, 0, 0}, {2, 30, 0, 0}};
    scanpoly sp{};
    wscan_convertpoly(sq.data(), 4, &sp);
    wdraw_scanpoly(1, 3, &sp, [](int a, int b, int y) { calls.push_back({a, b, y}); });
    ASSERT_EQ(calls.size(), 7u);  // rows 0..9 converted, offset by 3: rows 3..9 drawn
    EXPECT_EQ(calls.front(), (std::array<int, 3>{7, 3, 3}));
    EXPECT_EQ(calls.back(), (std::array<int, 3>{7, 3, 9}));
    wclip(4, 0, 19, 9);
    wsetcolor(1);
    wdraw_scanpoly(-20, 0, &sp, nullptr);  // wholly left of the clip
    wdraw_scanpoly(0, 0, &sp, nullptr);
    wfree_scanpoly(&sp);
    EXPECT_EQ(geom_art()[5], "....111.............");
}

// A surface taller than the row tables draws only the rows the tables hold,
// and a record outlives a change of the tables safely.
TEST_F(PolyTest, SurfaceTallerThanTheTables) {
    winitpoly(50);
    geom_screen();
    wsetcolor(1);
    std::vector<polypoint> p{{10, 0, 0, 0}, {100, 0, 0, 0}, {100, 199, 0, 0}, {10, 199, 0, 0}};
    scanpoly sp{};
    wscan_convertpoly(p.data(), 4, &sp);
    winitpoly(200);
    wdraw_scanpoly(0, 0, &sp, nullptr);
    wfree_scanpoly(&sp);
    EXPECT_EQ(wgetpixel(50, 49), 1);
    EXPECT_EQ(wgetpixel(50, 50), 0);
    winitpoly(50);
    wcls(0);
    block tex = numbered_texture(4, 4);
    wtexturedpoly(p.data(), 4, 0, 0, tex, 0);
    wfreeblock(tex);
    EXPECT_EQ(wgetpixel(50, 49), 1);
    EXPECT_EQ(wgetpixel(50, 50), 0);
}

TEST_F(PolyTest, TexturedSquareRunsOneRowBehind) {
    geom_screen();
    wcls(0);
    block tex = numbered_texture(10, 10);
    std::vector<polypoint> sq{{0, 0, 0, 0}, {9, 0, 9, 0}, {9, 9, 9, 9}, {0, 9, 0, 9}};
    wtexturedpoly(sq.data(), 4, 0, 0, tex, 0);
    for (int16_t y = 0; y < 12; y++)
        for (int16_t x = 0; x < 12; x++) {
            uint8_t want = (y >= 1 && y <= 9 && x <= 9) ? wblockpixels(tex)[(y - 1) * 10 + x] : 0;
            ASSERT_EQ(wgetpixel(x, y), want) << x << "," << y;
        }
    // The same square at an offset lands shifted by it.
    wcls(0);
    wtexturedpoly(sq.data(), 4, 100, 50, tex, 0);
    EXPECT_EQ(wgetpixel(100, 51), wblockpixels(tex)[0]);
    EXPECT_EQ(wgetpixel(109, 59), wblockpixels(tex)[8 * 10 + 9]);
    EXPECT_EQ(wgetpixel(100, 50), 0);
    wfreeblock(tex);
}

TEST_F(PolyTest, TexturedTransparentTexelsLeaveTheSurface) {
    geom_screen();
    wcls(77);
    block tex = wallocblock(8, 8);
    for (int i = 0; i < 64; i++) wblockpixels(tex)[i] = (i % 3 == 0) ? 0 : 9;
    std::vector<polypoint> sq{{0, 0, 0, 0}, {7, 0, 7, 0}, {7, 8, 7, 8}, {0, 8, 0, 8}};
    wtexturedpoly(sq.data(), 4, 0, 0, tex, 1);
    for (int16_t y = 1; y <= 8; y++)
        for (int16_t x = 0; x <= 7; x++) {
            uint8_t t = wblockpixels(tex)[(y - 1) * 8 + x];
            ASSERT_EQ(wgetpixel(x, y), t ? 9 : 77) << x << "," << y;
        }
    wtexturedpoly(sq.data(), 4, 20, 0, tex, 0);
    EXPECT_EQ(wgetpixel(20, 1), 0);  // method 0 copies colour 0
    wfreeblock(tex);
}

// Left-clipped rows show the same texels in the same columns.  The clip cuts
// 8 columns, where the doubled texture's fraction is 0 in the unclipped walk
// too, so the restarted carry does not show and the match is exact.
TEST_F(PolyTest, TexturedLeftClipKeepsTexelsInPlace) {
    block tex = numbered_texture(16, 16);
    const std::vector<polypoint> shapes[] = {
        {{0, 0, 0, 0}, {15, 0, 15, 0}, {15, 15, 15, 15}, {0, 15, 0, 15}},
        {{0, 0, 15, 0}, {15, 0, 0, 0}, {15, 15, 0, 15}, {0, 15, 15, 15}},  // mirrored
        {{0, 0, 0, 0}, {30, 0, 15, 0}, {30, 30, 15, 15}, {0, 30, 0, 15}},  // doubled
    };
    for (const auto& sh : shapes) {
        block full = wallocblock(64, 40), clipped = wallocblock(64, 40);
        wsetscreen(full);
        wtexturedpoly(sh.data(), 4, 10, 2, tex, 0);
        wsetscreen(clipped);
        wclip(18, 0, 63, 39);
        wtexturedpoly(sh.data(), 4, 10, 2, tex, 0);
        for (int16_t y = 0; y < 40; y++)
            for (int16_t x = 0; x < 64; x++) {
                uint8_t want = x >= 18 ? wblockpixels(full)[y * 64 + x] : 0;
                ASSERT_EQ(wblockpixels(clipped)[y * 64 + x], want) << x << "," << y;
            }
        wnormscreen();
        wfreeblock(full);
        wfreeblock(clipped);
    }
    wfreeblock(tex);
}

// Texture coordinates beyond the texture are the caller's fault; they must
// not read outside the block.
TEST_F(PolyTest, TexturedCoordinatesPastTheTextureAreSkipped) {
    geom_screen();
    wcls(0);
    block tex = numbered_texture(4, 4);
    std::vector<polypoint> sq{{0, 0, -500, -500}, {60, 0, 900, -500}, {60, 60, 900, 900}, {0, 60, -500, 900}};
    wtexturedpoly(sq.data(), 4, 0, 0, tex, 0);
    wfreeblock(tex);
    SUCCEED();
}

TEST_F(PolyTest, RotatedTextureCoversTheRotatedSquare) {
    geom_screen();
    wcls(0);
    block tex = numbered_texture(40, 40);
    // The square's corners turned by 45 degrees about (160, 100): a diamond.
    std::vector<polypoint> p{{160, 72, 0, 0}, {188, 100, 39, 0}, {160, 128, 39, 39}, {132, 100, 0, 39}};
    wtexturedpoly(p.data(), 4, 0, 0, tex, 0);
    int n = 0;
    for (int16_t y = 0; y < 200; y++)
        for (int16_t x = 0; x < 320; x++) n += wgetpixel(x, y) != 0;
    // Area of the diamond: 2 * 28^2 = 1568.
    EXPECT_NEAR(n, 1568, 120);
    EXPECT_NE(wgetpixel(160, 100), 0);
    wfreeblock(tex);
}

// The span routine as it was first written, carry by carry, for the
// comparison below.
void reference_textline(int32_t x1, int32_t x2, int32_t row, int32_t us, int32_t vs, int32_t ue, int32_t ve,
                        int16_t method) {
    if (x1 > x2) {
        std::swap(x1, x2);
        std::swap(us, ue);
        std::swap(vs, ve);
    }
    int32_t du = 0, dv = 0;
    if (x1 != x2) {
        du = ((ue - us) * 256) / (x2 - x1);
        dv = ((ve - vs) * 256) / (x2 - x1);
    }
    if (x1 < tx) {
        const int64_t n = tx - x1;
        us += static_cast<int32_t>((n * du) / 256);
        vs += static_cast<int32_t>((n * dv) / 256);
        x1 = tx;
    }
    if (x2 > bx) x2 = bx;
    if (x2 < x1) return;
    const int32_t tw = wgetblockwidth(zeptexture), th = wgetblockheight(zeptexture);
    const int32_t xw = du / 256, yw = dv / 256;
    const unsigned xp = static_cast<unsigned>(std::abs(du - xw * 256)), yp = static_cast<unsigned>(std::abs(dv - yw * 256));
    const ptrdiff_t xinc = du > 0 ? 1 : -1, yinc = dv > 0 ? tw : -tw, whole = xw + static_cast<ptrdiff_t>(yw) * tw;
    const uint8_t* tex = wblockpixels(zeptexture);
    const ptrdiff_t limit = static_cast<ptrdiff_t>(tw) * th;
    ptrdiff_t t = static_cast<ptrdiff_t>(vs) * tw + us;
    uint8_t* d = abuf + static_cast<ptrdiff_t>(row) * ZEP_SYS.curwidth + x1;
    uint8_t* const dend = d + (x2 - x1 + 1);
    unsigned xacc = 0, yacc = 0;
    for (; d < dend; d++) {
        if (t >= 0 && t < limit) {
            const uint8_t c = tex[t];
            if (method == 0 || c != 0) *d = c;
        }
        t += whole;
        xacc += xp;
        if (xacc > 255) {
            xacc -= 256;
            t += xinc;
        }
        yacc += yp;
        if (yacc > 255) {
            yacc -= 256;
            t += yinc;
        }
    }
}

// A texture of random colours with a share of 0s.
block random_texture(std::mt19937& rng, int16_t w, int16_t h) {
    block t = wallocblock(w, h);
    for (int i = 0; i < w * h; i++) wblockpixels(t)[i] = rng() % 4 ? static_cast<uint8_t>(rng()) : 0;
    return t;
}

// wtexturedpoly draws each row with wtextline from the crossing tables it
// leaves behind; the same rows drawn by the reference span must give the
// same screen, byte for byte: squares turned through every whole degree at
// several sizes (as the free rotation turns a sprite), with both methods,
// under a clip, and random outlines.
TEST_F(PolyTest, SpansAreThoseOfTheCarryByCarryRoutine) {
    geom_screen();
    std::mt19937 rng(31);
    struct {
        const char* what;
        int16_t tw, th;       // texture
        int half;             // half the square's side on the screen
        int16_t clip_x1, clip_x2;
    } cases[] = {
        {"84x84 texture, the rotation's square", 84, 84, 42, 0, 319},
        {"84x84 texture under a clip", 84, 84, 42, 140, 175},
        {"1x1 texture", 1, 1, 20, 0, 319},
        {"7x13 texture stretched", 7, 13, 60, 0, 319},
        {"200x150 texture squeezed", 200, 150, 30, 0, 319},
        {"64x64 texture past the screen's edges", 64, 64, 99, 0, 319},
    };
    std::vector<uint8_t> want(64000);
    for (const auto& c : cases) {
        block tex = random_texture(rng, c.tw, c.th);
        for (int method = 0; method < 2; method++)
            for (int deg = 0; deg < 360; deg++) {
                const double a = deg * 3.14159265358979 / 180, cs = std::cos(a), sn = std::sin(a);
                std::vector<polypoint> p;
                const int corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
                for (int i = 0; i < 4; i++) {
                    const double x = corners[i][0] * c.half, y = corners[i][1] * c.half;
                    p.push_back({static_cast<int16_t>(160 + x * cs - y * sn), static_cast<int16_t>(100 + x * sn + y * cs),
                                 static_cast<int16_t>(i == 1 || i == 2 ? c.tw - 1 : 0),
                                 static_cast<int16_t>(i >= 2 ? c.th - 1 : 0)});
                }
                for (int i = 0; i < 64000; i++) abuf[i] = static_cast<uint8_t>(i * 7);
                wclip(c.clip_x1, 0, c.clip_x2, 199);
                wtexturedpoly(p.data(), 4, 0, 0, tex, static_cast<int16_t>(method));
                memcpy(want.data(), abuf, 64000);
                for (int i = 0; i < 64000; i++) abuf[i] = static_cast<uint8_t>(i * 7);
                for (int r = 0; r < 200; r++) {
                    if (pstartx[r] == -16000) continue;
                    if (pendx[r] == -16000)
                        reference_textline(pstartx[r], pstartx[r], r, pinten1[r], pinten2[r], pinten1[r], pinten2[r],
                                           static_cast<int16_t>(method));
                    else
                        reference_textline(pstartx[r], pendx[r], r, pinten1[r], pinten2[r], polyx2[r], polyy2[r],
                                           static_cast<int16_t>(method));
                }
                ASSERT_EQ(memcmp(want.data(), abuf, 64000), 0) << c.what << ", method " << method << ", " << deg << " degrees";
            }
        wfreeblock(tex);
    }
    wclip(0, 0, 319, 199);
    // Spans of random ends and coordinates, inside and past the texture.
    block tex = random_texture(rng, 33, 21);
    zeptexture = tex;
    for (int i = 0; i < 20000; i++) {
        const int32_t x1 = static_cast<int32_t>(rng() % 400) - 40, x2 = static_cast<int32_t>(rng() % 400) - 40;
        const int32_t row = static_cast<int32_t>(rng() % 200);
        const int32_t us = static_cast<int32_t>(rng() % 60) - 13, vs = static_cast<int32_t>(rng() % 40) - 9;
        const int32_t ue = static_cast<int32_t>(rng() % 60) - 13, ve = static_cast<int32_t>(rng() % 40) - 9;
        const int16_t method = static_cast<int16_t>(rng() % 2);
        uint8_t* line = abuf + row * 320;
        for (int x = 0; x < 320; x++) line[x] = static_cast<uint8_t>(x);
        wtextline(x1, x2, row, us, vs, ue, ve, method);
        std::vector<uint8_t> got(line, line + 320);
        for (int x = 0; x < 320; x++) line[x] = static_cast<uint8_t>(x);
        reference_textline(x1, x2, row, us, vs, ue, ve, method);
        ASSERT_EQ(memcmp(got.data(), line, 320), 0)
            << "span " << x1 << ".." << x2 << " row " << row << " from (" << us << "," << vs << ") to (" << ue << ","
            << ve << ") method " << method;
    }
    wfreeblock(tex);
}

// Random outlines, offsets, textures and clips: columns stay inside the
// clip (rows may use the whole surface), and nothing reads or writes outside
// the surface or the texture (the sanitizer build checks that).
TEST_F(PolyTest, RandomArgumentsStayInsideTheClipColumns) {
    std::mt19937 rng(9);
    std::uniform_int_distribution<int> any(-32768, 32767), near(-40, 90), count(1, 12);
    winitpoly(60);
    geom_surface s(64, 48);
    block tex = numbered_texture(9, 7);
    for (int i = 0; i < 1500; i++) {
        auto c = [&] { return static_cast<int16_t>(i % 3 == 0 ? any(rng) : near(rng)); };
        std::vector<polypoint> p(static_cast<size_t>(count(rng)));
        for (polypoint& q : p) q = {c(), c(), static_cast<int16_t>(near(rng) / 8), static_cast<int16_t>(near(rng) / 8)};
        wsetscreen(s.b);
        wcls(0);
        wclip(static_cast<int16_t>(near(rng)), static_cast<int16_t>(near(rng)), static_cast<int16_t>(near(rng)),
              static_cast<int16_t>(near(rng)));
        wsetcolor(200);
        if (i % 2) {
            scanpoly sp{};
            wscan_convertpoly(p.data(), static_cast<int16_t>(p.size()), &sp);
            wdraw_scanpoly(c(), c(), &sp, nullptr);
            wfree_scanpoly(&sp);
        } else {
            wtexturedpoly(p.data(), static_cast<int16_t>(p.size()), c(), c(), tex, static_cast<int16_t>(i % 4 == 2));
        }
        for (int16_t y = 0; y < 48; y++)
            for (int16_t x = 0; x < 64; x++)
                if (x < tx || x > bx) {
                    ASSERT_EQ(wgetpixel(x, y), 0) << i << ": " << x << "," << y;
                }
    }
    wfreeblock(tex);
}

}  // namespace
