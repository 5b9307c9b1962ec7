// The palette table: single entries and ramps through three colours.
#include <cmath>
#include <cstring>
#include <sstream>

#include "data/gen/gen.h"
#include "toolkit/wpal.h"

// Builds the table line by line, so a later line overwrites entries set by an earlier one. Entries
// that no line names stay 0, 0, 0. A false return can leave pal partly filled, and callers must
// not use it then.
bool gen_palette(const std::string& path, uint8_t* pal) {
    std::vector<std::string> lines;
    if (!gen_readlines(path, lines)) return false;
    memset(pal, 0, WPAL_BYTES);
    for (size_t i = 0; i < lines.size(); i++) {
        std::istringstream in(lines[i]);
        std::string word;
        if (!(in >> word) || word[0] == '#') continue;
        const int lineno = int(i) + 1;
        if (word == "set") {
            int index, c[3];
            if (!(in >> index >> c[0] >> c[1] >> c[2]) || index < 0 || index > 255)
                return gen_error(path, lineno, "expected: set INDEX R G B");
            for (int k = 0; k < 3; k++) {
                if (c[k] < 0 || c[k] > 63) return gen_error(path, lineno, "components are 0-63");
                pal[index * 3 + k] = uint8_t(c[k]);
            }
        } else if (word == "ramp") {
            int first, count, c[9];
            if (!(in >> first >> count)) return gen_error(path, lineno, "expected: ramp FIRST COUNT and 3 colours");
            for (int& v : c)
                if (!(in >> v) || v < 0 || v > 63)
                    return gen_error(path, lineno, "a ramp has three colours of components 0-63");
            // At least 2 entries keep the divisor count - 1 above zero.
            if (count < 2 || first < 0 || first + count > 256)
                return gen_error(path, lineno, "a ramp holds 2 or more entries within 0-255");
            for (int k = 0; k < count; k++) {
                // First half from the dark to the middle colour, second half on to the light one.
                double t = double(k) / (count - 1);
                // With 5 entries and one component going 10, 30, 60, t runs 0, 0.25, 0.5, 0.75, 1
                // and the results are 10, 20, 30, 45, 60. An even count steps over the exact
                // middle colour; with 2, only the dark and light ones remain.
                const int* a = t <= 0.5 ? c : c + 3;
                double u = t <= 0.5 ? t * 2 : (t - 0.5) * 2;
                for (int j = 0; j < 3; j++)
                    pal[(first + k) * 3 + j] = uint8_t(std::lround(a[j] + (a[j + 3] - a[j]) * u));
            }
        } else {
            return gen_error(path, lineno, "unknown line: %s", lines[i].c_str());
        }
    }
    return true;
}

int gen_pal(const std::string& palette, const std::string& out) {
    uint8_t pal[WPAL_BYTES];
    if (!gen_palette(palette, pal)) return 0;
    // wsavepalette reports failure as zero, the reverse of wsavepcx.
    if (!wsavepalette(out.c_str(), pal)) return gen_error(out, 0, "cannot write the file");
    return 1;
}
