// Palettes: entries and the display palette, remapping, palette files,
// fades and the dissolve.
#include "toolkit/wpal.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "host/headless/headless.h"
#include "tests/support/shots.h"
#include "tests/toolkit/lib_fixture.h"
#include "toolkit/device/pump.h"
#include "toolkit/device/video.h"
#include "toolkit/formats/libr.h"
#include "toolkit/wscreen.h"

namespace {

using palette = std::vector<uint8_t>;

palette ramp_palette() {
    palette p(768);
    for (int i = 0; i < 768; i++) p[i] = uint8_t((i * 7 + i / 3) % 64);
    p[0] = 63;  // some component at 63, so a full fade changes on every step
    return p;
}

void set_entry(palette& p, int i, int r, int g, int b) {
    p[i * 3] = uint8_t(r);
    p[i * 3 + 1] = uint8_t(g);
    p[i * 3 + 2] = uint8_t(b);
}

class WPal : public testing::Test {
protected:
    void SetUp() override {
        vga256();
        wnormscreen();
        closelibr();
    }
    void TearDown() override {
        zep_test_headless_stop();
        closelibr();
    }
};

TEST_F(WPal, SetRgbClampsEachComponent) {
    struct rgb_case {
        int16_t r, g, b;
        uint8_t er, eg, eb;
    };
    const rgb_case cases[] = {
        {70, 63, 0, 63, 63, 0},
        {0, 1, 62, 0, 1, 62},
        {255, 64, 1000, 63, 63, 63},
        {-1, -300, 5, 0, 0, 5},
    };
    for (const rgb_case& c : cases) {
        palette p(768, 9);
        wsetrgb(5, c.r, c.g, c.b, p.data());
        EXPECT_EQ(p[15], c.er);
        EXPECT_EQ(p[16], c.eg);
        EXPECT_EQ(p[17], c.eb);
        // Neighbours untouched.
        EXPECT_EQ(p[14], 9);
        EXPECT_EQ(p[18], 9);
    }
}

TEST_F(WPal, DisplayPaletteRoundTripsOnlyTheRange) {
    palette p = ramp_palette();
    memset(zep_display_palette, 50, 768);
    wsetpalette(10, 20, p.data());
    for (int i = 0; i < 768; i++) {
        const bool in = i >= 30 && i < 63;
        EXPECT_EQ(zep_display_palette[i], in ? p[i] : 50) << "component " << i;
    }
    palette back(768, 1);
    wreadpalette(15, 255, back.data());
    for (int i = 0; i < 768; i++) {
        uint8_t want = i < 45 ? 1 : (i < 63 ? p[i] : 50);
        EXPECT_EQ(back[i], want) << "component " << i;
    }
    // A reversed range moves nothing; a full range moves everything.
    memset(zep_display_palette, 7, 768);
    wsetpalette(20, 10, p.data());
    EXPECT_EQ(zep_display_palette[45], 7);
    wsetpalette(0, 255, p.data());
    EXPECT_EQ(0, memcmp(zep_display_palette, p.data(), 768));
    // The display only ever holds 6-bit components.
    p[3] = 200;
    wsetpalette(1, 1, p.data());
    EXPECT_EQ(zep_display_palette[3], 63);
}

TEST_F(WPal, RemapPicksNearestAndLowestIndexOnTies) {
    palette src(768, 0), dst(768, 0);
    for (int i = 0; i < 256; i++) set_entry(dst, i, 63, 0, 63);  // far from everything below
    set_entry(dst, 10, 30, 30, 30);
    set_entry(dst, 20, 30, 30, 30);  // same colour again
    set_entry(dst, 3, 10, 10, 10);
    set_entry(dst, 1, 12, 10, 10);
    set_entry(dst, 7, 0, 63, 0);

    struct pick {
        int r, g, b;
        uint8_t want;
    };
    const pick picks[] = {
        {30, 30, 30, 10},  // exact colour held twice: the lower index
        {31, 29, 30, 10},  // nearest to that colour
        {11, 10, 10, 1},   // equally near 1 and 3: the lower index
        {10, 10, 10, 3},   // exact
        {13, 10, 10, 1},
        {5, 60, 2, 7},     // nearest by the sum of differences
    };
    for (size_t i = 0; i < sizeof picks / sizeof picks[0]; i++)
        set_entry(src, int(i) + 1, picks[i].r, picks[i].g, picks[i].b);
    uint8_t table[256];
    wremaptable(src.data(), dst.data(), table);
    for (size_t i = 0; i < sizeof picks / sizeof picks[0]; i++)
        EXPECT_EQ(table[i + 1], picks[i].want) << "source entry " << i + 1;

    // On a block every pixel goes through the table.
    block b = wallocblock(7, 3);
    for (int i = 0; i < 21; i++) wblockpixels(b)[i] = uint8_t(i % 7);
    wremap(src.data(), b, dst.data());
    for (int i = 0; i < 21; i++) EXPECT_EQ(wblockpixels(b)[i], table[i % 7]);
    wfreeblock(b);
}

TEST_F(WPal, RemapOntoTheSamePalette) {
    // All entries distinct: nothing moves.
    palette distinct(768);
    for (int i = 0; i < 256; i++) set_entry(distinct, i, i & 63, (i >> 6) * 20, (i * 5) & 63);
    std::set<std::vector<uint8_t>> seen;
    for (int i = 0; i < 256; i++) seen.insert({distinct[i * 3], distinct[i * 3 + 1], distinct[i * 3 + 2]});
    ASSERT_EQ(seen.size(), 256u);
    for (int i = 0; i < 64000; i++) zep_screen[i] = uint8_t(i * 31);
    std::vector<uint8_t> before(zep_screen, zep_screen + 64000);
    wclip(10, 10, 20, 20);  // the clip rectangle does not limit a remap
    wremap(distinct.data(), nullptr, distinct.data());
    EXPECT_EQ(0, memcmp(before.data(), zep_screen, 64000));

    // Repeated entries: pixels of a repeated colour move to its lowest index.
    palette rep = distinct;
    set_entry(rep, 200, 1, 2, 3);
    set_entry(rep, 40, 1, 2, 3);
    set_entry(rep, 90, 1, 2, 3);
    wremap(rep.data(), nullptr, rep.data());
    for (int i = 0; i < 64000; i++) {
        uint8_t p = before[i];
        uint8_t want = (p == 200 || p == 90) ? 40 : p;
        ASSERT_EQ(zep_screen[i], want) << "pixel " << i;
    }
}

TEST_F(WPal, PaletteFileRoundTripAndClamp) {
    zep_temp_dir dir;
    palette p = ramp_palette();
    ASSERT_EQ(wsavepalette(dir.file("a.pal").c_str(), p.data()), 1);
    EXPECT_EQ(zep_test_read(dir.file("a.pal")), p);
    palette back(768, 0);
    wloadpalette(dir.file("a.pal").c_str(), back.data());
    EXPECT_EQ(back, p);

    // Components above 63 are clamped; a short file reads end of file for
    // the missing components, which the clamp turns into 63.
    std::vector<uint8_t> raw(700);
    for (size_t i = 0; i < raw.size(); i++) raw[i] = uint8_t(i);
    zep_test_write(dir.file("short.pal"), raw);
    wloadpalette(dir.file("short.pal").c_str(), back.data());
    for (int i = 0; i < 768; i++) EXPECT_EQ(back[i], i < 700 ? std::min(raw[i], uint8_t(63)) : 63) << i;

    // A file that cannot be created is a failure, not a crash.
    EXPECT_EQ(wsavepalette(dir.file("no/such/dir.pal").c_str(), p.data()), 0);
    if (access("/dev/full", W_OK) == 0) {
        EXPECT_EQ(wsavepalette("/dev/full", p.data()), 0);
    }
}

TEST_F(WPal, PaletteFromTheLibrary) {
    zep_temp_dir dir;
    palette p = ramp_palette();
    zep_test_write(dir.file("pals.dat"), make_library({{"junk.bin", {1, 2, 3}}, {"default.pal", p}}));
    setlib(dir.file("pals.dat").c_str());
    setpassword("");
    palette back(768, 0);
    wloadpalette("Default.Pal", back.data());
    EXPECT_EQ(back, p);
}

// The fatal paths print in text mode on standard output; the death tests
// send it to standard error to match the message.
TEST_F(WPal, PaletteLoaderFatalPaths) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    zep_temp_dir dir;
    palette p(768);
    EXPECT_EXIT((dup2(2, 1), wloadpalette(dir.file("missing.pal").c_str(), p.data())),
                testing::ExitedWithCode(1), "Could not find palette file\\.");

