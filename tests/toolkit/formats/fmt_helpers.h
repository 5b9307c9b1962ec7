// Helpers shared by the file-format tests.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/shots.h"
#include "toolkit/wscreen.h"

typedef std::vector<uint8_t> bytes_t;

// A block whose pixel at (x, y) is f(x, y).
template <class F>
block fmt_block(int w, int h, F f) {
    block b = wallocblock(int16_t(w), int16_t(h));
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) wblockpixels(b)[y * w + x] = uint8_t(f(x, y));
    return b;
}

inline block fmt_block_from(int w, int h, const bytes_t& px) {
    block b = wallocblock(int16_t(w), int16_t(h));
    memcpy(wblockpixels(b), px.data(), px.size());
    return b;
}

inline bytes_t fmt_pixels(block b) {
    size_t n = size_t(wgetblockwidth(b)) * size_t(wgetblockheight(b));
    return bytes_t(wblockpixels(b), wblockpixels(b) + n);
}

// A palette of 6-bit components with distinct entries.
inline bytes_t fmt_palette() {
    bytes_t p(768);
    for (int i = 0; i < 256; i++) {
        p[3 * i] = uint8_t(i % 64);
        p[3 * i + 1] = uint8_t((i / 4) % 64);
        p[3 * i + 2] = uint8_t((i * 7) % 64);
    }
    return p;
}

inline void fmt_put16(bytes_t& v, uint16_t x) { v.push_back(uint8_t(x)); v.push_back(uint8_t(x >> 8)); }
inline void fmt_put32(bytes_t& v, uint32_t x) { fmt_put16(v, uint16_t(x)); fmt_put16(v, uint16_t(x >> 16)); }
inline void fmt_put16be(bytes_t& v, uint16_t x) { v.push_back(uint8_t(x >> 8)); v.push_back(uint8_t(x)); }
inline void fmt_put32be(bytes_t& v, uint32_t x) { fmt_put16be(v, uint16_t(x >> 16)); fmt_put16be(v, uint16_t(x)); }
inline void fmt_puts(bytes_t& v, const char* s) { v.insert(v.end(), s, s + strlen(s)); }

// Frees a block when the test ends.
struct fmt_owned {
    block b;
    explicit fmt_owned(block x) : b(x) {}
    ~fmt_owned() { if (b) wfreeblock(b); }
    fmt_owned(const fmt_owned&) = delete;
    fmt_owned& operator=(const fmt_owned&) = delete;
};
