// Helpers shared by the file-format tests.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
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

// A BMP with a 40-byte (or longer) information header: after the header come
// extra (bit-field masks, when the header is 40 bytes), the colour table
// (BGRX) and the pixel data.
inline bytes_t bmpfile(int32_t w, int32_t h, uint16_t bits, uint32_t compression, const bytes_t& data,
                       const bytes_t& table = {}, const bytes_t& extra = {}, uint32_t infosize = 40) {
    bytes_t f = {'B', 'M'};
    const uint32_t offset = 14 + infosize + uint32_t(extra.size() + table.size());
    fmt_put32(f, offset + uint32_t(data.size()));
    fmt_put32(f, 0);
    fmt_put32(f, offset);
    fmt_put32(f, infosize);
    fmt_put32(f, uint32_t(w));
    fmt_put32(f, uint32_t(h));
    fmt_put16(f, 1);
    fmt_put16(f, bits);
    fmt_put32(f, compression);
    f.resize(14 + infosize, 0);
    // Masks inside a longer header go where the 40-byte header's would follow it.
    if (infosize >= 52 && !extra.empty()) {
        std::copy(extra.begin(), extra.end(), f.begin() + 54);
    } else {
        f.insert(f.end(), extra.begin(), extra.end());
    }
    f.insert(f.end(), table.begin(), table.end());
    f.insert(f.end(), data.begin(), data.end());
    if (infosize >= 52) {
        const uint32_t off = 14 + infosize + uint32_t(table.size());
        for (int k = 0; k < 4; k++) f[10 + k] = uint8_t(off >> (8 * k));
    }
    return f;
}
