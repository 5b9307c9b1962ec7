// Test pictures for the benchmarks: pixel art, that is flat areas of a few
// colours with a patch of noise, reproducible from a seed.
#pragma once
#include <cstdint>
#include <vector>

#include "toolkit/wscreen.h"

struct bench_rng {
    uint32_t s;
    explicit bench_rng(uint32_t seed) : s(seed * 2654435761u + 1) {}
    uint32_t next() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return s;
    }
    int32_t below(int32_t n) { return int32_t(next() % uint32_t(n)); }
};

// A w x h block: a flat background (colour 0 when transparent is set, else
// colour 17), filled rectangles of random colours 1-255 over about half of it,
// and a noise patch of a sixth of each side.  Free with wfreeblock.
inline block bench_pixel_art(int32_t w, int32_t h, uint32_t seed, bool transparent = false) {
    block b = wallocblock(int16_t(w), int16_t(h));
    uint8_t* p = wblockpixels(b);
    bench_rng r(seed);
    const uint8_t bg = transparent ? 0 : 17;
    for (int32_t i = 0; i < w * h; i++) p[i] = bg;
    // About half the picture ends up under rectangles.
    const int32_t area = (w / 10 + 3) * (h / 10 + 3);
    const int32_t rects = 7 * w * h / (10 * area) + 8;
    for (int32_t k = 0; k < rects; k++) {
        int32_t x0 = r.below(w), y0 = r.below(h);
        int32_t rw = 2 + r.below(w / 5 + 2), rh = 2 + r.below(h / 5 + 2);
        uint8_t c = uint8_t(1 + r.below(255));
        for (int32_t y = y0; y < y0 + rh && y < h; y++)
            for (int32_t x = x0; x < x0 + rw && x < w; x++) p[size_t(y) * w + x] = c;
    }
    const int32_t nw = w / 6 + 1, nh = h / 6 + 1, nx = w / 2, ny = h / 2;
    for (int32_t y = ny; y < ny + nh && y < h; y++)
        for (int32_t x = nx; x < nx + nw && x < w; x++) p[size_t(y) * w + x] = uint8_t(r.next() >> 24);
    return b;
}

// A w x h block in three horizontal bands, the cases a run-length coder meets
// in real pictures: pixel art on top (as bench_pixel_art), pure noise in the
// middle (every pixel random), and sparse noise below (a flat background with
// one pixel in eight a random colour).  Free with wfreeblock.
inline block bench_bands(int32_t w, int32_t h, uint32_t seed) {
    block b = bench_pixel_art(w, h, seed);
    uint8_t* p = wblockpixels(b);
    bench_rng r(seed + 1000);
    const int32_t noise_from = h / 3, sparse_from = 2 * h / 3;
    for (int32_t y = noise_from; y < h; y++) {
        uint8_t* row = p + size_t(y) * w;
        for (int32_t x = 0; x < w; x++) {
            const uint32_t v = r.next();
            if (y < sparse_from)
                row[x] = uint8_t(v >> 24);
            else
                row[x] = (v & 7) == 0 ? uint8_t(v >> 24) : 17;
        }
    }
    return b;
}

// A palette of 6-bit components.
inline std::vector<uint8_t> bench_palette(uint32_t seed) {
    std::vector<uint8_t> pal(768);
    bench_rng r(seed);
    for (auto& c : pal) c = uint8_t(r.below(64));
    return pal;
}