    zep_test_write(dir.file("pals.dat"), make_library({{"a.pal", p}}, "sesame"));
    EXPECT_EXIT((dup2(2, 1), setlib(dir.file("pals.dat").c_str()), setpassword("sesame"),
                 wloadpalette("b.pal", p.data())),
                testing::ExitedWithCode(1), "File not found in library: B\\.PAL");
    EXPECT_EXIT((dup2(2, 1), setlib(dir.file("pals.dat").c_str()), setpassword("open"),
                 wloadpalette("a.pal", p.data())),
                testing::ExitedWithCode(1), "Incorrect password");
    EXPECT_EXIT((dup2(2, 1), setlib(dir.file("pals.dat").c_str()), unlink(dir.file("pals.dat").c_str()),
                 wloadpalette("a.pal", p.data())),
                testing::ExitedWithCode(1), "Cannot find library file: .*pals\\.dat");
}

TEST_F(WPal, SingleStepsMoveOneUnitWithinTheRange) {
    palette work(768), target(768);
    for (int i = 0; i < 768; i++) {
        work[i] = uint8_t(i % 64);
        target[i] = uint8_t((i * 5) % 64);
    }
    palette w = work;
    wfade_out_once(2, 4, w.data());
    for (int i = 0; i < 768; i++) {
        const bool in = i >= 6 && i < 15;
        EXPECT_EQ(w[i], in && work[i] ? work[i] - 1 : work[i]) << i;
    }
    // Note the argument orders: in_once takes the target first.
    w = work;
    wfade_in_once(0, 255, target.data(), w.data());
    for (int i = 0; i < 768; i++) EXPECT_EQ(w[i], work[i] < target[i] ? work[i] + 1 : work[i]) << i;
    w = work;
    wfade_between_once(100, 100, w.data(), target.data());
    for (int i = 0; i < 768; i++) {
        int want = work[i];
        if (i >= 300 && i < 303) want += (target[i] > work[i]) - (target[i] < work[i]);
        EXPECT_EQ(w[i], want) << i;
    }
}

