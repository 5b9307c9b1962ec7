// The editor's palette for pictures that carry none.  The build embeds the
// palette table from data/palette.txt (the source of "default.pal"); this
// reads its "set" and "ramp" lines the way the resource builder does.
#include <cmath>
#include <cstring>
#include <sstream>
#include <string>

#include "tools/zeptool/ztfiles.h"

extern const char zt_palette_text[];

static bool component(int v) { return v >= 0 && v <= 63; }

void zt_default_palette(uint8_t* pal) {
    memset(pal, 0, WPAL_BYTES);
    std::istringstream text(zt_palette_text);
    std::string line;
    while (std::getline(text, line)) {
        std::istringstream in(line);
        std::string word;
        if (!(in >> word) || word[0] == '#') continue;
        if (word == "set") {
            int index, c[3];
            if (!(in >> index >> c[0] >> c[1] >> c[2]) || index < 0 || index > 255) continue;
            if (!component(c[0]) || !component(c[1]) || !component(c[2])) continue;
            for (int k = 0; k < 3; k++) pal[index * 3 + k] = uint8_t(c[k]);
        } else if (word == "ramp") {
            // COUNT entries from FIRST: from the dark colour to the middle one
            // over the first half, on to the light one over the second.
            int first, count, c[9];
            if (!(in >> first >> count)) continue;
            bool ok = true;
            for (int& v : c) ok = ok && (in >> v) && component(v);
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
