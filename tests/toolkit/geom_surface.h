// Small drawing surfaces for the geometry tests: a block made current,
// pictures compared as rows of characters ('.' for colour 0, '1'..'9',
// 'a'.. for colours 1 up).
#pragma once
#include <string>
#include <vector>

#include "toolkit/device/video.h"
#include "toolkit/wscreen.h"

struct geom_surface {
    block b = nullptr;
    geom_surface(int16_t w, int16_t h, uint8_t fill = 0) {
        b = wallocblock(w, h);
        wsetscreen(b);
        wcls(fill);
    }
    ~geom_surface() {
        wnormscreen();
        wfreeblock(b);
    }
    geom_surface(const geom_surface&) = delete;
    geom_surface& operator=(const geom_surface&) = delete;
};

inline char geom_char(uint8_t c) {
    if (c == 0) return '.';
    if (c < 10) return static_cast<char>('0' + c);
    if (c < 36) return static_cast<char>('a' + c - 10);
    return '#';
}

// The current surface as rows of characters.
inline std::vector<std::string> geom_art() {
    std::vector<std::string> rows;
    for (int16_t y = 0; y < ZEP_SYS.curheight; y++) {
        std::string r;
        for (int16_t x = 0; x < ZEP_SYS.curwidth; x++) r += geom_char(wgetpixel(x, y));
        rows.push_back(r);
    }
    return rows;
}

// Sets pixels from rows of characters ('.' = 0, digits = their value).
inline void geom_paint(const std::vector<std::string>& rows) {
    for (size_t y = 0; y < rows.size(); y++)
        for (size_t x = 0; x < rows[y].size(); x++) {
            char ch = rows[y][x];
            uint8_t c = ch == '.' ? 0 : (ch >= 'a' ? static_cast<uint8_t>(ch - 'a' + 10) : static_cast<uint8_t>(ch - '0'));
            wsetcolor(c);
            wfastputpixel(static_cast<int16_t>(x), static_cast<int16_t>(y));
        }
}

// The screen as a fresh current surface: mode set, frame cleared, full clip
// (setting the mode leaves the clip rectangle as it was).
inline void geom_screen() {
    vga256();
    wnormscreen();
}