TEST_F(WPal, FadesEndExactlyAndShowEveryStep) {
    zep_test_headless("");
    const palette p = ramp_palette();
    const palette keep = p;
    memset(zep_display_palette, 33, 768);

    // Fade out of a range: the range ends black, the rest of the display and
    // the caller's palette stay as they were.
    uint64_t t0 = zep_now_us(), shown0 = headless_log().presents;
    wfade_out(0, 99, 0, p.data());
    for (int i = 0; i < 768; i++) EXPECT_EQ(zep_display_palette[i], i < 300 ? 0 : 33) << i;
    EXPECT_EQ(p, keep);
    const uint64_t tick = 1000000 / ZEP_TICKS_PER_SECOND;
    // 64 steps, each waiting for its own frame; every step that changed
    // something was presented (the largest component is 63).
    EXPECT_NEAR(double(zep_now_us() - t0), 64.0 * tick, 2.0 * tick);
    EXPECT_EQ(headless_log().presents - shown0, 63u);

    // Fade in: black at once, then up to exactly the palette.
    memset(zep_display_palette, 33, 768);
    shown0 = headless_log().presents;
    wfade_in(0, 255, 0, p.data());
    EXPECT_EQ(0, memcmp(zep_display_palette, p.data(), 768));
    EXPECT_EQ(p, keep);
    EXPECT_EQ(headless_log().presents - shown0, 64u);

    // Speed is at least that many milliseconds per step.
    t0 = zep_now_us();
    wfade_out(0, 255, 30, p.data());
    EXPECT_GE(zep_now_us() - t0, 64u * 30000);

    // Fade between: the working palette ends on the target.
    palette work(768, 63), target = p;
    wsetpalette(0, 255, work.data());
    wfade_between(0, 255, 0, work.data(), target.data());
    EXPECT_EQ(work, target);
    EXPECT_EQ(0, memcmp(zep_display_palette, target.data(), 768));
}

