// Drawing benchmarks: blocks, copies, lines, boxes, fills, remapping,
// textured polygons, resizing and the dissolve, on the 320x200 screen frame
// with no host attached (waits run on the virtual clock and cost nothing).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench/content.h"
#include "bench/reference.h"
#include "toolkit/device/video.h"
#include "toolkit/fill.h"
#include "toolkit/wline.h"
#include "toolkit/wpal.h"
#include "toolkit/wresize.h"
#include "toolkit/wscpoly.h"
#include "toolkit/wscreen.h"

namespace {

constexpr size_t FRAME = 64000;

void screen_ready() {
    wnormscreen();
    wcls(0);
}

// wputblock of a block onto the screen; method 0 opaque, 1 transparent.
void BM_wputblock(benchmark::State& state) {
    const int32_t w = int32_t(state.range(0)), h = int32_t(state.range(1));
    const int16_t method = int16_t(state.range(2));
    screen_ready();
    block b = bench_pixel_art(w, h, 7, method != 0);
    loop_clock c;
    for (auto _ : state) {
        wputblock(0, 0, b, method);
        benchmark::ClobberMemory();
    }
    report_against_memcpy(state, size_t(w) * h, c.elapsed_ns());
    wfreeblock(b);
}
BENCHMARK(BM_wputblock)
    ->ArgNames({"w", "h", "transparent"})
    ->Args({320, 200, 0})
    ->Args({320, 200, 1})
    ->Args({64, 64, 0})
    ->Args({64, 64, 1});

// wcopyscreen of a full frame, block to screen and screen to block.
void BM_wcopyscreen(benchmark::State& state) {
    const bool to_block = state.range(0) != 0;
    screen_ready();
    block b = bench_pixel_art(320, 200, 3);
    loop_clock c;
    for (auto _ : state) {
        if (to_block)
            wcopyscreen(0, 0, 319, 199, nullptr, 0, 0, b);
        else
            wcopyscreen(0, 0, 319, 199, b, 0, 0, nullptr);
        benchmark::ClobberMemory();
    }
    report_against_memcpy(state, FRAME, c.elapsed_ns());
    wfreeblock(b);
}
BENCHMARK(BM_wcopyscreen)->ArgName("screen_to_block")->Arg(0)->Arg(1);

// wline: 512 lines between random points of the screen; pixels written.
void BM_wline(benchmark::State& state) {
    screen_ready();
    bench_rng r(11);
    std::vector<int16_t> pts;
    size_t pixels = 0;
    for (int k = 0; k < 512; k++) {
        int16_t x1 = int16_t(r.below(320)), y1 = int16_t(r.below(200));
        int16_t x2 = int16_t(r.below(320)), y2 = int16_t(r.below(200));
        pts.insert(pts.end(), {x1, y1, x2, y2});
        pixels += size_t(std::max(std::abs(x2 - x1), std::abs(y2 - y1)) + 1);
    }
    uint8_t col = 1;
    loop_clock c;
    for (auto _ : state) {
        wsetcolor(col++);
        for (size_t i = 0; i < pts.size(); i += 4) wline(pts[i], pts[i + 1], pts[i + 2], pts[i + 3]);
        benchmark::ClobberMemory();
    }
    report_pixels_against_memcpy(state, pixels, c.elapsed_ns());
}
BENCHMARK(BM_wline);

// wbar: the full screen, and 16x16 boxes tiling it.
void BM_wbar(benchmark::State& state) {
    const int16_t side = int16_t(state.range(0));
    screen_ready();
    uint8_t col = 1;
    loop_clock c;
    for (auto _ : state) {
        wsetcolor(col++);
        if (side == 0) {
            wbar(0, 0, 319, 199);
        } else {
            for (int16_t y = 0; y + side <= 200; y += side)
                for (int16_t x = 0; x + side <= 320; x += side) wbar(x, y, int16_t(x + side - 1), int16_t(y + side - 1));
        }
        benchmark::ClobberMemory();
    }
    report_pixels_against_memcpy(state, FRAME, c.elapsed_ns());
}
BENCHMARK(BM_wbar)->ArgName("box_side")->Arg(0)->Arg(16);

// A perfect maze of 1-pixel corridors (colour 0) and walls (colour 1) on the
// screen, drawn by a depth-first walk over the odd cells.  Returns the
// corridor pixels.
size_t draw_maze() {
    wnormscreen();
    wcls(1);
    const int cw = 160, ch = 100;  // cells at (2i, 2j)
    std::vector<uint8_t> seen(size_t(cw) * ch, 0);
    std::vector<int> stack;
    bench_rng r(5);
    auto open_px = [](int x, int y) { zep_screen[y * 320 + x] = 0; };
    stack.push_back(0);
    seen[0] = 1;
    open_px(0, 0);
    while (!stack.empty()) {
        int cur = stack.back(), cx = cur % cw, cy = cur / cw;
        int dirs[4], nd = 0;
        const int dx[4] = {1, -1, 0, 0}, dy[4] = {0, 0, 1, -1};
        for (int d = 0; d < 4; d++) {
            int nx = cx + dx[d], ny = cy + dy[d];
            if (nx >= 0 && ny >= 0 && nx < cw && ny < ch && !seen[size_t(ny) * cw + nx]) dirs[nd++] = d;
        }
        if (!nd) {
            stack.pop_back();
            continue;
        }
        int d = dirs[r.below(nd)];
        int nx = cx + dx[d], ny = cy + dy[d];
        open_px(2 * cx + dx[d], 2 * cy + dy[d]);
        open_px(2 * nx, 2 * ny);
        seen[size_t(ny) * cw + nx] = 1;
        stack.push_back(ny * cw + nx);
    }
    size_t n = 0;
    for (size_t i = 0; i < FRAME; i++) n += zep_screen[i] == 0;
    return n;
}

// wregionfill of the whole uniform screen, and of the corridors of a maze;
// the fill colour alternates so every call fills the whole region again.
void BM_wregionfill(benchmark::State& state) {
    const bool maze = state.range(0) != 0;
    size_t pixels = FRAME;
    uint8_t a = 0, b = 2;
    if (maze) {
        pixels = draw_maze();
    } else {
        screen_ready();
    }
    loop_clock c;
    for (auto _ : state) {
        wsetcolor(b);
        wregionfill(0, 0);
        std::swap(a, b);
        benchmark::ClobberMemory();
    }
    report_pixels_against_memcpy(state, pixels, c.elapsed_ns());
    state.counters["region_px"] = double(pixels);
}
BENCHMARK(BM_wregionfill)->ArgName("maze")->Arg(0)->Arg(1);

// wremap of the 320x200 screen between two palettes (the 256x256 table
// build is part of every call).
void BM_wremap(benchmark::State& state) {
    screen_ready();
    block art = bench_pixel_art(320, 200, 9);
    wputblock(0, 0, art, 0);
    std::vector<uint8_t> p1 = bench_palette(1), p2 = bench_palette(2);
    loop_clock c;
    for (auto _ : state) {
        wremap(p1.data(), nullptr, p2.data());
        std::swap(p1, p2);
        benchmark::ClobberMemory();
    }
    report_against_memcpy(state, FRAME, c.elapsed_ns());
    wfreeblock(art);
}
BENCHMARK(BM_wremap);

// wtexturedpoly: an 84x84 texture on a square turned 45 degrees in the
// middle of the screen; pixels written are counted once beforehand.
void BM_wtexturedpoly(benchmark::State& state) {
    const int16_t method = int16_t(state.range(0));
    winitpoly(200);
    screen_ready();
    block tex = bench_pixel_art(84, 84, 13, method != 0);
    uint8_t* tp = wblockpixels(tex);
    if (method == 0)
        for (int i = 0; i < 84 * 84; i++) tp[i] |= 1;  // every texel visible, to count the area
    // Corners of an 84-pixel square turned 45 degrees about (160, 100).
    const double half = 42.0 * std::sqrt(2.0);
    polypoint pts[4] = {
        {160, int16_t(100 - half), 0, 0},
        {int16_t(160 + half), 100, 83, 0},
        {160, int16_t(100 + half), 83, 83},
        {int16_t(160 - half), 100, 0, 83},
    };
    wtexturedpoly(pts, 4, 0, 0, tex, method);
    size_t pixels = 0;
    for (size_t i = 0; i < FRAME; i++) pixels += zep_screen[i] != 0;
    wcls(0);
    loop_clock c;
    for (auto _ : state) {
        wtexturedpoly(pts, 4, 0, 0, tex, method);
        benchmark::ClobberMemory();
    }
    report_pixels_against_memcpy(state, pixels, c.elapsed_ns());
    state.counters["area_px"] = double(pixels);
    wfreeblock(tex);
}
BENCHMARK(BM_wtexturedpoly)->ArgName("transparent")->Arg(0)->Arg(1);

// wresize of a 64x64 block onto the whole 320x200 screen.
void BM_wresize(benchmark::State& state) {
    const int16_t method = int16_t(state.range(0));
    screen_ready();
    block b = bench_pixel_art(64, 64, 17, method != 0);
    loop_clock c;
    for (auto _ : state) {
        wresize(0, 0, 319, 199, b, method);
        benchmark::ClobberMemory();
    }
    report_pixels_against_memcpy(state, FRAME, c.elapsed_ns());
    wfreeblock(b);
}
BENCHMARK(BM_wresize)->ArgName("transparent")->Arg(0)->Arg(1);

// wdissolve of a full 320x200 picture onto the screen with speed 0: the
// 256 steps and their 64 retrace waits (on the virtual clock).
void BM_wdissolve(benchmark::State& state) {
    screen_ready();
    block a = bench_pixel_art(320, 200, 19), b = bench_pixel_art(320, 200, 23);
    std::vector<int16_t> pattern(WDISSOLVE_VALUES);
    wmakedissolve(pattern.data());
    loop_clock c;
    for (auto _ : state) {
        wdissolve(a, pattern.data(), 0);
        std::swap(a, b);
        benchmark::ClobberMemory();
    }
    report_against_memcpy(state, FRAME, c.elapsed_ns());
    wfreeblock(a);
    wfreeblock(b);
}
BENCHMARK(BM_wdissolve);

}  // namespace
