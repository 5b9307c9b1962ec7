// Checks shared by the picture fuzz targets: a decoded block must lie within
// the picture limit, and our own writer's bytes for it must decode to the
// same pixels and palette.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "toolkit/formats/bytes.h"
#include "toolkit/wscreen.h"

#define FUZZ_CHECK(c) \
    do {              \
        if (!(c)) __builtin_trap(); \
    } while (0)

// Round trips of very large pictures cost more time than they find faults.
constexpr size_t FUZZ_ROUNDTRIP_PIXELS = size_t(1) << 16;

inline size_t fuzz_pixels(block b) {
    int32_t w = uint16_t(wgetblockwidth(b)), h = uint16_t(wgetblockheight(b));
    FUZZ_CHECK(w >= 1 && h >= 1 && w <= ZEP_MAX_PICTURE_SIDE && h <= ZEP_MAX_PICTURE_SIDE);
    return size_t(w) * size_t(h);
}

inline void fuzz_same_block(block a, block b) {
    FUZZ_CHECK(b != nullptr);
    FUZZ_CHECK(wgetblockwidth(a) == wgetblockwidth(b) && wgetblockheight(a) == wgetblockheight(b));
    FUZZ_CHECK(memcmp(wblockpixels(a), wblockpixels(b), fuzz_pixels(a)) == 0);
}

inline void fuzz_palette_6bit(const uint8_t* pal) {
    for (int i = 0; i < 768; i++) FUZZ_CHECK(pal[i] <= 63);
}