TEST_F(WPal, DissolvePatternSweepsEachCellDiagonally) {
    std::vector<int16_t> d(WDISSOLVE_VALUES, -1);
    wmakedissolve(d.data());
    EXPECT_EQ(d[0], 256);
    const std::vector<int16_t> head = {15, 0, 14, 0, 15, 1, 13, 0, 14, 1, 15, 2};
    const std::vector<int16_t> tail = {0, 13, 1, 14, 2, 15, 0, 14, 1, 15, 0, 15};
    EXPECT_EQ(std::vector<int16_t>(d.begin() + 1, d.begin() + 13), head);
    EXPECT_EQ(std::vector<int16_t>(d.end() - 12, d.end()), tail);
    std::set<std::pair<int, int>> cells;
    int prev = 99;
    for (int k = 0; k < 256; k++) {
        const int x = d[1 + 2 * k], y = d[2 + 2 * k];
        ASSERT_TRUE(x >= 0 && x < 16 && y >= 0 && y < 16);
        cells.insert({x, y});
        EXPECT_LE(x - y, prev);  // anti-diagonals in order
        prev = x - y;
    }
    EXPECT_EQ(cells.size(), 256u);
}

TEST_F(WPal, DissolveCoversEveryPixelWithinTheClip) {
    std::vector<int16_t> d(WDISSOLVE_VALUES);
    wmakedissolve(d.data());
    block src = wallocblock(320, 200);
    for (int i = 0; i < 64000; i++) wblockpixels(src)[i] = uint8_t(1 + i % 251);

    zep_test_headless("");
    wcls(0);
    const uint64_t shown0 = headless_log().presents;
    wdissolve(src, d.data(), 0);
    EXPECT_EQ(0, memcmp(zep_screen, wblockpixels(src), 64000));
    EXPECT_EQ(headless_log().presents - shown0, 64u);  // a sweep of 64 frames, every fourth step shown
    zep_test_headless_stop();

    // Within a narrower clip rectangle only that rectangle changes.
    wcls(0);
    wclip(7, 5, 300, 190);
    wdissolve(src, d.data(), 0);
    for (int y = 0; y < 200; y++)
        for (int x = 0; x < 320; x++) {
            const bool in = x >= 7 && x <= 300 && y >= 5 && y <= 190;
            ASSERT_EQ(zep_screen[y * 320 + x], in ? wblockpixels(src)[y * 320 + x] : 0) << x << "," << y;
        }

    // A pattern of a few pairs moves only those cell positions.
    const int16_t two[] = {2, 3, 4, 15, 15};
    wnormscreen();
    wcls(0);
    wdissolve(src, two, 0);
    for (int y = 0; y < 200; y++)
        for (int x = 0; x < 320; x++) {
            const bool in = (x % 16 == 3 && y % 16 == 4) || (x % 16 == 15 && y % 16 == 15);
            ASSERT_EQ(zep_screen[y * 320 + x], in ? wblockpixels(src)[y * 320 + x] : 0) << x << "," << y;
        }

    // A smaller source than the surface is read only where it has pixels.
    block small = wallocblock(20, 10);
    memset(wblockpixels(small), 9, 200);
    wcls(0);
    wdissolve(small, d.data(), 0);
    for (int y = 0; y < 200; y++)
        for (int x = 0; x < 320; x++) ASSERT_EQ(zep_screen[y * 320 + x], (x < 20 && y < 10) ? 9 : 0);
    wfreeblock(small);
    wfreeblock(src);
}

}  // namespace
