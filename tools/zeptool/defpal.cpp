// The editor's palette for pictures that carry none.  The build embeds the
// palette table from data/palette.txt (the source of "default.pal"); this
// reads its "set" and "ramp" lines the way the resource builder does.
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/zeptool/ztfiles.h"

extern const char zt_palette_text[];

static bool component(int v) { return v >= 0 && v <= 63; }

// Reads up to n integers from text into v; how many it read.  (Plain C
// parsing: a string stream would cost more than the rest of converting a
// small picture.)
static int integers(const char*& text, int* v, int n) {
    int got = 0;
    while (got < n) {
        char* end;
        long x = strtol(text, &end, 10);
        if (end == text) break;
        v[got++] = int(x < -1000000 ? -1000000 : x > 1000000 ? 1000000 : x);
        text = end;
    }
    return got;
}

void zt_default_palette(uint8_t* pal) {
    memset(pal, 0, WPAL_BYTES);
    for (const char* line = zt_palette_text; *line;) {
        const char* next = strchr(line, '\n');
        const std::string one(line, next ? size_t(next - line) : strlen(line));
        line = next ? next + 1 : line + one.size();
        const char* p = one.c_str();
        while (isspace(static_cast<unsigned char>(*p))) p++;
        if (!*p || *p == '#') continue;
        const char* word = p;
        while (*p && !isspace(static_cast<unsigned char>(*p))) p++;
        const std::string w(word, size_t(p - word));
        if (w == "set") {
            int v[4];
            if (integers(p, v, 4) != 4) continue;
            const int index = v[0], c[3] = {v[1], v[2], v[3]};
            if (index < 0 || index > 255) continue;
            if (!component(c[0]) || !component(c[1]) || !component(c[2])) continue;
            for (int k = 0; k < 3; k++) pal[index * 3 + k] = uint8_t(c[k]);
        } else if (w == "ramp") {
            // COUNT entries from FIRST: from the dark colour to the middle one
            // over the first half, on to the light one over the second.
            int v[11];
            const int got = integers(p, v, 11);
            if (got < 2) continue;
            const int first = v[0], count = v[1];
            const int* c = v + 2;
            bool ok = got == 11;
            for (int k = 0; ok && k < 9; k++) ok = component(c[k]);
            if (!ok || count < 2 || first < 0 || first + count > 256) continue;
            for (int k = 0; k < count; k++) {
                double t = double(k) / (count - 1);
                const int* a = t <= 0.5 ? c : c + 3;
                double u = t <= 0.5 ? t * 2 : (t - 0.5) * 2;
                for (int j = 0; j < 3; j++)
                    pal[(first + k) * 3 + j] = uint8_t(std::lround(a[j] + (a[j + 3] - a[j]) * u));
            }
        }
    }
}
